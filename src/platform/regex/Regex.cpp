#include "platform/regex/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <utility>

Regex::Regex(std::string_view pattern, Options options)
{
    uint32_t flags = 0;
    if (options.caseless)
        flags |= PCRE2_CASELESS;
    if (options.multiline)
        flags |= PCRE2_MULTILINE;
    if (options.utf)
        flags |= PCRE2_UTF;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* re
        = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &code, &offset, nullptr);
    if (!re) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(code, buffer, sizeof buffer);
        error_ = std::string(reinterpret_cast<const char*>(buffer)) + " at offset " + std::to_string(offset);
        return;
    }
    pcre2_jit_compile(re, PCRE2_JIT_COMPLETE); // without JIT the interpreter still works
    code_ = re;
    matchData_ = pcre2_match_data_create_from_pattern(re, nullptr);
}

Regex::Regex(Regex&& other) noexcept
    : code_(std::exchange(other.code_, nullptr))
    , matchData_(std::exchange(other.matchData_, nullptr))
    , error_(std::move(other.error_))
{
}

Regex& Regex::operator=(Regex&& other) noexcept
{
    if (this != &other) {
        release();
        code_ = std::exchange(other.code_, nullptr);
        matchData_ = std::exchange(other.matchData_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

Regex::~Regex()
{
    release();
}

void Regex::release()
{
    if (matchData_)
        pcre2_match_data_free(static_cast<pcre2_match_data*>(matchData_));
    if (code_)
        pcre2_code_free(static_cast<pcre2_code*>(code_));
    matchData_ = code_ = nullptr;
}

std::optional<Regex::Match> Regex::find(std::string_view subject, std::size_t from) const
{
    if (!code_ || from > subject.size())
        return std::nullopt;
    auto* md = static_cast<pcre2_match_data*>(matchData_);
    const int rc = pcre2_match(static_cast<pcre2_code*>(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()),
        subject.size(), from, 0, md, nullptr);
    if (rc < 0)
        return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    return Match { ov[0], ov[1] };
}

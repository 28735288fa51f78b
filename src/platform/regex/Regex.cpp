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
    if (options.utf && options.invalidUtf)
        flags |= PCRE2_MATCH_INVALID_UTF;
    if (options.altBsux)
        flags |= PCRE2_ALT_BSUX;
    if (options.dollarEndOnly)
        flags |= PCRE2_DOLLAR_ENDONLY;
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
    if (options.matchLimit || options.depthLimit) {
        auto* mc = pcre2_match_context_create(nullptr);
        if (options.matchLimit)
            pcre2_set_match_limit(mc, options.matchLimit);
        if (options.depthLimit)
            pcre2_set_depth_limit(mc, options.depthLimit);
        matchContext_ = mc;
    }
}

Regex::Regex(Regex&& other) noexcept
    : code_(std::exchange(other.code_, nullptr))
    , matchData_(std::exchange(other.matchData_, nullptr))
    , matchContext_(std::exchange(other.matchContext_, nullptr))
    , error_(std::move(other.error_))
{
}

Regex& Regex::operator=(Regex&& other) noexcept
{
    if (this != &other) {
        release();
        code_ = std::exchange(other.code_, nullptr);
        matchData_ = std::exchange(other.matchData_, nullptr);
        matchContext_ = std::exchange(other.matchContext_, nullptr);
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
    if (matchContext_)
        pcre2_match_context_free(static_cast<pcre2_match_context*>(matchContext_));
    matchData_ = code_ = matchContext_ = nullptr;
}

int Regex::match(std::string_view subject, std::size_t from) const
{
    return pcre2_match(static_cast<pcre2_code*>(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
        from, 0, static_cast<pcre2_match_data*>(matchData_), static_cast<pcre2_match_context*>(matchContext_));
}

Regex::Outcome Regex::find(std::string_view subject, std::size_t from, std::vector<Group>& groups) const
{
    groups.clear();
    if (!code_ || from > subject.size())
        return Outcome::NotFound;
    const int rc = match(subject, from);
    if (rc == PCRE2_ERROR_NOMATCH)
        return Outcome::NotFound;
    if (rc < 0)
        return Outcome::TooComplex;
    auto* md = static_cast<pcre2_match_data*>(matchData_);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    const uint32_t n = pcre2_get_ovector_count(md);
    for (uint32_t i = 0; i < n; ++i)
        groups.push_back(ov[2 * i] == PCRE2_UNSET ? Group() : Group { ov[2 * i], ov[2 * i + 1] });
    return Outcome::Found;
}

std::optional<Regex::Match> Regex::find(std::string_view subject, std::size_t from) const
{
    if (!code_ || from > subject.size())
        return std::nullopt;
    if (match(subject, from) < 0)
        return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(static_cast<pcre2_match_data*>(matchData_));
    return Match { ov[0], ov[1] };
}

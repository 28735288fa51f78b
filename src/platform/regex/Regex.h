#pragma once
// Regular expressions over byte strings: PCRE2, 8-bit, compiled with JIT
// where the machine allows.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Regex {
public:
    struct Options {
        bool caseless = false;
        bool multiline = false;
        bool utf = false; // treat the subject as UTF-8 (invalid sequences are then errors)
    };
    struct Match {
        std::size_t start = 0; // byte offset of the match
        std::size_t end = 0; // one past its last byte
    };

    Regex() = default;
    // An invalid pattern gives an object that matches nothing; error() says why.
    explicit Regex(std::string_view pattern)
        : Regex(pattern, Options())
    {
    }
    Regex(std::string_view pattern, Options options);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    bool valid() const { return code_ != nullptr; }
    const std::string& error() const { return error_; }
    // The first match at or after `from`.
    std::optional<Match> find(std::string_view subject, std::size_t from = 0) const;

private:
    void release();

    void* code_ = nullptr; // pcre2_code_8*
    void* matchData_ = nullptr; // pcre2_match_data_8*
    std::string error_;
};

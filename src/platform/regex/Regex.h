#pragma once
// Regular expressions over byte strings: PCRE2, 8-bit, compiled with JIT
// where the machine allows.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Regex {
public:
    struct Options {
        bool caseless = false;
        bool multiline = false;
        bool utf = false; // treat the subject as UTF-8 (invalid sequences are then errors)
        bool invalidUtf = false; // with utf: bytes that are not UTF-8 match as themselves
        bool altBsux = false; // JavaScript's escapes: \uXXXX, \xXX
        bool dollarEndOnly = false; // "$" only at the very end, not before a last line break
        // Work limits of one match (0: PCRE2's own); past them a match is TooComplex.
        unsigned matchLimit = 0;
        unsigned depthLimit = 0;
    };
    struct Match {
        std::size_t start = 0; // byte offset of the match
        std::size_t end = 0; // one past its last byte
    };
    // A capture group of a match; a group that took no part is unset.
    struct Group {
        static constexpr std::size_t kUnset = std::size_t(-1);
        std::size_t start = kUnset;
        std::size_t end = kUnset;
        bool isSet() const { return start != kUnset; }
    };
    enum class Outcome { Found, NotFound, TooComplex };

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
    // The same with its groups: groups[0] is the whole match, then one a
    // capture group of the pattern.
    Outcome find(std::string_view subject, std::size_t from, std::vector<Group>& groups) const;

private:
    void release();
    int match(std::string_view subject, std::size_t from) const; // pcre2_match's result

    void* code_ = nullptr; // pcre2_code_8*
    void* matchData_ = nullptr; // pcre2_match_data_8*
    void* matchContext_ = nullptr; // pcre2_match_context_8*, with the limits
    std::string error_;
};

#pragma once
// The regular-expression object the editor's commands use: one expression at
// a time, compiled when it is set, the position and length of the last match,
// and a replace of every match by a literal text. The dialect is PCRE2's,
// case-sensitive, over UTF-8 text in which other bytes match as themselves.
#include "platform/regex/Regex.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class RegExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRegExpr {
public:
    // Compiles the expression, unless it is the one already set. An expression
    // that cannot be compiled throws RegExprError and stays set, uncompiled.
    void setExpression(std::string_view expression);
    const std::string& expression() const { return expression_; }

    // The first match in `input`, taken as an input of its own (so "^"
    // matches at its start). Throws RegExprError when the expression does not
    // compile or is too complex for the input.
    bool exec(std::string_view input);
    // The last match: its position counted from 1, and its length.
    std::size_t matchPos() const { return matchPos_; }
    std::size_t matchLen() const { return matchLen_; }

    // `input` with every match replaced by `replacement`, inserted as it
    // stands. After each match the rest is searched as a new input; a match
    // of the empty text moves on by one character, so the replace always ends.
    std::string replaceAll(std::string_view input, std::string_view replacement);
    // How many matches the last replaceAll replaced.
    std::size_t replacements() const { return replacements_; }

private:
    const Regex& compiled();
    std::optional<Regex::Match> firstMatch(std::string_view input);

    std::string expression_;
    std::optional<Regex> regex_;
    std::vector<Regex::Group> groups_;
    std::size_t matchPos_ = 0;
    std::size_t matchLen_ = 0;
    std::size_t replacements_ = 0;
};

#include "platform/regex/RegExpr.h"

#include <utility>

namespace {

Regex::Options dialect()
{
    Regex::Options o;
    o.utf = true;
    o.invalidUtf = true;
    return o;
}

// The length of the character at the start of a UTF-8 text (one for a byte
// that starts none), so that a step past an empty match never splits one.
std::size_t characterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    std::size_t i = 1;
    while (i < n && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

void TRegExpr::setExpression(std::string_view expression)
{
    if (regex_ && expression == expression_)
        return;
    expression_ = std::string(expression);
    regex_.reset();
    compiled();
}

const Regex& TRegExpr::compiled()
{
    if (!regex_) {
        Regex r(expression_, dialect());
        if (!r.valid())
            throw RegExprError("Regular expression error: " + r.error());
        regex_ = std::move(r);
    }
    return *regex_;
}

std::optional<Regex::Match> TRegExpr::firstMatch(std::string_view input)
{
    switch (compiled().find(input, 0, groups_)) {
    case Regex::Outcome::Found:
        return Regex::Match { groups_[0].start, groups_[0].end };
    case Regex::Outcome::NotFound:
        return std::nullopt;
    case Regex::Outcome::TooComplex:
        break;
    }
    throw RegExprError("The regular expression is too complex for this text");
}

bool TRegExpr::exec(std::string_view input)
{
    const auto m = firstMatch(input);
    if (!m)
        return false;
    matchPos_ = m->start + 1;
    matchLen_ = m->end - m->start;
    return true;
}

std::string TRegExpr::replaceAll(std::string_view input, std::string_view replacement)
{
    std::string out;
    out.reserve(input.size());
    replacements_ = 0;
    while (const auto m = firstMatch(input)) {
        out.append(input.substr(0, m->start));
        out.append(replacement);
        ++replacements_;
        std::size_t next = m->end;
        if (m->end == m->start) {
            if (next == input.size())
                return out;
            const std::size_t step = characterLength(input.substr(next));
            out.append(input.substr(next, step));
            next += step;
        }
        input.remove_prefix(next);
    }
    out.append(input);
    return out;
}

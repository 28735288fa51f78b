#include "platform/vbscript/Lexer.h"

#include <cmath>
#include <cstdlib>

#include "platform/vbscript/Errors.h"

namespace vbs {

using automation::Error;
using automation::Variant;

namespace {
bool isIdStart(unsigned char c)
{
    return (c | 32) >= 'a' && (c | 32) <= 'z';
}
bool isIdChar(unsigned char c)
{
    return isIdStart(c) || (c >= '0' && c <= '9') || c == '_';
}

// A hex or octal literal: an Integer when it fits, else a Long; four digits
// are a 16-bit pattern, except &H8000, which stays a Long.
Variant radixValue(uint64_t v, bool unsignedDigits)
{
    constexpr uint64_t kIntMax = 0x7FFF, k16Bits = 0xFFFF, kIntMinPattern = 0x8000;
    if (v <= kIntMax)
        return Variant::integer(int16_t(v));
    if (!unsignedDigits && v <= k16Bits)
        return v == kIntMinPattern ? Variant::longv(-32768) : Variant::integer(int16_t(uint16_t(v)));
    return Variant::longv(int32_t(uint32_t(v)));
}

[[noreturn]] void compileError(VbsError n, int line, int col)
{
    Error e { int32_t(n) };
    e.line = line;
    e.column = col;
    e.compile = true;
    throw e;
}
} // namespace

std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> out;
    size_t i = 0;
    int line = 1;
    size_t lineStart = 0;
    bool space = false;
    bool continued = false; // a line continuation since the last token
    auto push = [&](Tok k, size_t start) -> Token& {
        Token t;
        t.kind = k;
        t.line = line;
        t.column = int(start - lineStart) + 1;
        // "chain _" then ".Member" on the next line continues the chain.
        t.spaceBefore = space && !(continued && s[start] == '.');
        space = false;
        continued = false;
        out.push_back(std::move(t));
        return out.back();
    };
    auto newline = [&](size_t start, bool colon) {
        // Collapse runs of line ends; they carry no meaning.
        if (!out.empty() && out.back().kind == Tok::Newline && !colon && !out.back().colon)
            return;
        Token& t = push(Tok::Newline, start);
        t.colon = colon;
        t.text = colon ? ":" : "\n";
    };
    while (i < s.size()) {
        unsigned char c = s[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0xA0) {
            ++i;
            space = true;
            continue;
        }
        if (c == '\r' || c == '\n') {
            newline(i, false);
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            ++i;
            ++line;
            lineStart = i;
            continue;
        }
        if (c == ':') {
            newline(i, true);
            ++i;
            continue;
        }
        if (c == '\'') {
            while (i < s.size() && s[i] != '\r' && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '_') {
            // Line continuation: "_" then only blanks up to the line end.
            size_t j = i + 1;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t'))
                ++j;
            if (j >= s.size() || s[j] == '\r' || s[j] == '\n') {
                if (j < s.size() && s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n')
                    ++j;
                i = j + 1;
                ++line;
                lineStart = i;
                space = true;
                continued = true;
                continue;
            }
            compileError(VbsError::InvalidCharacter, line, int(i - lineStart) + 1);
        }
        size_t start = i;
        if (isIdStart(c)) {
            while (i < s.size() && isIdChar(s[i]))
                ++i;
            std::string_view w = s.substr(start, i - start);
            if (w.size() > 255)
                compileError(VbsError::IdentifierTooLong, line, int(start - lineStart) + 1);
            std::string lower = automation::lowerAscii(w);
            if (lower == "rem" && (i >= s.size() || !isIdChar(s[i]))) {
                while (i < s.size() && s[i] != '\r' && s[i] != '\n')
                    ++i;
                continue;
            }
            Token& t = push(Tok::Name, start);
            t.text = std::string(w);
            t.lower = std::move(lower);
            continue;
        }
        if (c == '[') {
            size_t j = s.find(']', i);
            size_t nl = s.find_first_of("\r\n", i);
            if (j == std::string_view::npos || (nl != std::string_view::npos && nl < j))
                compileError(VbsError::ExpectedCloseBracket, line, int(i - lineStart) + 1);
            Token& t = push(Tok::Name, start);
            t.text = std::string(s.substr(i + 1, j - i - 1));
            t.lower = automation::lowerAscii(t.text);
            t.bracketed = true;
            i = j + 1;
            continue;
        }
        const bool fraction = c == '.' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9';
        // "Name.5" is the name called with .5, "(1).5" a member that cannot be.
        const bool afterName = fraction && !space && !out.empty() && out.back().kind == Tok::Name;
        if ((c >= '0' && c <= '9')
            || (fraction && !(!out.empty() && out.back().kind == Tok::Op && out.back().text == ")" && !space))) {
            bool isFloat = false;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            if (afterName) {
                isFloat = true;
                ++i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                    ++i;
            } else if (i < s.size() && s[i] == '.') {
                isFloat = true;
                ++i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                    ++i;
            }
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
                    isFloat = true;
                    i = j;
                    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                        ++i;
                }
            }
            std::string num(s.substr(start, i - start));
            double d = std::strtod(num.c_str(), nullptr);
            if (i < s.size() && isIdStart(s[i]))
                compileError(VbsError::ExpectedEndOfStatement, line, int(i - lineStart) + 1);
            Token& t = push(Tok::Number, start);
            t.text = num;
            t.afterName = afterName;
            if (!std::isfinite(d))
                compileError(VbsError::InvalidNumber, line, int(start - lineStart) + 1);
            if (!isFloat && d <= 32767)
                t.value = Variant::integer(int16_t(d));
            else if (!isFloat && d <= 2147483647.0)
                t.value = Variant::longv(int32_t(d));
            else
                t.value = Variant::dbl(d);
            continue;
        }
        if (c == '&' && i + 1 < s.size()
            && ((s[i + 1] | 32) == 'h' || (s[i + 1] | 32) == 'o' || (s[i + 1] >= '0' && s[i + 1] <= '7'))) {
            int base = (s[i + 1] | 32) == 'h' ? 16 : 8;
            i += (s[i + 1] >= '0' && s[i + 1] <= '7') ? 1 : 2;
            uint64_t v = 0;
            size_t digits = 0;
            while (i < s.size()) {
                char d = char(s[i] | 32);
                int dv;
                if (d >= '0' && d <= '9')
                    dv = d - '0';
                else if (base == 16 && d >= 'a' && d <= 'f')
                    dv = d - 'a' + 10;
                else
                    break;
                if (dv >= base)
                    break;
                v = v * unsigned(base) + unsigned(dv);
                if (v > 0xFFFFFFFFull)
                    compileError(VbsError::InvalidNumber, line, int(start - lineStart) + 1);
                ++digits, ++i;
            }
            if (!digits) {
                // "x" &hi: the & operator and a name.
                i = start + 1;
                push(Tok::Op, start).text = "&";
                continue;
            }
            // A trailing & reads the digits unsigned.
            bool unsignedDigits = i < s.size() && s[i] == '&';
            if (unsignedDigits)
                ++i;
            Token& t = push(Tok::Number, start);
            t.text = std::string(s.substr(start, i - start));
            t.value = radixValue(v, unsignedDigits);
            continue;
        }
        if (c == '"') {
            std::string str;
            ++i;
            for (;;) {
                if (i >= s.size() || s[i] == '\r' || s[i] == '\n')
                    compileError(VbsError::UnterminatedStringConstant, line, int(start - lineStart) + 1);
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        str += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                str += s[i++];
            }
            Token& t = push(Tok::String, start);
            t.value = Variant::str(std::move(str));
            continue;
        }
        if (c == '#') {
            size_t j = s.find('#', i + 1);
            size_t nl = s.find_first_of("\r\n", i + 1);
            double d;
            if (j == std::string_view::npos || (nl != std::string_view::npos && nl < j)
                || !automation::parseDate(s.substr(i + 1, j - i - 1), d))
                compileError(VbsError::SyntaxError, line, int(i - lineStart) + 1);
            Token& t = push(Tok::Date, start);
            t.value = Variant::date(d);
            i = j + 1;
            continue;
        }
        // Two-character operators, and the spellings that mean the same.
        static const std::pair<const char*, const char*> two[]
            = { { "<>", "<>" }, { "><", "<>" }, { "<=", "<=" }, { "=<", "<=" }, { ">=", ">=" }, { "=>", ">=" } };
        bool matched = false;
        for (const auto& [written, op] : two) {
            if (s.substr(i, 2) == written) {
                push(Tok::Op, start).text = op;
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (std::string_view("+-*/\\^&=<>(),.").find(char(c)) != std::string_view::npos) {
            Token& t = push(Tok::Op, start);
            t.text = std::string(1, char(c));
            ++i;
            continue;
        }
        compileError(VbsError::InvalidCharacter, line, int(i - lineStart) + 1);
    }
    Token& nl = push(Tok::Newline, s.size());
    nl.text = "\n";
    push(Tok::End, s.size());
    return out;
}

} // namespace vbs

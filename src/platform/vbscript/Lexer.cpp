#include "platform/vbscript/Lexer.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/automation/Locale.h"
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

// The keywords by their lower-case spelling.
Kw keywordOf(std::string_view lower)
{
    static const std::unordered_map<std::string_view, Kw> map {
        { "and", Kw::And },
        { "byref", Kw::ByRef },
        { "byval", Kw::ByVal },
        { "call", Kw::Call },
        { "case", Kw::Case },
        { "class", Kw::Class },
        { "const", Kw::Const },
        { "default", Kw::Default },
        { "dim", Kw::Dim },
        { "do", Kw::Do },
        { "each", Kw::Each },
        { "else", Kw::Else },
        { "elseif", Kw::ElseIf },
        { "empty", Kw::Empty },
        { "end", Kw::End },
        { "eqv", Kw::Eqv },
        { "erase", Kw::Erase },
        { "error", Kw::Error },
        { "exit", Kw::Exit },
        { "explicit", Kw::Explicit },
        { "false", Kw::False },
        { "for", Kw::For },
        { "function", Kw::Function },
        { "get", Kw::Get },
        { "goto", Kw::GoTo },
        { "if", Kw::If },
        { "imp", Kw::Imp },
        { "in", Kw::In },
        { "is", Kw::Is },
        { "let", Kw::Let },
        { "loop", Kw::Loop },
        { "me", Kw::Me },
        { "mod", Kw::Mod },
        { "new", Kw::New },
        { "next", Kw::Next },
        { "not", Kw::Not },
        { "nothing", Kw::Nothing },
        { "null", Kw::Null },
        { "on", Kw::On },
        { "option", Kw::Option },
        { "or", Kw::Or },
        { "preserve", Kw::Preserve },
        { "private", Kw::Private },
        { "property", Kw::Property },
        { "public", Kw::Public },
        { "redim", Kw::ReDim },
        { "resume", Kw::Resume },
        { "select", Kw::Select },
        { "set", Kw::Set },
        { "step", Kw::Step },
        { "stop", Kw::Stop },
        { "sub", Kw::Sub },
        { "then", Kw::Then },
        { "to", Kw::To },
        { "true", Kw::True },
        { "until", Kw::Until },
        { "wend", Kw::Wend },
        { "while", Kw::While },
        { "with", Kw::With },
        { "xor", Kw::Xor },
    };
    auto it = map.find(lower);
    return it == map.end() ? Kw::None : it->second;
}

[[noreturn]] void compileError(VbsError n, int line, int col)
{
    Error e { int32_t(n) };
    e.line = line;
    e.column = col;
    e.compile = true;
    throw e;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isBlank(unsigned char c)
{
    constexpr unsigned char kNoBreakSpace = 0xA0;
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == kNoBreakSpace;
}
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The source with a position in it; each reader takes one kind of token
// from the position on.
class Lexer {
public:
    explicit Lexer(std::string_view src)
        : s_(src)
    {
    }

    std::vector<Token> run()
    {
        while (i_ < s_.size()) {
            const unsigned char c = s_[i_];
            if (isBlank(c)) {
                ++i_;
                space_ = true;
            } else if (isLineEnd(char(c))) {
                readLineEnd();
            } else if (c == ':') {
                newline(i_++, true);
            } else if (c == '\'' || (isIdStart(c) && atRem())) {
                skipComment();
            } else if (c == '_') {
                readContinuation();
            } else if (isIdStart(c)) {
                readName();
            } else if (c == '[') {
                readBracketedName();
            } else if (isDigit(char(c)) || startsFraction()) {
                readNumber();
            } else if (c == '&' && startsRadix()) {
                readRadix();
            } else if (c == '"') {
                readString();
            } else if (c == '#') {
                readDate();
            } else {
                readOperator();
            }
        }
        push(Tok::Newline, s_.size()).text = "\n";
        push(Tok::End, s_.size());
        return std::move(out_);
    }

private:
    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
    size_t lineStart_ = 0;
    bool space_ = false;
    bool continued_ = false; // a line continuation since the last token
    std::vector<Token> out_;

    int column(size_t at) const { return int(at - lineStart_) + 1; }
    [[noreturn]] void fail(VbsError e, size_t at) const { compileError(e, line_, column(at)); }
    char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

    Token& push(Tok k, size_t start)
    {
        Token t;
        t.kind = k;
        t.line = line_;
        t.column = column(start);
        // "chain _" then ".Member" on the next line continues the chain.
        t.spaceBefore = space_ && !(continued_ && start < s_.size() && s_[start] == '.');
        space_ = false;
        continued_ = false;
        out_.push_back(std::move(t));
        return out_.back();
    }

    // Runs of line ends are one Newline: they carry no meaning.
    void newline(size_t start, bool colon)
    {
        if (!out_.empty() && out_.back().kind == Tok::Newline && !colon && !out_.back().colon)
            return;
        Token& t = push(Tok::Newline, start);
        t.colon = colon;
        t.text = colon ? ":" : "\n";
    }

    void startLine()
    {
        ++line_;
        lineStart_ = i_;
    }

    void readLineEnd()
    {
        newline(i_, false);
        if (s_[i_] == '\r' && peek(1) == '\n')
            ++i_;
        ++i_;
        startLine();
    }

    bool atRem() const
    {
        return s_.size() - i_ >= 3 && automation::lowerAscii(s_.substr(i_, 3)) == "rem"
            && (i_ + 3 >= s_.size() || !isIdChar(s_[i_ + 3]));
    }

    void skipComment()
    {
        while (i_ < s_.size() && !isLineEnd(s_[i_]))
            ++i_;
    }

    // "_" then only blanks up to the line end joins the next line.
    void readContinuation()
    {
        size_t j = i_ + 1;
        while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t'))
            ++j;
        if (j < s_.size() && !isLineEnd(s_[j]))
            fail(VbsError::InvalidCharacter, i_);
        if (j < s_.size() && s_[j] == '\r' && j + 1 < s_.size() && s_[j + 1] == '\n')
            ++j;
        i_ = j + 1;
        startLine();
        space_ = true;
        continued_ = true;
    }

    void readName()
    {
        constexpr size_t kLongestName = 255;
        const size_t start = i_;
        while (i_ < s_.size() && isIdChar(s_[i_]))
            ++i_;
        std::string_view w = s_.substr(start, i_ - start);
        if (w.size() > kLongestName)
            fail(VbsError::IdentifierTooLong, start);
        Token& t = push(Tok::Name, start);
        t.text = std::string(w);
        t.lower = automation::lowerAscii(w);
        t.kw = keywordOf(t.lower);
    }

    // Any text between [ and ] on one line is a name, never a keyword.
    void readBracketedName()
    {
        const size_t start = i_;
        size_t j = s_.find(']', i_);
        size_t nl = s_.find_first_of("\r\n", i_);
        if (j == std::string_view::npos || (nl != std::string_view::npos && nl < j))
            fail(VbsError::ExpectedCloseBracket, i_);
        Token& t = push(Tok::Name, start);
        t.text = std::string(s_.substr(i_ + 1, j - i_ - 1));
        t.lower = automation::lowerAscii(t.text);
        t.bracketed = true;
        i_ = j + 1;
    }

    // ".5" is a number, except as a member of ")": "(1).5".
    bool startsFraction() const
    {
        return s_[i_] == '.' && isDigit(peek(1))
            && !(!out_.empty() && out_.back().kind == Tok::Op && out_.back().text == ")" && !space_);
    }

    void readNumber()
    {
        const size_t start = i_;
        // "Name.5" is the name called with .5.
        const bool afterName = s_[i_] == '.' && !space_ && !out_.empty() && out_.back().kind == Tok::Name;
        bool isFloat = false;
        skipDigits();
        if (afterName || peek() == '.') {
            isFloat = true;
            ++i_;
            skipDigits();
        }
        if ((peek() | 32) == 'e') {
            size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-'))
                ++j;
            if (j < s_.size() && isDigit(s_[j])) {
                isFloat = true;
                i_ = j;
                skipDigits();
            }
        }
        std::string num(s_.substr(start, i_ - start));
        double d = std::strtod(num.c_str(), nullptr);
        if (i_ < s_.size() && isIdStart(s_[i_]))
            fail(VbsError::ExpectedEndOfStatement, i_);
        Token& t = push(Tok::Number, start);
        t.text = num;
        t.afterName = afterName;
        if (!std::isfinite(d))
            fail(VbsError::InvalidNumber, start);
        constexpr double kLongMax = 2147483647.0, kIntegerMax = 32767;
        if (!isFloat && d <= kIntegerMax)
            t.value = Variant::integer(int16_t(d));
        else if (!isFloat && d <= kLongMax)
            t.value = Variant::longv(int32_t(d));
        else
            t.value = Variant::dbl(d);
    }

    void skipDigits()
    {
        while (i_ < s_.size() && isDigit(s_[i_]))
            ++i_;
    }

    bool startsRadix() const
    {
        char n = peek(1);
        return (n | 32) == 'h' || (n | 32) == 'o' || (n >= '0' && n <= '7');
    }

    // &H1F, &O17 or &17, with & after the digits to read them unsigned.
    void readRadix()
    {
        const size_t start = i_;
        const int base = (peek(1) | 32) == 'h' ? 16 : 8;
        i_ += (peek(1) >= '0' && peek(1) <= '7') ? 1 : 2;
        uint64_t v = 0;
        size_t digits = 0;
        for (; i_ < s_.size(); ++i_, ++digits) {
            int dv = digitValue(s_[i_]);
            if (dv < 0 || dv >= base)
                break;
            v = v * unsigned(base) + unsigned(dv);
            if (v > 0xFFFFFFFFull)
                fail(VbsError::InvalidNumber, start);
        }
        if (!digits) {
            // "x" &hi: the & operator and a name.
            i_ = start + 1;
            push(Tok::Op, start).text = "&";
            return;
        }
        bool unsignedDigits = peek() == '&';
        if (unsignedDigits)
            ++i_;
        Token& t = push(Tok::Number, start);
        t.text = std::string(s_.substr(start, i_ - start));
        t.value = radixValue(v, unsignedDigits);
    }

    static int digitValue(char c)
    {
        c = char(c | 32);
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    // "text" with "" for a quote, on one line.
    void readString()
    {
        const size_t start = i_;
        std::string str;
        ++i_;
        for (;;) {
            if (i_ >= s_.size() || isLineEnd(s_[i_]))
                fail(VbsError::UnterminatedStringConstant, start);
            if (s_[i_] == '"') {
                if (peek(1) != '"') {
                    ++i_;
                    break;
                }
                ++i_;
            }
            str += s_[i_++];
        }
        push(Tok::String, start).value = Variant::str(std::move(str));
    }

    // #date# on one line, in the en-US order whatever the locale set.
    void readDate()
    {
        size_t j = s_.find('#', i_ + 1);
        size_t nl = s_.find_first_of("\r\n", i_ + 1);
        double d;
        if (j == std::string_view::npos || (nl != std::string_view::npos && nl < j)
            || !automation::parseDate(s_.substr(i_ + 1, j - i_ - 1), d, automation::englishUs()))
            fail(VbsError::SyntaxError, i_);
        push(Tok::Date, i_).value = Variant::date(d);
        i_ = j + 1;
    }

    // Two-character operators, and the spellings that mean the same, then
    // the one-character ones.
    void readOperator()
    {
        static const std::pair<const char*, const char*> two[]
            = { { "<>", "<>" }, { "><", "<>" }, { "<=", "<=" }, { "=<", "<=" }, { ">=", ">=" }, { "=>", ">=" } };
        for (const auto& [written, op] : two)
            if (s_.substr(i_, 2) == written) {
                push(Tok::Op, i_).text = op;
                i_ += 2;
                return;
            }
        if (std::string_view("+-*/\\^&=<>(),.").find(s_[i_]) == std::string_view::npos)
            fail(VbsError::InvalidCharacter, i_);
        push(Tok::Op, i_).text = std::string(1, s_[i_]);
        ++i_;
    }
};
} // namespace

bool isContextual(Kw k)
{
    switch (k) {
    case Kw::Default:
    case Kw::Error:
    case Kw::Explicit:
    case Kw::Preserve:
    case Kw::Property:
    case Kw::Step:
        return true;
    default:
        return false;
    }
}

std::vector<Token> tokenize(std::string_view s)
{
    return Lexer(s).run();
}

} // namespace vbs

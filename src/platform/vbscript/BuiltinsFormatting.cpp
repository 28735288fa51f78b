// The library's number formatting.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/automation/Locale.h"
#include "platform/vbscript/Library.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

// ---- number formatting ----

namespace {
constexpr int kDefaultDigits = 2; // the locales' digits after the point
constexpr int kUseDefault = -2; // vbUseDefault: the locale decides
constexpr int kTrue = -1;

// The whole digits of `ip` with the locale's group separator every three.
std::string grouped(const std::string& ip, std::string_view separator)
{
    std::string g;
    for (size_t i = 0; i < ip.size(); ++i) {
        if (i > 0 && (ip.size() - i) % 3 == 0)
            g += separator;
        g += ip[i];
    }
    return g;
}

constexpr int kSignificant = 15; // the digits of a Double that are shown

// Adds one to the last digit of a string of digits, carrying leftwards;
// true when the carry made the string a digit longer.
bool incrementDigits(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// |d| as "whole.fraction" with `digits` after the point. The number is
// taken to its shown digits first and a 5 after the last kept digit rounds
// away from zero, so 2.5 is 3 and 0.125 is 0.13, as people expect of
// a formatted amount.
std::string roundedFixed(double d, int digits)
{
    char buf[400];
    if (!std::isfinite(d)) {
        std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(d));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*e", kSignificant - 1, std::fabs(d));
    const char* e = std::strchr(buf, 'e');
    std::string all(1, buf[0]);
    all.append(buf + 2, size_t(e - (buf + 2)));
    int point = std::atoi(e + 1) + 1; // whole digits in `all`
    if (point < 1) {
        all.insert(0, size_t(1 - point), '0');
        point = 1;
    }
    const size_t keep = size_t(point + digits);
    if (all.size() <= keep)
        all.append(keep + 1 - all.size(), '0');
    const bool up = all[keep] >= '5';
    all.resize(keep);
    if (up && incrementDigits(all))
        ++point;
    std::string whole = all.substr(0, size_t(point));
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return digits > 0 ? whole + "." + all.substr(size_t(point)) : whole;
}
} // namespace

std::string formatFixed(double d, int digits, int leading, int parens, int group)
{
    const automation::LocaleFormats& locale = automation::currentLocale();
    if (digits < 0)
        digits = kDefaultDigits;
    bool neg = d < 0;
    const std::string s = roundedFixed(d, digits);
    size_t dot = s.find_first_not_of("0123456789");
    std::string ip = s.substr(0, dot), fp = dot == std::string::npos ? "" : s.substr(dot + 1);
    bool isZero = s.find_first_not_of("0.,") == std::string::npos;
    if (group != 0)
        ip = grouped(ip, locale.thousands);
    if (ip == "0" && leading == 0)
        ip.clear();
    std::string out = fp.empty() ? ip : ip + locale.decimal + fp;
    if (neg && !isZero)
        out = parens == kTrue ? "(" + out + ")" : "-" + out;
    return out;
}

int tri(const Variant* a, int n, int i, int def)
{
    if (!has(a, n, i))
        return def;
    long v = lng(a[i]);
    if (v == kUseDefault)
        return def;
    return v ? kTrue : 0;
}

// The number and the digits after the point that FormatNumber, FormatCurrency
// and FormatPercent take first; -1 digits: the locale's.
std::pair<double, int> numberAndDigits(Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    int digits = has(a, n, 1) ? int(lng(a[1])) : -1;
    if (digits > 99)
        raise(VbsError::InvalidProcedureCall);
    return { x.toDouble(), digits };
}

Variant fnFormatNumber(Frame&, Variant* a, int n)
{
    const auto [x, digits] = numberAndDigits(a, n);
    return ret(formatFixed(x, digits, tri(a, n, 2, kTrue), tri(a, n, 3, 0), tri(a, n, 4, kTrue)));
}

// Fills a currency picture of the locale: '$' the symbol, 'n' the number.
std::string currencyText(std::string_view picture, const std::string& number, const char* symbol)
{
    std::string out;
    for (char c : picture) {
        if (c == '$')
            out += symbol;
        else if (c == 'n')
            out += number;
        else
            out += c;
    }
    return out;
}

Variant fnFormatCurrency(Frame&, Variant* a, int n)
{
    const automation::LocaleFormats& locale = automation::currentLocale();
    auto [d, digits] = numberAndDigits(a, n);
    if (digits < 0)
        digits = locale.currencyDigits;
    const std::string s = formatFixed(std::fabs(d), digits, tri(a, n, 2, kTrue), 0, tri(a, n, 4, kTrue));
    const bool isZero = s.find_first_not_of("0.,") == std::string::npos;
    if (d >= 0 || isZero)
        return ret(currencyText(locale.currencyPositive, s, locale.currencySymbol));
    // Parentheses asked for or refused override the locale's negative form.
    const bool localeParens = locale.currencyNegative[0] == '(';
    const int parens = tri(a, n, 3, localeParens ? kTrue : 0);
    if (parens == kTrue && !localeParens)
        return ret("(" + currencyText(locale.currencyPositive, s, locale.currencySymbol) + ")");
    if (parens != kTrue && localeParens)
        return ret("-" + currencyText(locale.currencyPositive, s, locale.currencySymbol));
    return ret(currencyText(locale.currencyNegative, s, locale.currencySymbol));
}
Variant fnFormatPercent(Frame&, Variant* a, int n)
{
    const auto [x, digits] = numberAndDigits(a, n);
    return ret(formatFixed(x * 100.0, digits, tri(a, n, 2, kTrue), tri(a, n, 3, 0), tri(a, n, 4, kTrue)) + "%");
}

} // namespace vbs::library

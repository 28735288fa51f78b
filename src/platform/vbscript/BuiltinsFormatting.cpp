// The library's number formatting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Library.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

// ---- number formatting ----

std::string formatFixed(double d, int digits, int leading, int parens, int group)
{
    if (digits < 0)
        digits = 2;
    bool neg = d < 0;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(d));
    std::string s(buf);
    // Banker's rounding does not apply here: the text follows printf's rounding.
    size_t dot = s.find('.');
    std::string ip = s.substr(0, dot), fp = dot == std::string::npos ? "" : s.substr(dot);
    if (group != 0) {
        std::string g;
        int c = 0;
        for (size_t i = ip.size(); i-- > 0;) {
            g.insert(g.begin(), ip[i]);
            if (++c % 3 == 0 && i > 0)
                g.insert(g.begin(), ',');
        }
        ip = g;
    }
    if (ip == "0" && leading == 0)
        ip.clear();
    std::string out = ip + fp;
    bool isZero = out.find_first_not_of("0.,") == std::string::npos;
    if (neg && !isZero)
        out = parens == -1 ? "(" + out + ")" : "-" + out;
    return out;
}

int tri(const Variant* a, int n, int i, int def)
{
    if (!has(a, n, i))
        return def;
    long v = lng(a[i]);
    if (v == -2)
        return def;
    return v ? -1 : 0;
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
    return ret(formatFixed(x, digits, tri(a, n, 2, -1), tri(a, n, 3, 0), tri(a, n, 4, -1)));
}
Variant fnFormatCurrency(Frame&, Variant* a, int n)
{
    const auto [d, digits] = numberAndDigits(a, n);
    std::string s = formatFixed(std::fabs(d), digits, tri(a, n, 2, -1), 0, tri(a, n, 4, -1));
    bool isZero = s.find_first_not_of("0.,") == std::string::npos;
    if (d < 0 && !isZero)
        return ret(tri(a, n, 3, -1) ? "($" + s + ")" : "-$" + s);
    return ret("$" + s);
}
Variant fnFormatPercent(Frame&, Variant* a, int n)
{
    const auto [x, digits] = numberAndDigits(a, n);
    return ret(formatFixed(x * 100.0, digits, tri(a, n, 2, -1), tri(a, n, 3, 0), tri(a, n, 4, -1)) + "%");
}

} // namespace vbs::library

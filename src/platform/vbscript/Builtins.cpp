// The VBScript library functions and constants.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs {

using namespace automation;

namespace {

constexpr int32_t kMissing = int32_t(0x80020004);

bool has(const Variant* a, int n, int i)
{
    return i < n && !(a[i].type() == vtError && a[i].asError() == kMissing);
}

bool anyNull(const Variant* a, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i].isNull())
            return true;
    return false;
}

Variant val(const Variant& v)
{
    return v.isObject() ? defaultValue(v) : v;
}

std::string str(const Variant& v)
{
    return val(v).toString();
}

long lng(const Variant& v)
{
    return val(v).toLong();
}

int compareArg(const Variant* a, int n, int i)
{
    if (!has(a, n, i))
        return 0;
    long c = lng(a[i]);
    if (c < 0 || c > 2)
        raise(VbsError::InvalidProcedureCall);
    return c == 0 ? 0 : 1;
}

// A string argument with its character facts.
struct S {
    std::string own;
    std::string_view s;
    bool ascii;
    explicit S(const Variant& v)
    {
        if (v.isString()) {
            s = v.asString();
            ascii = v.strRep()->isAscii();
        } else {
            own = val(v).toText();
            s = own;
            ascii = text::isAscii(s);
        }
    }
    size_t len() const { return text::countChars(s, ascii); }
    size_t off(size_t chars) const { return text::offsetOf(s, chars, ascii); }
};

Variant ret(std::string s)
{
    return Variant::str(std::move(s));
}

// A string known to be ASCII keeps that fact, so that later character-wise
// functions need not scan it.
Variant retAscii(std::string s, bool ascii)
{
    Variant v = Variant::str(std::move(s));
    if (ascii)
        v.strRep()->ascii = 1;
    return v;
}

// ---- conversions ----

Variant fnCBool(Frame&, Variant* a, int)
{
    return Variant::boolean(val(a[0]).toBool());
}
Variant fnCByte(Frame&, Variant* a, int)
{
    Variant v = val(a[0]);
    if (v.type() == vtBoolean) // True is all bits set
        return Variant::byte(v.asBool() ? 0xFF : 0);
    return v.convert(vtByte);
}
Variant fnCCur(Frame&, Variant* a, int)
{
    return val(a[0]).convert(vtCurrency);
}
Variant fnCDate(Frame&, Variant* a, int)
{
    return val(a[0]).convert(vtDate);
}
Variant fnCDbl(Frame&, Variant* a, int)
{
    return val(a[0]).convert(vtDouble);
}
Variant fnCInt(Frame&, Variant* a, int)
{
    return val(a[0]).convert(vtInteger);
}
Variant fnCLng(Frame&, Variant* a, int)
{
    return val(a[0]).convert(vtLong);
}
Variant fnCSng(Frame&, Variant* a, int)
{
    return val(a[0]).convert(vtSingle);
}
Variant fnCStr(Frame&, Variant* a, int)
{
    return ret(str(a[0]));
}

Variant radix(const Variant& v0, int bits, const char* fmt)
{
    Variant v = val(v0);
    if (v.isNull())
        return v;
    char buf[32];
    if (v.type() == vtInteger || v.type() == vtByte || v.type() == vtBoolean || v.isEmpty()) {
        std::snprintf(buf, sizeof buf, fmt, unsigned(uint16_t(v.toInteger())));
    } else {
        std::snprintf(buf, sizeof buf, fmt, unsigned(uint32_t(v.toLong())));
    }
    (void)bits;
    return ret(buf);
}
Variant fnHex(Frame&, Variant* a, int)
{
    return radix(a[0], 16, "%X");
}
Variant fnOct(Frame&, Variant* a, int)
{
    return radix(a[0], 8, "%o");
}

template <class F> Variant keepType(const Variant& v0, F f)
{
    Variant v = val(v0);
    switch (v.type()) {
    case vtNull:
        return v;
    case vtEmpty:
        return Variant::integer(0);
    case vtBoolean:
        return Variant::integer(v.asBool() ? -1 : 0);
    case vtByte:
    case vtInteger:
    case vtLong:
        return v;
    case vtSingle:
        return Variant::single(float(f(v.asSingle())));
    case vtCurrency:
        return Variant::currency(int64_t(f(double(v.asCurrency()) / 10000.0) * 10000.0));
    case vtDate:
        return Variant::date(f(v.asDate()));
    default:
        return Variant::dbl(f(v.toDouble()));
    }
}
Variant fnFix(Frame&, Variant* a, int)
{
    return keepType(a[0], [](double d) { return std::trunc(d); });
}
Variant fnInt(Frame&, Variant* a, int)
{
    return keepType(a[0], [](double d) { return std::floor(d); });
}

Variant fnAbs(Frame&, Variant* a, int)
{
    Variant v = val(a[0]);
    switch (v.type()) {
    case vtNull:
        return v;
    case vtEmpty:
        return Variant::integer(0);
    case vtBoolean:
        return Variant::integer(v.asBool() ? 1 : 0);
    case vtByte:
        return v;
    case vtInteger:
        return v.asInteger() == -32768 ? Variant::longv(32768) : Variant::integer(int16_t(std::abs(v.asInteger())));
    case vtLong:
        if (v.asLong() == INT32_MIN)
            return Variant::dbl(2147483648.0);
        return Variant::longv(std::abs(v.asLong()));
    case vtSingle:
        return Variant::single(std::fabs(v.asSingle()));
    case vtCurrency:
        return Variant::currency(std::llabs(v.asCurrency()));
    case vtDate:
        return Variant::date(std::fabs(v.asDate()));
    default:
        return Variant::dbl(std::fabs(v.toDouble()));
    }
}

Variant fnSgn(Frame&, Variant* a, int)
{
    Variant v = val(a[0]);
    if (v.isNull())
        return v;
    double d = v.toDouble();
    return Variant::integer(int16_t(d > 0 ? 1 : d < 0 ? -1 : 0));
}

Variant fnRound(Frame&, Variant* a, int n)
{
    Variant v = val(a[0]);
    if (v.isNull())
        return v;
    long digits = has(a, n, 1) ? lng(a[1]) : 0;
    if (digits < 0)
        raise(VbsError::InvalidProcedureCall);
    if (v.type() == vtInteger || v.type() == vtLong || v.type() == vtByte)
        return v;
    if (v.type() == vtBoolean || v.isEmpty())
        return Variant::integer(int16_t(v.toInteger()));
    double d = v.toDouble();
    double scale = std::pow(10.0, double(std::min(digits, 22L)));
    double x = d * scale;
    double r = std::nearbyint(x);
    // Values like 2.675 are stored just below the half; decide on the text.
    if (std::fabs(x - std::trunc(x)) != 0.5)
        r = std::nearbyint(x);
    double out = r / scale;
    if (v.type() == vtSingle)
        return Variant::single(float(out));
    if (v.type() == vtCurrency)
        return Variant::currency(int64_t(out * 10000.0));
    if (v.type() == vtDate)
        return Variant::date(out);
    return Variant::dbl(out);
}

// ---- strings ----

const uint16_t kCp1252[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };

Variant fnAsc(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    if (s.s.empty())
        raise(VbsError::InvalidProcedureCall);
    uint32_t cp = text::decodeAt(s.s, 0);
    for (int i = 0; i < 32; ++i)
        if (kCp1252[i] == cp && cp > 0xFF)
            return Variant::integer(int16_t(0x80 + i));
    if (cp > 0x7FFF)
        return Variant::longv(int32_t(cp));
    return Variant::integer(int16_t(cp));
}
// The platform's strings are UTF-16: the byte functions see two bytes a
// character, the low one first, and a character beyond the first plane as
// its two surrogates.
std::string unitBytes(std::string_view s)
{
    std::string out;
    out.reserve(s.size() * 2);
    auto unit = [&](uint32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    for (size_t i = 0; i < s.size(); i += text::charLen(s, i)) {
        uint32_t cp = text::decodeAt(s, i);
        if (cp > 0xFFFF) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// Text from bytes in that form; a lone last byte is a character of its own.
std::string fromUnitBytes(std::string_view b)
{
    std::string out;
    uint32_t high = 0;
    for (size_t i = 0; i < b.size(); i += 2) {
        uint32_t u = uint8_t(b[i]) | (i + 1 < b.size() ? uint32_t(uint8_t(b[i + 1])) << 8 : 0);
        if (u >= 0xD800 && u < 0xDC00) {
            if (high)
                text::appendUtf8(out, high);
            high = u;
            continue;
        }
        if (high && u >= 0xDC00 && u < 0xE000)
            u = 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00);
        else if (high)
            text::appendUtf8(out, high);
        high = 0;
        text::appendUtf8(out, u);
    }
    if (high)
        text::appendUtf8(out, high);
    return out;
}

Variant fnAscW(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    if (s.s.empty())
        raise(VbsError::InvalidProcedureCall);
    uint32_t cp = text::decodeAt(s.s, 0);
    if (cp > 0x7FFF && cp <= 0xFFFF)
        return Variant::integer(int16_t(uint16_t(cp)));
    if (cp > 0xFFFF)
        return Variant::longv(int32_t(cp));
    return Variant::integer(int16_t(cp));
}
Variant fnAscB(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    if (s.s.empty())
        raise(VbsError::InvalidProcedureCall);
    return Variant::byte(uint8_t(unitBytes(s.s)[0]));
}
Variant fnChr(Frame&, Variant* a, int)
{
    long c = lng(a[0]);
    if (c < 0 || c > 255)
        raise(VbsError::InvalidProcedureCall);
    std::string out;
    uint32_t cp = (c >= 0x80 && c < 0xA0) ? kCp1252[c - 0x80] : uint32_t(c);
    text::appendUtf8(out, cp);
    return ret(out);
}
Variant fnChrW(Frame&, Variant* a, int)
{
    long c = lng(a[0]);
    if (c < -32768 || c > 0xFFFF) // one UTF-16 unit
        raise(VbsError::InvalidProcedureCall);
    if (c < 0)
        c += 65536;
    std::string out;
    text::appendUtf8(out, uint32_t(c));
    return ret(out);
}
Variant fnChrB(Frame&, Variant* a, int)
{
    long c = lng(a[0]);
    if (c < 0 || c > 255)
        raise(VbsError::Overflow);
    return ret(fromUnitBytes(std::string(1, char(c))));
}

Variant fnLen(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    if (a[0].isObject() && !a[0].asObject())
        raise(VbsError::ObjectRequired);
    S s(a[0]);
    return Variant::longv(int32_t(s.len()));
}
Variant fnLenB(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    return Variant::longv(int32_t(unitBytes(s.s).size()));
}

Variant fnLeft(Frame&, Variant* a, int)
{
    long n = lng(a[1]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    return retAscii(std::string(s.s.substr(0, s.off(size_t(n)))), s.ascii);
}
Variant fnRight(Frame&, Variant* a, int)
{
    long n = lng(a[1]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    size_t len = s.len();
    if (size_t(n) >= len)
        return ret(std::string(s.s));
    return ret(std::string(s.s.substr(s.off(len - size_t(n)))));
}
Variant fnMid(Frame&, Variant* a, int n)
{
    // A Null text or start is 94 before the start is looked at.
    if (val(a[1]).isNull() || (a[0].isNull() && lng(a[1]) < 1))
        raise(VbsError::InvalidUseOfNull);
    long start = lng(a[1]);
    if (start < 1)
        raise(VbsError::InvalidProcedureCall);
    long count = -1;
    if (has(a, n, 2)) {
        count = lng(a[2]);
        if (count < 0)
            raise(VbsError::InvalidProcedureCall);
    }
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    size_t b = s.off(size_t(start - 1));
    if (count < 0)
        return ret(std::string(s.s.substr(b)));
    if (s.ascii)
        return ret(std::string(s.s.substr(b, size_t(count))));
    size_t e = b + text::offsetOf(s.s.substr(b), size_t(count), false);
    return ret(std::string(s.s.substr(b, e - b)));
}
Variant fnLeftB(Frame&, Variant* a, int)
{
    long n = lng(a[1]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    return ret(fromUnitBytes(unitBytes(s.s).substr(0, size_t(n))));
}
Variant fnRightB(Frame&, Variant* a, int)
{
    long n = lng(a[1]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    std::string b = unitBytes(s.s);
    size_t k = std::min(size_t(n), b.size());
    return ret(fromUnitBytes(b.substr(b.size() - k)));
}
Variant fnMidB(Frame&, Variant* a, int n)
{
    long start = lng(a[1]);
    if (start < 1)
        raise(VbsError::InvalidProcedureCall);
    long count = has(a, n, 2) ? lng(a[2]) : -1;
    if (has(a, n, 2) && count < 0)
        raise(VbsError::InvalidProcedureCall);
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    std::string b = unitBytes(s.s);
    if (size_t(start - 1) >= b.size())
        return ret("");
    return ret(fromUnitBytes(b.substr(size_t(start - 1), count < 0 ? std::string::npos : size_t(count))));
}

bool isBlank(char c)
{
    return c == ' ';
}
Variant fnLTrim(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    size_t i = 0;
    while (i < s.s.size() && isBlank(s.s[i]))
        ++i;
    return ret(std::string(s.s.substr(i)));
}
Variant fnRTrim(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    size_t e = s.s.size();
    while (e > 0 && isBlank(s.s[e - 1]))
        --e;
    return ret(std::string(s.s.substr(0, e)));
}
Variant fnTrim(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    S s(a[0]);
    size_t i = 0, e = s.s.size();
    while (i < e && isBlank(s.s[i]))
        ++i;
    while (e > i && isBlank(s.s[e - 1]))
        --e;
    return ret(std::string(s.s.substr(i, e - i)));
}
Variant fnUCase(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    return ret(text::upper(S(a[0]).s));
}
Variant fnLCase(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        return Variant::null();
    return ret(text::lower(S(a[0]).s));
}
Variant fnSpace(Frame&, Variant* a, int)
{
    long n = lng(a[0]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    chargeMemory(size_t(n));
    releaseMemory(size_t(n));
    return ret(std::string(size_t(n), ' '));
}
Variant fnString(Frame&, Variant* a, int)
{
    long n = lng(a[0]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    if (a[1].isNull())
        return Variant::null();
    std::string ch;
    Variant c = val(a[1]);
    if (c.isString()) {
        if (c.asString().empty())
            raise(VbsError::InvalidProcedureCall);
        ch = c.asString().substr(0, text::charLen(c.asString(), 0));
    } else {
        long code = c.toLong() % 256;
        if (code < 0)
            code += 256;
        text::appendUtf8(ch, uint32_t(code));
    }
    chargeMemory(size_t(n) * ch.size());
    releaseMemory(size_t(n) * ch.size());
    std::string out;
    out.reserve(size_t(n) * ch.size());
    for (long i = 0; i < n; ++i)
        out += ch;
    return ret(out);
}
Variant fnStrReverse(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    std::string out;
    out.reserve(s.s.size());
    size_t i = s.s.size();
    std::vector<size_t> starts;
    for (size_t k = 0; k < s.s.size(); k += text::charLen(s.s, k))
        starts.push_back(k);
    for (size_t k = starts.size(); k-- > 0;) {
        out.append(s.s.substr(starts[k], i - starts[k]));
        i = starts[k];
    }
    return ret(out);
}

// Byte offset of `what` in `in` from byte offset `from`, or npos.
size_t findText(std::string_view in, std::string_view what, size_t from, bool textMode)
{
    if (!textMode)
        return in.find(what, from);
    std::string a = text::lower(in), b = text::lower(what);
    return a.find(b, from);
}

Variant fnInStr(Frame&, Variant* a, int n)
{
    int base = 0;
    long start = 1;
    if (n >= 3) {
        if (a[0].isNull())
            raise(VbsError::InvalidUseOfNull);
        start = lng(a[0]);
        base = 1;
        if (start < 1)
            raise(VbsError::InvalidProcedureCall);
    }
    int cmp = compareArg(a, n, base + 2);
    if (a[base].isNull() || a[base + 1].isNull())
        return Variant::null();
    S s1(a[base]), s2(a[base + 1]);
    size_t len = s1.len();
    if (size_t(start) > len)
        return Variant::longv(s2.s.empty() && size_t(start) == len + 1 ? 0 : 0);
    if (s2.s.empty())
        return Variant::longv(int32_t(start));
    size_t from = s1.off(size_t(start - 1));
    size_t p = findText(s1.s, s2.s, from, cmp == 1);
    if (p == std::string::npos)
        return Variant::longv(0);
    return Variant::longv(int32_t(s1.ascii ? p + 1 : text::countChars(s1.s.substr(0, p), false) + 1));
}
Variant fnInStrB(Frame&, Variant* a, int n)
{
    int base = 0;
    long start = 1;
    if (n >= 3) {
        start = lng(a[0]);
        base = 1;
        if (start < 1)
            raise(VbsError::InvalidProcedureCall);
    }
    if (a[base].isNull() || a[base + 1].isNull())
        return Variant::null();
    S s1(a[base]), s2(a[base + 1]);
    std::string hay = unitBytes(s1.s), needle = unitBytes(s2.s);
    if (size_t(start) > hay.size())
        return Variant::longv(0);
    if (needle.empty())
        return Variant::longv(int32_t(start));
    size_t p = hay.find(needle, size_t(start - 1));
    return Variant::longv(p == std::string::npos ? 0 : int32_t(p + 1));
}
Variant fnInStrRev(Frame&, Variant* a, int n)
{
    if (a[0].isNull() || a[1].isNull())
        return Variant::null();
    S s1(a[0]), s2(a[1]);
    long start = has(a, n, 2) ? lng(a[2]) : -1;
    if (start == 0 || start < -1)
        raise(VbsError::InvalidProcedureCall);
    int cmp = compareArg(a, n, 3);
    size_t len = s1.len();
    if (start == -1)
        start = long(len);
    if (size_t(start) > len)
        return Variant::longv(0);
    if (s2.s.empty())
        return Variant::longv(int32_t(start));
    std::string hay(s1.s), needle(s2.s);
    if (cmp == 1)
        hay = text::lower(hay), needle = text::lower(needle);
    size_t endByte = s1.off(size_t(start));
    if (needle.size() > endByte)
        return Variant::longv(0);
    size_t p = hay.rfind(needle, endByte - needle.size());
    if (p == std::string::npos)
        return Variant::longv(0);
    return Variant::longv(int32_t(s1.ascii ? p + 1 : text::countChars(hay.substr(0, p), false) + 1));
}

Variant fnStrComp(Frame&, Variant* a, int n)
{
    if (a[0].isNull() || a[1].isNull())
        return Variant::null();
    int cmp = compareArg(a, n, 2);
    std::string x = str(a[0]), y = str(a[1]);
    if (cmp == 1)
        x = text::lower(x), y = text::lower(y);
    int c = x.compare(y);
    return Variant::integer(int16_t(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Variant fnReplace(Frame&, Variant* a, int n)
{
    if (a[0].isNull() || a[1].isNull() || a[2].isNull())
        return Variant::null();
    S s(a[0]), find(a[1]), with(a[2]);
    long start = has(a, n, 3) ? lng(a[3]) : 1;
    long count = has(a, n, 4) ? lng(a[4]) : -1;
    int cmp = compareArg(a, n, 5);
    if (start < 1 || count < -1)
        raise(VbsError::InvalidProcedureCall);
    std::string_view src = s.s.substr(s.off(size_t(start - 1)));
    if (find.s.empty() || count == 0)
        return ret(std::string(src));
    std::string out;
    std::string folded, foldedFind;
    std::string_view hay = src, needle = find.s;
    if (cmp == 1) {
        folded = text::lower(src);
        foldedFind = text::lower(find.s);
        hay = folded;
        needle = foldedFind;
    }
    if (needle.size() == 1 && count < 0) {
        // Every occurrence of one byte: counted first, the result written once.
        const char c = needle[0];
        size_t hits = size_t(std::count(hay.begin(), hay.end(), c));
        if (hits == 0)
            return ret(std::string(src));
        size_t size = src.size() - hits + hits * with.s.size();
        chargeMemory(size);
        releaseMemory(size);
        out.resize(size);
        char* w = out.data();
        const size_t rn = with.s.size();
        // The replacement repeated, so that a run of hits is written in a few
        // block copies; the text between runs is copied whole.
        std::string block;
        if (rn > 0)
            for (size_t k = std::max<size_t>(1, 256 / rn); k > 0; --k)
                block += with.s;
        const char* const base = hay.data();
        const char* const end = base + hay.size();
        const char* p = base;
        while (p < end) {
            const char* hit = static_cast<const char*>(std::memchr(p, c, size_t(end - p)));
            const char* plainEnd = hit ? hit : end;
            std::memcpy(w, src.data() + (p - base), size_t(plainEnd - p));
            w += plainEnd - p;
            if (!hit)
                break;
            const char* runEnd = hit;
            while (runEnd < end && *runEnd == c)
                ++runEnd;
            for (size_t left = size_t(runEnd - hit) * rn; left > 0;) {
                const size_t chunk = std::min(left, block.size());
                std::memcpy(w, block.data(), chunk);
                w += chunk;
                left -= chunk;
            }
            p = runEnd;
        }
        return retAscii(std::move(out), s.ascii && with.ascii);
    }
    size_t pos = 0;
    long done = 0;
    if (with.s.size() > find.s.size())
        out.reserve(src.size() + src.size() / 2);
    else
        out.reserve(src.size());
    while (count < 0 || done < count) {
        size_t p = needle.size() == 1 ? hay.find(needle[0], pos) : hay.find(needle, pos);
        if (p == std::string::npos)
            break;
        out.append(src.substr(pos, p - pos));
        out.append(with.s);
        pos = p + needle.size();
        ++done;
        if (out.size() > (size_t(1) << 20)) {
            chargeMemory(out.size());
            releaseMemory(out.size());
        }
    }
    out.append(src.substr(pos));
    return retAscii(std::move(out), s.ascii && with.ascii);
}

Variant makeStringArray(const std::vector<std::string>& items)
{
    Variant arr = Variant::newArray({ int32_t(items.size()) - 1 });
    ArrayRep* r = arr.mutableArray();
    for (size_t i = 0; i < items.size(); ++i)
        r->data[i] = Variant::str(items[i]);
    return arr;
}

Variant fnSplit(Frame&, Variant* a, int n)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    std::string delim = has(a, n, 1) ? str(a[1]) : " ";
    long count = has(a, n, 2) ? lng(a[2]) : -1;
    int cmp = compareArg(a, n, 3);
    std::vector<std::string> items;
    if (s.s.empty())
        return makeStringArray(items);
    if (delim.empty() || count == 1) {
        items.emplace_back(s.s);
        return makeStringArray(items);
    }
    std::string folded, fd;
    std::string_view hay = s.s, needle = delim;
    if (cmp == 1) {
        folded = text::lower(s.s);
        fd = text::lower(delim);
        hay = folded;
        needle = fd;
    }
    size_t pos = 0;
    for (;;) {
        if (count > 0 && long(items.size()) == count - 1)
            break;
        size_t p = hay.find(needle, pos);
        if (p == std::string::npos)
            break;
        items.emplace_back(s.s.substr(pos, p - pos));
        pos = p + needle.size();
    }
    items.emplace_back(s.s.substr(pos));
    return makeStringArray(items);
}

const ArrayRep* arrayArg(const Variant& v)
{
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    if (!v.isArray())
        raise(VbsError::TypeMismatch);
    return v.asArray();
}

Variant fnJoin(Frame&, Variant* a, int n)
{
    if (a[0].isObject())
        raise(VbsError::NoSuchMember);
    const ArrayRep* arr = arrayArg(a[0]);
    if (arr->dims() > 1)
        raise(VbsError::TypeMismatch);
    std::string delim = has(a, n, 1) ? str(a[1]) : " ";
    std::string out;
    for (size_t i = 0; i < arr->data.size(); ++i) {
        if (i)
            out += delim;
        Variant item = val(arr->data[i]);
        if (item.isNull())
            raise(VbsError::TypeMismatch);
        out += item.toText();
    }
    return ret(out);
}

Variant fnFilter(Frame&, Variant* a, int n)
{
    const ArrayRep* arr = arrayArg(a[0]);
    if (arr->dims() != 1)
        raise(VbsError::InvalidProcedureCall);
    std::string what = str(a[1]);
    bool include = has(a, n, 2) ? val(a[2]).toBool() : true;
    int cmp = compareArg(a, n, 3);
    std::vector<std::string> items;
    for (auto& v : arr->data) {
        std::string s = val(v).toText();
        bool found = findText(s, what, 0, cmp == 1) != std::string::npos;
        if (found == include)
            items.push_back(s);
    }
    return makeStringArray(items);
}

Variant fnEscape(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    std::string out;
    char buf[16];
    for (size_t i = 0; i < s.s.size();) {
        uint32_t cp = text::decodeAt(s.s, i);
        i += text::charLen(s.s, i);
        if (cp < 0x80 && (std::isalnum(int(cp)) || std::strchr("@*_+-./", int(cp)))) {
            out += char(cp);
        } else if (cp < 0x100) {
            std::snprintf(buf, sizeof buf, "%%%02X", cp);
            out += buf;
        } else if (cp < 0x10000) {
            std::snprintf(buf, sizeof buf, "%%u%04X", cp);
            out += buf;
        } else {
            uint32_t v = cp - 0x10000;
            std::snprintf(buf, sizeof buf, "%%u%04X", 0xD800 + (v >> 10));
            out += buf;
            std::snprintf(buf, sizeof buf, "%%u%04X", 0xDC00 + (v & 0x3FF));
            out += buf;
        }
    }
    return ret(out);
}

int hexVal(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(c | 32);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

Variant fnUnescape(Frame&, Variant* a, int)
{
    if (a[0].isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(a[0]);
    std::string out;
    uint32_t pendingHigh = 0;
    for (size_t i = 0; i < s.s.size();) {
        if (s.s[i] == '%') {
            if (i + 5 < s.s.size() + 0 && (s.s[i + 1] | 32) == 'u') {
                int v = 0;
                bool ok = i + 6 <= s.s.size();
                for (size_t k = 2; ok && k < 6; ++k) {
                    int h = hexVal(s.s[i + k]);
                    if (h < 0)
                        ok = false;
                    else
                        v = v * 16 + h;
                }
                if (ok) {
                    if (v >= 0xD800 && v < 0xDC00) {
                        pendingHigh = uint32_t(v);
                    } else if (v >= 0xDC00 && v < 0xE000 && pendingHigh) {
                        text::appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (uint32_t(v) - 0xDC00));
                        pendingHigh = 0;
                    } else {
                        text::appendUtf8(out, uint32_t(v));
                    }
                    i += 6;
                    continue;
                }
            }
            if (i + 2 < s.s.size() + 0 || i + 3 <= s.s.size()) {
                int h1 = i + 1 < s.s.size() ? hexVal(s.s[i + 1]) : -1;
                int h2 = i + 2 < s.s.size() ? hexVal(s.s[i + 2]) : -1;
                if (h1 >= 0 && h2 >= 0) {
                    text::appendUtf8(out, uint32_t(h1 * 16 + h2));
                    i += 3;
                    continue;
                }
            }
        }
        out += s.s[i++];
    }
    return ret(out);
}

// ---- math ----

double num(const Variant& v)
{
    Variant x = val(v);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    return x.toDouble();
}
Variant fnAtn(Frame&, Variant* a, int)
{
    return Variant::dbl(std::atan(num(a[0])));
}
Variant fnCos(Frame&, Variant* a, int)
{
    return Variant::dbl(std::cos(num(a[0])));
}
Variant fnSin(Frame&, Variant* a, int)
{
    return Variant::dbl(std::sin(num(a[0])));
}
Variant fnTan(Frame&, Variant* a, int)
{
    return Variant::dbl(std::tan(num(a[0])));
}
Variant fnExp(Frame&, Variant* a, int)
{
    double r = std::exp(num(a[0]));
    if (!std::isfinite(r))
        raise(VbsError::Overflow);
    return Variant::dbl(r);
}
Variant fnLog(Frame&, Variant* a, int)
{
    double d = num(a[0]);
    if (d <= 0)
        raise(VbsError::InvalidProcedureCall);
    return Variant::dbl(std::log(d));
}
Variant fnSqr(Frame&, Variant* a, int)
{
    double d = num(a[0]);
    if (d < 0)
        raise(VbsError::InvalidProcedureCall);
    return Variant::dbl(std::sqrt(d));
}

// The generator of VBScript's Rnd: a 24-bit linear congruence.
float nextRnd(Runtime& rt)
{
    rt.rndState = (rt.rndState * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    rt.lastRnd = float(rt.rndState) / 16777216.0f;
    return rt.lastRnd;
}

Variant fnRnd(Frame& f, Variant* a, int n)
{
    Runtime& rt = *f.rt;
    if (has(a, n, 0)) {
        float x = float(num(a[0]));
        if (x == 0)
            return Variant::single(rt.lastRnd);
        if (x < 0) {
            uint32_t bits;
            std::memcpy(&bits, &x, 4);
            rt.rndState = (bits + (bits >> 24)) & 0xFFFFFFu;
        }
    }
    return Variant::single(nextRnd(rt));
}

double secondsSinceMidnight();

// The seed's upper 32 bits as a Double, folded to 16, become the middle
// bits of the generator's state.
Variant fnRandomize(Frame& f, Variant* a, int n)
{
    double seed = has(a, n, 0) ? num(a[0]) : secondsSinceMidnight();
    uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    uint32_t high = uint32_t(bits >> 32);
    high ^= high >> 16;
    f.rt->rndState = ((high & 0xFFFF) << 8) | (f.rt->rndState & 0xFF);
    return {};
}

// ---- dates ----

double nowLocal()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    tm lt;
    localtime_r(&t, &lt);
    double d = dateFromParts(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    return d + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

double secondsSinceMidnight()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    tm lt;
    localtime_r(&t, &lt);
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + tv.tv_usec / 1e6;
}

Variant fnNow(Frame&, Variant*, int)
{
    return Variant::date(nowLocal());
}
Variant fnDate(Frame&, Variant*, int)
{
    return Variant::date(std::floor(nowLocal()));
}
Variant fnTime(Frame&, Variant*, int)
{
    double d = nowLocal();
    return Variant::date(d - std::floor(d));
}
Variant fnTimer(Frame&, Variant*, int)
{
    return Variant::single(float(std::floor(secondsSinceMidnight() * 100.0) / 100.0));
}

struct Parts {
    int y, m, d, h, mi, s;
};
Parts partsOf(double date)
{
    Parts p;
    partsFromDate(date, p.y, p.m, p.d, p.h, p.mi, p.s);
    return p;
}
double dateArg(const Variant& v)
{
    Variant x = val(v);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    return x.toDate();
}

Variant datePart(const Variant& v, int which)
{
    Variant x = val(v);
    if (x.isNull())
        return x;
    Parts p = partsOf(x.toDate());
    int r = which == 0 ? p.y : which == 1 ? p.m : which == 2 ? p.d : which == 3 ? p.h : which == 4 ? p.mi : p.s;
    return Variant::integer(int16_t(r));
}
Variant fnYear(Frame&, Variant* a, int)
{
    return datePart(a[0], 0);
}
Variant fnMonth(Frame&, Variant* a, int)
{
    return datePart(a[0], 1);
}
Variant fnDay(Frame&, Variant* a, int)
{
    return datePart(a[0], 2);
}
Variant fnHour(Frame&, Variant* a, int)
{
    return datePart(a[0], 3);
}
Variant fnMinute(Frame&, Variant* a, int)
{
    return datePart(a[0], 4);
}
Variant fnSecond(Frame&, Variant* a, int)
{
    return datePart(a[0], 5);
}

int weekdayOf(double date, int firstDay)
{
    int64_t days = int64_t(std::floor(date));
    int sundayBased = int(((days % 7) + 7 + 6) % 7); // 0 = Sunday
    if (firstDay == 0)
        firstDay = 1;
    return (sundayBased - (firstDay - 1) + 7) % 7 + 1;
}

Variant fnWeekday(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        return x;
    int fd = has(a, n, 1) ? int(lng(a[1])) : 1;
    if (fd < 0 || fd > 7)
        raise(VbsError::InvalidProcedureCall);
    return Variant::integer(int16_t(weekdayOf(x.toDate(), fd)));
}

const char* const kMonthNames[] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };
const char* const kDayNames[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

Variant fnMonthName(Frame&, Variant* a, int n)
{
    long m = lng(a[0]);
    if (m < 1 || m > 12)
        raise(VbsError::InvalidProcedureCall);
    bool abbr = has(a, n, 1) && val(a[1]).toBool();
    std::string s = kMonthNames[m - 1];
    return ret(abbr ? s.substr(0, 3) : s);
}
Variant fnWeekdayName(Frame&, Variant* a, int n)
{
    long d = lng(a[0]);
    bool abbr = has(a, n, 1) && val(a[1]).toBool();
    long fd = has(a, n, 2) ? lng(a[2]) : 1;
    if (fd == 0)
        fd = 1;
    if (d < 1 || d > 7 || fd < 1 || fd > 7)
        raise(VbsError::InvalidProcedureCall);
    std::string s = kDayNames[(d - 1 + fd - 1) % 7];
    return ret(abbr ? s.substr(0, 3) : s);
}

int fixYear(long y)
{
    return y >= 0 && y < 30 ? int(2000 + y) : y >= 30 && y < 100 ? int(1900 + y) : int(y);
}

Variant fnDateSerial(Frame&, Variant* a, int)
{
    if (anyNull(a, 3))
        raise(VbsError::InvalidUseOfNull);
    double d = dateFromParts(fixYear(lng(a[0])), int(lng(a[1])), int(lng(a[2])));
    if (d < -657434.0 || d >= 2958466.0)
        raise(VbsError::InvalidProcedureCall);
    return Variant::date(d);
}
Variant fnTimeSerial(Frame&, Variant* a, int)
{
    if (anyNull(a, 3))
        raise(VbsError::InvalidUseOfNull);
    double secs = double(lng(a[0])) * 3600 + double(lng(a[1])) * 60 + double(lng(a[2]));
    double d = secs / 86400.0;
    // Negative times count back from midnight of 30 December 1899.
    if (d < 0) {
        double day = std::floor(d);
        d = day - (d - day);
    }
    return Variant::date(d);
}
// DateValue and TimeValue read a text or take a date; Null is 94, a number 13.
double dateOrText(const Variant& v)
{
    Variant x = val(v);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    if (!x.isString() && x.type() != vtDate)
        raise(VbsError::TypeMismatch);
    return x.toDate();
}
Variant fnDateValue(Frame&, Variant* a, int)
{
    return Variant::date(std::trunc(dateOrText(a[0])));
}
Variant fnTimeValue(Frame&, Variant* a, int)
{
    double d = dateOrText(a[0]);
    return Variant::date(std::fabs(d - std::trunc(d)));
}

std::string intervalArg(const Variant& v)
{
    return lowerAscii(str(v));
}

Variant fnDateAdd(Frame&, Variant* a, int)
{
    std::string iv = intervalArg(a[0]);
    if (a[1].isNull() || a[2].isNull())
        raise(VbsError::InvalidUseOfNull);
    double n = num(a[1]);
    double d = dateArg(a[2]);
    long k = long(std::trunc(n));
    double r;
    if (iv == "yyyy" || iv == "q" || iv == "m") {
        long months = iv == "yyyy" ? k * 12 : iv == "q" ? k * 3 : k;
        Parts p = partsOf(d);
        int y = p.y + int((p.m - 1 + months) >= 0 ? (p.m - 1 + months) / 12 : -((11 - (p.m - 1 + months)) / 12));
        int m = int(((p.m - 1 + months) % 12 + 12) % 12) + 1;
        static const int md[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        int last = md[m - 1] + ((m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) ? 1 : 0);
        double day = dateFromParts(y, m, std::min(p.d, last));
        double time = std::fabs(d - std::trunc(d));
        r = day + (day < 0 ? -time : time);
    } else if (iv == "y" || iv == "d" || iv == "w") {
        r = d + double(k);
    } else if (iv == "ww") {
        r = d + double(k) * 7;
    } else if (iv == "h") {
        r = d + n / 24.0;
    } else if (iv == "n") {
        r = d + n / 1440.0;
    } else if (iv == "s") {
        r = d + n / 86400.0;
    } else {
        raise(VbsError::InvalidProcedureCall);
    }
    if (r < -657434.0 || r >= 2958466.0)
        raise(VbsError::InvalidProcedureCall);
    return Variant::date(r);
}

int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t secondsOf(double d)
{
    // A date's instant in seconds, keeping the time part's sign rule.
    double whole = std::trunc(d);
    double frac = std::fabs(d - whole);
    return int64_t(whole) * 86400 + int64_t(std::nearbyint(frac * 86400.0));
}

// The first day of the week (0 the system's, 1 Sunday .. 7) and the first
// week of the year (0 the system's .. 3) arguments.
int weekArg(Variant* a, int n, int i, int largest)
{
    if (!has(a, n, i))
        return 1;
    Variant v = val(a[i]);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    long k = v.toLong();
    if (k < 0 || k > largest)
        raise(VbsError::InvalidProcedureCall);
    return k == 0 ? 1 : int(k);
}
constexpr int kLastWeekday = 7, kLastFirstWeek = 3;

Variant fnDateDiff(Frame&, Variant* a, int n)
{
    std::string iv = intervalArg(a[0]);
    const int fd = weekArg(a, n, 3, kLastWeekday);
    weekArg(a, n, 4, kLastFirstWeek);
    if (a[1].isNull() || a[2].isNull())
        return Variant::null();
    double d1 = dateArg(a[1]), d2 = dateArg(a[2]);
    Parts p1 = partsOf(d1), p2 = partsOf(d2);
    int64_t r;
    if (iv == "yyyy")
        r = p2.y - p1.y;
    else if (iv == "q")
        r = (p2.y * 4 + (p2.m - 1) / 3) - (p1.y * 4 + (p1.m - 1) / 3);
    else if (iv == "m")
        r = (p2.y * 12 + p2.m) - (p1.y * 12 + p1.m);
    else if (iv == "y" || iv == "d")
        r = int64_t(dateFromParts(p2.y, p2.m, p2.d) - dateFromParts(p1.y, p1.m, p1.d));
    else if (iv == "w")
        r = int64_t(dateFromParts(p2.y, p2.m, p2.d) - dateFromParts(p1.y, p1.m, p1.d)) / 7;
    else if (iv == "ww") {
        int64_t a1 = int64_t(dateFromParts(p1.y, p1.m, p1.d)), a2 = int64_t(dateFromParts(p2.y, p2.m, p2.d));
        // Count the first days of the week crossed.
        int64_t off = fd - 1;
        r = floorDiv(a2 + 6 - off, 7) - floorDiv(a1 + 6 - off, 7);
    } else if (iv == "h")
        r = floorDiv(secondsOf(d2), 3600) - floorDiv(secondsOf(d1), 3600);
    else if (iv == "n")
        r = floorDiv(secondsOf(d2), 60) - floorDiv(secondsOf(d1), 60);
    else if (iv == "s")
        r = secondsOf(d2) - secondsOf(d1);
    else
        raise(VbsError::InvalidProcedureCall);
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant::longv(int32_t(r));
    return Variant::dbl(double(r));
}

int weekOfYear(double d, int fd, int fw)
{
    Parts p = partsOf(d);
    double jan1 = dateFromParts(p.y, 1, 1);
    int wdJan1 = weekdayOf(jan1, fd); // 1..7 relative to fd
    int dayOfYear = int(std::floor(d) - jan1);
    int week = (dayOfYear + wdJan1 - 1) / 7 + 1;
    if (fw == 2 && wdJan1 > 4)
        --week;
    if (fw == 3 && wdJan1 > 1)
        --week;
    if (week < 1)
        return weekOfYear(jan1 - 1, fd, fw);
    return week;
}

Variant fnDatePart(Frame&, Variant* a, int n)
{
    std::string iv = intervalArg(a[0]);
    const int fd = weekArg(a, n, 2, kLastWeekday);
    const int fw = weekArg(a, n, 3, kLastFirstWeek);
    Variant x = val(a[1]);
    if (x.isNull())
        return x;
    double d = x.toDate();
    Parts p = partsOf(d);
    int r;
    if (iv == "yyyy")
        r = p.y;
    else if (iv == "q")
        r = (p.m - 1) / 3 + 1;
    else if (iv == "m")
        r = p.m;
    else if (iv == "y")
        r = int(std::floor(d) - dateFromParts(p.y, 1, 1)) + 1;
    else if (iv == "d")
        r = p.d;
    else if (iv == "w")
        r = weekdayOf(d, fd);
    else if (iv == "ww")
        r = weekOfYear(d, fd, fw);
    else if (iv == "h")
        r = p.h;
    else if (iv == "n")
        r = p.mi;
    else if (iv == "s")
        r = p.s;
    else
        raise(VbsError::InvalidProcedureCall);
    return Variant::integer(int16_t(r));
}

Variant fnFormatDateTime(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    double d = x.toDate();
    long fmt = has(a, n, 1) ? lng(a[1]) : 0;
    Parts p = partsOf(d);
    char buf[96];
    switch (fmt) {
    case 0:
        return ret(formatDate(d));
    case 1:
        std::snprintf(buf, sizeof buf, "%s, %s %d, %d", kDayNames[weekdayOf(d, 1) - 1], kMonthNames[p.m - 1], p.d, p.y);
        return ret(buf);
    case 2:
        std::snprintf(buf, sizeof buf, "%d/%d/%d", p.m, p.d, p.y);
        return ret(buf);
    case 3:
        std::snprintf(
            buf, sizeof buf, "%d:%02d:%02d %s", p.h % 12 == 0 ? 12 : p.h % 12, p.mi, p.s, p.h < 12 ? "AM" : "PM");
        return ret(buf);
    case 4:
        std::snprintf(buf, sizeof buf, "%02d:%02d", p.h, p.mi);
        return ret(buf);
    default:
        raise(VbsError::InvalidProcedureCall);
    }
}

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

Variant fnFormatNumber(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    int digits = has(a, n, 1) ? int(lng(a[1])) : -1;
    if (digits > 99)
        raise(VbsError::InvalidProcedureCall);
    return ret(formatFixed(x.toDouble(), digits, tri(a, n, 2, -1), tri(a, n, 3, 0), tri(a, n, 4, -1)));
}
Variant fnFormatCurrency(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    int digits = has(a, n, 1) ? int(lng(a[1])) : -1;
    if (digits > 99)
        raise(VbsError::InvalidProcedureCall);
    double d = x.toDouble();
    std::string s = formatFixed(std::fabs(d), digits, tri(a, n, 2, -1), 0, tri(a, n, 4, -1));
    bool isZero = s.find_first_not_of("0.,") == std::string::npos;
    if (d < 0 && !isZero)
        return ret(tri(a, n, 3, -1) ? "($" + s + ")" : "-$" + s);
    return ret("$" + s);
}
Variant fnFormatPercent(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    int digits = has(a, n, 1) ? int(lng(a[1])) : -1;
    if (digits > 99)
        raise(VbsError::InvalidProcedureCall);
    return ret(formatFixed(x.toDouble() * 100.0, digits, tri(a, n, 2, -1), tri(a, n, 3, 0), tri(a, n, 4, -1)) + "%");
}

// ---- inspection ----

Variant fnIsArray(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isArray());
}
Variant fnIsEmpty(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isEmpty());
}
Variant fnIsNull(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isNull());
}
Variant fnIsObject(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isObject());
}
Variant fnIsNumeric(Frame&, Variant* a, int)
{
    const Variant& v = a[0];
    switch (v.type()) {
    case vtEmpty:
    case vtBoolean:
    case vtByte:
    case vtInteger:
    case vtLong:
    case vtSingle:
    case vtDouble:
    case vtCurrency:
        return Variant::boolean(true);
    case vtString: {
        double d;
        return Variant::boolean(parseNumber(v.asString(), d));
    }
    case vtObject:
        if (!v.asObject())
            return Variant::boolean(false);
        try {
            Variant x = defaultValue(v);
            Variant arg[1] = { x };
            Frame f;
            return fnIsNumeric(f, arg, 1);
        } catch (const Error&) {
            return Variant::boolean(false);
        }
    default:
        return Variant::boolean(false);
    }
}
Variant fnIsDate(Frame&, Variant* a, int)
{
    const Variant& v = a[0];
    if (v.type() == vtDate)
        return Variant::boolean(true);
    if (v.isString()) {
        double d;
        return Variant::boolean(parseDate(v.asString(), d));
    }
    return Variant::boolean(false);
}
Variant fnVarType(Frame&, Variant* a, int)
{
    return Variant::integer(int16_t(varTypeOf(a[0])));
}
Variant fnTypeName(Frame&, Variant* a, int)
{
    return ret(typeNameOf(a[0]));
}

Variant fnArray(Frame&, Variant* a, int n)
{
    Variant arr = Variant::newArray({ n - 1 });
    ArrayRep* r = arr.mutableArray();
    for (int i = 0; i < n; ++i)
        r->data[size_t(i)] = a[i];
    return arr;
}

Variant bound(Variant* a, int n, bool upper)
{
    // An object gives the array its default member returns.
    Variant arr = a[0];
    if (arr.isObject()) {
        if (!arr.asObject())
            raise(VbsError::ObjectVariableNotSet);
        arr = defaultValue(arr);
    }
    if (!arr.isArray())
        raise(VbsError::TypeMismatch);
    const ArrayRep* r = arr.asArray();
    long dim = has(a, n, 1) ? lng(a[1]) : 1;
    if (dim < 1 || size_t(dim) > r->dims())
        raise(VbsError::SubscriptOutOfRange);
    size_t d = size_t(dim - 1);
    return Variant::longv(upper ? r->lbound[d] + r->count[d] - 1 : r->lbound[d]);
}
Variant fnLBound(Frame&, Variant* a, int n)
{
    return bound(a, n, false);
}
Variant fnUBound(Frame&, Variant* a, int n)
{
    return bound(a, n, true);
}

Variant fnRGB(Frame&, Variant* a, int)
{
    auto c = [&](int i) {
        long v = lng(a[i]);
        if (v < 0)
            raise(VbsError::InvalidProcedureCall);
        return v > 255 ? 255 : v;
    };
    return Variant::longv(int32_t(c(0) + c(1) * 256 + c(2) * 65536));
}

Variant fnScriptEngine(Frame&, Variant*, int)
{
    return ret("VBScript");
}
Variant fnMajor(Frame&, Variant*, int)
{
    return Variant::longv(5);
}
Variant fnMinor(Frame&, Variant*, int)
{
    return Variant::longv(8);
}
Variant fnBuild(Frame&, Variant*, int)
{
    return Variant::longv(16384);
}
// Locales a script may set, by id and name. A run starts in en-US,
// whatever the machine's.
struct LocaleDef {
    int32_t id;
    const char* name;
};
constexpr LocaleDef kLocales[] = {
    { 1033, "en-us" },
    { 2057, "en-gb" },
    { 1031, "de-de" },
    { 1036, "fr-fr" },
    { 3082, "es-es" },
    { 1034, "es-es_tradnl" },
    { 1040, "it-it" },
    { 1043, "nl-nl" },
    { 1041, "ja-jp" },
    { 3081, "en-au" },
    { 4105, "en-ca" },
    { 2055, "de-ch" },
    { 3079, "de-at" },
    { 2060, "fr-be" },
    { 3084, "fr-ca" },
    { 1046, "pt-br" },
    { 2070, "pt-pt" },
    { 1049, "ru-ru" },
    { 1045, "pl-pl" },
    { 1053, "sv-se" },
    { 1030, "da-dk" },
    { 1044, "nb-no" },
    { 1035, "fi-fi" },
    { 1029, "cs-cz" },
    { 1038, "hu-hu" },
    { 1055, "tr-tr" },
    { 1032, "el-gr" },
    { 2052, "zh-cn" },
    { 1028, "zh-tw" },
    { 1042, "ko-kr" },
};
constexpr int32_t kDefaultLocale = 1033;

// The locale id an argument of SetLocale names: an id, its text or a name.
int32_t localeOf(const Variant& arg)
{
    Variant v = val(arg);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    int32_t id = -1;
    double d;
    if (!v.isString() || parseNumber(v.asString(), d)) {
        id = v.toLong();
    } else {
        std::string name = lowerAscii(v.asString());
        for (const LocaleDef& l : kLocales)
            if (name == l.name)
                id = l.id;
    }
    for (const LocaleDef& l : kLocales)
        if (l.id == id)
            return id;
    raise(VbsError::LocaleNotSupported);
}

Variant fnGetLocale(Frame& f, Variant*, int)
{
    return Variant::longv(f.rt->locale);
}
Variant fnSetLocale(Frame& f, Variant* a, int n)
{
    int32_t previous = f.rt->locale;
    f.rt->locale = has(a, n, 0) ? localeOf(a[0]) : kDefaultLocale;
    return Variant::longv(previous);
}

Variant fnCreateObject(Frame&, Variant* a, int)
{
    std::string id = str(a[0]);
    try {
        Ref<Dispatch> d = createObject(id);
        return Variant::object(d.get());
    } catch (Error& e) {
        addName(e, id);
        throw;
    }
}
// No object here is registered as running and no file kind is bound to a
// class, so only GetObject("", class) succeeds: it creates a new object.
Variant fnGetObject(Frame& f, Variant* a, int n)
{
    bool havePath = has(a, n, 0), haveClass = has(a, n, 1);
    std::string path = havePath ? val(a[0]).toText() : std::string();
    if (havePath && path.empty() && haveClass)
        return fnCreateObject(f, a + 1, 1);
    if (!path.empty()) // no moniker of that name or file: MK_E_SYNTAX
        throw Error(int32_t(0x800401E4), "Invalid syntax");
    raise(VbsError::CannotCreateObject);
}

Variant fnMsgBox(Frame& f, Variant* a, int n)
{
    std::string prompt = val(a[0]).toText();
    int buttons = has(a, n, 1) ? int(lng(a[1])) : 0;
    std::string title = has(a, n, 2) ? val(a[2]).toText() : "VBScript";
    int r = f.rt->host ? f.rt->host->msgBox(prompt, buttons, title) : 1;
    return Variant::integer(int16_t(r));
}
Variant fnInputBox(Frame& f, Variant* a, int n)
{
    std::string prompt = val(a[0]).toText();
    std::string title = has(a, n, 1) ? val(a[1]).toText() : "VBScript";
    std::string def = has(a, n, 2) ? val(a[2]).toText() : "";
    bool cancelled = false;
    std::string r = f.rt->host ? f.rt->host->inputBox(prompt, title, def, cancelled) : (cancelled = true, "");
    if (cancelled)
        return Variant::str("");
    return ret(r);
}

Variant fnErr(Frame& f, Variant*, int)
{
    return Variant::object(f.rt->errObject.get());
}

// ---- dynamic code ----

// The text Eval and Execute run: Empty runs nothing, Null is 94, anything
// but text 13.
bool codeText(const Variant& arg, std::string& out)
{
    Variant v = val(arg);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    if (v.isEmpty())
        return false;
    if (!v.isString())
        raise(VbsError::TypeMismatch);
    out = v.asString();
    return true;
}

// A text that does not compile is a run-time syntax error of the script
// that runs it.
std::shared_ptr<Unit> compileRunTime(Frame& f, const std::string& src, Scope* enclosing, bool expression)
{
    struct SeeExecuted {
        Runtime& rt;
        SeeExecuted(Runtime& r, const Frame& fr)
            : rt(r)
        {
            rt.compilingExecuted = fr.executed.get();
        }
        ~SeeExecuted() { rt.compilingExecuted = nullptr; }
    } see(*f.rt, f);
    try {
        return f.rt->compile(src, enclosing, expression);
    } catch (const Error& e) {
        if (!e.compile || e.number == int32_t(VbsError::NameRedefined))
            throw;
        throw Error(int32_t(VbsError::SyntaxError), std::string(errorText(VbsError::SyntaxError)),
            "VBScript compilation error");
    }
}

Variant fnEval(Frame& f, Variant* a, int)
{
    std::string src;
    if (!codeText(a[0], src))
        return {};
    std::shared_ptr<Unit> unit = compileRunTime(f, src, f.scope, true);
    return unit->expr->eval(f);
}

void runUnit(Frame& f, const std::shared_ptr<Unit>& unit, bool global)
{
    if (!unit->procs.empty() || !unit->classes.empty())
        f.rt->units.push_back(unit);
    if (global) {
        Frame g;
        g.rt = f.rt;
        g.scope = unit->scope.get();
        unit->top.exec(g);
    } else {
        for (const std::string& name : unit->executedLocals) {
            if (f.executed && f.executed->count(name))
                raise(VbsError::NameRedefined);
            f.executedLocal(name);
        }
        bool saved = f.resumeNext;
        f.resumeNext = false;
        try {
            unit->top.exec(f);
        } catch (...) {
            f.resumeNext = saved;
            throw;
        }
        f.resumeNext = saved;
    }
}

Variant fnExecute(Frame& f, Variant* a, int)
{
    std::string src;
    if (codeText(a[0], src))
        runUnit(f, compileRunTime(f, src, f.scope, false), false);
    return {};
}
Variant fnExecuteGlobal(Frame& f, Variant* a, int)
{
    std::string src;
    if (codeText(a[0], src))
        runUnit(f, compileRunTime(f, src, nullptr, false), true);
    return {};
}

// A procedure as an object: calling its default member calls it.
class ProcRef : public Dispatch {
public:
    ProcRef(Runtime* rt, Proc* p, std::shared_ptr<Unit> keep)
        : rt_(rt)
        , p_(p)
        , keep_(std::move(keep))
    {
    }
    DispId getIdOfName(std::string_view) override { return kDispIdUnknown; }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        if (id != kDispIdValue)
            throwNoMember();
        setResult(result, rt_->callProc(p_, nullptr, args.data(), int(args.size())));
    }
    std::string typeName() const override { return "Object"; }

private:
    Runtime* rt_;
    Proc* p_;
    std::shared_ptr<Unit> keep_;
};

Variant fnGetRef(Frame& f, Variant* a, int)
{
    if (!val(a[0]).isString())
        raise(VbsError::TypeMismatch);
    std::string name = lowerAscii(str(a[0]));
    auto it = f.rt->globals.find(name);
    if (it == f.rt->globals.end() || it->second.kind != GlobalEntry::ProcEntry)
        raise(VbsError::InvalidProcedureCall);
    std::shared_ptr<Unit> keep;
    for (auto& u : f.rt->units)
        for (auto& p : u->procs)
            if (p.get() == it->second.proc)
                keep = u;
    Ref<Dispatch> r(new ProcRef(f.rt, it->second.proc, keep));
    return Variant::object(r.get());
}

const BuiltinDef kBuiltins[] = {
    { "abs", fnAbs, 1, 1 },
    { "array", fnArray, 0, 127 },
    { "asc", fnAsc, 1, 1 },
    { "ascb", fnAscB, 1, 1 },
    { "ascw", fnAscW, 1, 1 },
    { "atn", fnAtn, 1, 1 },
    { "cbool", fnCBool, 1, 1 },
    { "cbyte", fnCByte, 1, 1 },
    { "ccur", fnCCur, 1, 1 },
    { "cdate", fnCDate, 1, 1 },
    { "cdbl", fnCDbl, 1, 1 },
    { "chr", fnChr, 1, 1 },
    { "chrb", fnChrB, 1, 1 },
    { "chrw", fnChrW, 1, 1 },
    { "cint", fnCInt, 1, 1 },
    { "clng", fnCLng, 1, 1 },
    { "cos", fnCos, 1, 1 },
    { "createobject", fnCreateObject, 1, 2 },
    { "csng", fnCSng, 1, 1 },
    { "cstr", fnCStr, 1, 1 },
    { "date", fnDate, 0, 0 },
    { "dateadd", fnDateAdd, 3, 3 },
    { "datediff", fnDateDiff, 3, 5 },
    { "datepart", fnDatePart, 2, 4 },
    { "dateserial", fnDateSerial, 3, 3 },
    { "datevalue", fnDateValue, 1, 1 },
    { "day", fnDay, 1, 1 },
    { "err", fnErr, 0, 0 },
    { "escape", fnEscape, 1, 1 },
    { "eval", fnEval, 1, 1 },
    { "execute", fnExecute, 1, 1 },
    { "executeglobal", fnExecuteGlobal, 1, 1 },
    { "exp", fnExp, 1, 1 },
    { "filter", fnFilter, 2, 4 },
    { "fix", fnFix, 1, 1 },
    { "formatcurrency", fnFormatCurrency, 1, 5 },
    { "formatdatetime", fnFormatDateTime, 1, 2 },
    { "formatnumber", fnFormatNumber, 1, 5 },
    { "formatpercent", fnFormatPercent, 1, 5 },
    { "getlocale", fnGetLocale, 0, 0 },
    { "getobject", fnGetObject, 0, 2 },
    { "getref", fnGetRef, 1, 1 },
    { "hex", fnHex, 1, 1 },
    { "hour", fnHour, 1, 1 },
    { "inputbox", fnInputBox, 1, 7 },
    { "instr", fnInStr, 2, 4 },
    { "instrb", fnInStrB, 2, 4 },
    { "instrrev", fnInStrRev, 2, 4 },
    { "int", fnInt, 1, 1 },
    { "isarray", fnIsArray, 1, 1 },
    { "isdate", fnIsDate, 1, 1 },
    { "isempty", fnIsEmpty, 1, 1 },
    { "isnull", fnIsNull, 1, 1 },
    { "isnumeric", fnIsNumeric, 1, 1 },
    { "isobject", fnIsObject, 1, 1 },
    { "join", fnJoin, 1, 2 },
    { "lbound", fnLBound, 1, 2 },
    { "lcase", fnLCase, 1, 1 },
    { "left", fnLeft, 2, 2 },
    { "leftb", fnLeftB, 2, 2 },
    { "len", fnLen, 1, 1 },
    { "lenb", fnLenB, 1, 1 },
    { "log", fnLog, 1, 1 },
    { "ltrim", fnLTrim, 1, 1 },
    { "mid", fnMid, 2, 3 },
    { "midb", fnMidB, 2, 3 },
    { "minute", fnMinute, 1, 1 },
    { "month", fnMonth, 1, 1 },
    { "monthname", fnMonthName, 1, 2 },
    { "msgbox", fnMsgBox, 1, 5 },
    { "now", fnNow, 0, 0 },
    { "oct", fnOct, 1, 1 },
    { "randomize", fnRandomize, 0, 1 },
    { "replace", fnReplace, 3, 6 },
    { "rgb", fnRGB, 3, 3 },
    { "right", fnRight, 2, 2 },
    { "rightb", fnRightB, 2, 2 },
    { "rnd", fnRnd, 0, 1 },
    { "round", fnRound, 1, 2 },
    { "rtrim", fnRTrim, 1, 1 },
    { "scriptengine", fnScriptEngine, 0, 0 },
    { "scriptenginebuildversion", fnBuild, 0, 0 },
    { "scriptenginemajorversion", fnMajor, 0, 0 },
    { "scriptengineminorversion", fnMinor, 0, 0 },
    { "second", fnSecond, 1, 1 },
    { "setlocale", fnSetLocale, 0, 1 },
    { "sgn", fnSgn, 1, 1 },
    { "sin", fnSin, 1, 1 },
    { "space", fnSpace, 1, 1 },
    { "split", fnSplit, 1, 4 },
    { "sqr", fnSqr, 1, 1 },
    { "strcomp", fnStrComp, 2, 3 },
    { "string", fnString, 2, 2 },
    { "strreverse", fnStrReverse, 1, 1 },
    { "tan", fnTan, 1, 1 },
    { "time", fnTime, 0, 0 },
    { "timer", fnTimer, 0, 0 },
    { "timeserial", fnTimeSerial, 3, 3 },
    { "timevalue", fnTimeValue, 1, 1 },
    { "trim", fnTrim, 1, 1 },
    { "typename", fnTypeName, 1, 1 },
    { "ucase", fnUCase, 1, 1 },
    { "unescape", fnUnescape, 1, 1 },
    { "ubound", fnUBound, 1, 2 },
    { "vartype", fnVarType, 1, 1 },
    { "weekday", fnWeekday, 1, 2 },
    { "weekdayname", fnWeekdayName, 1, 3 },
    { "year", fnYear, 1, 1 },
};

struct ConstDef {
    const char* name;
    int32_t value;
    bool isLong = false; // else an Integer
};
const ConstDef kConsts[] = {
    { "vbbinarycompare", 0 },
    { "vbtextcompare", 1 },
    { "vbdatabasecompare", 2 },
    { "vbsunday", 1 },
    { "vbmonday", 2 },
    { "vbtuesday", 3 },
    { "vbwednesday", 4 },
    { "vbthursday", 5 },
    { "vbfriday", 6 },
    { "vbsaturday", 7 },
    { "vbusesystemdayofweek", 0 },
    { "vbusesystem", 0 },
    { "vbfirstjan1", 1 },
    { "vbfirstfourdays", 2 },
    { "vbfirstfullweek", 3 },
    { "vbgeneraldate", 0 },
    { "vblongdate", 1 },
    { "vbshortdate", 2 },
    { "vblongtime", 3 },
    { "vbshorttime", 4 },
    { "vbokonly", 0 },
    { "vbokcancel", 1 },
    { "vbabortretryignore", 2 },
    { "vbyesnocancel", 3 },
    { "vbyesno", 4 },
    { "vbretrycancel", 5 },
    { "vbcritical", 16 },
    { "vbquestion", 32 },
    { "vbexclamation", 48 },
    { "vbinformation", 64 },
    { "vbdefaultbutton1", 0 },
    { "vbdefaultbutton2", 256 },
    { "vbdefaultbutton3", 512 },
    { "vbdefaultbutton4", 768 },
    { "vbapplicationmodal", 0 },
    { "vbsystemmodal", 4096 },
    { "vbok", 1 },
    { "vbcancel", 2 },
    { "vbabort", 3 },
    { "vbretry", 4 },
    { "vbignore", 5 },
    { "vbyes", 6 },
    { "vbno", 7 },
    { "vbempty", 0 },
    { "vbnull", 1 },
    { "vbinteger", 2 },
    { "vblong", 3 },
    { "vbsingle", 4 },
    { "vbdouble", 5 },
    { "vbcurrency", 6 },
    { "vbdate", 7 },
    { "vbstring", 8 },
    { "vbobject", 9 },
    { "vberror", 10 },
    { "vbboolean", 11 },
    { "vbvariant", 12 },
    { "vbdataobject", 13 },
    { "vbdecimal", 14 },
    { "vbbyte", 17 },
    { "vbarray", 8192 },
    { "vbusedefault", -2 },
    { "vbtrue", -1 },
    { "vbfalse", 0 },
    // The error base, the colours and the larger message box flags are Longs.
    { "vbobjecterror", int32_t(0x80040000), true },
    { "vbblack", 0, true },
    { "vbred", 0xFF, true },
    { "vbgreen", 0xFF00, true },
    { "vbyellow", 0xFFFF, true },
    { "vbblue", 0xFF0000, true },
    { "vbmagenta", 0xFF00FF, true },
    { "vbcyan", 0xFFFF00, true },
    { "vbwhite", 0xFFFFFF, true },
    { "vbmsgboxhelpbutton", 0x4000, true },
    { "vbmsgboxsetforeground", 0x10000, true },
    { "vbmsgboxright", 0x80000, true },
    { "vbmsgboxrtlreading", 0x100000, true },
};

} // namespace

const BuiltinDef* findBuiltin(std::string_view lowerName)
{
    static const std::unordered_map<std::string_view, const BuiltinDef*> map = [] {
        std::unordered_map<std::string_view, const BuiltinDef*> m;
        for (const auto& b : kBuiltins)
            m.emplace(b.name, &b);
        return m;
    }();
    auto it = map.find(lowerName);
    return it == map.end() ? nullptr : it->second;
}

bool findConstant(std::string_view l, Variant& out)
{
    static const std::unordered_map<std::string_view, const ConstDef*> map = [] {
        std::unordered_map<std::string_view, const ConstDef*> m;
        for (const auto& c : kConsts)
            m.emplace(c.name, &c);
        return m;
    }();
    if (l == "vbcrlf" || l == "vbnewline")
        return out = Variant::str("\r\n"), true;
    if (l == "vbcr")
        return out = Variant::str("\r"), true;
    if (l == "vblf")
        return out = Variant::str("\n"), true;
    if (l == "vbtab")
        return out = Variant::str("\t"), true;
    if (l == "vbnullstring")
        return out = Variant::str(""), true;
    if (l == "vbnullchar")
        return out = Variant::str(std::string(1, '\0')), true;
    if (l == "vbformfeed")
        return out = Variant::str("\f"), true;
    if (l == "vbverticaltab")
        return out = Variant::str("\v"), true;
    auto it = map.find(l);
    if (it == map.end())
        return false;
    const ConstDef& c = *it->second;
    out = c.isLong ? Variant::longv(c.value) : Variant::integer(int16_t(c.value));
    return true;
}

} // namespace vbs

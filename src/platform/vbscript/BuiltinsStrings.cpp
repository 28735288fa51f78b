// The library's string functions.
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

// ---- strings ----

const uint16_t kCp1252[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };

// The first character of Asc's and AscW's argument: Null and "" are errors.
uint32_t firstCharacter(Variant& v)
{
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    S s(v);
    if (s.s.empty())
        raise(VbsError::InvalidProcedureCall);
    return text::decodeAt(s.s, 0);
}

Variant fnAsc(Frame&, Variant* a, int)
{
    const uint32_t cp = firstCharacter(a[0]);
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
    const uint32_t cp = firstCharacter(a[0]);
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
// `unit` written `count` times, a block at a time so that the time-out is
// checked while a long text is made.
std::string repeated(std::string_view unit, size_t count)
{
    const size_t size = unit.size() * count;
    chargeMemory(size);
    releaseMemory(size);
    std::string out;
    out.reserve(size);
    if (size > 0)
        out.append(unit);
    TimeoutPacer pacer;
    while (out.size() < size) {
        // What is written so far is whole units: copying a prefix of it keeps
        // the pattern as long as the prefix is whole units too.
        size_t more = std::min({ out.size(), size - out.size(), TimeoutPacer::kBytesBetweenChecks });
        more -= more % unit.size();
        out.append(out.data(), more);
        pacer.advance(more);
    }
    return out;
}

Variant fnSpace(Frame&, Variant* a, int)
{
    long n = lng(a[0]);
    if (n < 0)
        raise(VbsError::InvalidProcedureCall);
    return retAscii(repeated(" ", size_t(n)), true);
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
    return retAscii(repeated(ch, size_t(n)), text::isAscii(ch));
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
size_t findText(std::string_view in, std::string_view what, size_t from, bool textMode, TimeoutPacer& pacer)
{
    if (!textMode)
        return text::find(in, what, from, pacer);
    std::string a = text::lower(in), b = text::lower(what);
    pacer.advance(in.size());
    return text::find(a, b, from, pacer);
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
    TimeoutPacer pacer;
    size_t p = findText(s1.s, s2.s, from, cmp == 1, pacer);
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
    TimeoutPacer pacer;
    size_t p = text::find(hay, needle, size_t(start - 1), pacer);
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
    std::string folded, foldedNeedle;
    std::string_view hay = s1.s, needle = s2.s;
    if (cmp == 1) {
        folded = text::lower(hay), foldedNeedle = text::lower(needle);
        hay = folded, needle = foldedNeedle;
    }
    size_t endByte = s1.off(size_t(start));
    if (needle.size() > endByte)
        return Variant::longv(0);
    TimeoutPacer pacer;
    size_t p = text::rfind(hay, needle, endByte - needle.size(), pacer);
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
    TimeoutPacer pacer;
    if (with.s.size() > find.s.size())
        out.reserve(src.size() + src.size() / 2);
    else
        out.reserve(src.size());
    while (count < 0 || done < count) {
        size_t p = text::find(hay, needle, pos, pacer);
        if (p == std::string::npos)
            break;
        out.append(src.substr(pos, p - pos));
        out.append(with.s);
        pacer.advance(p - pos + with.s.size() + 1);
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
    TimeoutPacer pacer;
    for (;;) {
        if (count > 0 && long(items.size()) == count - 1)
            break;
        size_t p = text::find(hay, needle, pos, pacer);
        if (p == std::string::npos)
            break;
        items.emplace_back(s.s.substr(pos, p - pos));
        pacer.advance(p - pos + needle.size() + sizeof(std::string));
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
    TimeoutPacer pacer;
    for (size_t i = 0; i < arr->data.size(); ++i) {
        if (i)
            out += delim;
        Variant item = val(arr->data[i]);
        if (item.isNull())
            raise(VbsError::TypeMismatch);
        S piece(item);
        text::append(out, piece.s, pacer);
        pacer.advance(delim.size() + sizeof(Variant));
    }
    return ret(std::move(out));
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
    TimeoutPacer pacer;
    for (auto& v : arr->data) {
        std::string s = val(v).toText();
        pacer.advance(s.size() + sizeof(Variant));
        bool found = findText(s, what, 0, cmp == 1, pacer) != std::string::npos;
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

} // namespace vbs::library

#include "platform/automation/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Locale.h"

namespace automation {

namespace {
// Bytes charged for long strings and array elements across all variants; inline strings are not
// counted. The limit starts at 768 MiB.
size_t g_memInUse = 0;
size_t g_memLimit = size_t(768) << 20;

// Throws with only a number, so the Error constructor looks up the description.
[[noreturn]] void fail(int32_t n)
{
    throw Error(n);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds only A to Z, so bytes of UTF-8 text pass unchanged through iequals and lowerAscii.
char lowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
} // namespace

namespace {
ErrorTextSource g_errorTexts = nullptr;
} // namespace

// A given description is kept; otherwise the registered text source supplies one for the number,
// and with no source it stays empty.
Error::Error(int32_t n, std::string d, std::string s)
    : number(n)
    , description(std::move(d))
    , source(std::move(s))
{
    if (description.empty() && g_errorTexts)
        description = std::string(g_errorTexts(n));
}

void setErrorTextSource(ErrorTextSource source)
{
    g_errorTexts = source;
}

// Throws error 7 without charging when the total would pass the limit; the second test catches a
// single request larger than the whole limit.
void chargeMemory(size_t bytes)
{
    if (g_memInUse + bytes > g_memLimit || bytes > g_memLimit)
        throw Error(7);
    g_memInUse += bytes;
}
void releaseMemory(size_t bytes) noexcept
{
    // Releasing more than is in use clamps at zero instead of wrapping.
    g_memInUse = bytes > g_memInUse ? 0 : g_memInUse - bytes;
}
void setMemoryLimit(size_t bytes)
{
    g_memLimit = bytes;
}
size_t memoryInUse()
{
    return g_memInUse;
}

StrRep::StrRep(std::string v)
    : s(std::move(v))
{
}
// Returns what str charged for this block, the text's size plus the block itself; tryAppend keeps
// the charge in step as the text grows.
StrRep::~StrRep()
{
    releaseMemory(s.size() + sizeof(StrRep));
}
bool StrRep::isAscii() const
{
    // ascii caches the scan: negative means not yet known, 1 every byte below 0x80, 0 at least one
    // byte above.
    if (ascii < 0) {
        ascii = 1;
        for (unsigned char c : s)
            if (c >= 0x80) {
                ascii = 0;
                break;
            }
    }
    return ascii == 1;
}

// The copy starts with one reference of its own; its elements are charged before copying, so an
// array over the limit raises error 7 before anything is copied.
ArrayRep::ArrayRep(const ArrayRep& o)
    : refs(1)
    , fixed(o.fixed)
    , lbound(o.lbound)
    , count(o.count)
{
    chargeMemory(o.data.size() * sizeof(Variant));
    data = o.data;
}
ArrayRep::~ArrayRep()
{
    releaseMemory(data.size() * sizeof(Variant));
}

// Elements are stored with the last subscript varying fastest. With lbound {0, 0}, count {3, 4}
// and subscripts {2, 1}, off becomes (0 × 3 + 2) × 4 + 1 = 9. A wrong number of subscripts, or one
// outside its bounds, raises error 9.
size_t ArrayRep::offset(const int32_t* subs, size_t n) const
{
    if (n != count.size())
        fail(9);
    size_t off = 0;
    for (size_t i = 0; i < n; ++i) {
        int64_t k = int64_t(subs[i]) - lbound[i];
        if (k < 0 || k >= count[i])
            fail(9);
        off = off * size_t(count[i]) + size_t(k);
    }
    return off;
}

// Strings of up to kInlineChars bytes are kept in the variant and charge nothing; longer ones get
// a StrRep with one reference, charged for the text and the block.
Variant Variant::str(std::string s)
{
    Variant v;
    if (s.size() <= kInlineChars) {
        v.setInline(s);
        return v;
    }
    chargeMemory(s.size() + sizeof(StrRep));
    v.t_ = vtString;
    v.u_.s = new StrRep(std::move(s));
    return v;
}

Variant Variant::str(std::string_view s)
{
    if (s.size() <= kInlineChars) {
        Variant v;
        v.setInline(s);
        return v;
    }
    return str(std::string(s));
}

// Only for a variant that holds nothing counted.
void Variant::setInline(std::string_view s)
{
    static_assert(sizeof(Variant) == 16 && offsetof(Variant, u_) == 8 && offsetof(Variant, head_) + kInlineChars == 16,
        "an inline string fills the variant from head_ to its end");
    t_ = vtString;
    // small_ holds length plus one, so 0 stays free to mean a StrRep and an empty inline string
    // still reads as inline.
    small_ = uint8_t(s.size() + 1);
    // Clears the union before the copy, so the bytes past the text are zero.
    u_.i64 = 0;
    std::memcpy(inlineChars(), s.data(), s.size());
}

bool Variant::isAsciiString() const
{
    // A StrRep answers from its cache; inline text is short enough to scan each time.
    if (!small_)
        return u_.s->isAscii();
    for (unsigned char c : asString())
        if (c >= 0x80)
            return false;
    return true;
}

// The variant holds its own reference to d; a null d gives an object variant that holds nothing.
Variant Variant::object(Dispatch* d)
{
    Variant v;
    v.t_ = vtObject;
    v.u_.o = d;
    if (d)
        d->addRef();
    return v;
}

// Takes over the reference a already carries instead of adding one, as newArray relies on.
Variant Variant::array(ArrayRep* a)
{
    Variant v;
    v.t_ = vtArray;
    v.u_.a = a;
    return v;
}

void Variant::addRef() const noexcept
{
    // Inline strings share nothing, so copying them counts nothing.
    switch (t_) {
    case vtString:
        if (!small_)
            ++u_.s->refs;
        break;
    case vtObject:
        if (u_.o)
            u_.o->addRef();
        break;
    case vtArray:
        ++u_.a->refs;
        break;
    default:
        break;
    }
}

// The old value goes last: releasing it may run code that looks at this
// variable.
void Variant::copySlow(const Variant& o) noexcept
{
    // Copying into tmp and swapping leaves the old value in tmp, released when tmp goes out of
    // scope; assigning a variable to itself does nothing.
    if (this != &o) {
        Variant tmp(o);
        swap(tmp);
    }
}

void Variant::moveSlow(Variant& o) noexcept
{
    if (this != &o) {
        Variant tmp(std::move(o));
        swap(tmp);
    }
}

void Variant::releaseSlow() noexcept
{
    switch (t_) {
    case vtString:
        if (!small_ && --u_.s->refs == 0)
            delete u_.s;
        break;
    case vtObject:
        if (u_.o) {
            Dispatch* o = u_.o;
            t_ = vtEmpty; // the object's finaliser may look at this variable
            o->release();
        }
        break;
    // Arrays go through disposeValue, since deleting one releases its elements and may release
    // further arrays and objects.
    case vtArray:
        if (--u_.a->refs == 0)
            disposeValue(u_.a);
        break;
    default:
        break;
    }
}

// Turns the destruction of nested arrays and objects into a loop. The first dispose on a thread
// destroys its value and then drains the queue; disposals started from inside that work are only
// queued, so an array of arrays nested thousands deep is torn down at constant stack depth. The
// queue is drained last in, first out.
struct Disposal {
    struct Doomed {
        Dispatch* object;
        ArrayRep* array;
    };

    static void destroy(Doomed d) noexcept
    {
        if (d.object)
            d.object->finalRelease();
        else
            delete d.array;
    }

    static void dispose(Doomed d) noexcept
    {
        // The queue keeps its capacity, so a plain release allocates nothing.
        thread_local std::vector<Doomed> queue;
        thread_local bool draining = false;
        // Inside a drain the value is queued; if even that fails, it is destroyed at once, one
        // level deeper.
        if (draining) {
            try {
                queue.push_back(d);
                return;
            } catch (const std::bad_alloc&) {
                // No room to queue it: destroy it here, at the cost of depth.
            }
            destroy(d);
            return;
        }
        draining = true;
        destroy(d);
        while (!queue.empty()) {
            Doomed next = queue.back();
            queue.pop_back();
            destroy(next);
        }
        draining = false;
    }
};

void disposeValue(Dispatch* object) noexcept
{
    Disposal::dispose({ object, nullptr });
}

void disposeValue(ArrayRep* array) noexcept
{
    Disposal::dispose({ nullptr, array });
}

// Appends in place when it can; false means the variant is not a string or shares its StrRep, and
// the caller must build a new string.
bool Variant::tryAppend(std::string_view s)
{
    if (t_ != vtString)
        return false;
    if (small_) {
        const size_t before = size_t(small_ - 1);
        if (before + s.size() <= kInlineChars) {
            std::memcpy(inlineChars() + before, s.data(), s.size());
            small_ = uint8_t(before + s.size() + 1);
            return true;
        }
        // Grown out of the variant: from here on a StrRep, appended in place.
        std::string grown;
        // Reserves twice the new length, and at least 32 bytes, so repeated appends grow the text
        // in amortised time; joining to 20 bytes reserves 40. Only the size is charged, never the
        // capacity.
        grown.reserve(std::max(2 * (before + s.size()), size_t(32)));
        grown.append(asString()).append(s);
        chargeMemory(grown.size() + sizeof(StrRep));
        u_.s = new StrRep(std::move(grown));
        small_ = 0;
        return true;
    }
    if (u_.s->refs != 1)
        return false;
    // Charging and then giving back checks the limit for the added bytes before changing anything;
    // the budget then grows by exactly what the text grew, matching what the StrRep's destructor
    // returns.
    chargeMemory(s.size());
    releaseMemory(s.size()); // the StrRep gives it back by its final size
    StrRep* r = u_.s;
    size_t before = r->s.size();
    r->s.append(s);
    g_memInUse += r->s.size() - before;
    // Only a cache known to be all ASCII can change; an unknown one stays unknown and is scanned
    // when asked.
    if (r->ascii == 1)
        for (unsigned char c : s)
            if (c >= 0x80) {
                r->ascii = 0;
                break;
            }
    return true;
}

// Each upper bound gives ub + 1 elements from lower bound 0, so {2, 3} makes 3 × 4 = 12; an upper
// bound of -1 gives an empty dimension, and anything lower raises error 9. More than 2^40 elements
// in all raises error 7 before the product can overflow.
Variant Variant::newArray(const std::vector<int32_t>& ubounds)
{
    size_t total = 1;
    for (int32_t ub : ubounds) {
        if (ub < -1)
            throw Error(9);
        size_t n = size_t(int64_t(ub) + 1);
        if (n && total > (size_t(1) << 40) / n)
            throw Error(7);
        total *= n;
    }
    // No dimensions at all mean no elements.
    if (ubounds.empty())
        total = 0;
    chargeMemory(total * sizeof(Variant));
    auto* a = new ArrayRep;
    a->lbound.assign(ubounds.size(), 0);
    for (int32_t ub : ubounds)
        a->count.push_back(ub + 1);
    // If allocation fails after charging, the charge is returned and the block deleted before
    // rethrowing.
    try {
        a->data.resize(total);
    } catch (...) {
        releaseMemory(total * sizeof(Variant));
        a->data.clear();
        delete a;
        throw;
    }
    return array(a);
}

// Copy-on-write: the variant drops its reference to the current block without disposing it and
// takes a private copy holding one reference.
ArrayRep* Variant::unshareArray()
{
    ArrayRep* copy = new ArrayRep(*u_.a);
    --u_.a->refs;
    u_.a = copy;
    return copy;
}

// Only values already of a numeric type count; strings that would parse, Empty and Null do not.
bool Variant::isNumeric() const
{
    switch (t_) {
    case vtInteger:
    case vtLong:
    case vtSingle:
    case vtDouble:
    case vtCurrency:
    case vtDate:
    case vtBoolean:
    case vtByte:
        return true;
    default:
        return false;
    }
}

// Boolean True is -1. Currency is stored scaled by 10000, so 12500 reads as 1.25. A string is
// tried as a number and then as a date, so "1/2" gives the serial of a date; objects convert
// through their default value. Null raises 94, other types 13.
double Variant::toDouble() const
{
    switch (t_) {
    case vtEmpty:
        return 0;
    case vtNull:
        fail(94);
    case vtBoolean:
        return u_.b ? -1 : 0;
    case vtByte:
        return u_.by;
    case vtInteger:
        return u_.i;
    case vtLong:
        return u_.l;
    case vtSingle:
        return u_.f;
    case vtDouble:
    case vtDate:
        return u_.d;
    case vtCurrency:
        return double(u_.i64) / 10000.0;
    case vtString: {
        double d;
        if (parseNumber(asString(), d))
            return d;
        if (parseDate(asString(), d))
            return d;
        fail(13);
    }
    case vtObject:
        return defaultValue(*this).toDouble();
    default:
        fail(13);
    }
}

int32_t roundBankers(double d)
{
    if (std::isnan(d))
        fail(6);
    double r = std::nearbyint(d);
    if (r < -2147483648.0 || r > 2147483647.0)
        fail(6);
    return int32_t(r);
}

int32_t Variant::toLong() const
{
    switch (t_) {
    case vtBoolean:
        return u_.b ? -1 : 0;
    case vtByte:
        return u_.by;
    case vtInteger:
        return u_.i;
    case vtLong:
        return u_.l;
    case vtEmpty:
        return 0;
    default:
        return roundBankers(toDouble());
    }
}

// Values outside Integer raise 6, as toByte does for Byte, where 256 and -1 both fail.
int16_t Variant::toInteger() const
{
    int32_t l = toLong();
    if (l < -32768 || l > 32767)
        fail(6);
    return int16_t(l);
}

uint8_t Variant::toByte() const
{
    int32_t l = toLong();
    if (l < 0 || l > 255)
        fail(6);
    return uint8_t(l);
}

float Variant::toSingle() const
{
    double d = toDouble();
    // Infinities and NaN pass through; only a finite value beyond float's range raises 6.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        fail(6);
    return float(d);
}

int64_t Variant::toCurrency() const
{
    if (t_ == vtCurrency)
        return u_.i64;
    // Scales to ten-thousandths and rounds half to even: 1.23456 gives 12345.6 and then 12346. The
    // negated test also rejects NaN.
    double d = toDouble() * 10000.0;
    if (!(d > -9.2233720368547e18 && d < 9.2233720368547e18))
        fail(6);
    return int64_t(std::nearbyint(d));
}

double Variant::toDate() const
{
    if (t_ == vtString) {
        double d;
        if (parseDate(asString(), d))
            return d;
        if (parseNumber(asString(), d))
            return d;
        fail(13);
    }
    double d = toDouble();
    if (!isValidDate(d))
        fail(6);
    return d;
}

bool Variant::toBool() const
{
    switch (t_) {
    case vtBoolean:
        return u_.b;
    case vtString: {
        // Words are matched case-blind after trimming; a number is true when nonzero, so "0" gives
        // False and "-1" True; other text raises 13.
        std::string_view s = trim(asString());
        // "#TRUE#" and "#FALSE#" are how Booleans are written to files.
        if (iequals(s, "true") || iequals(s, "#true#"))
            return true;
        if (iequals(s, "false") || iequals(s, "#false#"))
            return false;
        double d;
        if (parseNumber(s, d))
            return d != 0;
        fail(13);
    }
    default:
        return toDouble() != 0;
    }
}

// Rounds to digits significant figures through %e, strips trailing zeros, then picks the layout by
// the exponent: scientific when it is at least digits or below -5, otherwise plain. With 15
// digits, 1234.5 reads as "12345" with exponent 3 and gives "1234.5"; 0.00001 gives "0.00001" and
// 0.000001 gives "1E-06". The point becomes the locale's decimal.
std::string formatDouble(double d, int digits)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-1.#INF" : "1.#INF";
    if (d == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
    // buf: [-]d.ddddde[+-]xx
    std::string s(buf);
    size_t e = s.find('e');
    int exp = std::atoi(s.c_str() + e + 1);
    std::string mant = s.substr(0, e);
    bool neg = mant[0] == '-';
    if (neg)
        mant.erase(0, 1);
    std::string digitsStr;
    for (char c : mant)
        if (c != '.')
            digitsStr += c;
    while (digitsStr.size() > 1 && digitsStr.back() == '0')
        digitsStr.pop_back();
    std::string out;
    if (exp >= digits || exp < -5) {
        out = digitsStr.substr(0, 1);
        if (digitsStr.size() > 1)
            out += "." + digitsStr.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        out += eb;
    } else if (exp < 0) {
        out = "0." + std::string(size_t(-exp - 1), '0') + digitsStr;
    } else {
        if (digitsStr.size() <= size_t(exp) + 1) {
            out = digitsStr + std::string(size_t(exp) + 1 - digitsStr.size(), '0');
        } else {
            out = digitsStr.substr(0, size_t(exp) + 1) + "." + digitsStr.substr(size_t(exp) + 1);
        }
    }
    const char decimal = currentLocale().decimal;
    if (decimal != '.')
        std::replace(out.begin(), out.end(), '.', decimal);
    return neg ? "-" + out : out;
}

std::string formatCurrency(int64_t scaled)
{
    bool neg = scaled < 0;
    // Negates through unsigned arithmetic so that the most negative value does not overflow.
    uint64_t a = neg ? uint64_t(-(scaled + 1)) + 1 : uint64_t(scaled);
    std::string s = std::to_string(a / 10000);
    uint64_t frac = a % 10000;
    // Up to four decimals with trailing zeros dropped: -12500 gives "-1.25" and 30000 gives "3".
    // No symbol or grouping is added.
    if (frac) {
        char b[8];
        std::snprintf(b, sizeof b, "%04u", unsigned(frac));
        std::string f(b);
        while (f.back() == '0')
            f.pop_back();
        s += currentLocale().decimal + f;
    }
    return neg ? "-" + s : s;
}

namespace {
// Days from 1 January 1970 in the proleptic Gregorian calendar, counted in 400-year eras of 146097
// days so that earlier years divide correctly; civilFromDays is its inverse.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}
void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}
// Day count of serial 0, so a serial is a day count minus kEpoch.
const int64_t kEpoch = daysFromCivil(1899, 12, 30);
} // namespace

double dateFromParts(int year, int month, int day)
{
    // Months outside 1..12 roll into neighbouring years, days outside the
    // month roll into neighbouring months, as DateSerial does.
    int64_t y = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    // Month 13 of 2000 becomes January 2001 and month 0 December 1999; day 0 adds -1 to the first,
    // giving the last day of the month before.
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    return double(daysFromCivil(y, unsigned(m), 1) - kEpoch + (day - 1));
}

// The fraction is the time whatever the serial's sign, so -1.25 is 29 December 1899 at 06:00. Time
// rounds to the nearest second; a fraction that rounds to 86400 carries one day away from zero.
void partsFromDate(double d, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    double whole = std::trunc(d);
    double frac = std::fabs(d - whole);
    int64_t secs = int64_t(std::nearbyint(frac * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        whole += d < 0 ? -1 : 1;
    }
    civilFromDays(int64_t(whole) + kEpoch, year, month, day);
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
}

std::string formatDate(double d)
{
    const LocaleFormats& locale = currentLocale();
    int y, mo, da, h, mi, s;
    partsFromDate(d, y, mo, da, h, mi, s);
    // hasDate tests the serial itself and hasTime the rounded clock parts; with both, the short
    // date and the long time are joined by a space.
    const bool hasDate = std::trunc(d) != 0;
    const bool hasTime = (h | mi | s) != 0;
    // A date alone shows no time; a time alone (or midnight of day 0) no date.
    if (!hasTime && hasDate)
        return formatDatePicture(d, locale.shortDate, locale);
    if (!hasDate)
        return formatDatePicture(d, locale.longTime, locale);
    return formatDatePicture(d, locale.shortDate, locale) + ' ' + formatDatePicture(d, locale.longTime, locale);
}

// Accepts a hex or octal literal, or a decimal number in the current locale with optional sign and
// exponent; surrounding whitespace is ignored and any other leftover text fails.
bool parseNumber(std::string_view in, double& out)
{
    std::string_view s = trim(in);
    if (s.empty())
        return false;
    // &H is hex, &O or a bare & octal. Hex of at most four digits is an Integer, so "&HFFFF" gives
    // -1; longer hex or any octal is a Long, so "&H10000" gives 65536 and "&HFFFFFFFF" gives -1.
    // Values above 32 bits fail.
    if (s[0] == '&' && s.size() > 1) {
        int base = 8;
        size_t i = 1;
        if (s[1] == 'h' || s[1] == 'H')
            base = 16, i = 2;
        else if (s[1] == 'o' || s[1] == 'O')
            i = 2;
        if (i >= s.size())
            return false;
        uint64_t v = 0;
        for (; i < s.size(); ++i) {
            int dgt;
            char c = lowerChar(s[i]);
            if (c >= '0' && c <= '9')
                dgt = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                dgt = c - 'a' + 10;
            else
                return false;
            if (dgt >= base)
                return false;
            v = v * unsigned(base) + unsigned(dgt);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        if (v <= 0xFFFF && base == 16 && s.size() - 2 <= 4)
            out = double(int16_t(uint16_t(v)));
        else
            out = double(int32_t(uint32_t(v)));
        return true;
    }
    std::string buf;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        buf += s[i++];
    // Group separators may stand anywhere among the whole digits.
    const LocaleFormats& locale = currentLocale();
    const std::string_view thousands = locale.thousands;
    bool digits = false, dot = false;
    // In de-DE, "1.234,5" and "12.34,5" are both rebuilt as "1234.5"; a separator before any digit
    // or after the decimal ends the number.
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9')
            buf += c, digits = true;
        else if (!dot && digits && s.substr(i, thousands.size()) == thousands)
            i += thousands.size() - 1;
        else if (c == locale.decimal && !dot)
            buf += '.', dot = true;
        else
            break;
    }
    if (!digits)
        return false;
    // D marks the exponent as E does: "1D3" gives 1000.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        buf += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            buf += s[i++];
        bool ed = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            buf += s[i++], ed = true;
        if (!ed)
            return false;
    }
    if (i != s.size())
        return false;
    // from_chars reads '.' whatever the C library's locale says.
    const char* first = buf.data() + (buf[0] == '+' ? 1 : 0);
    const auto read = std::from_chars(first, buf.data() + buf.size(), out);
    // An underflow rounds to zero and is accepted; an overflow gives infinity and fails the final
    // test.
    if (read.ec == std::errc::result_out_of_range)
        out = std::strtod(buf.c_str(), nullptr); // the infinity or zero it rounds to
    else if (read.ec != std::errc())
        return false;
    return std::isfinite(out);
}

namespace {
const char* const kMonths[] = { "january", "february", "march", "april", "may", "june", "july", "august", "september",
    "october", "november", "december" };

// Matches English names only, whatever the locale, by a prefix of three or more letters: "sept"
// gives 9, "ma" gives 0 and "mar" gives 3.
int monthFromName(std::string_view w)
{
    std::string l = lowerAscii(w);
    if (l.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (std::string_view(kMonths[i]).substr(0, l.size()) == l)
            return i + 1;
    return 0;
}

enum class DateOrder { MonthFirst, DayFirst, YearFirst };

// Which of day, month and year the locale's short date writes first.
DateOrder dateOrder(const LocaleFormats& locale)
{
    // "M/d/yyyy" gives month first, "dd.MM.yyyy" day first and "yyyy/MM/dd" year first; a picture
    // with none of these letters falls back to month first.
    for (const char* p = locale.shortDate; *p; ++p) {
        if (*p == 'd')
            return DateOrder::DayFirst;
        if (*p == 'y')
            return DateOrder::YearFirst;
        if (*p == 'M')
            return DateOrder::MonthFirst;
    }
    return DateOrder::MonthFirst;
}
} // namespace

bool parseDate(std::string_view in, double& out)
{
    return parseDate(in, out, currentLocale());
}

// Splits the text into number and word tokens, sorts numbers into date and time parts, settles
// day, month and year from month names, token lengths and the locale's order, then checks the
// result. Texts over 64 characters, unknown words and stray punctuation fail. In en-US,
// "12/25/2003 3:04 PM" gives 25 December 2003 at 15:04.
bool parseDate(std::string_view in, double& out, const LocaleFormats& locale)
{
    const DateOrder order = dateOrder(locale);
    std::string_view s = trim(in);
    if (s.empty() || s.size() > 64)
        return false;
    // Tokens: numbers, words, and the separators that matter.
    struct Tok {
        char kind;
        int num;
        int len;
        std::string word;
        char sepBefore;
    };
    std::vector<Tok> toks;
    // Only the last separator before a token is kept, as its sepBefore; spaces are skipped without
    // clearing it.
    char sep = 0;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            int n = 0, len = 0;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                // The value keeps at most nine digits so it fits an int, but len counts them all.
                if (len < 9)
                    n = n * 10 + (s[i] - '0');
                ++len, ++i;
            }
            toks.push_back({ 'n', n, len, {}, sep });
            sep = 0;
        } else if ((c | 32) >= 'a' && (c | 32) <= 'z') {
            std::string w;
            while (i < s.size() && ((s[i] | 32) >= 'a' && (s[i] | 32) <= 'z'))
                w += s[i++];
            toks.push_back({ 'w', 0, 0, w, sep });
            sep = 0;
        } else {
            if (c == '/' || c == '-' || c == ':' || c == '.' || c == ',')
                sep = c;
            else if (!isSpace(c))
                return false;
            ++i;
        }
    }
    int dateNums[3], nd = 0, month = 0;
    int timeNums[3], nt = 0;
    int ampm = 0;
    bool inTime = false;
    for (size_t k = 0; k < toks.size(); ++k) {
        const Tok& t = toks[k];
        // A number followed by ':', or following ':' inside a time, goes to the time; any other
        // number is a date part, three at most.
        bool nextIsColon = k + 1 < toks.size() && toks[k + 1].sepBefore == ':';
        if (t.kind == 'w') {
            std::string l = lowerAscii(t.word);
            if (l == "am" || l == "a")
                ampm = 1;
            else if (l == "pm" || l == "p")
                ampm = 2;
            else if (int m = monthFromName(l)) {
                if (month)
                    return false;
                month = m;
            } else {
                // Weekday names are allowed and ignored.
                static const char* const days[]
                    = { "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday" };
                bool ok = false;
                for (auto d : days)
                    if (l.size() >= 3 && std::string_view(d).substr(0, l.size()) == l)
                        ok = true;
                if (!ok)
                    return false;
            }
            continue;
        }
        if (nextIsColon || (t.sepBefore == ':' && inTime) || (inTime && t.sepBefore == 0 && false)) {
            inTime = true;
            if (nt >= 3)
                return false;
            timeNums[nt++] = t.num;
        } else if (inTime && t.sepBefore == ':') {
            timeNums[nt++] = t.num;
        } else {
            if (nd >= 3)
                return false;
            dateNums[nd++] = t.num;
            inTime = false;
            (void)t.len;
        }
    }
    double date = 0, time = 0;
    if (nd > 0 || month) {
        int y, m, d;
        // Years of one or two digits map below 30 to 20xx and otherwise to 19xx: "29" gives 2029
        // and "30" gives 1930.
        auto fixYear = [](int yy, int len) { return len <= 2 ? (yy < 30 ? 2000 + yy : 1900 + yy) : yy; };
        // The lengths of numeric tokens decide where the year is.
        std::vector<int> lens;
        for (auto& t : toks)
            if (t.kind == 'n')
                lens.push_back(t.len);
        if (month) {
            // With a month name, the numbers are day then year: "5 March 03" gives 5 March 2003.
            if (nd == 2) {
                m = month;
                d = dateNums[0];
                y = fixYear(dateNums[1], lens.size() > 1 ? lens[1] : 4);
                if (d > 31)
                    std::swap(d, y);
            } else if (nd == 1) {
                m = month;
                d = dateNums[0];
                int yy, mm, dd, h, mi, se;
                // Today's serial is whole days since 1970 plus 25569, the serial of 1 January
                // 1970, in UTC; its year is used. "March 2003" makes the lone number the year and
                // the day 1.
                partsFromDate(std::floor(double(std::time(nullptr)) / 86400.0) + 25569.0, yy, mm, dd, h, mi, se);
                y = yy;
                if (d > 31)
                    y = d, d = 1;
            } else
                return false;
        } else if (nd == 3) {
            // A long first number is the year; in a year-first locale so
            // are two digits, unless the last number is the long one.
            if (lens[0] >= 3 || (order == DateOrder::YearFirst && lens[2] < 3)) {
                y = fixYear(dateNums[0], lens[0]), m = dateNums[1], d = dateNums[2];
            } else {
                // Otherwise the locale's order places month and day and the last number is the
                // year; a month over 12 swaps with a day that fits, so en-US "25/12/2003" still
                // reads as 25 December.
                const bool dayFirst = order == DateOrder::DayFirst;
                m = dateNums[dayFirst ? 1 : 0], d = dateNums[dayFirst ? 0 : 1], y = fixYear(dateNums[2], lens[2]);
                if (m > 12 && d <= 12)
                    std::swap(m, d);
            }
        } else if (nd == 2) {
            // Two numbers are month and day in the locale's order in the current year, unless the
            // first is too big for its place: "2003/5" is 1 May 2003.
            const bool dayFirst = order == DateOrder::DayFirst;
            m = dateNums[dayFirst ? 1 : 0], d = dateNums[dayFirst ? 0 : 1];
            int yy, mm, dd, h, mi, se;
            partsFromDate(std::floor(double(std::time(nullptr)) / 86400.0) + 25569.0, yy, mm, dd, h, mi, se);
            y = yy;
            if (dateNums[0] > (dayFirst ? 31 : 12)) { // "2003/5" style: year and month
                y = fixYear(dateNums[0], lens[0]), m = dateNums[1], d = 1;
            }
        } else
            return false;
        // The year must lie in 100 to 9999 and the day must exist in its month, 29 February only
        // in a leap year.
        if (m < 1 || m > 12 || d < 1 || y < 100 || y > 9999)
            return false;
        static const int mdays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (d > mdays[m - 1] || (m == 2 && d == 29 && !leap))
            return false;
        date = dateFromParts(y, m, d);
    }
    if (nt > 0 || ampm) {
        int h = nt > 0 ? timeNums[0] : 0, mi = nt > 1 ? timeNums[1] : 0, se = nt > 2 ? timeNums[2] : 0;
        if (nt == 0) {
            // "3 PM": the lone number is the hour
            if (nd != 1 || month)
                return false;
            h = dateNums[0];
            date = 0;
        }
        // With a designator the hour must be 1 to 12; 12 AM becomes hour 0 and 1 PM to 11 PM add
        // 12.
        if (ampm) {
            if (h < 1 || h > 12)
                return false;
            if (ampm == 1 && h == 12)
                h = 0;
            if (ampm == 2 && h != 12)
                h += 12;
        }
        if (h > 23 || mi > 59 || se > 59)
            return false;
        time = (h * 3600 + mi * 60 + se) / 86400.0;
    }
    if (nd == 0 && !month && nt == 0 && !ampm)
        return false;
    // For a negative date the time is subtracted, since partsFromDate reads the fraction's size as
    // the time: day -1 at 06:00 gives -1.25.
    out = date < 0 ? date - time : date + time;
    return true;
}

// Boolean writes True or False, Single uses kSingleDigits significant digits and Double the
// default, Currency and Date go through their formatters and objects through their default value;
// Null raises 94 and types with no text 13.
std::string Variant::toString() const
{
    switch (t_) {
    case vtString:
        return std::string(asString());
    case vtEmpty:
        return {};
    case vtNull:
        fail(94);
    case vtBoolean:
        return u_.b ? "True" : "False";
    case vtByte:
        return std::to_string(u_.by);
    case vtInteger:
        return std::to_string(u_.i);
    case vtLong:
        return std::to_string(u_.l);
    case vtSingle:
        return formatDouble(u_.f, kSingleDigits);
    case vtDouble:
        return formatDouble(u_.d);
    case vtCurrency:
        return formatCurrency(u_.i64);
    case vtDate:
        return formatDate(u_.d);
    case vtObject:
        return defaultValue(*this).toString();
    default:
        fail(13);
    }
}

// As toString, except that Null gives an empty text instead of an error.
std::string Variant::toText() const
{
    if (t_ == vtNull)
        return {};
    return toString();
}

// A value already of the target type is returned as it is; vtVariant returns any value unchanged,
// vtObject accepts only objects, and Empty and Null ignore the source value.
Variant Variant::convert(VarType to) const
{
    if (t_ == to && to != vtObject)
        return *this;
    switch (to) {
    case vtEmpty:
        return Variant();
    case vtNull:
        return null();
    case vtBoolean:
        return boolean(toBool());
    case vtByte:
        return byte(toByte());
    case vtInteger:
        return integer(toInteger());
    case vtLong:
        return longv(toLong());
    case vtSingle:
        return single(toSingle());
    case vtDouble:
        return dbl(toDouble());
    case vtCurrency:
        return currency(toCurrency());
    case vtDate:
        return date(toDate());
    case vtString:
        return str(toString());
    case vtVariant:
        return *this;
    case vtObject:
        if (t_ == vtObject)
            return *this;
        fail(13);
    default:
        fail(13);
    }
}

bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i]))
            return false;
    return true;
}

std::string lowerAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = lowerChar(c);
    return r;
}

} // namespace automation

// The library's conversions between types.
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

} // namespace vbs::library

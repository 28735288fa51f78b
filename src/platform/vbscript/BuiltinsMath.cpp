// The library's arithmetic functions and random numbers.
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

} // namespace vbs::library

#include "images/SingleTrig.h"

#include "images/Lanes.h"

#include <cstdint>
#include <cstring>

namespace images {

namespace {

constexpr std::size_t lanes = 4;
constexpr int quadrants = 4;

// π/2 in three parts: the first two of 33 bits, so that k times either is
// exact for the k allowed below, and the third the rest.
constexpr double twoOverPi = 6.36619772367581382433e-01;
constexpr double halfPiHigh = 1.57079632673412561417e+00;
constexpr double halfPiMiddle = 6.07710050630396597660e-11;
constexpr double halfPiLow = 2.02226624879595063154e-21;
// Beyond this many quarter turns k times the parts of π/2 is no longer exact.
constexpr double maxQuarterTurns = 65536;
// A reduced angle this close to a multiple of π/2 loses too much of its
// relative accuracy to the third part's own error.
constexpr double smallestReduced = 0x1p-20;

// Minimax polynomials for sin and cos on [-π/4, π/4], relative error below
// 2^-58 (the classic kernel coefficients).
constexpr double sinCoefficients[] = { -1.66666666666666324348e-01, 8.33333333332248946124e-03,
    -1.98412698298579493134e-04, 2.75573137070700676789e-06, -2.50507602534068634195e-08, 1.58969099521155010221e-10 };
constexpr double cosCoefficients[] = { 4.16666666666666019037e-02, -1.38888888888741095749e-03,
    2.48015872894767294178e-05, -2.75573143513906633035e-07, 2.08757232129817482790e-09, -1.13596475577881948265e-11 };

// Our sin and cos are within 2^-50 of the true values, relatively, and the
// library's within one unit (2^-52); with the rounding of the products the
// two products differ by less than 2^-48 of their size. The tolerance leaves
// a factor of sixteen to spare.
constexpr double productTolerance = 0x1p-44;

[[gnu::always_inline]] inline Doubles4 absolute(const Doubles4& d)
{
    return d < 0 ? -d : d;
}

[[gnu::always_inline]] inline bool all(const Longs4& m)
{
    return (m[0] & m[1] & m[2] & m[3]) != 0;
}

[[gnu::always_inline]] inline Doubles4 polynomial(const double (&c)[6], const Doubles4& z)
{
    return c[0] + z * (c[1] + z * (c[2] + z * (c[3] + z * (c[4] + z * c[5]))));
}

// RoundsClearly, lane by lane.
[[gnu::always_inline]] inline Longs4 roundsClearly(const Doubles4& p, double tolerance)
{
    const Floats4 rounded = __builtin_convertvector(p, Floats4);
    const Floats4 size = rounded < 0 ? -rounded : rounded;
    Ints4 bits;
    std::memcpy(&bits, &size, sizeof bits);
    bits -= 1;
    Floats4 below;
    std::memcpy(&below, &bits, sizeof below);
    const Doubles4 halfGap = (Widen(size) - Widen(below)) * 0.5;
    const Doubles4 off = absolute(p - Widen(rounded));
    const Ints4 usable = (size != 0) & (size <= __FLT_MAX__);
    return (off + absolute(p) * tolerance < halfGap) & WidenMask(usable);
}

// The offsets of four angles and lengths: sin and cos to about 2^-50
// relatively, the products checked to round clearly; false where any lane
// needs the library.
[[gnu::always_inline]] inline bool offsetsFour(const float* phi, const float* r, float* u, float* v)
{
    Floats4 angle;
    Floats4 length;
    std::memcpy(&angle, phi, sizeof angle);
    std::memcpy(&length, r, sizeof length);
    const Doubles4 x = Widen(angle);
    const Doubles4 t = x * twoOverPi + 0.5;
    if (!all(absolute(t) < maxQuarterTurns))
        return false;
    // floor(t), by truncation and a step down for negative fractions.
    const Doubles4 truncated = Widen(__builtin_convertvector(t, Ints4));
    const Doubles4 k = truncated > t ? truncated - 1 : truncated;
    const Doubles4 y = ((x - k * halfPiHigh) - k * halfPiMiddle) - k * halfPiLow;
    if (!all((k == 0) | (absolute(y) >= smallestReduced)))
        return false;
    const Doubles4 z = y * y;
    const Doubles4 sinY = y + y * z * polynomial(sinCoefficients, z);
    const Doubles4 cosY = 1.0 - 0.5 * z + z * z * polynomial(cosCoefficients, z);
    const Longs4 quadrant = WidenMask(__builtin_convertvector(k, Ints4) & (quadrants - 1));
    const Doubles4 s = quadrant == 0 ? sinY : (quadrant == 1 ? cosY : (quadrant == 2 ? -sinY : -cosY));
    const Doubles4 c = quadrant == 0 ? cosY : (quadrant == 1 ? -sinY : (quadrant == 2 ? -cosY : sinY));
    const Doubles4 rr = Widen(length);
    const Doubles4 pu = c * rr;
    const Doubles4 pv = s * rr;
    if (!all(roundsClearly(pu, productTolerance) & roundsClearly(pv, productTolerance)))
        return false;
    const Floats4 fu = __builtin_convertvector(pu, Floats4);
    const Floats4 fv = __builtin_convertvector(pv, Floats4);
    std::memcpy(u, &fu, sizeof fu);
    std::memcpy(v, &fv, sizeof fv);
    return true;
}

void libraryOffset(const float* phi, const float* r, std::size_t i, float* u, float* v)
{
    const PolarOffset o = LibraryOffsetAt(phi[i], r[i]);
    u[i] = o.u;
    v[i] = o.v;
}

} // namespace

bool RoundsClearly(double p, double tolerance)
{
    const Doubles4 lanesOfP = { p, p, p, p };
    return roundsClearly(lanesOfP, tolerance)[0] != 0;
}

PolarOffset LibraryOffsetAt(float phi, float r)
{
    double s;
    double c;
    ::sincos(static_cast<double>(phi), &s, &c);
    return { static_cast<float>(c * r), static_cast<float>(s * r) };
}

QUORVEL_WIDE_CLONES void OffsetsAt(const float* phi, const float* r, std::size_t n, float* u, float* v)
{
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        if (offsetsFour(phi + i, r + i, u + i, v + i))
            continue;
        for (std::size_t l = i; l < i + lanes; ++l)
            libraryOffset(phi, r, l, u, v);
    }
    for (; i < n; ++i)
        libraryOffset(phi, r, i, u, v);
}

} // namespace images

#include "images/SingleTrig.h"

#include <bit>
#include <cstdint>

namespace images {

namespace {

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

double polynomial(const double (&c)[6], double z)
{
    return c[0] + z * (c[1] + z * (c[2] + z * (c[3] + z * (c[4] + z * c[5]))));
}

// sin φ and cos φ to about 2^-50 relatively; false where this cannot promise it.
bool sinCos(float phi, double& s, double& c)
{
    const double x = phi;
    const double k = std::floor(x * twoOverPi + 0.5);
    if (std::fabs(k) > maxQuarterTurns)
        return false;
    const double y = ((x - k * halfPiHigh) - k * halfPiMiddle) - k * halfPiLow;
    if (k != 0 && std::fabs(y) < smallestReduced)
        return false;
    const double z = y * y;
    const double sinY = y + y * z * polynomial(sinCoefficients, z);
    const double cosY = 1.0 - 0.5 * z + z * z * polynomial(cosCoefficients, z);
    // The quarter turn k moves (sin, cos) round the four quadrants.
    switch (static_cast<long long>(k) & 3) {
    case 0:
        s = sinY;
        c = cosY;
        break;
    case 1:
        s = cosY;
        c = -sinY;
        break;
    case 2:
        s = -sinY;
        c = -cosY;
        break;
    default:
        s = -cosY;
        c = sinY;
        break;
    }
    return true;
}

} // namespace

bool RoundsClearly(double p, double tolerance)
{
    const float rounded = static_cast<float>(p);
    const float size = std::fabs(rounded);
    if (size == 0 || !std::isfinite(size))
        return false;
    // The gap below a power of two is the smaller one; half of it is the
    // nearest a product may come to the edge of the rounding interval.
    const float below = std::bit_cast<float>(std::bit_cast<std::uint32_t>(size) - 1);
    const double halfGap = (static_cast<double>(size) - below) / 2;
    return std::fabs(p - rounded) + std::fabs(p) * tolerance < halfGap;
}

PolarOffset OffsetAt(float phi, float r)
{
    double s;
    double c;
    if (sinCos(phi, s, c)) {
        const double u = c * r;
        const double v = s * r;
        if (RoundsClearly(u, productTolerance) && RoundsClearly(v, productTolerance))
            return { static_cast<float>(u), static_cast<float>(v) };
    }
    ::sincos(static_cast<double>(phi), &s, &c);
    return { static_cast<float>(c * r), static_cast<float>(s * r) };
}

} // namespace images

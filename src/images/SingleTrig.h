#pragma once
// Single-precision results of double-precision trigonometry, fast.
//
// The distortions hold every real quantity in single precision and evaluate
// each expression in double: u = float(cos φ × r) with the C library's cos. A
// polynomial of our own, accurate to a few units in the last place of a
// double, gives the same single-precision number whenever the double product
// lies clearly inside one single-precision rounding interval; only when it
// comes near the edge of one (about one time in a million) is the library
// asked.
#include <cmath>

namespace images {

struct PolarOffset {
    float u; // float(cos φ × r)
    float v; // float(sin φ × r)
};

// The offset of length r in direction φ, rounded as the library's cos and sin
// would round it.
PolarOffset OffsetAt(float phi, float r);

// Where the product p, computed with a relative error of at most `tolerance`,
// rounds to the same single-precision number as the exact product would.
bool RoundsClearly(double p, double tolerance);

} // namespace images

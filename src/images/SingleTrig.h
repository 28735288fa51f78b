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
#include <cstddef>

namespace images {

struct PolarOffset {
    float u; // float(cos φ × r)
    float v; // float(sin φ × r)
};

// The offset of length r in direction φ computed with the library's cos and
// sin: the result that the fast path must match.
PolarOffset LibraryOffsetAt(float phi, float r);

// The same for n angles and lengths at once, four at a time where the
// processor allows.
void OffsetsAt(const float* phi, const float* r, std::size_t n, float* u, float* v);

// Whether a product p, computed with a relative error of at most `tolerance`,
// rounds to the same single-precision number as the exact product would: it
// lies that far inside one rounding interval.
bool RoundsClearly(double p, double tolerance);

} // namespace images

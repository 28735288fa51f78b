#pragma once
// TvopPaintFX, the program's image-effects component. It holds no state: every
// operation works only on the bitmaps passed to it, which are 24-bit pictures
// (blue, green, red; row 0 at the top).
//
// Arithmetic shared by all operations: integer division truncates toward zero,
// Round takes halves to the even neighbour, ClampByte keeps a value in 0..255.
// Operations taking a source and a destination read only the source and write
// only the destination; the two may be the same bitmap. No operation reads or writes outside its bitmaps,
// whatever the picture's size; a picture too small for an operation's reach is
// changed only where the operation fits.
#include "images/Bitmap24.h"

#include <array>
#include <string>
#include <string_view>

namespace images {

// One entry of the resampling filter table: name, weight function, support.
struct ResampleFilter {
    const char* name;
    float (*filter)(float x);
    float support;
};

class TvopPaintFX {
public:
    // Colour and light.
    void GrayScale(Bitmap24& bitmap) const;
    void Invert(Bitmap24& bitmap) const;
    void Posterize(const Bitmap24& source, Bitmap24& destination, int depth) const;
    void Solarize(const Bitmap24& source, Bitmap24& destination, int threshold) const;
    void Lighter(Bitmap24& bitmap, int amount) const;
    void Darker(Bitmap24& bitmap, int amount) const;
    void Contrast(Bitmap24& bitmap, int amount) const;
    void Saturation(Bitmap24& bitmap, int amount) const;

    // Geometry and distortion.
    void FlipDown(Bitmap24& bitmap) const;
    void FlipRight(Bitmap24& bitmap) const;
    void TurnRight(const Bitmap24& source, Bitmap24& destination) const;
    void MirrorRight(Bitmap24& bitmap) const;
    void MirrorDown(Bitmap24& bitmap) const;
    void ShadowUpLeft(Bitmap24& bitmap) const;
    void ShadowUpRight(Bitmap24& bitmap) const;
    void ShadowDownLeft(Bitmap24& bitmap) const;
    void ShadowDownRight(Bitmap24& bitmap) const;
    void FishEye(const Bitmap24& source, Bitmap24& destination, double amount) const;
    void Twist(const Bitmap24& source, Bitmap24& destination, int depth) const;
    static float PolarAngle(float x, float y);
    void Mosaic(Bitmap24& bitmap, int size) const;
    void Triangles(Bitmap24& bitmap, int amount) const;

    // Filters, edges, buttons and masks.
    void ApplyFilter(int kernel, int borderMode, Bitmap24& bitmap) const;
    void Emboss(Bitmap24& bitmap) const;
    void Trace(Bitmap24& bitmap, int intensity) const;
    void AntiAlias(Bitmap24& bitmap) const;
    void AntiAliasArea(Bitmap24& bitmap, int x1, int y1, int x2, int y2) const;
    void FourPointBlur(Bitmap24& bitmap, int distance) const;
    void GaussianBlur(Bitmap24& bitmap, int depth) const;
    // style is "round", "doubleround" or "rimmed"; any other style only smooths.
    void ButtonizeOval(Bitmap24& bitmap, std::uint8_t depth, std::string_view style, int weight) const;
    void ButtonizeRectangle(Bitmap24& bitmap, std::uint8_t depth, int weight) const;
    void Seamless(Bitmap24& bitmap, std::uint8_t depth) const;
    void MaskOval(Bitmap24& bitmap, Rgb colour) const;
    void CopyAs24Bit(Bitmap24& destination, const Bitmap24& source) const;
    void CopyAs24Bit(Bitmap24& destination, const QImage& source) const;

    // Resampling. The destination's size is the target size and must be set by
    // the caller. Throws QuorvelError "Source bitmap too small" for an empty
    // source and "Destination bitmap too small" for an empty target.
    void Resample(const Bitmap24& source, Bitmap24& destination, float support, float (*filter)(float)) const;

    static const std::array<ResampleFilter, 7> FilterTable;
    // The entry of FilterTable with that name (case-insensitive), or nullptr.
    static const ResampleFilter* FindFilter(std::string_view name);
};

// The 3 × 3 kernels of ApplyFilter, numbered 0 to 8.
struct FilterKernel {
    int k[3][3];
    int divisor;
};
extern const std::array<FilterKernel, 9> FilterKernels;

// Round: to the nearest integer, halves to the even neighbour.
inline int RoundHalfEven(double v)
{
    double f = v - static_cast<double>(static_cast<long long>(v));
    long long i = static_cast<long long>(v);
    if (f > 0.5 || (f == 0.5 && (i & 1)))
        ++i;
    else if (f < -0.5 || (f == -0.5 && (i & 1)))
        --i;
    return static_cast<int>(i);
}

// Round(n / d) for whole numbers and d > 0, exactly.
inline int RoundQuotient(long long n, long long d)
{
    long long q = n / d;
    long long r = n % d;
    if (r < 0) {
        r += d;
        --q;
    }
    if (2 * r > d || (2 * r == d && (q & 1)))
        ++q;
    return static_cast<int>(q);
}

inline std::uint8_t ClampByte(int v)
{
    return static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

} // namespace images

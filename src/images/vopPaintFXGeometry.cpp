// Geometry and distortion: operations that move pixels rather than change them.
#include "images/vopPaintFX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace images {

namespace {

void swapPixels(std::uint8_t* a, std::uint8_t* b)
{
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
}

void copyPixel(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, 3);
}

// Each visited row reads only a row four further on in the direction not yet
// visited, so the work can be done in place and still see the original picture.
void shadow(Bitmap24& bitmap, int ox, int oy)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (w < 5 || h < 5)
        return;
    const int yFirst = oy > 0 ? 0 : h - 1;
    const int yLast = oy > 0 ? h - 5 : 4;
    const int yStep = oy > 0 ? 1 : -1;
    const int xFirst = ox > 0 ? 0 : w - 1;
    const int xLast = ox > 0 ? w - 5 : 4;
    const int xStep = ox > 0 ? 1 : -1;
    for (int y = yFirst;; y += yStep) {
        std::uint8_t* row = bitmap.row(y);
        const std::uint8_t* far = bitmap.row(y + oy);
        for (int x = xFirst;; x += xStep) {
            std::uint8_t* t = row + 3 * x;
            const std::uint8_t* s = far + 3 * (x + ox);
            if (s[0] < t[0]) {
                // A byte of 255 stays at 255 rather than wrapping round to 0.
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<std::uint8_t>(std::min(s[c] + 1, 255));
            }
            if (x == xLast)
                break;
        }
        if (y == yLast)
            break;
    }
}

} // namespace

void TvopPaintFX::FlipDown(Bitmap24& bitmap) const
{
    if (bitmap.empty())
        return;
    std::vector<std::uint8_t> line(bitmap.stride());
    for (int y = 0, z = bitmap.height() - 1; y < z; ++y, --z) {
        std::memcpy(line.data(), bitmap.row(y), line.size());
        std::memcpy(bitmap.row(y), bitmap.row(z), line.size());
        std::memcpy(bitmap.row(z), line.data(), line.size());
    }
}

void TvopPaintFX::FlipRight(Bitmap24& bitmap) const
{
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* row = bitmap.row(y);
        for (int x = 0, z = bitmap.width() - 1; x < z; ++x, --z)
            swapPixels(row + 3 * x, row + 3 * z);
    }
}

void TvopPaintFX::TurnRight(const Bitmap24& source, Bitmap24& destination) const
{
    if (&source == &destination) {
        const Bitmap24 copy = source;
        TurnRight(copy, destination);
        return;
    }
    const int w = source.width();
    const int h = source.height();
    destination.setSize(h, w);
    // Tiles keep both the reads and the scattered writes within the cache.
    constexpr int tile = 64;
    for (int y0 = 0; y0 < h; y0 += tile) {
        for (int x0 = 0; x0 < w; x0 += tile) {
            for (int y = y0; y < std::min(h, y0 + tile); ++y) {
                const std::uint8_t* s = source.row(y);
                for (int x = x0; x < std::min(w, x0 + tile); ++x)
                    copyPixel(destination.pixel(h - 1 - y, x), s + 3 * x);
            }
        }
    }
}

void TvopPaintFX::MirrorRight(Bitmap24& bitmap) const
{
    const int w = bitmap.width();
    if (w == 0)
        return;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* row = bitmap.row(y);
        for (int x = 0; x <= w / 2; ++x)
            copyPixel(row + 3 * (w - 1 - x), row + 3 * x);
    }
}

void TvopPaintFX::MirrorDown(Bitmap24& bitmap) const
{
    const int h = bitmap.height();
    if (bitmap.empty())
        return;
    for (int y = 0; y <= h / 2; ++y)
        std::memmove(bitmap.row(h - 1 - y), bitmap.row(y), bitmap.stride());
}

void TvopPaintFX::ShadowUpLeft(Bitmap24& bitmap) const
{
    shadow(bitmap, 4, 4);
}
void TvopPaintFX::ShadowUpRight(Bitmap24& bitmap) const
{
    shadow(bitmap, -4, 4);
}
void TvopPaintFX::ShadowDownLeft(Bitmap24& bitmap) const
{
    shadow(bitmap, 4, -4);
}
void TvopPaintFX::ShadowDownRight(Bitmap24& bitmap) const
{
    shadow(bitmap, -4, -4);
}

void TvopPaintFX::Mosaic(Bitmap24& bitmap, int size) const
{
    if (size < 1 || bitmap.empty())
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    for (int band = 0; band < h; band += size) {
        std::uint8_t* first = bitmap.row(band);
        for (int x = 0; x < w; x += size) {
            for (int k = x + 1; k < std::min(w, x + size); ++k)
                copyPixel(first + 3 * k, first + 3 * x);
        }
        for (int y = band + 1; y < std::min(h, band + size); ++y)
            std::memcpy(bitmap.row(y), first, bitmap.stride());
    }
}

void TvopPaintFX::Triangles(Bitmap24& bitmap, int amount) const
{
    if (amount < 5)
        amount = 5;
    const int s = (amount / 2) * 2 + 1;
    const int h = s / 2;
    if (bitmap.width() == 0)
        return;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* row = bitmap.row(y);
        int t = y % (s - 1);
        if (t > h)
            t = 2 * h - t;
        if (t == 0)
            t = s;
        const int u = std::abs(h - (y % s)) + h;
        std::uint8_t c[3];
        copyPixel(c, row);
        for (int x = 0; x < bitmap.width(); ++x) {
            if (x % t == 0 || x % u == 1)
                copyPixel(c, row + 3 * x);
            copyPixel(row + 3 * x, c);
        }
    }
}

} // namespace images

// Geometry and distortion: operations that move pixels rather than change them.
#include "images/vopPaintFX.h"

#include "images/RowWork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace images {

namespace {

constexpr float halfPiSingle = static_cast<float>(M_PI / 2);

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

// One axis of the wrapped bilinear sample: the two neighbouring columns (or
// rows) inside the picture and their weights, all held in single precision.
struct AxisSample {
    int first;
    int second;
    float weightFirst;
    float weightSecond;
};

AxisSample sampleAxis(float s, int n)
{
    if (!std::isfinite(s))
        s = 0;
    float w0;
    float w1;
    long long index;
    if (std::fabs(s) < 16777216.0f) {
        index = static_cast<long long>(s); // truncation toward zero
        if (s >= 0) {
            const float f = s - static_cast<float>(index);
            w0 = static_cast<float>(1.0 - f);
            w1 = f;
        } else {
            const float f = static_cast<float>(index) - s;
            w0 = f;
            w1 = static_cast<float>(1.0 - f);
        }
        if (index < 0)
            index = n - 1 - ((-index) % n);
        else if (index > n - 1)
            index %= n;
    } else {
        // Numbers this large are whole in single precision: no fraction, and the
        // wrap can be taken on the real value without converting it to an integer.
        if (s >= 0) {
            w0 = 1;
            w1 = 0;
            index = static_cast<long long>(std::fmod(static_cast<double>(s), n));
        } else {
            w0 = 0;
            w1 = 1;
            index = n - 1 - static_cast<long long>(std::fmod(-static_cast<double>(s), n));
        }
    }
    const int first = static_cast<int>(index);
    const int second = first + 1 >= n ? 0 : first + 1;
    return { first, second, w0, w1 };
}

// Reads the source at a real position, wrapping around its edges.
void sampleWrapped(const Bitmap24& source, float sx, float sy, std::uint8_t* out)
{
    const AxisSample cx = sampleAxis(sx, source.width());
    const AxisSample cy = sampleAxis(sy, source.height());
    const int cols[2] = { cx.first, cx.second };
    const float colW[2] = { cx.weightFirst, cx.weightSecond };
    const int rows[2] = { cy.first, cy.second };
    const float rowW[2] = { cy.weightFirst, cy.weightSecond };
    float sum[3] = { 0, 0, 0 };
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const float w = colW[i] * rowW[j];
            const std::uint8_t* p = source.pixel(cols[i], rows[j]);
            for (int c = 0; c < 3; ++c)
                sum[c] = static_cast<float>(static_cast<double>(sum[c]) + p[c] * static_cast<double>(w));
        }
    }
    for (int c = 0; c < 3; ++c)
        out[c] = ClampByte(RoundHalfEven(sum[c]));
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

void TvopPaintFX::FishEye(const Bitmap24& source, Bitmap24& destination, double amount) const
{
    if (&source == &destination) {
        const Bitmap24 copy = source;
        FishEye(copy, destination, amount);
        return;
    }
    if (source.empty())
        return;
    const float cx = static_cast<float>(source.width() / 2.0);
    const float cy = static_cast<float>(source.height() / 2.0);
    const float bigR = static_cast<float>(amount * destination.width());
    const std::size_t pixels = std::size_t(destination.width()) * std::size_t(destination.height());
    EachRow(destination.height(), WorkersFor(pixels, destination.height()), [&](int y) {
        for (int x = 0; x < destination.width(); ++x) {
            const float dx = static_cast<float>(x - static_cast<double>(cx));
            const float dy = static_cast<float>(y - static_cast<double>(cy));
            const float r = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
            float sx = cx;
            float sy = cy;
            if (r != 0) {
                const double rim = 1.0 - static_cast<double>(r) / bigR;
                if (rim == 0) {
                    // On the lens's rim the mapping runs off to infinity; the
                    // pixel shows the source at its own place instead.
                    sx = static_cast<float>(x);
                    sy = static_cast<float>(y);
                } else {
                    const float q = static_cast<float>((1.0 / rim - 1.0) * (static_cast<double>(bigR) / 2));
                    sx = static_cast<float>(cx + static_cast<double>(dx) * q / r);
                    sy = static_cast<float>(cy + static_cast<double>(dy) * q / r);
                }
            }
            sampleWrapped(source, sx, sy, destination.pixel(x, y));
        }
    });
}

float TvopPaintFX::PolarAngle(float x, float y)
{
    if (x == 0)
        return y > 0 ? halfPiSingle : -halfPiSingle;
    const float a = static_cast<float>(std::atan(static_cast<double>(y) / x));
    return x > 0 ? a : static_cast<float>(a + M_PI);
}

void TvopPaintFX::Twist(const Bitmap24& source, Bitmap24& destination, int depth) const
{
    if (&source == &destination) {
        const Bitmap24 copy = source;
        Twist(copy, destination, depth);
        return;
    }
    // Depth divides the distance; below 1 there is no twist to make.
    if (source.empty() || depth < 1)
        return;
    const float cx = static_cast<float>((source.width() - 1) / 2.0);
    const float cy = static_cast<float>((source.height() - 1) / 2.0);
    const std::size_t pixels = std::size_t(destination.width()) * std::size_t(destination.height());
    EachRow(destination.height(), WorkersFor(pixels, destination.height()), [&](int y) {
        for (int x = 0; x < destination.width(); ++x) {
            const float dx = static_cast<float>(x - static_cast<double>(cx));
            const float dy = static_cast<float>(y - static_cast<double>(cy));
            const float r = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
            float u = 0;
            float v = 0;
            if (r != 0) {
                const float phi = static_cast<float>(
                    static_cast<double>(PolarAngle(dx, dy)) - static_cast<double>(r) / depth + halfPiSingle);
                u = static_cast<float>(std::cos(static_cast<double>(phi)) * r);
                v = static_cast<float>(std::sin(static_cast<double>(phi)) * r);
            }
            const float sx = static_cast<float>(static_cast<double>(u) + cx);
            const float sy = static_cast<float>(static_cast<double>(v) + cy);
            sampleWrapped(source, sx, sy, destination.pixel(x, y));
        }
    });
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

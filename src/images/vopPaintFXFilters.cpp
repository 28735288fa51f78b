// Filters, edges, buttons and masks: operations that look at a pixel's
// neighbours or lay shapes over the picture.
#include "images/vopPaintFX.h"

#include "platform/codecs/ColourMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace images {

const std::array<FilterKernel, 9> FilterKernels = { {
    { { { -1, -1, -1 }, { -1, 8, -1 }, { -1, -1, -1 } }, 1 }, // Laplace
    { { { -1, -1, -1 }, { -1, 9, -1 }, { -1, -1, -1 } }, 1 }, // High Pass
    { { { 1, 1, 1 }, { 1, -2, 1 }, { -1, -1, -1 } }, 1 }, // Find Edges
    { { { -1, -1, -1 }, { -1, 16, -1 }, { -1, -1, -1 } }, 8 }, //
    { { { 0, -1, 0 }, { -1, 5, -1 }, { 0, -1, 0 } }, 1 }, // Edge Enhance
    { { { 1, 0, 1 }, { 0, 0, 0 }, { 1, 0, -2 } }, 1 }, // Color Emboss
    { { { 2, 2, 2 }, { 2, 0, 2 }, { 2, 2, 2 } }, 16 }, // Soften
    { { { 3, 3, 3 }, { 3, 8, 3 }, { 3, 3, 3 } }, 32 }, //
    { { { 0, 1, 0 }, { 1, 2, 1 }, { 0, 1, 0 } }, 6 }, // Soften Less
} };

namespace {

void lightenPixel(std::uint8_t* p, int amount)
{
    for (int c = 0; c < 3; ++c)
        p[c] = ClampByte(p[c] + static_cast<int>((static_cast<long long>(amount) * (255 - p[c])) / 255));
}

void darkenPixel(std::uint8_t* p, int amount)
{
    for (int c = 0; c < 3; ++c)
        p[c] = ClampByte(p[c] - static_cast<int>((static_cast<long long>(p[c]) * amount) / 255));
}

// One row of the kernel's sums: `rows` are the three source rows above, at and
// below the output row, each starting at the left neighbour of the first output
// pixel; `count` bytes are written. Tap by tap over the whole row, so that the
// compiler can work on many bytes at once.
void convolveRow(const FilterKernel& k, const std::uint8_t* const rows[3], std::uint8_t* out, std::size_t count,
    std::vector<int>& sums)
{
    sums.assign(count, 0);
    int* acc = sums.data();
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const int weight = k.k[j][i];
            if (weight == 0)
                continue;
            const std::uint8_t* src = rows[j] + 3 * i;
            for (std::size_t b = 0; b < count; ++b)
                acc[b] += weight * src[b];
        }
    }
    // Whole sums below 2^24 divide exactly in single precision, and the
    // conversion truncates toward zero as div does.
    const float divisor = static_cast<float>(k.divisor);
    for (std::size_t b = 0; b < count; ++b) {
        const int q = static_cast<int>(static_cast<float>(acc[b]) / divisor);
        out[b] = static_cast<std::uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
}

// Each channel becomes the mean of the four direct neighbours, in place, over
// the rectangle [x1, x2] × [y1, y2] (already inside the outermost ring).
void averageNeighbours(Bitmap24& bitmap, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y) {
        std::uint8_t* row = bitmap.row(y);
        const std::uint8_t* up = bitmap.row(y - 1);
        const std::uint8_t* down = bitmap.row(y + 1);
        for (int x = x1; x <= x2; ++x) {
            std::uint8_t* p = row + 3 * x;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((up[3 * x + c] + down[3 * x + c] + p[c - 3] + p[c + 3]) / 4);
        }
    }
}

// The ellipse inscribed in the rectangle left..right-1 × top..bottom-1: for each
// row of the rectangle, the first and last pixel whose centre lies inside it
// (first > last where no pixel does).
struct Span {
    int first, last;
};

std::vector<Span> ellipseSpans(int left, int top, int right, int bottom)
{
    std::vector<Span> spans;
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double a = (right - left) / 2.0;
    const double b = (bottom - top) / 2.0;
    for (int y = top; y < bottom; ++y) {
        const double dy = (y + 0.5 - cy) / b;
        Span s { 1, 0 };
        if (dy * dy <= 1) {
            const double half = a * std::sqrt(1 - dy * dy);
            s.first = std::max(left, static_cast<int>(std::ceil(cx - half - 0.5)));
            s.last = std::min(right - 1, static_cast<int>(std::floor(cx + half - 0.5)));
        }
        spans.push_back(s);
    }
    return spans;
}

// The pen marks of the button mask: kind 1 darkens, kind 2 lightens, 0 is the
// untouched ground; index scales the amount.
struct ButtonMask {
    int width, height;
    std::vector<std::uint8_t> kind;
    std::vector<int> index;
};

// Draws the outline of one ring's ellipse: the half below and right of the
// line through the picture's corners (0, H) and (W, 0) with kind/index a, then
// the upper-left half with kind/index b. Pixels on that line take b.
void drawRing(ButtonMask& m, int d, int kindA, int indexA, int kindB, int indexB)
{
    const int right = m.width - d;
    const int bottom = m.height - d;
    if (right - d <= 0 || bottom - d <= 0)
        return;
    const std::vector<Span> spans = ellipseSpans(d, d, right, bottom);
    auto inside = [&](int x, int row) {
        return row >= 0 && row < int(spans.size()) && x >= spans[row].first && x <= spans[row].last;
    };
    for (int r = 0; r < int(spans.size()); ++r) {
        const int y = d + r;
        for (int x = spans[r].first; x <= spans[r].last; ++x) {
            const bool edge = x == spans[r].first || x == spans[r].last || !inside(x, r - 1) || !inside(x, r + 1);
            if (!edge)
                continue;
            const double side = (x + 0.5 - m.width / 2.0) * m.height + (y + 0.5 - m.height / 2.0) * m.width;
            const std::size_t at = std::size_t(y) * m.width + x;
            m.kind[at] = static_cast<std::uint8_t>(side > 0 ? kindA : kindB);
            m.index[at] = side > 0 ? indexA : indexB;
        }
    }
}

} // namespace

void TvopPaintFX::ApplyFilter(int kernel, int borderMode, Bitmap24& bitmap) const
{
    if (kernel < 0 || kernel > 8 || borderMode < 0 || borderMode > 2 || bitmap.empty())
        return;
    const FilterKernel& k = FilterKernels[kernel];
    const int w = bitmap.width();
    const int h = bitmap.height();
    std::vector<int> sums;
    if (borderMode == 2) {
        if (w < 3 || h < 3)
            return;
        const Bitmap24 copy = bitmap;
        for (int y = 1; y <= h - 2; ++y) {
            const std::uint8_t* rows[3] = { copy.row(y - 1), copy.row(y), copy.row(y + 1) };
            convolveRow(k, rows, bitmap.pixel(1, y), 3 * std::size_t(w - 2), sums);
        }
        return;
    }
    // The picture framed by one pixel: wrapped round (mode 0) or repeated (mode 1),
    // corners always from the nearest corner pixel.
    Bitmap24 e(w + 2, h + 2);
    for (int y = 0; y < h; ++y) {
        std::memcpy(e.pixel(1, y + 1), bitmap.row(y), bitmap.stride());
        std::memcpy(e.pixel(0, y + 1), bitmap.pixel(borderMode == 0 ? w - 1 : 0, y), 3);
        std::memcpy(e.pixel(w + 1, y + 1), bitmap.pixel(borderMode == 0 ? 0 : w - 1, y), 3);
    }
    std::memcpy(e.pixel(1, 0), bitmap.row(borderMode == 0 ? h - 1 : 0), bitmap.stride());
    std::memcpy(e.pixel(1, h + 1), bitmap.row(borderMode == 0 ? 0 : h - 1), bitmap.stride());
    std::memcpy(e.pixel(0, 0), bitmap.pixel(0, 0), 3);
    std::memcpy(e.pixel(w + 1, 0), bitmap.pixel(w - 1, 0), 3);
    std::memcpy(e.pixel(0, h + 1), bitmap.pixel(0, h - 1), 3);
    std::memcpy(e.pixel(w + 1, h + 1), bitmap.pixel(w - 1, h - 1), 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* rows[3] = { e.row(y), e.row(y + 1), e.row(y + 2) };
        convolveRow(k, rows, bitmap.row(y), bitmap.stride(), sums);
    }
}

void TvopPaintFX::Emboss(Bitmap24& bitmap) const
{
    for (int y = 0; y + 1 < bitmap.height(); ++y) {
        std::uint8_t* row = bitmap.row(y);
        const std::uint8_t* below = bitmap.row(y + 1);
        for (int x = 0; x + 3 < bitmap.width(); ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<std::uint8_t>(((255 - below[3 * (x + 3) + c]) + row[3 * x + c]) / 2);
    }
}

void TvopPaintFX::Trace(Bitmap24& bitmap, int intensity) const
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (bitmap.empty())
        return;
    const codecs::BgrView view { w, h, bitmap.bits(), bitmap.stride() };
    const std::vector<std::uint8_t> guide = codecs::reduceColours(view, 256).indices;
    auto g = [&](int x, int y) { return guide[std::size_t(y) * w + x]; };
    static const std::uint8_t black[3] = { 0, 0, 0 };
    bool started = false;
    int remembered = 0;
    auto edge = [&](int px, int py, int nx, int ny) {
        const int d = g(px, py);
        const int a = g(nx, ny);
        if (a == d)
            return;
        if (!started) {
            remembered = a;
            started = true;
            std::memcpy(bitmap.pixel(px, py), black, 3);
        } else if (d != remembered) {
            std::memcpy(bitmap.pixel(px, py), black, 3);
        } else {
            std::memcpy(bitmap.pixel(nx, ny), black, 3);
        }
    };
    // A picture one pixel wide has no right neighbour: only the lower one is compared.
    const int lastX = w == 1 ? 0 : std::max(w - 3, 0);
    for (int pass = 1; pass <= intensity; ++pass) {
        for (int y = 0; y <= h - 2; ++y) {
            for (int x = 0; x <= lastX; ++x) {
                if (w > 1)
                    edge(x, y, x + 1, y);
                edge(x, y, x, y + 1);
            }
        }
        if (pass >= 2) {
            for (int y = h - 1; y >= 1; --y) {
                for (int x = w - 1; x >= 2; --x) {
                    edge(x, y, x - 1, y);
                    edge(x, y, x, y - 1);
                }
            }
        }
    }
}

void TvopPaintFX::AntiAliasArea(Bitmap24& bitmap, int x1, int y1, int x2, int y2) const
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, bitmap.width() - 2);
    y2 = std::min(y2, bitmap.height() - 2);
    if (x1 > x2 || y1 > y2)
        return;
    averageNeighbours(bitmap, x1, y1, x2, y2);
}

void TvopPaintFX::AntiAlias(Bitmap24& bitmap) const
{
    AntiAliasArea(bitmap, 0, bitmap.height(), bitmap.width(), 0);
}

void TvopPaintFX::FourPointBlur(Bitmap24& bitmap, int distance) const
{
    if (distance <= 0)
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    // Beyond the bottom or right edge the reach folds back to H − y (W − x); on
    // a picture no larger than the distance even that can point past the edge,
    // and the last row (column) is read instead.
    auto lowerRow = [&](int y) { return y + distance < h ? y + distance : std::min(h - y, h - 1); };
    auto rightColumn = [&](int x) { return x + distance < w ? x + distance : std::min(w - x, w - 1); };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* up = bitmap.row(y - distance < 0 ? y : y - distance);
        const std::uint8_t* low = bitmap.row(lowerRow(y));
        std::uint8_t* row = bitmap.row(y);
        for (int x = 0; x < w; ++x) {
            const int a = 3 * (x - distance < 0 ? x : x - distance);
            const int b = 3 * rightColumn(x);
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<std::uint8_t>((up[a + c] + low[a + c] + up[b + c] + low[b + c]) / 4);
        }
    }
}

void TvopPaintFX::GaussianBlur(Bitmap24& bitmap, int depth) const
{
    for (int i = 0; i <= depth; ++i)
        FourPointBlur(bitmap, 3);
}

void TvopPaintFX::ButtonizeOval(Bitmap24& bitmap, std::uint8_t depth, std::string_view style, int weight) const
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (bitmap.empty())
        return;
    const int D = depth;
    ButtonMask m { w, h, std::vector<std::uint8_t>(std::size_t(w) * h, 0), std::vector<int>(std::size_t(w) * h, 0) };
    // Rings that no longer fit inside the picture are not drawn.
    for (int d = 0; d < D; ++d) {
        if (style == "rimmed")
            drawRing(m, d, 2, d, 1, d);
        else if (style == "round" || style == "doubleround")
            drawRing(m, d, 1, D - 1 - d, 2, D - 1 - d);
    }
    if (style == "doubleround")
        for (int c = D; c < 2 * D; ++c)
            drawRing(m, c, 2, c, 1, c);
    if (D > 0) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t at = std::size_t(y) * w + x;
                if (m.kind[at] == 0)
                    continue;
                const int amount = static_cast<int>((static_cast<long long>(m.index[at]) * weight) / D);
                if (m.kind[at] == 2)
                    lightenPixel(bitmap.pixel(x, y), amount);
                else
                    darkenPixel(bitmap.pixel(x, y), amount);
            }
        }
    }
    // Every pixel of the mask is marked (the white ground included), so the
    // whole inside is smoothed.
    AntiAlias(bitmap);
}

void TvopPaintFX::ButtonizeRectangle(Bitmap24& bitmap, std::uint8_t depth, int weight) const
{
    const int D = depth;
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (D == 0 || bitmap.empty())
        return;
    // Bands reaching past a small picture change only the pixels inside it.
    auto lighten = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            lightenPixel(bitmap.pixel(x, y), weight);
    };
    auto darken = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            darkenPixel(bitmap.pixel(x, y), weight);
    };
    for (int r = 0; r <= D; ++r) {
        for (int x = r; x <= w - 1 - r; ++x)
            lighten(x, r);
        for (int x = r; x <= w - 1 - r; ++x)
            darken(x, h - 1 - r);
        for (int c = 0; c <= r; ++c) {
            lighten(c, r);
            darken(w - 1 - c, r);
            lighten(c, h - 1 - r);
            darken(w - 1 - c, h - 1 - r);
        }
    }
    if (h >= 2 * D + 3) {
        for (int y = D + 1; y <= h - D - 2; ++y) {
            for (int x = 0; x <= D; ++x)
                lighten(x, y);
            for (int x = w - 1 - D; x <= w - 1; ++x)
                darken(x, y);
        }
    }
}

void TvopPaintFX::Seamless(Bitmap24& bitmap, std::uint8_t depth) const
{
    const int D = depth;
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (D == 0 || bitmap.empty())
        return;
    // blend(p, q, g) with g = (D − t) / D: each channel of p becomes
    // Round((t·p + (D − t)·q) / D), computed exactly. Pixels outside a picture
    // smaller than the depth are left out.
    auto blend = [&](int px, int py, int qx, int qy, int t) {
        if (px < 0 || px >= w || py < 0 || py >= h || qx < 0 || qx >= w || qy < 0 || qy >= h)
            return;
        std::uint8_t* p = bitmap.pixel(px, py);
        const std::uint8_t* q = bitmap.pixel(qx, qy);
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(RoundQuotient(t * p[c] + (D - t) * q[c], D));
    };
    for (int i = 0; i <= D; ++i) {
        const int top = i;
        const int bottom = h - 1 - i;
        for (int x = i; x <= w - 1 - i; ++x)
            blend(x, bottom, x, top, i);
        for (int x = 0; x <= i; ++x) {
            blend(w - 1 - x, top, x, top, x);
            blend(w - 1 - x, bottom, x, bottom, x);
        }
    }
    for (int y = D; y <= h - 1 - D; ++y)
        for (int x = 0; x <= D; ++x)
            blend(w - 1 - x, y, x, y, x);
}

void TvopPaintFX::MaskOval(Bitmap24& bitmap, Rgb colour) const
{
    const int w = bitmap.width();
    const std::vector<Span> spans = ellipseSpans(0, 0, w, bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < w; ++x)
            if (x < spans[y].first || x > spans[y].last)
                bitmap.setRgb(x, y, colour);
    }
}

void TvopPaintFX::CopyAs24Bit(Bitmap24& destination, const Bitmap24& source) const
{
    destination = source;
}

void TvopPaintFX::CopyAs24Bit(Bitmap24& destination, const QImage& source) const
{
    destination = fromQImage(source);
}

} // namespace images

// Colour and light: operations that change each pixel on its own.
#include "images/vopPaintFX.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace images {

namespace {

using Table = std::array<std::uint8_t, 256>;

// Every byte of the picture goes through the same table; the rows are packed,
// so the picture is one run of bytes.
void applyTable(Bitmap24& bitmap, const Table& table)
{
    std::uint8_t* p = bitmap.bits();
    const std::size_t n = bitmap.byteCount();
    for (std::size_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

// The loops run over the source's size; a destination of another size takes it.
void matchSize(const Bitmap24& source, Bitmap24& destination)
{
    destination.setSize(source.width(), source.height());
}

} // namespace

void TvopPaintFX::GrayScale(Bitmap24& bitmap) const
{
    // 0.3·B + 0.59·G + 0.11·R is (30·B + 59·G + 11·R) / 100, rounded exactly.
    static const auto gray = [] {
        std::array<std::uint8_t, 25501> t {};
        for (int n = 0; n <= 25500; ++n)
            t[n] = static_cast<std::uint8_t>(RoundQuotient(n, 100));
        return t;
    }();
    std::uint8_t* p = bitmap.bits();
    const std::size_t n = bitmap.byteCount();
    for (std::size_t i = 0; i < n; i += 3) {
        const std::uint8_t v = gray[30 * p[i] + 59 * p[i + 1] + 11 * p[i + 2]];
        p[i] = p[i + 1] = p[i + 2] = v;
    }
}

void TvopPaintFX::Invert(Bitmap24& bitmap) const
{
    std::uint8_t* p = bitmap.bits();
    const std::size_t n = bitmap.byteCount();
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(255 - p[i]);
}

void TvopPaintFX::Posterize(const Bitmap24& source, Bitmap24& destination, int depth) const
{
    matchSize(source, destination);
    // A depth below 1 has no levels to snap to: the destination is a copy.
    // Levels above 255 (for depth 100, channels 251 to 255 round to 300) stay at 255.
    Table table;
    for (int c = 0; c < 256; ++c)
        table[c] = depth < 1 ? std::uint8_t(c) : ClampByte(depth * RoundQuotient(c, depth));
    const std::uint8_t* s = source.bits();
    std::uint8_t* d = destination.bits();
    const std::size_t n = source.byteCount();
    for (std::size_t i = 0; i < n; ++i)
        d[i] = table[s[i]];
}

void TvopPaintFX::Solarize(const Bitmap24& source, Bitmap24& destination, int threshold) const
{
    matchSize(source, destination);
    const std::uint8_t* s = source.bits();
    std::uint8_t* d = destination.bits();
    const std::size_t n = source.byteCount();
    for (std::size_t i = 0; i < n; i += 3) {
        const int a = (s[i] + s[i + 1] + s[i + 2]) / 3;
        const std::uint8_t flip = a > threshold ? 255 : 0;
        d[i] = s[i] ^ flip;
        d[i + 1] = s[i + 1] ^ flip;
        d[i + 2] = s[i + 2] ^ flip;
    }
}

void TvopPaintFX::Lighter(Bitmap24& bitmap, int amount) const
{
    Table table;
    for (int c = 0; c < 256; ++c)
        table[c] = ClampByte(c + static_cast<int>((static_cast<long long>(amount) * (255 - c)) / 255));
    applyTable(bitmap, table);
}

void TvopPaintFX::Darker(Bitmap24& bitmap, int amount) const
{
    Table table;
    for (int c = 0; c < 256; ++c)
        table[c] = ClampByte(c - static_cast<int>((static_cast<long long>(amount) * c) / 255));
    applyTable(bitmap, table);
}

void TvopPaintFX::Contrast(Bitmap24& bitmap, int amount) const
{
    Table table;
    for (int c = 0; c < 256; ++c) {
        const int d = static_cast<int>((static_cast<long long>(std::abs(127 - c)) * amount) / 255);
        table[c] = c > 127 ? ClampByte(c + d) : ClampByte(c - d);
    }
    applyTable(bitmap, table);
}

void TvopPaintFX::Saturation(Bitmap24& bitmap, int amount) const
{
    // ((c − g) × amount) div 255 for every difference c − g from −255 to 255;
    // the sum with g is clamped separately because it may leave 0..255.
    std::array<int, 511> spread;
    for (int d = -255; d <= 255; ++d) {
        const long long v = (static_cast<long long>(d) * amount) / 255;
        spread[d + 255] = static_cast<int>(v > 1000 ? 1000 : (v < -1000 ? -1000 : v));
    }
    std::uint8_t* p = bitmap.bits();
    const std::size_t n = bitmap.byteCount();
    for (std::size_t i = 0; i < n; i += 3) {
        const int g = (p[i] + p[i + 1] + p[i + 2]) / 3;
        p[i] = ClampByte(g + spread[p[i] - g + 255]);
        p[i + 1] = ClampByte(g + spread[p[i + 1] - g + 255]);
        p[i + 2] = ClampByte(g + spread[p[i + 2] - g + 255]);
    }
}

} // namespace images

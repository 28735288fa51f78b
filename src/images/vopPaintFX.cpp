// Colour and light: operations that change each pixel on its own.
#include "images/vopPaintFX.h"

#include "images/PixelKernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace images {

namespace {

using Table = std::array<std::uint8_t, 256>;

// The per-byte loops below are written in 16-bit arithmetic so that the
// compiler turns them into vector code; an AVX2 copy is chosen at run time
// where the processor has it.
#define QUORVEL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

// x div 255 for 0 <= x <= 65534.
inline std::uint16_t div255(std::uint16_t x)
{
    return std::uint16_t((x + 1 + (x >> 8)) >> 8);
}

QUORVEL_VECTOR_CLONES void lighterBytes(std::uint8_t* p, std::size_t n, std::uint16_t amount)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t c = p[i];
        p[i] = std::uint8_t(c + div255(std::uint16_t(amount * std::uint16_t(255 - c))));
    }
}

QUORVEL_VECTOR_CLONES void darkerBytes(std::uint8_t* p, std::size_t n, std::uint16_t amount)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t c = p[i];
        p[i] = std::uint8_t(c - div255(std::uint16_t(amount * c)));
    }
}

// depth × Round(c / depth), at most 255, for 2 <= depth <= 255: the quotient
// comes from a multiplication that is exact for bytes.
QUORVEL_VECTOR_CLONES void posterizeBytes(const std::uint8_t* s, std::uint8_t* d, std::size_t n, std::uint16_t depth)
{
    const std::uint16_t magic = std::uint16_t(65536 / depth + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t c = s[i];
        std::uint16_t q = std::uint16_t((std::uint32_t(c) * magic) >> 16);
        const std::uint16_t r2 = std::uint16_t(2 * (c - q * depth));
        // Up when the rest is above a half, or exactly a half and q is odd.
        q = std::uint16_t(q + (std::uint16_t(r2 + (q & 1)) > depth));
        const std::uint16_t v = std::uint16_t(q * depth);
        d[i] = std::uint8_t(v > 255 ? 255 : v);
    }
}

// Every byte of the picture goes through the same table; the rows are packed,
// so the picture is one run of bytes.
void applyTable(Bitmap24& bitmap, const Table& table)
{
    std::uint8_t* p = bitmap.bits();
    const std::size_t n = bitmap.byteCount();
    for (std::size_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
}

// (B + G + R) div 3 for every sum of three bytes.
const std::array<std::uint8_t, 766>& thirds()
{
    static const auto table = [] {
        std::array<std::uint8_t, 766> t {};
        for (int s = 0; s < 766; ++s)
            t[s] = static_cast<std::uint8_t>(s / 3);
        return t;
    }();
    return table;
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
    kernels::grayPixels(bitmap.bits(), bitmap.byteCount() / 3);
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
    if (depth >= 2 && depth <= 255) {
        posterizeBytes(source.bits(), destination.bits(), source.byteCount(), std::uint16_t(depth));
        return;
    }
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
    kernels::solarizePixels(source.bits(), destination.bits(), source.byteCount() / 3, std::clamp(threshold, -1, 255));
}

void TvopPaintFX::Lighter(Bitmap24& bitmap, int amount) const
{
    if (amount >= 0 && amount <= 255) {
        lighterBytes(bitmap.bits(), bitmap.byteCount(), std::uint16_t(amount));
        return;
    }
    Table table;
    for (int c = 0; c < 256; ++c)
        table[c] = ClampByte(c + static_cast<int>((static_cast<long long>(amount) * (255 - c)) / 255));
    applyTable(bitmap, table);
}

void TvopPaintFX::Darker(Bitmap24& bitmap, int amount) const
{
    if (amount >= 0 && amount <= 255) {
        darkerBytes(bitmap.bits(), bitmap.byteCount(), std::uint16_t(amount));
        return;
    }
    Table table;
    for (int c = 0; c < 256; ++c)
        table[c] = ClampByte(c - static_cast<int>((static_cast<long long>(amount) * c) / 255));
    applyTable(bitmap, table);
}

void TvopPaintFX::Contrast(Bitmap24& bitmap, int amount) const
{
    if (amount >= 0 && amount <= 255) {
        kernels::contrastBytes(bitmap.bits(), bitmap.byteCount(), amount);
        return;
    }
    Table table;
    for (int c = 0; c < 256; ++c) {
        const int d = static_cast<int>((static_cast<long long>(std::abs(127 - c)) * amount) / 255);
        table[c] = c > 127 ? ClampByte(c + d) : ClampByte(c - d);
    }
    applyTable(bitmap, table);
}

void TvopPaintFX::Saturation(Bitmap24& bitmap, int amount) const
{
    if (amount >= 0 && amount <= 255) {
        kernels::saturatePixels(bitmap.bits(), bitmap.byteCount() / 3, amount);
        return;
    }
    // One table for every gray level g and channel c:
    // ClampByte(g + ((c − g) × amount) div 255), so a pixel costs four lookups.
    std::vector<std::uint8_t> table(256 * 256);
    for (int g = 0; g < 256; ++g)
        for (int c = 0; c < 256; ++c)
            table[g * 256 + c] = ClampByte(
                static_cast<int>(std::clamp<long long>(g + (static_cast<long long>(c - g) * amount) / 255, -1, 256)));
    const auto& third = thirds();
    std::uint8_t* p = bitmap.bits();
    const std::size_t n = bitmap.byteCount();
    for (std::size_t i = 0; i < n; i += 3) {
        const std::uint8_t* row = &table[third[p[i] + p[i + 1] + p[i + 2]] * 256];
        p[i] = row[p[i]];
        p[i + 1] = row[p[i + 1]];
        p[i + 2] = row[p[i + 2]];
    }
}

} // namespace images

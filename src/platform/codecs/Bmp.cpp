// Bitmap files and the bitmaps inside icon files, read and written by our own
// code. Every read is checked against the bytes at hand.
#include "platform/codecs/Bmp.h"

#include "platform/codecs/ColourMap.h"

#include <algorithm>
#include <cstring>

namespace codecs {

namespace {

std::uint32_t le16(Bytes b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t le32(Bytes b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

[[noreturn]] void damaged(const char* what)
{
    throw CodecError(std::string("Damaged bitmap: ") + what);
}

void need(Bytes b, std::size_t at, std::size_t count)
{
    if (at > b.size() || count > b.size() - at)
        damaged("the file is truncated");
}

// A colour channel held under a bit mask, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t m = 0)
        : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (bits + shift < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (!mask)
            return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return std::uint8_t(v >> (bits - 8));
        return std::uint8_t(v * 255 / ((1u << bits) - 1));
    }
};

// Run-length coded indices (4 or 8 bits) into `indices`, rows bottom-up. Pixels
// the codes skip keep index 0.
void decodeRle(Bytes b, std::size_t at, int width, int height, int bits, std::vector<std::uint8_t>& indices)
{
    int x = 0;
    int y = 0;
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height)
            indices[std::size_t(height - 1 - y) * width + x] = index;
        ++x;
    };
    for (;;) {
        need(b, at, 2);
        const int count = b[at];
        const int value = b[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(std::uint8_t(bits == 8 ? value : (i & 1) ? value & 15 : value >> 4));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta
            need(b, at, 2);
            x += b[at];
            y += b[at + 1];
            at += 2;
        } else { // a literal run, padded to 16 bits
            const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
            need(b, at, bytes);
            for (int i = 0; i < value; ++i)
                put(std::uint8_t(bits == 8 ? b[at + i] : (i & 1) ? b[at + i / 2] & 15 : b[at + i / 2] >> 4));
            at += (bytes + 1) & ~std::size_t(1);
        }
        if (y >= height)
            return;
    }
}

} // namespace

PixelFormat pixelFormatForBits(int bits)
{
    switch (bits) {
    case 1:
        return PixelFormat::Bits1;
    case 4:
        return PixelFormat::Bits4;
    case 8:
        return PixelFormat::Bits8;
    case 16:
        return PixelFormat::Bits16;
    case 24:
        return PixelFormat::Bits24;
    case 32:
        return PixelFormat::Bits32;
    default:
        return PixelFormat::Other;
    }
}

RasterImage decodeDib(Bytes b, std::size_t headerAt, std::size_t pixelsAt, bool icon)
{
    need(b, headerAt, 4);
    const std::uint32_t headerSize = le32(b, headerAt);
    long long width;
    long long height;
    int bits;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::size_t entrySize = 4;
    std::uint32_t masks[4] = { 0, 0, 0, 0 };
    std::size_t paletteAt;
    if (headerSize == 12) {
        need(b, headerAt, 12);
        width = le16(b, headerAt + 4);
        height = std::int16_t(le16(b, headerAt + 6));
        bits = int(le16(b, headerAt + 10));
        entrySize = 3;
        paletteAt = headerAt + 12;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        need(b, headerAt, headerSize);
        width = std::int32_t(le32(b, headerAt + 4));
        height = std::int32_t(le32(b, headerAt + 8));
        bits = int(le16(b, headerAt + 14));
        compression = le32(b, headerAt + 16);
        coloursUsed = le32(b, headerAt + 32);
        paletteAt = headerAt + headerSize;
        if (compression == 3 || compression == 6) {
            // Masks stand in the larger headers, or right after the basic one.
            const int count = compression == 6 ? 4 : 3;
            if (headerSize == 40) {
                need(b, headerAt + 40, 4 * count);
                paletteAt += 4 * count;
            }
            for (int i = 0; i < count; ++i)
                if (headerSize == 40 || 40 + 4 * (std::size_t(i) + 1) <= headerSize)
                    masks[i] = le32(b, headerAt + 40 + 4 * i);
        }
    } else {
        damaged("unknown header");
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (icon)
        height /= 2;
    if (width <= 0 || height <= 0)
        damaged("empty image");
    if (width * height > maxDecodedPixels)
        throw CodecError("Bitmap too large: " + std::to_string(width) + " x " + std::to_string(height));
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool masked = (compression == 3 || compression == 6) && (bits == 16 || bits == 32);
    if (!(compression == 0 || rle || masked))
        damaged("unsupported compression");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        damaged("unsupported pixel depth");
    if (rle && topDown)
        damaged("run-length bitmaps cannot be top-down");
    const int w = int(width);
    const int h = int(height);

    std::vector<std::array<std::uint8_t, 3>> palette;
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        const std::uint32_t count = coloursUsed && coloursUsed < full ? coloursUsed : full;
        palette.assign(full, { 0, 0, 0 });
        for (std::uint32_t i = 0; i < count && paletteAt + (i + 1) * entrySize <= b.size(); ++i)
            palette[i]
                = { b[paletteAt + i * entrySize], b[paletteAt + i * entrySize + 1], b[paletteAt + i * entrySize + 2] };
        if (!pixelsAt)
            pixelsAt = paletteAt + count * entrySize;
    } else if (!pixelsAt) {
        pixelsAt = paletteAt;
    }

    RasterImage result;
    result.width = w;
    result.height = h;
    result.format = pixelFormatForBits(bits);
    result.bgr.resize(std::size_t(w) * h * 3);
    const std::size_t stride = ((std::size_t(w) * bits + 31) / 32) * 4;
    auto rowAt = [&](int y) { return pixelsAt + stride * std::size_t(topDown ? y : h - 1 - y); };

    if (rle) {
        std::vector<std::uint8_t> indices(std::size_t(w) * h, 0);
        decodeRle(b, pixelsAt, w, h, bits, indices);
        for (std::size_t i = 0; i < indices.size(); ++i)
            std::memcpy(&result.bgr[3 * i], palette[indices[i]].data(), 3);
        return result;
    }
    need(b, pixelsAt, stride * std::size_t(h));
    if (!masked && bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x3E0;
        masks[2] = 0x1F;
    } else if (!masked && bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    bool anyAlpha = false;
    std::vector<std::uint8_t> alpha;
    if (icon && bits == 32)
        alpha.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = b.data() + rowAt(y);
        std::uint8_t* d = &result.bgr[std::size_t(y) * w * 3];
        for (int x = 0; x < w; ++x, d += 3) {
            switch (bits) {
            case 1:
                std::memcpy(d, palette[(s[x / 8] >> (7 - x % 8)) & 1].data(), 3);
                break;
            case 4:
                std::memcpy(d, palette[(x & 1) ? s[x / 2] & 15 : s[x / 2] >> 4].data(), 3);
                break;
            case 8:
                std::memcpy(d, palette[s[x]].data(), 3);
                break;
            case 24:
                std::memcpy(d, s + 3 * x, 3);
                break;
            default: {
                const std::uint32_t v = bits == 16 ? le16(b, rowAt(y) + 2 * x) : le32(b, rowAt(y) + 4 * x);
                d[0] = blue(v);
                d[1] = green(v);
                d[2] = red(v);
                if (!alpha.empty()) {
                    alpha[std::size_t(y) * w + x] = std::uint8_t(v >> 24);
                    anyAlpha = anyAlpha || (v >> 24) != 0;
                }
            }
            }
        }
    }
    if (icon) {
        // Icons without an alpha channel mark their transparent pixels in a
        // one-bit mask that follows the colours.
        if (anyAlpha) {
            result.alpha = std::move(alpha);
        } else {
            const std::size_t maskStride = ((std::size_t(w) + 31) / 32) * 4;
            const std::size_t maskAt = pixelsAt + stride * std::size_t(h);
            if (maskAt <= b.size() && maskStride * h <= b.size() - maskAt) {
                result.alpha.resize(std::size_t(w) * h);
                for (int y = 0; y < h; ++y) {
                    const std::uint8_t* m = b.data() + maskAt + maskStride * std::size_t(h - 1 - y);
                    for (int x = 0; x < w; ++x)
                        result.alpha[std::size_t(y) * w + x] = ((m[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
                }
            }
        }
    }
    return result;
}

RasterImage decodeBmp(Bytes file)
{
    if (file.size() < 18 || file[0] != 'B' || file[1] != 'M')
        throw CodecError("Not a bitmap file");
    const std::uint32_t offset = le32(file, 10);
    // A broken offset is ignored: the pixels then follow the colour table.
    const bool offsetValid = offset >= 26 && offset < file.size();
    return decodeDib(file, 14, offsetValid ? offset : 0, false);
}

std::vector<std::uint8_t> encodeBmp(const BgrView& view, PixelFormat format)
{
    if (view.width <= 0 || view.height <= 0)
        throw CodecError("An empty picture cannot be saved");
    int bits;
    switch (format) {
    case PixelFormat::Bits1:
        bits = 1;
        break;
    case PixelFormat::Bits4:
        bits = 4;
        break;
    case PixelFormat::Bits8:
        bits = 8;
        break;
    case PixelFormat::Bits16:
        bits = 16;
        break;
    case PixelFormat::Bits32:
        bits = 32;
        break;
    default:
        bits = 24;
        break;
    }
    const std::size_t stride = ((std::size_t(view.width) * bits + 31) / 32) * 4;
    const std::size_t paletteBytes = bits <= 8 ? (std::size_t(4) << bits) : 0;
    const std::size_t offset = 14 + 40 + paletteBytes;
    const std::size_t total = offset + stride * std::size_t(view.height);
    if (total > 0x7FFFFFFF)
        throw CodecError("The picture is too large for a bitmap file");
    std::vector<std::uint8_t> out(total, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = std::uint8_t(v);
        out[at + 1] = std::uint8_t(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(total));
    put32(10, std::uint32_t(offset));
    put32(14, 40);
    put32(18, std::uint32_t(view.width));
    put32(22, std::uint32_t(view.height));
    put16(26, 1);
    put16(28, std::uint32_t(bits));
    put32(34, std::uint32_t(stride * view.height));
    put32(38, 2835); // 72 dots an inch
    put32(42, 2835);

    IndexedImage indexed;
    if (bits <= 8) {
        indexed = reduceColours(view, 1 << bits);
        for (std::size_t i = 0; i < indexed.palette.size(); ++i)
            std::memcpy(&out[54 + 4 * i], indexed.palette[i].data(), 3);
    }
    for (int y = 0; y < view.height; ++y) {
        std::uint8_t* d = &out[offset + stride * std::size_t(view.height - 1 - y)];
        const std::uint8_t* s = view.row(y);
        const std::uint8_t* idx = bits <= 8 ? &indexed.indices[std::size_t(y) * view.width] : nullptr;
        for (int x = 0; x < view.width; ++x, s += 3) {
            switch (bits) {
            case 1:
                d[x / 8] |= std::uint8_t(idx[x] << (7 - x % 8));
                break;
            case 4:
                d[x / 2] |= std::uint8_t((x & 1) ? idx[x] : idx[x] << 4);
                break;
            case 8:
                d[x] = idx[x];
                break;
            case 16: {
                const std::uint32_t v = ((s[2] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[0] >> 3);
                d[2 * x] = std::uint8_t(v);
                d[2 * x + 1] = std::uint8_t(v >> 8);
                break;
            }
            case 24:
                std::memcpy(d + 3 * x, s, 3);
                break;
            default:
                std::memcpy(d + 4 * x, s, 3);
                break;
            }
        }
    }
    return out;
}

} // namespace codecs

#pragma once
// Image file codecs: PNG (libpng), JPEG (libjpeg-turbo), GIF (giflib), and our
// own BMP and ICO. Decoders take the file's bytes and return 24-bit pixels;
// encoders take 24-bit pixels and return the file's bytes, so a caller can write
// the file in one step. Damaged or truncated input throws CodecError with a
// message for the user; a decoder never reads outside the bytes it is given.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace codecs {

class CodecError : public std::runtime_error {
public:
    explicit CodecError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// The pixel format a file stores, as a picture viewer would name it.
enum class PixelFormat { Bits1, Bits4, Bits8, Bits16, Bits24, Bits32, Other };

// Bits a pixel to the format of that depth (Other for 2, 15, 48 ...).
PixelFormat pixelFormatForBits(int bits);

// Decoded pixels: rows of blue, green, red bytes, row 0 at the top, packed
// without padding. `alpha` is empty for an opaque image, else one byte a pixel
// (0 transparent, 255 opaque).
struct RasterImage {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Bits24;
    std::vector<std::uint8_t> bgr;
    std::vector<std::uint8_t> alpha;
};

// 24-bit pixels to encode: rows of blue, green, red bytes, `stride` bytes apart.
struct BgrView {
    int width = 0;
    int height = 0;
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    const std::uint8_t* row(int y) const { return data + stride * std::size_t(y); }
    const std::uint8_t* pixel(int x, int y) const { return row(y) + 3 * std::size_t(x); }
};

// Decoders refuse images larger than this many pixels.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr std::int64_t maxDecodedPixels = std::int64_t(1) << 22;
#else
constexpr std::int64_t maxDecodedPixels = std::int64_t(1) << 28;
#endif

using Bytes = std::span<const std::uint8_t>;

RasterImage decodePng(Bytes file);
RasterImage decodeJpeg(Bytes file);
// The first frame, placed on the logical screen.
RasterImage decodeGif(Bytes file);
RasterImage decodeBmp(Bytes file);
// The largest image of the icon file (the deepest colour among equals).
RasterImage decodeIco(Bytes file);

std::vector<std::uint8_t> encodePng(const BgrView& image);
// quality 1 to 100.
std::vector<std::uint8_t> encodeJpeg(const BgrView& image, int quality);
// One frame with a colour map of at most 256 colours, chosen for the picture.
// With transparentBottomLeft the frame carries a graphic control extension that
// makes the colour index of the bottom-left pixel transparent.
std::vector<std::uint8_t> encodeGif(const BgrView& image, bool transparentBottomLeft);
// format: Bits1, Bits4, Bits8 (with a colour table chosen for the picture),
// Bits16 (5 bits a channel), Bits24 or Bits32.
std::vector<std::uint8_t> encodeBmp(const BgrView& image, PixelFormat format);

} // namespace codecs

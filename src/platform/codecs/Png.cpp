#include "platform/codecs/Codecs.h"

#include <cstring>
#include <png.h>

namespace codecs {

namespace {

// Bits a pixel from the header: bit depth times the samples of the colour type.
int storedBits(Bytes file)
{
    if (file.size() < 26)
        return 0;
    const int depth = file[24];
    switch (file[25]) {
    case 0: return depth;     // gray
    case 2: return 3 * depth; // RGB
    case 3: return depth;     // palette
    case 4: return 2 * depth; // gray and alpha
    case 6: return 4 * depth; // RGBA
    default: return 0;
    }
}

struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

} // namespace

RasterImage decodePng(Bytes file)
{
    static const std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0)
        throw CodecError("Not a PNG file");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard { &image };
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        throw CodecError(std::string("Damaged PNG file: ") + image.message);
    if (image.width == 0 || image.height == 0
        || std::int64_t(image.width) * image.height > maxDecodedPixels)
        throw CodecError("PNG image too large: " + std::to_string(image.width) + " x " + std::to_string(image.height));
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    std::vector<std::uint8_t> bgra(pixels * 4);
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr))
        throw CodecError(std::string("Damaged PNG file: ") + image.message);

    RasterImage result;
    result.width = int(image.width);
    result.height = int(image.height);
    result.format = pixelFormatForBits(storedBits(file));
    result.bgr.resize(pixels * 3);
    if (hasAlpha)
        result.alpha.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(&result.bgr[3 * i], &bgra[4 * i], 3);
        if (hasAlpha)
            result.alpha[i] = bgra[4 * i + 3];
    }
    return result;
}

std::vector<std::uint8_t> encodePng(const BgrView& view)
{
    if (view.width <= 0 || view.height <= 0)
        throw CodecError("An empty picture cannot be saved");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(view.width);
    image.height = png_uint_32(view.height);
    image.format = PNG_FORMAT_BGR;
    ImageGuard guard { &image };
    // For 8-bit samples the row stride counts bytes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, view.data, png_int_32(view.stride), nullptr))
        throw CodecError(std::string("Cannot write PNG: ") + image.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, view.data, png_int_32(view.stride), nullptr))
        throw CodecError(std::string("Cannot write PNG: ") + image.message);
    out.resize(size);
    return out;
}

} // namespace codecs

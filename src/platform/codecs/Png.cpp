#include "platform/codecs/Codecs.h"

#include <cstdio>
#include <cstring>
#include <png.h>

namespace codecs {

namespace {

// The largest chunk libpng may allocate for: it allocates a chunk's declared
// length before reading it, so a damaged length would cost gigabytes.
constexpr png_alloc_size_t kLargestChunk = png_alloc_size_t(8) << 20;
// Chunks a picture needs nothing of, skipped unread rather than allocated
// (libpng does not hold text chunks to the limit above): texts, colour
// profiles, suggested palettes, photo data.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
constexpr int kSkippedChunkCount = 6;
// Deflate turns one compressed byte into at most this many bytes: a file that
// is shorter than its pixels divided by it cannot hold them.
constexpr std::uint64_t kMostInflatedPerByte = 1032;

// Bits a pixel from the header: bit depth times the samples of the colour type.
int storedBits(Bytes file)
{
    if (file.size() < 26)
        return 0;
    const int depth = file[24];
    switch (file[25]) {
    case 0:
        return depth; // gray
    case 2:
        return 3 * depth; // RGB
    case 3:
        return depth; // palette
    case 4:
        return 2 * depth; // gray and alpha
    case 6:
        return 4 * depth; // RGBA
    default:
        return 0;
    }
}

// libpng reports a fatal error through the error function, which must not
// return: it jumps back to the setjmp in runDecoder. Only plain data lives in
// that function's frame, so the jump skips no destructor.
struct Decoder {
    Bytes file;
    std::size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> bgra;
    char message[200] = "";
    ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
};

[[noreturn]] void onError(png_structp png, png_const_charp text)
{
    auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
    if (length > d->file.size() - d->position)
        png_error(png, "the file is truncated");
    std::memcpy(out, d->file.data() + d->position, length);
    d->position += length;
}

bool runDecoder(Decoder& d, RasterImage& result)
{
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    if (!d.png)
        return false;
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        return false;
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &d, readBytes);
    png_set_user_limits(d.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(d.png, kLargestChunk);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (std::int64_t(width) * height > maxDecodedPixels) {
        std::snprintf(d.message, sizeof d.message, "image too large: %u x %u", width, height);
        return false;
    }
    // Before the picture's memory is taken: a few bytes that declare a huge
    // picture are refused at once.
    const std::uint64_t storedBytes = (std::uint64_t(png_get_rowbytes(d.png, d.info)) + 1) * height;
    if (storedBytes / kMostInflatedPerByte > d.file.size() - d.position) {
        std::snprintf(d.message, sizeof d.message, "the file is too short for %u x %u pixels", width, height);
        return false;
    }
    // Everything becomes 8-bit blue, green, red, with alpha where the file has any.
    png_set_expand(d.png);
    png_set_scale_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_bgr(d.png);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const int channels = png_get_channels(d.png, d.info);
    if (channels != 3 && channels != 4) {
        std::snprintf(d.message, sizeof d.message, "unexpected layout");
        return false;
    }
    d.bgra.resize(std::size_t(width) * height * channels);
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        d.rows[y] = d.bgra.data() + std::size_t(y) * width * channels;
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);

    result.width = int(width);
    result.height = int(height);
    const std::size_t pixels = std::size_t(width) * height;
    if (channels == 3) {
        result.bgr = std::move(d.bgra);
        return true;
    }
    result.bgr.resize(pixels * 3);
    result.alpha.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(&result.bgr[3 * i], &d.bgra[4 * i], 3);
        result.alpha[i] = d.bgra[4 * i + 3];
    }
    return true;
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
    Decoder decoder;
    decoder.file = file;
    RasterImage result;
    if (!runDecoder(decoder, result))
        throw CodecError(std::string("Damaged PNG file: ") + decoder.message);
    result.format = pixelFormatForBits(storedBits(file));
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

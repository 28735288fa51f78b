#include "platform/codecs/Codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it, and jerror.h needs jpeglib.h.
#include <jpeglib.h>

#include <jerror.h>

namespace codecs {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the setjmp in the function that drives the library. Only
// plain data lives in those functions' frames, so the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A file that ends early is decoded by libjpeg as gray padding with a warning;
// here it is an error, so that a truncated picture is never taken for a whole one.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        errorExit(cinfo);
}

void installErrors(ErrorManager& err, j_common_ptr cinfo)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.message[0] = 0;
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::vector<std::uint8_t> cmykRow;
    Decoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Decoder() { jpeg_destroy_decompress(&cinfo); }
};

void cmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = std::uint8_t(y * k / 255);
        bgr[1] = std::uint8_t(m * k / 255);
        bgr[2] = std::uint8_t(c * k / 255);
    }
}

bool runDecoder(Decoder& d, Bytes file, RasterImage& result)
{
    jpeg_decompress_struct* cinfo = &d.cinfo;
    installErrors(d.err, reinterpret_cast<j_common_ptr>(cinfo));
    if (setjmp(d.err.jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(cinfo, TRUE);
    if (std::int64_t(cinfo->image_width) * cinfo->image_height > maxDecodedPixels) {
        std::snprintf(
            d.err.message, sizeof d.err.message, "image too large: %u x %u", cinfo->image_width, cinfo->image_height);
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    result.format = cinfo->num_components == 1 ? PixelFormat::Bits8 : PixelFormat::Bits24;
    jpeg_start_decompress(cinfo);
    result.width = int(cinfo->output_width);
    result.height = int(cinfo->output_height);
    result.bgr.resize(std::size_t(result.width) * result.height * 3);
    if (cmyk)
        d.cmykRow.resize(std::size_t(result.width) * 4);
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* row = result.bgr.data() + std::size_t(cinfo->output_scanline) * result.width * 3;
        JSAMPROW target = cmyk ? d.cmykRow.data() : row;
        jpeg_read_scanlines(cinfo, &target, 1);
        if (cmyk)
            cmykToBgr(d.cmykRow.data(), row, result.width, cinfo->saw_Adobe_marker);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Encoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Encoder()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

bool runEncoder(Encoder& e, const BgrView& view, int quality)
{
    jpeg_compress_struct* cinfo = &e.cinfo;
    installErrors(e.err, reinterpret_cast<j_common_ptr>(cinfo));
    if (setjmp(e.err.jump))
        return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &e.buffer, &e.size);
    cinfo->image_width = JDIMENSION(view.width);
    cinfo->image_height = JDIMENSION(view.height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(view.row(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

RasterImage decodeJpeg(Bytes file)
{
    if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8)
        throw CodecError("Not a JPEG file");
    Decoder decoder;
    RasterImage result;
    if (!runDecoder(decoder, file, result))
        throw CodecError(std::string("Damaged JPEG file: ") + decoder.err.message);
    return result;
}

std::vector<std::uint8_t> encodeJpeg(const BgrView& view, int quality)
{
    if (view.width <= 0 || view.height <= 0)
        throw CodecError("An empty picture cannot be saved");
    if (view.width > JPEG_MAX_DIMENSION || view.height > JPEG_MAX_DIMENSION)
        throw CodecError("The picture is too large for a JPEG file");
    Encoder encoder;
    if (!runEncoder(encoder, view, quality))
        throw CodecError(std::string("Cannot write JPEG: ") + encoder.err.message);
    return std::vector<std::uint8_t>(encoder.buffer, encoder.buffer + encoder.size);
}

} // namespace codecs

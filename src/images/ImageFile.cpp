#include "images/ImageFile.h"

#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "images/vopPaintFX.h"
#include "platform/codecs/Metafile.h"

#include <QImage>
#include <QPainter>

#include <charconv>
#include <cmath>

namespace images {

namespace {

codecs::BgrView viewOf(const Bitmap24& b)
{
    return { b.width(), b.height(), b.bits(), b.stride() };
}

// Lays the decoded image over `ground` (same size), by its transparency.
void blendOver(codecs::RasterImage& image, const Bitmap24& ground)
{
    for (std::size_t i = 0; i < image.alpha.size(); ++i) {
        const int a = image.alpha[i];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c) {
            std::uint8_t& v = image.bgr[3 * i + c];
            v = static_cast<std::uint8_t>((v * a + ground.bits()[3 * i + c] * (255 - a) + 127) / 255);
        }
    }
}

// The picture takes the metafile's size and the metafile is drawn over it:
// what the metafile leaves unpainted keeps the picture's pixels.
bool LoadMetafile(const std::string& path, codecs::MetafileKind kind, Bitmap24& picture, codecs::PixelFormat* format)
{
    const std::string bytes = vopStrings::ReadFileText(path);
    const codecs::Bytes file { reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() };
    Bitmap24 drawn = picture;
    try {
        const QSize size = codecs::metafileSize(kind, file);
        drawn.setSize(size.width(), size.height());
        QImage surface(drawn.bits(), drawn.width(), drawn.height(), qsizetype(drawn.stride()), QImage::Format_BGR888);
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::Antialiasing);
        codecs::playMetafile(kind, file, painter, size);
    } catch (const codecs::CodecError& e) {
        throw QuorvelError("Cannot read " + path + ": " + e.what());
    }
    picture = std::move(drawn);
    if (format)
        *format = codecs::PixelFormat::Other;
    return true;
}

} // namespace

std::string ImageExtension(const std::string& path)
{
    return vopStrings::UpperCase(paths::ExtractFileExt(path));
}

bool LoadImage(const std::string& path, Bitmap24& picture, codecs::PixelFormat* format)
{
    const std::string ext = ImageExtension(path);
    codecs::RasterImage (*decode)(codecs::Bytes) = nullptr;
    if (ext == ".PNG")
        decode = codecs::decodePng;
    else if (ext == ".GIF")
        decode = codecs::decodeGif;
    else if (ext == ".JPG")
        decode = codecs::decodeJpeg;
    else if (ext == ".BMP")
        decode = codecs::decodeBmp;
    else if (ext == ".ICO")
        decode = codecs::decodeIco;
    else if (ext == ".WMF" || ext == ".EMF")
        return LoadMetafile(
            path, ext == ".WMF" ? codecs::MetafileKind::Wmf : codecs::MetafileKind::Emf, picture, format);
    else
        return false;
    const std::string bytes = vopStrings::ReadFileText(path);
    codecs::RasterImage image;
    try {
        image = decode({ reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() });
    } catch (const codecs::CodecError& e) {
        throw QuorvelError("Cannot read " + path + ": " + e.what());
    }
    if (!image.alpha.empty()) {
        Bitmap24 ground(image.width, image.height);
        ground.fill({ 255, 255, 255 });
        if (ext == ".ICO") {
            ground = picture;
            ground.setSize(image.width, image.height);
        }
        blendOver(image, ground);
    }
    picture = Bitmap24(image.width, image.height, std::move(image.bgr));
    if (format)
        *format = image.format;
    return true;
}

std::vector<std::uint8_t> EncodeImage(
    const std::string& extension, const Bitmap24& picture, bool transparentGif, codecs::PixelFormat bmpFormat)
{
    const codecs::BgrView view = viewOf(picture);
    if (extension == ".JPG")
        return codecs::encodeJpeg(view, 60);
    if (extension == ".PNG")
        return codecs::encodePng(view);
    if (extension == ".GIF")
        return codecs::encodeGif(view, transparentGif);
    if (extension == ".BMP")
        return codecs::encodeBmp(view, bmpFormat);
    return {};
}

bool SaveImage(const std::string& path, const Bitmap24& picture, bool transparentGif, codecs::PixelFormat bmpFormat)
{
    const std::string ext = ImageExtension(path);
    if (ext != ".JPG" && ext != ".PNG" && ext != ".GIF" && ext != ".BMP")
        return false;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeImage(ext, picture, transparentGif, bmpFormat);
    } catch (const codecs::CodecError& e) {
        throw QuorvelError("Cannot write " + path + ": " + e.what());
    }
    vopStrings::WriteFileText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

void ResizeImage(Bitmap24& picture, int size, bool byWidth)
{
    const std::string side = byWidth ? "width" : "height";
    if (size < 1)
        throw QuorvelError("The new " + side + " must be at least 1 pixel, not " + std::to_string(size));
    if (picture.empty())
        throw QuorvelError("No picture is loaded");
    const double r = static_cast<double>(picture.width()) / picture.height();
    const double other = byWidth ? size / r : r * size;
    if (other > double(1 << 30))
        throw QuorvelError("The picture is too large");
    // A very narrow picture would round its other side down to nothing.
    const int otherSide = std::max(1, RoundHalfEven(other));
    Bitmap24 b(byWidth ? size : otherSide, byWidth ? otherSide : size);
    const ResampleFilter* lanczos = TvopPaintFX::FindFilter("Lanczos3");
    TvopPaintFX().Resample(picture, b, 3.0f, lanczos->filter);
    picture = std::move(b);
}

bool ParseWholeNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty();
}

std::string PixelFormatText(codecs::PixelFormat format)
{
    switch (format) {
    case codecs::PixelFormat::Bits1:
        return "1 bit/pixel";
    case codecs::PixelFormat::Bits4:
        return "4 bits/pixel";
    case codecs::PixelFormat::Bits8:
        return "8 bits/pixel";
    case codecs::PixelFormat::Bits16:
        return "16 bits/pixel";
    case codecs::PixelFormat::Bits24:
        return "24 bits/pixel";
    case codecs::PixelFormat::Bits32:
        return "32 bits/pixel";
    default:
        return "unrecognized pixel depth";
    }
}

std::string ImageInfoText(int width, int height, codecs::PixelFormat format)
{
    return "image width=" + std::to_string(width) + " height=" + std::to_string(height) + "\r\n"
        + PixelFormatText(format);
}

} // namespace images

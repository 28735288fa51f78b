#include "images/Bitmap24.h"

#include "base/QuorvelError.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <string>

namespace images {

namespace {

void checkSize(int width, int height)
{
    if (width < 0 || height < 0)
        throw QuorvelError("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height));
    if (std::int64_t(width) * height > Bitmap24::maxPixels)
        throw QuorvelError("The picture is too large: " + std::to_string(width) + " x " + std::to_string(height));
}

} // namespace

Bitmap24::Bitmap24(int width, int height)
{
    checkSize(width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height) * 3, 0);
}

Bitmap24::Bitmap24(int width, int height, std::vector<std::uint8_t> pixels)
{
    checkSize(width, height);
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 3)
        throw QuorvelAssertion("Bitmap24: pixel buffer does not match the size");
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

Rgb Bitmap24::rgbAt(int x, int y) const
{
    const std::uint8_t* p = pixel(x, y);
    return Rgb { p[2], p[1], p[0] };
}

void Bitmap24::setRgb(int x, int y, Rgb c)
{
    std::uint8_t* p = pixel(x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

void Bitmap24::fill(Rgb c)
{
    for (std::size_t i = 0; i + 2 < pixels_.size(); i += 3) {
        pixels_[i] = c.b;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.r;
    }
}

void Bitmap24::setSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    checkSize(width, height);
    std::vector<std::uint8_t> resized(std::size_t(width) * std::size_t(height) * 3, 255);
    const std::size_t keep = std::size_t(std::min(width, width_)) * 3;
    for (int y = 0; keep > 0 && y < std::min(height, height_); ++y)
        std::memcpy(resized.data() + std::size_t(y) * width * 3, row(y), keep);
    width_ = width;
    height_ = height;
    pixels_ = std::move(resized);
}

std::vector<std::uint8_t> Bitmap24::takePixels()
{
    width_ = height_ = 0;
    return std::move(pixels_);
}

Bitmap24 fromQImage(const QImage& image)
{
    if (image.isNull())
        return {};
    Bitmap24 result(image.width(), image.height());
    QImage source = image;
    if (image.hasAlphaChannel()) {
        source = QImage(image.size(), QImage::Format_RGB32);
        source.fill(Qt::white);
        QImage over = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < over.height(); ++y) {
            auto* d = reinterpret_cast<QRgb*>(source.scanLine(y));
            const auto* s = reinterpret_cast<const QRgb*>(over.constScanLine(y));
            for (int x = 0; x < over.width(); ++x) {
                const int a = qAlpha(s[x]);
                // Premultiplied colour plus white times the uncovered share.
                d[x] = qRgb(qRed(s[x]) + 255 - a, qGreen(s[x]) + 255 - a, qBlue(s[x]) + 255 - a);
            }
        }
    }
    source = source.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < result.height(); ++y)
        std::memcpy(result.row(y), source.constScanLine(y), result.stride());
    return result;
}

QImage toQImage(const Bitmap24& bitmap)
{
    if (bitmap.empty())
        return {};
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.row(y), bitmap.stride());
    return image;
}

} // namespace images

#include "platform/codecs/MetafileDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace codecs::gdi {

namespace {

constexpr unsigned kStyleMask = 0x0F;
constexpr double kFullCircle = 360.0;
constexpr double kWidestPen = 1e6;
// Letters taller than this many pixels are no real drawing's: a poster's
// title at 96 dots an inch stays well below it.
constexpr double kTallestLetters = 4096;
// The largest side of a metafile's picture, in pixels.
constexpr double kLargestSide = 1 << 15;

struct HatchEntry {
    unsigned hatch;
    Qt::BrushStyle style;
};
// The six hatches of the desktop, by number.
constexpr HatchEntry kHatches[] = {
    { 0, Qt::HorPattern },
    { 1, Qt::VerPattern },
    { 2, Qt::FDiagPattern },
    { 3, Qt::BDiagPattern },
    { 4, Qt::CrossPattern },
    { 5, Qt::DiagCrossPattern },
};

// The angle, in degrees, that Qt gives the point of the ellipse in `box`
// lying on the ray from its centre towards `p`.
double ellipseAngle(const QRectF& box, QPointF p)
{
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void putLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Where a bitmap's pixels begin behind its info header and colours.
std::optional<std::uint32_t> pixelOffset(Bytes dib)
{
    constexpr std::uint32_t kCoreHeader = 12, kInfoHeader = 40, kBitFields = 3;
    if (dib.size() < 4)
        return std::nullopt;
    const std::uint32_t headerSize = le32(dib.data());
    if (headerSize == kCoreHeader) {
        if (dib.size() < kCoreHeader)
            return std::nullopt;
        const unsigned bits = dib[10] | dib[11] << 8;
        return kCoreHeader + (bits <= 8 ? 3u << bits : 0u);
    }
    if (headerSize < kInfoHeader || headerSize > dib.size() || dib.size() < kInfoHeader)
        return std::nullopt;
    const unsigned bits = dib[14] | dib[15] << 8;
    const std::uint32_t compression = le32(dib.data() + 16);
    const std::uint32_t used = le32(dib.data() + 32);
    if (used > 256)
        return std::nullopt;
    const std::uint32_t colours = used ? used : (bits <= 8 ? 1u << bits : 0u);
    const std::uint32_t masks = compression == kBitFields && headerSize == kInfoHeader ? 12 : 0;
    return headerSize + masks + 4 * colours;
}

} // namespace

QPen penOf(unsigned style, double width, const QColor& colour)
{
    style &= kStyleMask;
    if (style == PsNull)
        return Qt::NoPen;
    // A width that is no length draws as the thinnest line.
    if (!std::isfinite(width) || width < 0 || width > kWidestPen)
        width = 0;
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setCosmetic(width <= 0);
    const Qt::PenStyle dashes[] = { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine };
    pen.setStyle(style < std::size(dashes) ? dashes[style] : Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush brushOf(unsigned style, unsigned hatch, const QColor& colour)
{
    if (style == BsNull)
        return Qt::NoBrush;
    if (style == BsHatched)
        for (const HatchEntry& h : kHatches)
            if (h.hatch == hatch)
                return QBrush(colour, h.style);
    // Patterns from bitmaps are shown in their brush's colour.
    return QBrush(colour);
}

void drawArc(QPainter& painter, const QRectF& box, QPointF start, QPointF end, ArcKind kind)
{
    const double from = ellipseAngle(box, start);
    double span = ellipseAngle(box, end) - from;
    while (span <= 0)
        span += kFullCircle;
    QPainterPath path;
    if (kind == ArcKind::Pie)
        path.moveTo(box.center());
    path.arcMoveTo(box, from);
    if (kind == ArcKind::Pie)
        path.lineTo(path.currentPosition());
    path.arcTo(box, from, span);
    if (kind == ArcKind::Arc) {
        painter.strokePath(path, painter.pen());
        return;
    }
    path.closeSubpath();
    painter.drawPath(path);
}

int textPixels(double height)
{
    constexpr double kTallestText = 1 << 15;
    if (!std::isfinite(height))
        return 1;
    return int(std::lround(std::clamp(std::abs(height), 1.0, kTallestText)));
}

const char* const kTextTooTall = "The metafile's text is too large to draw";

bool textFits(const QPainter& painter, const TextStyle& style)
{
    const QTransform& t = painter.worldTransform();
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const double pixels = std::max(style.font.pixelSize(), 1) * scale;
    return std::isfinite(pixels) && pixels <= kTallestLetters;
}

QSize pictureSize(double width, double height)
{
    if (!(width >= 1) || !(height >= 1) || width > kLargestSide || height > kLargestSide)
        throw CodecError("The metafile has no usable size");
    if (width * height > double(maxDecodedPixels))
        throw CodecError("The metafile's picture is too large: " + std::to_string(std::lround(width)) + " x "
            + std::to_string(std::lround(height)) + " pixels");
    return QSize(int(width), int(height));
}

double drawText(QPainter& painter, QPointF at, const QString& text, const TextStyle& style)
{
    const QFontMetricsF metrics(style.font);
    const double advance = metrics.horizontalAdvance(text);
    double x = 0;
    if ((style.align & TaCenter) == TaCenter)
        x = -advance / 2;
    else if (style.align & TaRight)
        x = -advance;
    double y = metrics.ascent(); // top
    if ((style.align & TaBaseline) == TaBaseline)
        y = 0;
    else if (style.align & TaBottom)
        y = -metrics.descent();
    painter.save();
    painter.translate(at);
    painter.rotate(-style.escapement / 10.0);
    if (style.background)
        painter.fillRect(QRectF(x, y - metrics.ascent(), advance, metrics.height()), *style.background);
    painter.setFont(style.font);
    painter.setPen(style.colour);
    painter.drawText(QPointF(x, y), text);
    painter.restore();
    return advance;
}

QImage dibImage(Bytes dib)
{
    constexpr std::size_t kFileHeader = 14;
    const auto offset = pixelOffset(dib);
    if (!offset || *offset > dib.size())
        return {};
    std::vector<std::uint8_t> file(kFileHeader + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    putLe32(&file[2], std::uint32_t(file.size()));
    putLe32(&file[10], std::uint32_t(kFileHeader + *offset));
    std::memcpy(file.data() + kFileHeader, dib.data(), dib.size());
    RasterImage image;
    try {
        image = decodeBmp(file);
    } catch (const CodecError&) {
        return {};
    }
    QImage result(image.width, image.height, QImage::Format_RGB888);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* s = image.bgr.data() + std::size_t(y) * image.width * 3;
        std::uint8_t* d = result.scanLine(y);
        for (int x = 0; x < image.width; ++x) {
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    return result;
}

} // namespace codecs::gdi

#include "images/PictureDrawing.h"

#include "base/vopStrings.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace images {

namespace {

QString qText(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The paint device the picture's texts are measured against, so that sizes
// agree with what is drawn on the picture.
const QImage& measuringDevice()
{
    static const QImage device(1, 1, QImage::Format_BGR888);
    return device;
}

// Paints on the picture's own pixels: no copy of the picture is made.
template <typename Paint> void paintOn(Bitmap24& picture, Paint paint)
{
    if (picture.empty())
        return;
    QImage surface(
        picture.bits(), picture.width(), picture.height(), qsizetype(picture.stride()), QImage::Format_BGR888);
    QPainter painter(&surface);
    paint(painter);
}

// The rectangle from (x1, y1) to (x2, y2), the far edges left out, whichever
// way round the corners are given.
QRect spanOf(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

} // namespace

QColor TPictureDrawing::colourOf(const std::string& webColour)
{
    const vopStrings::TColor c = vopStrings::WebColorToColor(webColour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void TPictureDrawing::setFontName(const std::string& name)
{
    state.fontName = name.substr(0, kFaceNameLength);
}

QFont TPictureDrawing::font() const
{
    QFont f(qText(state.fontName));
    // A face the system lacks falls back to its sans-serif face.
    f.setFamilies({ qText(state.fontName), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") });
    if (state.fontSize > 0)
        f.setPointSize(state.fontSize);
    else if (state.fontSize < 0)
        f.setPixelSize(-state.fontSize);
    f.setBold(state.bold);
    f.setItalic(state.italic);
    f.setUnderline(state.underline);
    return f;
}

int TPictureDrawing::textWidth(const std::string& text) const
{
    return QFontMetrics(font(), &measuringDevice()).horizontalAdvance(qText(text));
}

int TPictureDrawing::textHeight(const std::string&) const
{
    return QFontMetrics(font(), &measuringDevice()).height();
}

namespace {

QPen penOf(const DrawingState& s)
{
    if (!s.penSolid)
        return Qt::NoPen;
    QPen pen(s.penColor, std::max(1, s.penWidth));
    // Wide lines end and meet in round caps, as a desktop's solid pens do.
    if (s.penWidth > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// A filled and outlined shape covering `area`: the outline's one-pixel pen
// runs along the inside of its right and bottom edges.
template <typename Shape> void drawShape(Bitmap24& picture, const DrawingState& s, QRect area, Shape shape)
{
    paintOn(picture, [&](QPainter& p) {
        p.setPen(penOf(s));
        p.setBrush(s.brushSolid ? QBrush(s.brushColor) : QBrush(Qt::NoBrush));
        shape(p, s.penSolid ? area.adjusted(0, 0, -1, -1) : area);
    });
}

} // namespace

void TPictureDrawing::line(Bitmap24& picture, int x1, int y1, int x2, int y2) const
{
    if (!state.penSolid)
        return;
    paintOn(picture, [&](QPainter& p) {
        p.setPen(penOf(state));
        p.drawLine(x1, y1, x2, y2);
    });
}

void TPictureDrawing::rectangle(Bitmap24& picture, int x1, int y1, int x2, int y2) const
{
    drawShape(picture, state, spanOf(x1, y1, x2, y2), [](QPainter& p, const QRect& r) { p.drawRect(r); });
}

void TPictureDrawing::ellipse(Bitmap24& picture, int x1, int y1, int x2, int y2) const
{
    drawShape(picture, state, spanOf(x1, y1, x2, y2), [](QPainter& p, const QRect& r) { p.drawEllipse(r); });
}

void TPictureDrawing::roundRect(
    Bitmap24& picture, int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) const
{
    drawShape(picture, state, spanOf(x1, y1, x2, y2), [&](QPainter& p, const QRect& r) {
        p.drawRoundedRect(r, std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0, Qt::AbsoluteSize);
    });
}

void TPictureDrawing::bezier(Bitmap24& picture, const int (&xy)[8]) const
{
    if (!state.penSolid)
        return;
    QPainterPath path(QPointF(xy[0], xy[1]));
    path.cubicTo(xy[2], xy[3], xy[4], xy[5], xy[6], xy[7]);
    paintOn(picture, [&](QPainter& p) {
        p.setPen(penOf(state));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    });
}

void TPictureDrawing::text(Bitmap24& picture, int x, int y, const std::string& text) const
{
    const QString t = qText(text);
    const QFont f = font();
    paintOn(picture, [&](QPainter& p) {
        p.setFont(f);
        const QFontMetrics metrics = p.fontMetrics();
        if (state.brushSolid)
            p.fillRect(QRect(x, y, metrics.horizontalAdvance(t), metrics.height()), state.brushColor);
        p.setPen(state.fontColor);
        p.drawText(x, y + metrics.ascent(), t);
    });
}

void TPictureDrawing::rotatedText(Bitmap24& picture, int x, int y, int degrees, const std::string& text) const
{
    // The turned font is asked for by the height of its whole cell, which the
    // present font's characters alone fill: it comes out a little smaller.
    QFont turned = font();
    const QFontMetricsF present(turned, &measuringDevice());
    const double em = turned.pointSizeF() > 0 ? turned.pointSizeF() * measuringDevice().logicalDpiY() / 72.0
                                              : double(turned.pixelSize());
    turned.setPixelSize(std::max(1, int(std::lround(em * em / std::max(1.0, present.height())))));
    const QString t = qText(text);
    paintOn(picture, [&](QPainter& p) {
        p.setFont(turned);
        p.setPen(state.fontColor);
        p.translate(x, y);
        p.rotate(-degrees);
        p.drawText(0, p.fontMetrics().ascent(), t);
    });
}

} // namespace images

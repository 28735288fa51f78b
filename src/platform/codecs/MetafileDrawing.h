#pragma once
// What the WMF and EMF players share: the desktop's pens, brushes, arcs,
// texts and device-independent bitmaps in terms of QPainter.
#include "platform/codecs/Codecs.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <optional>

class QPainter;

namespace codecs::gdi {

// Pen styles and brush styles as metafiles store them.
enum PenStyle : unsigned { PsSolid = 0, PsDash, PsDot, PsDashDot, PsDashDotDot, PsNull, PsInsideFrame };
enum BrushStyle : unsigned { BsSolid = 0, BsNull = 1, BsHatched = 2 };
// Text alignment flags.
enum TextAlign : unsigned { TaUpdateCp = 1, TaRight = 2, TaCenter = 6, TaBottom = 8, TaBaseline = 24 };

// A pen of the metafile's style (the low four bits of `style`); `width` in
// the drawing's units, where 0 is one pixel.
QPen penOf(unsigned style, double width, const QColor& colour);
// A brush of the metafile's style; hatches are drawn in `colour`.
QBrush brushOf(unsigned style, unsigned hatch, const QColor& colour);

enum class ArcKind { Arc, Chord, Pie };
// The part of the ellipse inscribed in `box` from the ray towards `start`
// to the ray towards `end`, counter-clockwise; the whole ellipse when the
// rays coincide.
void drawArc(QPainter& painter, const QRectF& box, QPointF start, QPointF end, ArcKind kind);

// A text height as a font's pixel size: at least 1, and no larger than a
// picture could show.
int textPixels(double height);

// The picture of a metafile of this size in pixels; throws CodecError when
// it is no size or larger than any picture the program shows.
QSize pictureSize(double width, double height);

struct TextStyle {
    QFont font; // its pixel size in the drawing's units
    unsigned align = 0;
    double escapement = 0; // tenths of a degree, counter-clockwise
    QColor colour = Qt::black;
    std::optional<QColor> background; // an opaque background mode
};
// Whether the text's letters, through the painter's transform, are no taller
// than a real drawing's: the toolkit makes an image of each letter as large as
// the letter, so a few bytes that ask for huge letters would take gigabytes.
bool textFits(const QPainter& painter, const TextStyle& style);
// What a player says of a text that does not fit.
extern const char* const kTextTooTall;
// Writes the text with its reference point at `at` as the alignment says;
// returns the advance, for alignments that move the current position.
double drawText(QPainter& painter, QPointF at, const QString& text, const TextStyle& style);

// A device-independent bitmap (the info header, its colours and the pixels)
// as an image; a null image when the bytes are no bitmap.
QImage dibImage(Bytes dib);

} // namespace codecs::gdi

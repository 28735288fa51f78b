// Our EMF player: the records drawing programs write (header, pens, brushes,
// fonts, lines, poly-lines, polygons, poly-Béziers, rectangles, ellipses,
// arcs, text, bitmaps, clipping, mapping and world transforms) played with a
// QPainter. Other records are skipped; a record that does not fit the file
// or its own size ends the play with an error.
#include "platform/codecs/Metafile.h"
#include "platform/codecs/MetafileDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace codecs {

namespace {

enum Record : std::uint32_t {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    Eof = 14,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    SaveDC = 33,
    RestoreDC = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    LineTo = 54,
    ArcTo = 55,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    StretchDIBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    ExtCreatePen = 95,
};

constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::size_t kHeaderLeast = 88;
constexpr double kHundredthsOfMmPerInch = 2540.0;
constexpr double kDotsPerInch = 96.0;
constexpr std::uint32_t kStockObject = 0x80000000;
// The height of the stock fonts, in logical units.
constexpr double kDefaultTextHeight = 12;
// More saved states than this are not kept.
constexpr std::size_t kDeepestSave = 1024;

// The bytes of one record; reading past them throws.
class Reader {
public:
    explicit Reader(Bytes bytes)
        : b_(bytes)
    {
    }
    std::size_t size() const { return b_.size(); }
    std::uint32_t u32(std::size_t at) const
    {
        need(at, 4);
        return std::uint32_t(b_[at]) | std::uint32_t(b_[at + 1]) << 8 | std::uint32_t(b_[at + 2]) << 16
            | std::uint32_t(b_[at + 3]) << 24;
    }
    std::int32_t i32(std::size_t at) const { return std::int32_t(u32(at)); }
    std::uint16_t u16(std::size_t at) const
    {
        need(at, 2);
        return std::uint16_t(b_[at] | b_[at + 1] << 8);
    }
    std::int16_t i16(std::size_t at) const { return std::int16_t(u16(at)); }
    std::uint8_t u8(std::size_t at) const
    {
        need(at, 1);
        return b_[at];
    }
    float f32(std::size_t at) const
    {
        const std::uint32_t bits = u32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    QPointF point(std::size_t at) const { return QPointF(i32(at), i32(at + 4)); }
    QPointF point16(std::size_t at) const { return QPointF(i16(at), i16(at + 2)); }
    QRectF rect(std::size_t at) const
    {
        return QRectF(QPointF(i32(at), i32(at + 4)), QPointF(i32(at + 8), i32(at + 12))).normalized();
    }
    QColor colour(std::size_t at) const { return QColor(u8(at), u8(at + 1), u8(at + 2)); }
    Bytes slice(std::size_t at, std::size_t length) const
    {
        need(at, length);
        return b_.subspan(at, length);
    }
    void need(std::size_t at, std::size_t length) const
    {
        if (at > b_.size() || length > b_.size() - at)
            throw CodecError("The metafile is damaged: a record is shorter than its contents");
    }

private:
    Bytes b_;
};

struct EmfHeader {
    QRectF frame; // hundredths of a millimetre
    QSizeF device; // the reference device, in pixels
    QSizeF millimetres;
};

EmfHeader readHeader(Bytes file)
{
    const Reader r(file);
    if (file.size() < kHeaderLeast || r.u32(0) != Header || r.u32(40) != kSignature)
        throw CodecError("The file is no enhanced metafile");
    const std::uint32_t size = r.u32(4);
    if (size < kHeaderLeast || size > file.size())
        throw CodecError("The metafile is damaged: its header does not fit");
    EmfHeader h;
    h.frame = r.rect(24);
    h.device = QSizeF(r.i32(72), r.i32(76));
    h.millimetres = QSizeF(r.i32(80), r.i32(84));
    return h;
}

struct FontObject {
    QFont font;
    double height = 0;
    double escapement = 0;
};
using Object = std::variant<QPen, QBrush, FontObject>;

// A pen's width in logical units and its look; the width is scaled with the drawing.
struct PenState {
    unsigned style = gdi::PsSolid;
    double width = 0;
    QColor colour = Qt::black;
};

struct DeviceContext {
    QTransform world;
    std::uint32_t mapMode = 1;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt { 1, 1 }, viewportExt { 1, 1 };
    QPen pen = gdi::penOf(gdi::PsSolid, 0, Qt::black);
    QBrush brush = QBrush(Qt::white);
    FontObject font;
    QColor textColour = Qt::black, backColour = Qt::white;
    bool opaque = true;
    unsigned textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF current;
    std::optional<QPainterPath> clip; // in picture coordinates
};

bool finite(const QTransform& t)
{
    for (double v : { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() })
        if (!std::isfinite(v))
            return false;
    return true;
}

class EmfPlayer {
public:
    EmfPlayer(const EmfHeader& header, QPainter& painter, QSize size)
        : p_(painter)
    {
        // The frame in the reference device's pixels fills the picture.
        const double pxPerMmX = header.millimetres.width() > 0 ? header.device.width() / header.millimetres.width() : 1;
        const double pxPerMmY
            = header.millimetres.height() > 0 ? header.device.height() / header.millimetres.height() : 1;
        devicePerMm_ = QSizeF(pxPerMmX, pxPerMmY);
        const QRectF frame(header.frame.left() * pxPerMmX / 100, header.frame.top() * pxPerMmY / 100,
            header.frame.width() * pxPerMmX / 100, header.frame.height() * pxPerMmY / 100);
        if (frame.width() > 0 && frame.height() > 0) {
            toPicture_.scale(size.width() / frame.width(), size.height() / frame.height());
            toPicture_.translate(-frame.left(), -frame.top());
        }
        stockObjects();
    }

    void play(Bytes file)
    {
        std::size_t at = 0;
        while (at + 8 <= file.size()) {
            const Reader head(file.subspan(at, 8));
            const std::uint32_t type = head.u32(0), size = head.u32(4);
            if (size < 8 || size % 4 != 0 || size > file.size() - at)
                throw CodecError("The metafile is damaged: a record does not fit in the file");
            const Reader record(file.subspan(at, size));
            if (type == Eof)
                return;
            playRecord(type, record);
            at += size;
        }
    }

private:
    void stockObjects()
    {
        const QColor brushes[]
            = { Qt::white, QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64), Qt::black };
        for (std::uint32_t i = 0; i < std::size(brushes); ++i)
            objects_[kStockObject | i] = QBrush(brushes[i]);
        objects_[kStockObject | 5] = QBrush(Qt::NoBrush);
        objects_[kStockObject | 6] = gdi::penOf(gdi::PsSolid, 0, Qt::white);
        objects_[kStockObject | 7] = gdi::penOf(gdi::PsSolid, 0, Qt::black);
        objects_[kStockObject | 8] = QPen(Qt::NoPen);
        for (std::uint32_t i = 10; i <= 17; ++i)
            objects_[kStockObject | i] = FontObject { QFont(), 0, 0 };
    }

    // Logical units to the reference device's pixels.
    QTransform pageTransform() const
    {
        QTransform t;
        const DeviceContext& d = dc_;
        double sx = 1, sy = 1;
        switch (d.mapMode) {
        case 2: // a tenth of a millimetre, y upward
            sx = devicePerMm_.width() / 10, sy = -devicePerMm_.height() / 10;
            break;
        case 3: // a hundredth of a millimetre
            sx = devicePerMm_.width() / 100, sy = -devicePerMm_.height() / 100;
            break;
        case 4: // a hundredth of an inch
            sx = devicePerMm_.width() * 0.254, sy = -devicePerMm_.height() * 0.254;
            break;
        case 5: // a thousandth of an inch
            sx = devicePerMm_.width() * 0.0254, sy = -devicePerMm_.height() * 0.0254;
            break;
        case 6: // a twip
            sx = devicePerMm_.width() * 25.4 / 1440, sy = -devicePerMm_.height() * 25.4 / 1440;
            break;
        case 7:
        case 8: // the window's extent onto the viewport's
            if (d.windowExt.width() != 0 && d.windowExt.height() != 0) {
                sx = d.viewportExt.width() / d.windowExt.width();
                sy = d.viewportExt.height() / d.windowExt.height();
                if (d.mapMode == 7) {
                    const double s = std::min(std::abs(sx), std::abs(sy));
                    sx = std::copysign(s, sx), sy = std::copysign(s, sy);
                }
            }
            break;
        default:
            break;
        }
        t.translate(d.viewportOrg.x(), d.viewportOrg.y());
        t.scale(sx, sy);
        t.translate(-d.windowOrg.x(), -d.windowOrg.y());
        return t;
    }

    QTransform logicalToPicture() const { return dc_.world * pageTransform() * toPicture_; }

    // The painter set to draw in logical units with the present pen, brush and clip.
    QPainter& prepare(bool filled)
    {
        const QTransform t = logicalToPicture();
        if (!finite(t))
            throw CodecError("The metafile is damaged: its transform has no value");
        p_.setTransform(t);
        p_.setPen(dc_.pen);
        p_.setBrush(filled ? dc_.brush : QBrush(Qt::NoBrush));
        if (dc_.clip)
            p_.setClipPath(t.inverted().map(*dc_.clip));
        else
            p_.setClipping(false);
        return p_;
    }

    QPolygonF points(const Reader& r, std::size_t countAt, std::size_t firstAt, bool small) const
    {
        const std::uint32_t count = r.u32(countAt);
        const std::size_t each = small ? 4 : 8;
        r.need(firstAt, std::size_t(count) * each);
        QPolygonF result;
        result.reserve(int(count));
        for (std::uint32_t i = 0; i < count; ++i)
            result << (small ? r.point16(firstAt + i * each) : r.point(firstAt + i * each));
        return result;
    }

    // The polygons of a poly-poly record, one path.
    QPainterPath polyPoly(const Reader& r, bool small, bool closed) const
    {
        const std::uint32_t polys = r.u32(24), total = r.u32(28);
        r.need(32, std::size_t(polys) * 4);
        const std::size_t each = small ? 4 : 8;
        std::size_t at = 32 + std::size_t(polys) * 4;
        r.need(at, std::size_t(total) * each);
        QPainterPath path;
        path.setFillRule(dc_.fillRule);
        std::uint64_t used = 0;
        for (std::uint32_t i = 0; i < polys; ++i) {
            const std::uint32_t n = r.u32(32 + std::size_t(i) * 4);
            used += n;
            if (used > total)
                throw CodecError("The metafile is damaged: a polygon has more points than its record");
            QPolygonF poly;
            for (std::uint32_t k = 0; k < n; ++k, at += each)
                poly << (small ? r.point16(at) : r.point(at));
            path.addPolygon(poly);
            if (closed)
                path.closeSubpath();
        }
        return path;
    }

    void bezier(const QPolygonF& pts, bool fromCurrent)
    {
        QPolygonF all = pts;
        if (fromCurrent)
            all.prepend(dc_.current);
        if (all.size() < 4)
            return;
        QPainterPath path(all[0]);
        for (int i = 1; i + 2 < all.size(); i += 3)
            path.cubicTo(all[i], all[i + 1], all[i + 2]);
        prepare(false).drawPath(path);
        dc_.current = all.back();
    }

    void select(std::uint32_t index)
    {
        const auto it = objects_.find(index);
        if (it == objects_.end())
            return;
        if (const auto* pen = std::get_if<QPen>(&it->second))
            dc_.pen = *pen;
        else if (const auto* brush = std::get_if<QBrush>(&it->second))
            dc_.brush = *brush;
        else
            dc_.font = std::get<FontObject>(it->second);
    }

    void createFont(const Reader& r)
    {
        FontObject f;
        f.height = std::abs(r.i32(12));
        f.escapement = r.i32(20);
        QString face;
        for (std::size_t i = 0; i < 32; ++i) {
            const char16_t c = char16_t(r.u16(40 + 2 * i));
            if (!c)
                break;
            face += QChar(c);
        }
        f.font = QFont(face);
        f.font.setWeight(r.i32(28) >= 600 ? QFont::Bold : QFont::Normal);
        f.font.setItalic(r.u8(32));
        f.font.setUnderline(r.u8(33));
        f.font.setStrikeOut(r.u8(34));
        objects_[r.u32(8)] = f;
    }

    void text(const Reader& r, bool wide)
    {
        const std::uint32_t chars = r.u32(44), offset = r.u32(48);
        const Bytes bytes = r.slice(offset, std::size_t(chars) * (wide ? 2 : 1));
        QString s;
        for (std::uint32_t i = 0; i < chars; ++i)
            s += wide ? QChar(char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8)) : QChar(char16_t(bytes[i]));
        const QPointF at = (dc_.textAlign & gdi::TaUpdateCp) ? dc_.current : r.point(36);
        // Text stands upright whatever way the page's y axis runs: it is
        // placed in logical units but written in the picture's.
        const QTransform t = logicalToPicture();
        if (!finite(t))
            throw CodecError("The metafile is damaged: its transform has no value");
        const double scale = std::hypot(t.m21(), t.m22());
        gdi::TextStyle style;
        style.font = dc_.font.font;
        style.font.setPixelSize(gdi::textPixels((dc_.font.height ? dc_.font.height : kDefaultTextHeight) * scale));
        style.align = dc_.textAlign;
        style.escapement = dc_.font.escapement;
        style.colour = dc_.textColour;
        if (dc_.opaque)
            style.background = dc_.backColour;
        prepare(false);
        p_.setTransform(QTransform());
        if (!gdi::textFits(p_, style))
            throw CodecError(gdi::kTextTooTall);
        const double advance = gdi::drawText(p_, t.map(at), s, style);
        if ((dc_.textAlign & gdi::TaUpdateCp) && scale > 0)
            dc_.current = at + QPointF(advance / scale, 0);
    }

    void bitmap(const Reader& r, QRectF target, QRectF source, std::size_t bmiAt, std::size_t bitsAt)
    {
        const std::uint32_t bmiOffset = r.u32(bmiAt), bmiSize = r.u32(bmiAt + 4);
        const std::uint32_t bitsOffset = r.u32(bitsAt), bitsSize = r.u32(bitsAt + 4);
        if (bmiSize == 0) { // no source: a pattern fill
            prepare(true).fillRect(target, dc_.brush);
            return;
        }
        std::vector<std::uint8_t> dib;
        const Bytes info = r.slice(bmiOffset, bmiSize), bits = r.slice(bitsOffset, bitsSize);
        dib.insert(dib.end(), info.begin(), info.end());
        dib.insert(dib.end(), bits.begin(), bits.end());
        const QImage image = gdi::dibImage(dib);
        if (image.isNull())
            return;
        if (source.isEmpty())
            source = QRectF(0, 0, image.width(), image.height());
        prepare(false).drawImage(target, image, source);
    }

    void clipTo(const QPainterPath& area, std::uint32_t mode)
    {
        constexpr std::uint32_t kAnd = 1, kOr = 2, kXor = 3, kDiff = 4;
        if (!dc_.clip) {
            // No clip is everything: only an intersection narrows it.
            if (mode == kAnd || mode == 5)
                dc_.clip = area;
            return;
        }
        switch (mode) {
        case kAnd:
            dc_.clip = dc_.clip->intersected(area);
            break;
        case kOr:
            dc_.clip = dc_.clip->united(area);
            break;
        case kXor:
            dc_.clip = dc_.clip->united(area).subtracted(dc_.clip->intersected(area));
            break;
        case kDiff:
            dc_.clip = dc_.clip->subtracted(area);
            break;
        default:
            dc_.clip = area;
        }
    }

    void clipRegion(const Reader& r)
    {
        const std::uint32_t size = r.u32(8), mode = r.u32(12);
        if (size == 0) {
            dc_.clip.reset();
            return;
        }
        const std::uint32_t count = r.u32(16 + 8);
        r.need(16 + 32, std::size_t(count) * 16);
        QPainterPath area;
        for (std::uint32_t i = 0; i < count; ++i)
            area.addRect(r.rect(48 + std::size_t(i) * 16));
        // Regions are in the reference device's pixels.
        clipTo(toPicture_.map(area), mode);
    }

    void transform(const Reader& r, bool modify)
    {
        QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        const std::uint32_t mode = modify ? r.u32(32) : 4;
        if (!finite(x))
            return;
        switch (mode) {
        case 1:
            dc_.world = QTransform();
            break;
        case 2:
            dc_.world = x * dc_.world;
            break;
        case 3:
            dc_.world = dc_.world * x;
            break;
        default:
            dc_.world = x;
        }
    }

    void arc(const Reader& r, gdi::ArcKind kind, bool to)
    {
        const QRectF box = r.rect(8);
        const QPointF start = r.point(24), end = r.point(32);
        if (to) {
            QPainter& p = prepare(false);
            p.drawLine(dc_.current, start);
        }
        gdi::drawArc(prepare(kind != gdi::ArcKind::Arc), box, start, end, kind);
        if (to)
            dc_.current = end;
    }

    void playRecord(std::uint32_t type, const Reader& r)
    {
        switch (type) {
        case PolyBezier:
        case PolyBezier16:
            bezier(points(r, 24, 28, type == PolyBezier16), false);
            break;
        case PolyBezierTo:
        case PolyBezierTo16:
            bezier(points(r, 24, 28, type == PolyBezierTo16), true);
            break;
        case Polygon:
        case Polygon16:
            prepare(true).drawPolygon(points(r, 24, 28, type == Polygon16), dc_.fillRule);
            break;
        case Polyline:
        case Polyline16:
            prepare(false).drawPolyline(points(r, 24, 28, type == Polyline16));
            break;
        case PolylineTo:
        case PolylineTo16: {
            QPolygonF pts = points(r, 24, 28, type == PolylineTo16);
            pts.prepend(dc_.current);
            prepare(false).drawPolyline(pts);
            dc_.current = pts.back();
            break;
        }
        case PolyPolyline:
        case PolyPolyline16:
            prepare(false).drawPath(polyPoly(r, type == PolyPolyline16, false));
            break;
        case PolyPolygon:
        case PolyPolygon16:
            prepare(true).drawPath(polyPoly(r, type == PolyPolygon16, true));
            break;
        case SetWindowExtEx:
            dc_.windowExt = QSizeF(r.i32(8), r.i32(12));
            break;
        case SetWindowOrgEx:
            dc_.windowOrg = r.point(8);
            break;
        case SetViewportExtEx:
            dc_.viewportExt = QSizeF(r.i32(8), r.i32(12));
            break;
        case SetViewportOrgEx:
            dc_.viewportOrg = r.point(8);
            break;
        case SetMapMode:
            dc_.mapMode = r.u32(8);
            break;
        case SetBkMode:
            dc_.opaque = r.u32(8) == 2;
            break;
        case SetPolyFillMode:
            dc_.fillRule = r.u32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case SetTextAlign:
            dc_.textAlign = r.u32(8);
            break;
        case SetTextColor:
            dc_.textColour = r.colour(8);
            break;
        case SetBkColor:
            dc_.backColour = r.colour(8);
            break;
        case MoveToEx:
            dc_.current = r.point(8);
            break;
        case LineTo: {
            const QPointF to = r.point(8);
            prepare(false).drawLine(dc_.current, to);
            dc_.current = to;
            break;
        }
        case IntersectClipRect:
        case ExcludeClipRect: {
            QPainterPath area;
            area.addRect(r.rect(8));
            const QPainterPath onPicture = logicalToPicture().map(area);
            if (type == IntersectClipRect)
                clipTo(onPicture, 1);
            else {
                QPainterPath everything;
                everything.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
                clipTo(dc_.clip ? onPicture : everything.subtracted(onPicture), dc_.clip ? 4 : 5);
            }
            break;
        }
        case ExtSelectClipRgn:
            clipRegion(r);
            break;
        case SaveDC:
            if (saved_.size() < kDeepestSave)
                saved_.push_back(dc_);
            break;
        case RestoreDC: {
            const std::int32_t which = r.i32(8);
            const std::int64_t keep = which < 0 ? std::int64_t(saved_.size()) + which : std::int64_t(which) - 1;
            if (keep >= 0 && keep < std::int64_t(saved_.size())) {
                dc_ = saved_[std::size_t(keep)];
                saved_.resize(std::size_t(keep));
            }
            break;
        }
        case SetWorldTransform:
            transform(r, false);
            break;
        case ModifyWorldTransform:
            transform(r, true);
            break;
        case SelectObject:
            select(r.u32(8));
            break;
        case DeleteObject:
            if (!(r.u32(8) & kStockObject))
                objects_.erase(r.u32(8));
            break;
        case CreatePen:
            objects_[r.u32(8)] = gdi::penOf(r.u32(12), r.i32(16), r.colour(24));
            break;
        case ExtCreatePen:
            objects_[r.u32(8)] = gdi::penOf(r.u32(28), r.u32(32), r.colour(40));
            break;
        case CreateBrushIndirect:
            objects_[r.u32(8)] = gdi::brushOf(r.u32(12), r.u32(20), r.colour(16));
            break;
        case ExtCreateFontIndirectW:
            createFont(r);
            break;
        case Rectangle:
            prepare(true).drawRect(r.rect(8));
            break;
        case RoundRect:
            prepare(true).drawRoundedRect(r.rect(8), r.i32(24) / 2.0, r.i32(28) / 2.0);
            break;
        case Ellipse:
            prepare(true).drawEllipse(r.rect(8));
            break;
        case Arc:
            arc(r, gdi::ArcKind::Arc, false);
            break;
        case ArcTo:
            arc(r, gdi::ArcKind::Arc, true);
            break;
        case Chord:
            arc(r, gdi::ArcKind::Chord, false);
            break;
        case Pie:
            arc(r, gdi::ArcKind::Pie, false);
            break;
        case ExtTextOutA:
        case ExtTextOutW:
            text(r, type == ExtTextOutW);
            break;
        case StretchDIBits:
            bitmap(r, QRectF(r.i32(24), r.i32(28), r.i32(72), r.i32(76)),
                QRectF(r.i32(32), r.i32(36), r.i32(40), r.i32(44)), 48, 56);
            break;
        case BitBlt:
        case StretchBlt: {
            const QRectF target(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const QRectF source = type == StretchBlt ? QRectF(r.i32(44), r.i32(48), r.i32(100), r.i32(104))
                                                     : QRectF(r.i32(44), r.i32(48), r.i32(32), r.i32(36));
            bitmap(r, target, source, 84, 92);
            break;
        }
        default:
            break; // a record this player does not draw
        }
    }

    QPainter& p_;
    QTransform toPicture_;
    QSizeF devicePerMm_ { 1, 1 };
    DeviceContext dc_;
    std::vector<DeviceContext> saved_;
    std::map<std::uint32_t, Object> objects_;
};

} // namespace

QSize emfSize(Bytes file)
{
    const EmfHeader h = readHeader(file);
    const double w = std::round(h.frame.width() * kDotsPerInch / kHundredthsOfMmPerInch);
    const double hh = std::round(h.frame.height() * kDotsPerInch / kHundredthsOfMmPerInch);
    return gdi::pictureSize(w, hh);
}

void playEmf(Bytes file, QPainter& painter, QSize size)
{
    EmfPlayer player(readHeader(file), painter, size);
    painter.save();
    try {
        player.play(file);
    } catch (...) {
        painter.restore();
        throw;
    }
    painter.restore();
}

QSize wmfSize(Bytes file);
void playWmf(Bytes file, QPainter& painter, QSize size);

QSize metafileSize(MetafileKind kind, Bytes file)
{
    return kind == MetafileKind::Wmf ? wmfSize(file) : emfSize(file);
}

void playMetafile(MetafileKind kind, Bytes file, QPainter& painter, QSize size)
{
    if (kind == MetafileKind::Wmf)
        playWmf(file, painter, size);
    else
        playEmf(file, painter, size);
}

} // namespace codecs

// WMF files through libwmf's player (the "lite" library, which draws nothing
// itself): our device layer below turns its calls into QPainter drawing.
#include "platform/codecs/Metafile.h"
#include "platform/codecs/MetafileDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <cmath>
#include <cstring>

namespace codecs {

namespace {

// Passed as both the horizontal and the vertical resolution to wmf_display_size, so size() gives
// pixels at 96 per inch.
constexpr double kDotsPerInch = 96.0;

// What the device layer draws with; absent while libwmf only scans the file.
struct WmfDevice {
    // Set only by play, for the duration of wmf_play, and cleared right after; while it is null
    // every drawing callback returns at once, which is what keeps wmf_scan from drawing.
    QPainter* painter = nullptr;
    // libwmf cannot be left by an exception: what refuses the file is kept
    // here and thrown once it returns.
    const char* refused = nullptr;
};

QPainter* painterOf(wmfAPI* api)
{
    // device_data stays null until WmfFile sets it after creation; either null gives no painter.
    auto* device = static_cast<WmfDevice*>(api->device_data);
    return device ? device->painter : nullptr;
}

QColor colourOf(const wmfRGB& c)
{
    return QColor(c.r, c.g, c.b);
}

QPointF point(const wmfD_Coord& c)
{
    return QPointF(c.x, c.y);
}

QRectF box(const wmfD_Coord& tl, const wmfD_Coord& br)
{
    // normalized() gives positive width and height for corners in any order: TL (10,20) and BR
    // (0,0) give x 0, y 0, width 10, height 20.
    return QRectF(point(tl), point(br)).normalized();
}

// Sets the painter's pen and brush from the device context.
QPainter* prepare(wmfAPI* api, wmfDC* dc, bool filled)
{
    QPainter* p = painterOf(api);
    // Without a painter or a device context the caller draws nothing.
    if (!p || !dc)
        return nullptr;
    const wmfPen* pen = dc->pen;
    // A context with no pen draws no outline; the brush is applied only for filled shapes, so
    // lines and open arcs never fill even when a brush is selected.
    p->setPen(pen ? gdi::penOf(pen->lopnStyle, pen->width, colourOf(pen->lopnColor)) : QPen(Qt::NoPen));
    const wmfBrush* brush = dc->brush;
    p->setBrush(
        filled && brush ? gdi::brushOf(brush->lbStyle, brush->lbHatch, colourOf(brush->lbColor)) : QBrush(Qt::NoBrush));
    return p;
}

QPolygonF polygon(const wmfD_Coord* pt, unsigned count)
{
    QPolygonF result;
    // A count of zero gives an empty polygon.
    result.reserve(int(count));
    for (unsigned i = 0; i < count; ++i)
        result << point(pt[i]);
    return result;
}

Qt::FillRule fillRule(wmfDC* dc)
{
    // Every mode other than WINDING falls back to odd-even filling.
    return dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

// setUpDevice zeroes the function table; these fill the slots this layer does not act on, so
// device open and close, flood fills and user-data records draw nothing.
void noDevice(wmfAPI*) { }
void noFlood(wmfAPI*, wmfFlood_t*) { }
void noUserData(wmfAPI*, wmfUserData_t*) { }

void drawPixel(wmfAPI* api, wmfDrawPixel_t* d)
{
    // A pixel becomes a filled rectangle of pixel_width by pixel_height at pt, with no pen.
    if (QPainter* p = painterOf(api))
        p->fillRect(QRectF(point(d->pt), QSizeF(d->pixel_width, d->pixel_height)), colourOf(d->color));
}

template <gdi::ArcKind Kind> void drawArcOf(wmfAPI* api, wmfDrawArc_t* d)
{
    // Only the plain arc is drawn unfilled; pie and chord take the context's brush.
    if (QPainter* p = prepare(api, d->dc, Kind != gdi::ArcKind::Arc))
        gdi::drawArc(*p, box(d->TL, d->BR), point(d->start), point(d->end), Kind);
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* d)
{
    if (QPainter* p = prepare(api, d->dc, true))
        p->drawEllipse(box(d->TL, d->BR));
}

void drawLine(wmfAPI* api, wmfDrawLine_t* d)
{
    if (QPainter* p = prepare(api, d->dc, false))
        p->drawLine(point(d->from), point(d->to));
}

void polyLine(wmfAPI* api, wmfPolyLine_t* d)
{
    if (QPainter* p = prepare(api, d->dc, false))
        p->drawPolyline(polygon(d->pt, d->count));
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* d)
{
    if (QPainter* p = prepare(api, d->dc, true))
        p->drawPolygon(polygon(d->pt, d->count), fillRule(d->dc));
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* d)
{
    QPainter* p = prepare(api, d->dc, true);
    if (!p)
        return;
    QPainterPath path;
    path.setFillRule(fillRule(d->dc));
    // All polygons go into one path under the context's fill rule, so overlapping ones interact
    // (holes under odd-even); null or empty entries are skipped and each is closed.
    for (unsigned i = 0; i < d->npoly; ++i)
        if (d->pt[i] && d->count[i] > 0) {
            path.addPolygon(polygon(d->pt[i], d->count[i]));
            path.closeSubpath();
        }
    p->drawPath(path);
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* d)
{
    QPainter* p = prepare(api, d->dc, true);
    if (!p)
        return;
    // width and height are the corner ellipse's diameters and are halved into radii: width 20,
    // height 0 gives radii 10 and 0.
    if (d->width > 0 || d->height > 0)
        p->drawRoundedRect(box(d->TL, d->BR), d->width / 2, d->height / 2);
    else
        p->drawRect(box(d->TL, d->BR));
}

void ropDraw(wmfAPI* api, wmfROP_Draw_t* d)
{
    constexpr std::uint32_t kBlackness = 0x00000042, kWhiteness = 0x00FF0062;
    QPainter* p = prepare(api, d->dc, true);
    if (!p)
        return;
    const QRectF r = box(d->TL, d->BR);
    // Only these two raster operations get fixed colours; any other fills with the brush prepare
    // has set.
    if (d->ROP == kBlackness)
        p->fillRect(r, Qt::black);
    else if (d->ROP == kWhiteness)
        p->fillRect(r, Qt::white);
    else
        p->fillRect(r, p->brush());
}

void bmpRead(wmfAPI*, wmfBMP_Read_t* r)
{
    // Cleared first so that each early return leaves an empty bitmap with null data, which bmpDraw
    // skips.
    r->bmp.data = nullptr;
    r->bmp.width = r->bmp.height = 0;
    if (!r->buffer || r->length <= 0)
        return;
    QImage image = gdi::dibImage({ r->buffer, std::size_t(r->length) });
    // The size is stored in 16-bit fields below, so larger images are left unread.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return;
    r->bmp.width = static_cast<std::uint16_t>(image.width());
    r->bmp.height = static_cast<std::uint16_t>(image.height());
    // The QImage is owned by libwmf's bitmap from here on and deleted only by bmpFree.
    r->bmp.data = new QImage(std::move(image));
}

void bmpFree(wmfAPI*, wmfBMP* bmp)
{
    // Deleting null does nothing, and nulling the field makes a second free do nothing too.
    delete static_cast<QImage*>(bmp->data);
    bmp->data = nullptr;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* d)
{
    QPainter* p = painterOf(api);
    const auto* image = static_cast<const QImage*>(d->bmp.data);
    if (!p || !image)
        return;
    const QRect crop(d->crop.x, d->crop.y, d->crop.w, d->crop.h);
    // crop is in image pixels and each pixel becomes pixel_width by pixel_height units: a 10×5
    // crop with 2 and 3 gives a 20×15 target at pt.
    const QRectF target(point(d->pt), QSizeF(d->crop.w * d->pixel_width, d->crop.h * d->pixel_height));
    p->drawImage(target, *image, crop);
}

void drawText(wmfAPI* api, wmfDrawText_t* d)
{
    QPainter* p = painterOf(api);
    if (!p || !d->dc || !d->str)
        return;
    gdi::TextStyle style;
    const wmfFont* font = d->dc->font;
    if (font) {
        style.font = QFont(QString::fromLatin1(font->lfFaceName ? font->lfFaceName : ""));
        // A weight of 600 or more counts as bold; anything lower is normal.
        style.font.setWeight(font->lfWeight >= 600 ? QFont::Bold : QFont::Normal);
        style.font.setItalic(font->lfItalic);
        style.font.setUnderline(font->lfUnderline);
        style.font.setStrikeOut(font->lfStrikeOut);
        style.escapement = font->lfEscapement;
    }
    // Set after the face so the height applies even when the context has no font.
    style.font.setPixelSize(gdi::textPixels(d->font_height));
    if (!gdi::textFits(*p, style)) {
        // An exception must not cross libwmf, so the refusal is stored and play throws it after
        // wmf_play returns.
        static_cast<WmfDevice*>(api->device_data)->refused = gdi::kTextTooTall;
        return;
    }
    // libwmf has placed the reference point at the baseline already.
    style.align = gdi::TaBaseline;
    style.colour = colourOf(d->dc->textcolor);
    // Only an opaque background mode paints behind the text; otherwise the style's background is
    // left as it was.
    if (d->dc->bgmode == OPAQUE)
        style.background = colourOf(d->dc->bgcolor);
    gdi::drawText(*p, point(d->pt), QString::fromLatin1(d->str), style);
}

QPainterPath rectangles(wmfPolyRectangle_t* d)
{
    QPainterPath path;
    // All rectangles of the record go into one path, so frame, fill and clip treat them as a
    // single region.
    for (unsigned i = 0; i < d->count; ++i)
        path.addRect(box(d->TL[i], d->BR[i]));
    return path;
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* d)
{
    if (QPainter* p = prepare(api, d->dc, true))
        p->strokePath(rectangles(d), gdi::penOf(gdi::PsSolid, std::max(d->width, d->height), p->brush().color()));
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* d)
{
    if (QPainter* p = prepare(api, d->dc, true))
        p->fillPath(rectangles(d), p->brush());
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* d)
{
    QPainter* p = painterOf(api);
    if (!p)
        return;
    // No rectangles switch clipping off; otherwise the clip is replaced by their union, and play's
    // save and restore drop it when playing ends.
    if (d->count == 0)
        p->setClipping(false);
    else
        p->setClipPath(rectangles(d));
}

// libwmf measures texts in points for a font one point high.
float stringWidth(wmfAPI*, wmfFont* font, char* text)
{
    // The advance is measured at 100 pixels and divided by 100 to get the width for a font one
    // unit high: an advance of 250 gives 2.5.
    constexpr int kMeasuringSize = 100;
    QFont f(QString::fromLatin1(font && font->lfFaceName ? font->lfFaceName : ""));
    f.setPixelSize(kMeasuringSize);
    return float(QFontMetricsF(f).horizontalAdvance(QString::fromLatin1(text)) / kMeasuringSize);
}

// Nothing to map: drawText builds its Qt font from the face name directly.
void mapFont(wmfAPI*, wmfFont*) { }

// Called by libwmf as it is created: our functions and font measuring.
void setUpDevice(wmfAPI* api)
{
    // Both blocks come from libwmf's own allocator; if either fails the fields stay unset and
    // WmfFile's constructor refuses to start.
    auto* f = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* fonts = static_cast<wmfFontData*>(wmf_malloc(api, sizeof(wmfFontData)));
    if (!f || !fonts)
        return;
    // Zeroed so that any slot not assigned below is null.
    std::memset(f, 0, sizeof *f);
    std::memset(fonts, 0, sizeof *fonts);
    f->device_open = f->device_close = f->device_begin = f->device_end = noDevice;
    f->flood_interior = f->flood_exterior = noFlood;
    f->draw_pixel = drawPixel;
    f->draw_pie = drawArcOf<gdi::ArcKind::Pie>;
    f->draw_chord = drawArcOf<gdi::ArcKind::Chord>;
    f->draw_arc = drawArcOf<gdi::ArcKind::Arc>;
    f->draw_ellipse = drawEllipse;
    f->draw_line = drawLine;
    f->poly_line = polyLine;
    f->draw_polygon = drawPolygon;
    f->draw_polypolygon = drawPolyPolygon;
    f->draw_rectangle = drawRectangle;
    f->rop_draw = ropDraw;
    f->bmp_draw = bmpDraw;
    f->bmp_read = bmpRead;
    f->bmp_free = bmpFree;
    f->draw_text = drawText;
    f->udata_init = f->udata_copy = f->udata_set = f->udata_free = noUserData;
    f->region_frame = regionFrame;
    f->region_paint = regionPaint;
    f->region_clip = regionClip;
    api->function_reference = f;
    fonts->map = mapFont;
    fonts->stringwidth = stringWidth;
    api->font_data = fonts;
}

// libwmf trusts the header's size of the largest record and takes that much
// memory at once: a header whose records could not fit in the file is
// refused before libwmf sees it.
void checkHeader(Bytes file)
{
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    constexpr std::size_t kPlaceableSize = 22, kHeaderSize = 18, kHeaderWords = 9;
    // Both readers are little-endian; u32 joins two u16 reads, low word first.
    const auto u16 = [&](std::size_t at) { return unsigned(file[at] | file[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | std::uint32_t(u16(at + 2)) << 16); };
    std::size_t at = 0;
    // A placeable header is skipped by its 22 bytes to reach the standard header.
    if (file.size() >= 4 && u32(0) == kPlaceableKey)
        at = kPlaceableSize;
    // The size test comes first, so u16 is never read past the end; a header size other than nine
    // words is not a metafile.
    if (file.size() < at + kHeaderSize || u16(at + 2) != kHeaderWords)
        throw CodecError("The file is no Windows metafile");
    // The largest record size at offset 12 counts 16-bit words, so it is compared with half the
    // remaining bytes: in a 1000-byte file without placeable header, 600 words is refused.
    if (u32(at + 12) > (file.size() - at) / 2)
        throw CodecError("The metafile is damaged: its header promises records larger than the file");
}

// libwmf's player and all the memory it took.
struct WmfApi {
    // Destroyed only if creation gave a player; copying is deleted so it is destroyed once.
    wmfAPI* api = nullptr;
    WmfApi() = default;
    WmfApi(const WmfApi&) = delete;
    WmfApi& operator=(const WmfApi&) = delete;
    ~WmfApi()
    {
        if (api)
            wmf_lite_destroy(api);
    }
};

// One opened and scanned metafile; libwmf's memory goes with it, also when
// the file is refused while it is opened.
class WmfFile {
public:
    explicit WmfFile(Bytes file)
    {
        // Runs before libwmf is created, so a refused header takes no libwmf memory.
        checkHeader(file);
        wmfAPI_Options options {};
        options.function = setUpDevice;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        // setUpDevice runs inside this call and fills the function table and font data.
        const wmf_error_t created = wmf_lite_create(&handle_.api, flags, &options);
        api_ = handle_.api;
        // handle_ is already constructed, so a throw from here on still destroys the player.
        if (created != wmf_E_None || !api_ || !api_->function_reference || !api_->font_data)
            throw CodecError("The metafile reader could not start");
        // Nothing is drawn while the file is scanned.
        api_->device_data = &device_;
        // libwmf reads the bytes but takes them without const.
        check(wmf_mem_open(api_, const_cast<unsigned char*>(file.data()), long(file.size())));
        // The scan fills bounds_ with the extent of what is drawn, which frame() uses without a
        // placeable header.
        check(wmf_scan(api_, 0, &bounds_));
    }
    WmfFile(const WmfFile&) = delete;
    WmfFile& operator=(const WmfFile&) = delete;

    QSize size()
    {
        unsigned width = 0, height = 0;
        // Asks for pixels at kDotsPerInch on both axes; gdi::pictureSize turns them into the
        // returned size.
        check(wmf_display_size(api_, &width, &height, kDotsPerInch, kDotsPerInch));
        return gdi::pictureSize(width, height);
    }

    void play(QPainter& painter, QSize size)
    {
        const QRectF frame = this->frame();
        // An empty, negative or non-finite frame draws nothing and raises no error.
        if (!(frame.width() > 0) || !(frame.height() > 0) || !std::isfinite(frame.width())
            || !std::isfinite(frame.height()))
            return;
        device_.painter = &painter;
        painter.save();
        // Maps the frame onto the target size: a 200×100 frame into 400×300 scales by 2 and 3.
        painter.scale(size.width() / frame.width(), size.height() / frame.height());
        painter.translate(-frame.left(), -frame.top());
        const wmf_error_t played = wmf_play(api_, 0, &bounds_);
        // Restoring drops any transform and clip the callbacks left before the painter is cleared.
        painter.restore();
        device_.painter = nullptr;
        // A stored refusal is reported before libwmf's own result, so the specific message wins.
        if (device_.refused)
            throw CodecError(device_.refused);
        check(played);
    }

private:
    // The part of libwmf's drawing space (points, from the window's origin)
    // that the picture shows: a placeable file's frame, else what is drawn.
    QRectF frame() const
    {
        constexpr double kPointsPerInch = 72.0;
        const wmfPlaceableMetaHeader& h = api_->PlaceableMetaHeader;
        // Inch is the placeable header's units per inch; a zero or empty frame falls back to the
        // scanned bounds.
        if (h.Inch > 0 && h.Right != h.Left && h.Bottom != h.Top) {
            // Turns units into points: with Inch 1440, a width of 2880 units becomes 2880 * 72 /
            // 1440 = 144 points.
            const double scale = kPointsPerInch / h.Inch;
            return QRectF(
                0, 0, std::abs(int(h.Right) - int(h.Left)) * scale, std::abs(int(h.Bottom) - int(h.Top)) * scale);
        }
        return QRectF(point(bounds_.TL), point(bounds_.BR));
    }

    void check(wmf_error_t e)
    {
        // Both the returned code and the player's err field are checked; end of file in either
        // gives the cut-short message.
        if (e != wmf_E_None || api_->err != wmf_E_None)
            throw CodecError(
                e == wmf_E_EOF || api_->err == wmf_E_EOF ? "The metafile is cut short" : "The metafile is damaged");
    }

    WmfApi handle_;
    wmfAPI* api_ = nullptr;
    wmfD_Rect bounds_ {};
    // Its address is handed to libwmf as device_data, which is why WmfFile cannot be copied.
    WmfDevice device_;
};

} // namespace

QSize wmfSize(Bytes file)
{
    // Each call opens and scans the file anew, as playWmf does, so a caller that asks both parses
    // it twice.
    return WmfFile(file).size();
}

void playWmf(Bytes file, QPainter& painter, QSize size)
{
    WmfFile(file).play(painter, size);
}

} // namespace codecs

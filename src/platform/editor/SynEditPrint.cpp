/*
 * Lays styled editor text out on paper in units of 1/1200 inch and draws it page by page.
 * UpdatePages splits each text line into rows, byte ranges that fit the text width, and fixes how
 * many rows a page holds. PageCount, firstLineOfPage and PaintPage read rows_ and rowsPerPage_, so
 * a change of settings, text or paper needs UpdatePages before them. Print takes the paper size
 * from the printer, lays out again and scales each page from layout units to the printer's
 * resolution.
 */
#include "platform/editor/SynEditPrint.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr double kScreenDpi = 96; // a font given in pixels means screen pixels
// About 47.24 layout units per millimetre.
constexpr double kUnitsPerMm = TSynEditPrint::kLayoutDpi / kMmPerInch;

// Millimetres per unit, by the unit's place in TUnitSystem.
constexpr double kMmPerUnit[] = { 1, 10, kMmPerInch, kMmPerInch / 1000 };

double mmPerUnit(TUnitSystem unit)
{
    return kMmPerUnit[static_cast<int>(unit)];
}

double fontPoints(const QFont& f)
{
    if (f.pointSizeF() > 0)
        return f.pointSizeF();
    // A pixel size is read as screen pixels at 96 dpi: 13 px gives 9.75 pt.
    return f.pixelSize() * kPointsPerInch / kScreenDpi;
}

// The font at its size in layout units, the same on every device.
QFont layoutFont(QFont f)
{
    const double points = fontPoints(f);
    // Points become pixels at 1200 dpi: 9.75 pt gives 162.5, rounded to 163, and never less than
    // 1.
    f.setPixelSize(std::max(1, int(std::lround(points * TSynEditPrint::kLayoutDpi / kPointsPerInch))));
    // Without hinting, advances scale linearly, so widths measured here match what any device
    // draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont pixelFont(const char* family, const char* fallback, int pixels)
{
    QFont f(QString::fromLatin1(family));
    // The second family is tried when the first is not installed.
    f.setFamilies({ QString::fromLatin1(family), QString::fromLatin1(fallback) });
    f.setPixelSize(pixels);
    return f;
}

// 13 px is 9.75 pt at 96 dpi, and the header's 17 px is 12.75 pt.
constexpr int kDefaultTextPixels = 13;
constexpr int kDefaultHeaderPixels = 17;

// The items of a block by line: the height of each line and its items.
struct BlockLines {
    std::vector<double> heights;
    double total = 0;
};

BlockLines blockLines(const THeaderFooter& block)
{
    BlockLines out;
    const int count = block.lineCount();
    // Every line starts at the spacing of the block's DefaultFont; a line with no items keeps it.
    out.heights.assign(std::size_t(count), QFontMetricsF(layoutFont(block.DefaultFont)).lineSpacing());
    std::vector<bool> seen(std::size_t(count), false);
    for (const THeaderFooterItem& item : block.Items) {
        const std::size_t i = std::size_t(item.LineNumber - 1);
        const double h = QFontMetricsF(layoutFont(item.Font)).lineSpacing();
        // The first item on a line replaces the default height, and later items raise it to the
        // tallest, so a line holding only small fonts can end up lower than the default.
        out.heights[i] = seen[i] ? std::max(out.heights[i], h) : h;
        seen[i] = true;
    }
    for (double h : out.heights)
        out.total += h;
    return out;
}

} // namespace

// ---------------------------------------------------------------- margins

double& TSynEditPrintMargins::value(int index)
{
    double* const values[kCount] = { &Left, &Right, &Top, &Bottom, &Gutter, &Header, &Footer, &HFInternalMargin,
        &LeftHFTextIndent, &RightHFTextIndent };
    // An index out of range is clamped to Left or RightHFTextIndent.
    return *values[std::clamp(index, 0, kCount - 1)];
}

void TSynEditPrintMargins::setUnitSystem(TUnitSystem unit)
{
    // Scales by old unit over new: from mm to cm the factor is 1/10, so Left 20 becomes 2.
    const double factor = mmPerUnit(UnitSystem) / mmPerUnit(unit);
    for (int i = 0; i < kCount; ++i)
        value(i) *= factor;
    UnitSystem = unit;
}

double TSynEditPrintMargins::toMm(double distance) const
{
    return distance * mmPerUnit(UnitSystem);
}

// ---------------------------------------------------------------- header and footer

THeaderFooter::THeaderFooter()
    : DefaultFont(pixelFont("Arial", "Liberation Sans", kDefaultHeaderPixels))
{
}

void THeaderFooter::Add(const QString& text, const QFont& font, THFAlignment alignment, int lineNumber)
{
    Items.push_back({ text, font, alignment, std::max(1, lineNumber) });
}

int THeaderFooter::lineCount() const
{
    int lines = 0;
    for (const THeaderFooterItem& item : Items)
        lines = std::max(lines, item.LineNumber);
    return lines;
}

// ---------------------------------------------------------------- engine

TSynEditPrint::TSynEditPrint()
    : Font(pixelFont("MS Sans Serif", "Sans Serif", kDefaultTextPixels))
{
}

void TSynEditPrint::attach(QsciScintilla& editor)
{
    setText(StyledText::fromEditor(editor));
    Font = text_.defaultStyle.font;
}

void TSynEditPrint::setText(StyledText text)
{
    text_ = std::move(text);
    UpdatePages();
}

QSizeF TSynEditPrint::pageSize() const
{
    // A4 at 210 mm wide is about 9921 layout units.
    return PaperSize * kUnitsPerMm;
}

double TSynEditPrint::lineHeight() const
{
    // fontOf keeps Font's family and size for every style, so one rounded-up spacing fits every
    // row.
    return std::ceil(QFontMetricsF(layoutFont(Font)).lineSpacing());
}

QFont TSynEditPrint::fontOf(int style) const
{
    // Only bold, italic and underline come from the style; with SyntaxPrint off, every style
    // prints in the plain font.
    QFont f = layoutFont(Font);
    if (SyntaxPrint) {
        const QFont& s = text_.style(style).font;
        f.setBold(s.bold());
        f.setItalic(s.italic());
        f.setUnderline(s.underline());
    }
    return f;
}

TSynEditPrint::Geometry TSynEditPrint::geometryOf(int page) const
{
    const TSynEditPrintMargins& m = Margins;
    const QSizeF paper = pageSize();
    // With mirrored margins, even pages swap left and right, and the gutter moves to the right
    // side.
    const bool swap = m.MirrorMargins && page % 2 == 0;
    const double u = kUnitsPerMm;
    Geometry g {};
    const double left = m.toMm(swap ? m.Right : m.Left) * u;
    const double right = m.toMm(swap ? m.Left : m.Right) * u;
    const double gutter = m.toMm(m.Gutter) * u;
    g.left = left + (swap ? 0 : gutter);
    g.right = paper.width() - right - (swap ? gutter : 0);
    g.top = m.toMm(m.Top) * u;
    // The text never starts above the header's lower edge; likewise it never ends below the
    // footer's upper edge.
    if (!Header.Items.empty())
        g.top = std::max(g.top, m.toMm(m.Header) * u);
    g.bottom = paper.height() - m.toMm(m.Bottom) * u;
    if (!Footer.Items.empty())
        g.bottom = std::min(g.bottom, paper.height() - m.toMm(m.Footer) * u);
    if (LineNumbers) {
        const QFontMetricsF fm(layoutFont(Font));
        // Room for the digits of the last line number plus one, with at least one digit: 120 lines
        // give the width of "0000".
        const int digits = int(std::to_string(std::max<std::size_t>(1, text_.lines.size())).size());
        g.numbersWidth = fm.horizontalAdvance(QString(digits + 1, QLatin1Char('0')));
    }
    return g;
}

void TSynEditPrint::wrapLine(int line, double width)
{
    const StyledText::Line& l = text_.lines[std::size_t(line)];
    const int size = int(l.bytes.size());
    // Without wrapping, a line is one row, and paintRows' clip cuts it at the right margin.
    if (!Wrap || size == 0) {
        rows_.push_back({ line, 0, size, true });
        return;
    }
    const QFontMetricsF plain(layoutFont(Font));
    const double tab = std::max(1, TabWidth) * plain.horizontalAdvance(QLatin1Char(' '));
    int from = 0, lastBlank = -1;
    double x = 0;
    for (int i = 0; i < size;) {
        const int n = int(styledtext::charLength(l.bytes, std::size_t(i)));
        const QString shown = styledtext::decode(std::string_view(l.bytes).substr(std::size_t(i), std::size_t(n)));
        // A tab advances to the next multiple of TabWidth spaces from the row's start: with tab
        // width T and x at 3 space widths, the advance reaches T.
        const double advance = l.bytes[std::size_t(i)] == '\t'
            ? (std::floor(x / tab) + 1) * tab - x
            : QFontMetricsF(fontOf(l.styles[std::size_t(i)])).horizontalAdvance(shown);
        // The i > from test keeps at least one character in each row, so a character wider than
        // the row still moves on.
        if (x + advance > width && i > from) {
            // Break after the last blank of the row, or inside a word that has none.
            const int at = lastBlank > from ? lastBlank : i;
            rows_.push_back({ line, from, at, from == 0 });
            from = at;
            lastBlank = -1;
            x = 0;
            // Scanning resumes at the break with x at 0, so the characters after the blank are
            // measured again for the new row.
            i = at;
            continue;
        }
        x += advance;
        i += n;
        if (l.bytes[std::size_t(i - n)] == ' ' || l.bytes[std::size_t(i - n)] == '\t')
            lastBlank = i;
    }
    rows_.push_back({ line, from, size, from == 0 });
}

void TSynEditPrint::UpdatePages()
{
    // Fixed once per layout, so every page shows the same time.
    layoutTime_ = PrintTime.isValid() ? PrintTime : QDateTime::currentDateTime();
    rows_.clear();
    // Page 1's geometry stands for all pages: mirroring only swaps the left and right distances,
    // so the width stays the same.
    const Geometry g = geometryOf(1);
    const double width = std::max(1.0, g.right - g.left - (LineNumbersInMargin ? 0 : g.numbersWidth));
    const int lines = int(text_.lines.size());
    for (int line = 0; line < lines; ++line) {
        // A line that fits needs no character-by-character measuring.
        if (Wrap && text_.lines[std::size_t(line)].bytes.find('\t') == std::string::npos) {
            double x = 0;
            for (const StyledText::Run& r : text_.runs(std::size_t(line)))
                x += QFontMetricsF(fontOf(r.style)).horizontalAdvance(styledtext::decode(r.bytes));
            if (x <= width) {
                rows_.push_back({ line, 0, int(text_.lines[std::size_t(line)].bytes.size()), true });
                continue;
            }
        }
        wrapLine(line, width);
    }
    // Whole rows only, and at least one; every row has the same height, from the base font.
    rowsPerPage_ = std::max(1, int((g.bottom - g.top) / lineHeight()));
}

int TSynEditPrint::PageCount() const
{
    const int rows = int(rows_.size());
    // Rounds up and never returns 0: 130 rows at 60 a page give 3 pages, and no text gives 1.
    return std::max(1, (rows + rowsPerPage_ - 1) / rowsPerPage_);
}

int TSynEditPrint::firstLineOfPage(int page) const
{
    // Page 0 or less counts as page 1; a page past the end gives the number of lines.
    const std::size_t row = std::size_t(std::max(0, page - 1) * rowsPerPage_);
    return row < rows_.size() ? rows_[row].line : int(text_.lines.size());
}

QString TSynEditPrint::expandMacros(const QString& text, int page) const
{
    // The default locale's short formats are used for $TIME$ and $DATE$.
    const QLocale locale;
    struct Macro {
        const char* name;
        QString value;
    };
    const Macro macros[] = {
        { "$PAGENUM$", QString::number(page) },
        { "$PAGECOUNT$", QString::number(PageCount()) },
        { "$TIME$", locale.toString(layoutTime_.time(), QLocale::ShortFormat) },
        { "$DATE$", locale.toString(layoutTime_.date(), QLocale::ShortFormat) },
        { "$TITLE$", Title },
    };
    QString out = text;
    for (const Macro& m : macros)
        out.replace(QString::fromLatin1(m.name), m.value, Qt::CaseInsensitive);
    return out;
}

void TSynEditPrint::paintBlock(
    QPainter& painter, const THeaderFooter& block, bool isHeader, int page, const Geometry& g) const
{
    if (block.Items.empty())
        return;
    const double u = kUnitsPerMm;
    const double inner = Margins.toMm(Margins.HFInternalMargin) * u;
    const BlockLines lines = blockLines(block);
    const double height = lines.total + 2 * inner;
    const double edge = Margins.toMm(isHeader ? Margins.Header : Margins.Footer) * u;
    // A header grows upward from its edge, so its lower edge sits at Header; a footer grows
    // downward from Footer.
    const double top = isHeader ? edge - height : pageSize().height() - edge;
    const QRectF frame(g.left, top, g.right - g.left, height);

    painter.save();
    if (block.FrameTypes & ftShaded)
        painter.fillRect(frame, block.ShadedColor);
    QPen pen(block.LineColor);
    // A quarter millimetre, since u is the number of units per millimetre.
    pen.setWidthF(u / 4);
    painter.setPen(pen);
    // A box wins over a line; the line is drawn on the side facing the text.
    if (block.FrameTypes & ftBox)
        painter.drawRect(frame);
    else if (block.FrameTypes & ftLine)
        painter.drawLine(QLineF(frame.left(), isHeader ? frame.bottom() : frame.top(), frame.right(),
            isHeader ? frame.bottom() : frame.top()));

    const double textLeft = frame.left() + Margins.toMm(Margins.LeftHFTextIndent) * u;
    const double textRight = frame.right() - Margins.toMm(Margins.RightHFTextIndent) * u;
    const bool mirrored = block.MirrorPosition && page % 2 == 0;
    for (const THeaderFooterItem& item : block.Items) {
        // An item's line starts below the heights of all lines before it.
        double y = top + inner;
        for (int i = 0; i < item.LineNumber - 1; ++i)
            y += lines.heights[std::size_t(i)];
        THFAlignment a = item.Alignment;
        if (mirrored && a != THFAlignment::Center)
            a = a == THFAlignment::Left ? THFAlignment::Right : THFAlignment::Left;
        const Qt::Alignment flags = a == THFAlignment::Left ? Qt::AlignLeft
            : a == THFAlignment::Right                      ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
        painter.setFont(layoutFont(item.Font));
        // Item text is always black; LineColor only affects the frame.
        painter.setPen(Qt::black);
        const QRectF line(textLeft, y, textRight - textLeft, lines.heights[std::size_t(item.LineNumber - 1)]);
        painter.drawText(line, int(flags | Qt::AlignVCenter | Qt::TextSingleLine), expandMacros(item.Text, page));
    }
    painter.restore();
}

void TSynEditPrint::paintRows(QPainter& painter, int page, const Geometry& g) const
{
    const double height = lineHeight();
    const QFont plainFont = layoutFont(Font);
    const QFontMetricsF plain(plainFont);
    const double tab = std::max(1, TabWidth) * plain.horizontalAdvance(QLatin1Char(' '));
    const double textLeft = g.left + (LineNumbersInMargin ? 0 : g.numbersWidth);
    const double numbersRight = LineNumbersInMargin ? g.left : g.left + g.numbersWidth;
    const double space = plain.horizontalAdvance(QLatin1Char(' '));
    // A page's rows are one block of rowsPerPage_ entries in rows_; the last page may hold fewer.
    const std::size_t first = std::size_t((page - 1) * rowsPerPage_);
    const std::size_t last = std::min(rows_.size(), first + std::size_t(rowsPerPage_));

    painter.save();
    for (std::size_t r = first; r < last; ++r) {
        const Row& row = rows_[r];
        const double top = g.top + double(r - first) * height;
        const double baseline = top + plain.ascent();
        if (LineNumbers && row.first) {
            painter.setFont(plainFont);
            painter.setPen(Qt::black);
            const QString number = QString::number(row.line + 1);
            // Numbers are right-aligned one space left of numbersRight, so with
            // LineNumbersInMargin they end in the left margin.
            painter.drawText(QPointF(numbersRight - space - plain.horizontalAdvance(number), baseline), number);
        }
        // The clip keeps each row within the text area and its height, which cuts unwrapped lines
        // at the right margin.
        painter.setClipRect(QRectF(textLeft, top, g.right - textLeft, height));
        const StyledText::Line& l = text_.lines[std::size_t(row.line)];
        double x = 0;
        for (int i = row.from; i < row.to;) {
            // A piece of one style up to the next tab or the row's end.
            int end = i;
            while (end < row.to && l.styles[std::size_t(end)] == l.styles[std::size_t(i)]
                && l.bytes[std::size_t(end)] != '\t')
                ++end;
            // end stays at i only on a tab, which moves x to the next tab stop and draws nothing.
            if (end == i) { // a tab
                x = (std::floor(x / tab) + 1) * tab;
                ++i;
                continue;
            }
            const TextStyle& style = text_.style(l.styles[std::size_t(i)]);
            const QFont font = fontOf(l.styles[std::size_t(i)]);
            const QString shown
                = styledtext::decode(std::string_view(l.bytes).substr(std::size_t(i), std::size_t(end - i)));
            const double width = QFontMetricsF(font).horizontalAdvance(shown);
            // A background equal to the page colour is not filled again.
            if (SyntaxPrint && Colors && style.background.isValid() && style.background != Color)
                painter.fillRect(QRectF(textLeft + x, top, width, height), style.background);
            painter.setFont(font);
            painter.setPen(SyntaxPrint && Colors && style.foreground.isValid() ? style.foreground : QColor(Qt::black));
            painter.drawText(QPointF(textLeft + x, baseline), shown);
            x += width;
            i = end;
        }
        painter.setClipping(false);
    }
    painter.restore();
}

void TSynEditPrint::PaintPage(QPainter& painter, int page) const
{
    const Geometry g = geometryOf(page);
    // The whole paper is filled first, so the blocks and text are drawn over the page colour.
    painter.fillRect(QRectF(QPointF(0, 0), pageSize()), Color);
    paintBlock(painter, Header, true, page, g);
    paintBlock(painter, Footer, false, page, g);
    paintRows(painter, page, g);
}

bool TSynEditPrint::Print(QPrinter& printer)
{
    // Full-page mode puts the painter's origin at the paper's corner, as PaintPage needs.
    printer.setFullPage(true);
    PaperSize = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    UpdatePages();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A from or to page of 0 means the printer named no range; to is capped at PageCount.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), PageCount()) : PageCount();
    for (int page = from; page <= to; ++page) {
        // newPage is called between pages, never before the first.
        if (page > from)
            printer.newPage();
        painter.save();
        // From layout units to device pixels: at 600 dpi the scale is 0.5.
        painter.scale(printer.logicalDpiX() / kLayoutDpi, printer.logicalDpiY() / kLayoutDpi);
        PaintPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

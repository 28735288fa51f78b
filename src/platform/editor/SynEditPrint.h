#pragma once
// The print engine: lays the editor's text out on pages with margins, a header
// and a footer, in the highlighter's fonts and colours, and draws any page
// with a QPainter, on a printer or on the preview. Layout happens in units of
// 1/1200 inch, so a page breaks at the same line on every device.
#include "platform/editor/StyledText.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;
class QsciScintilla;

enum class TUnitSystem { mm, cm, Inches, ThousandthsOfInches };

// Distances from the paper's edges. Header is the distance from the top edge
// to the header's lower edge, Footer from the bottom edge to the footer's
// upper edge; the text starts at Top (or below the header) and ends at Bottom.
struct TSynEditPrintMargins {
    TUnitSystem UnitSystem = TUnitSystem::mm;
    double Left = 20, Right = 15, Top = 18, Bottom = 18;
    double Header = 15, Footer = 15;
    double Gutter = 0; // beside the binding: left, or right on even pages when mirrored
    double LeftHFTextIndent = 2, RightHFTextIndent = 2;
    double HFInternalMargin = 0.5;
    bool MirrorMargins = false;

    // The ten distances in order: Left, Right, Top, Bottom, Gutter, Header,
    // Footer, HFInternalMargin, LeftHFTextIndent, RightHFTextIndent.
    static constexpr int kCount = 10;
    double& value(int index);
    double value(int index) const { return const_cast<TSynEditPrintMargins*>(this)->value(index); }
    // Changes the unit, converting every distance.
    void setUnitSystem(TUnitSystem unit);
    // A distance in this unit as millimetres.
    double toMm(double distance) const;
};

enum class THFAlignment { Left, Center, Right };

struct THeaderFooterItem {
    QString Text; // may hold $PAGENUM$, $PAGECOUNT$, $TIME$, $DATE$, $TITLE$
    QFont Font;
    THFAlignment Alignment = THFAlignment::Left;
    int LineNumber = 1; // the line of the block, from 1
};

enum TFrameType : unsigned { ftLine = 1, ftBox = 2, ftShaded = 4 };

class THeaderFooter {
public:
    THeaderFooter();
    std::vector<THeaderFooterItem> Items;
    QFont DefaultFont;
    unsigned FrameTypes = ftLine;
    QColor LineColor = Qt::black;
    QColor ShadedColor = Qt::lightGray;
    // On even pages the left and right items change places.
    bool MirrorPosition = false;

    void Clear() { Items.clear(); }
    void Add(const QString& text, const QFont& font, THFAlignment alignment, int lineNumber);
    int lineCount() const;
};

class TSynEditPrint {
public:
    TSynEditPrint();

    TSynEditPrintMargins Margins;
    THeaderFooter Header, Footer;
    QFont Font; // the text's font; a style's bold, italic and underline go with it
    int TabWidth = 8;
    QColor Color = Qt::white; // the page
    bool LineNumbers = false;
    bool LineNumbersInMargin = false; // numbers left of the text, not within it
    bool SyntaxPrint = true; // the highlighter's font styles
    bool Colors = true; // and its colours, as the editor shows them
    bool Wrap = true; // long lines go on below, or are cut at the margin
    QString Title;
    // The time $TIME$ and $DATE$ show; invalid: the time the layout was made.
    QDateTime PrintTime;

    // The paper, in millimetres (A4 until told otherwise).
    QSizeF PaperSize { 210, 297 };

    // Takes the editor's text, font and highlighter styles.
    void attach(QsciScintilla& editor);
    void setText(StyledText text);
    const StyledText& text() const { return text_; }

    // Lays the text out anew after a change of settings, text or paper.
    void UpdatePages();
    int PageCount() const;
    // The text lines (from 0) that start on each page, and the rows a page holds.
    int LinesPerPage() const { return rowsPerPage_; }
    int firstLineOfPage(int page) const;

    // The paper in layout units (1/1200 inch).
    QSizeF pageSize() const;
    static constexpr double kLayoutDpi = 1200;

    // Draws page `page` (from 1) with the painter's origin at the paper's
    // corner and one unit of the painter being one layout unit.
    void PaintPage(QPainter& painter, int page) const;
    // Prints the pages the printer asks for (all of them by default) and
    // returns false when the printer could not be started.
    bool Print(QPrinter& printer);
    // The header or footer texts of one page with the macros replaced.
    QString expandMacros(const QString& text, int page) const;

private:
    struct Row {
        int line; // the text line
        int from, to; // byte range of the line
        bool first; // the line's first row: it shows the line number
    };
    struct Geometry {
        double left, right, top, bottom, numbersWidth;
    };
    Geometry geometryOf(int page) const;
    double lineHeight() const;
    QFont fontOf(int style) const;
    void wrapLine(int line, double width);
    void paintRows(QPainter& painter, int page, const Geometry& g) const;
    void paintBlock(QPainter& painter, const THeaderFooter& block, bool isHeader, int page, const Geometry& g) const;

    StyledText text_;
    std::vector<Row> rows_;
    int rowsPerPage_ = 1;
    QDateTime layoutTime_;
};

/*
 * Shows one page of a TSynEditPrint engine at a time inside a scroll area. scale() turns the
 * engine's layout units into screen pixels for the chosen mode, and pageRect() and
 * updateScrollBars() both size the scaled page from it, so the centring test and the scroll ranges
 * agree. paintEvent moves and scales the painter so the engine draws the page in its own units.
 * Every page change goes through showPage, which clamps the number and emits PreviewPage;
 * setSynEditPrint or UpdatePreview lays the pages out before the first one is shown.
 */
#include "platform/editor/SynEditPrintPreview.h"

#include "platform/editor/SynEditPrint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The grey around the page and the page's shadow, in screen pixels.
constexpr int kBorder = 12;
// How far right and down the black shadow rectangle is offset behind the page.
constexpr int kShadow = 4;
// In Percent mode a value of 100 means the page at its real printed size.
constexpr int kPercentOfRealSize = 100;
constexpr int kScrollStep = 20;

} // namespace

TSynEditPrintPreview::TSynEditPrintPreview(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // Left off because paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
}

void TSynEditPrintPreview::setSynEditPrint(TSynEditPrint* engine)
{
    engine_ = engine;
    UpdatePreview();
}

int TSynEditPrintPreview::PageCount() const
{
    return engine_ ? engine_->PageCount() : 0;
}

double TSynEditPrintPreview::scale() const
{
    if (!engine_)
        return 1;
    const QSizeF page = engine_->pageSize();
    // The room is the viewport less a border on each side; std::max(1, ...) keeps the scale
    // positive when the window is smaller than the borders. For example, an 824-pixel-wide
    // viewport and an 800-unit-wide page give room 800 and a width scale of 1.0.
    const QSize room = viewport()->size() - QSize(2 * kBorder, 2 * kBorder);
    const double width = std::max(1, room.width()) / page.width();
    switch (mode_) {
    case TSynPreviewScale::WholePage:
        // The smaller of the two fits, so the whole page fits both ways.
        return std::min(width, std::max(1, room.height()) / page.height());
    case TSynPreviewScale::PageWidth:
        return width;
    case TSynPreviewScale::Percent:
        break;
    }
    return logicalDpiX() / TSynEditPrint::kLayoutDpi * percent_ / kPercentOfRealSize;
}

int TSynEditPrintPreview::ScalePercent() const
{
    // Inverts the Percent formula, so fitted modes also report their effective percentage, rounded
    // to the nearest whole number.
    return int(std::lround(scale() * TSynEditPrint::kLayoutDpi / logicalDpiX() * kPercentOfRealSize));
}

void TSynEditPrintPreview::setScaleMode(TSynPreviewScale mode)
{
    mode_ = mode;
    // Scroll ranges depend on the scale, so they are recomputed before the repaint.
    updateScrollBars();
    viewport()->update();
}

void TSynEditPrintPreview::setScalePercent(int percent)
{
    // Kept at 1 or more so the scale can never be zero or negative.
    percent_ = std::max(1, percent);
    setScaleMode(TSynPreviewScale::Percent);
}

QRectF TSynEditPrintPreview::pageRect() const
{
    if (!engine_)
        return {};
    const QSizeF size = engine_->pageSize() * scale();
    const QSize room = viewport()->size();
    // Centred while it fits, scrolled when it does not.
    const double x = size.width() + 2 * kBorder <= room.width() ? (room.width() - size.width()) / 2
                                                                : kBorder - horizontalScrollBar()->value();
    // When scrolled, a value of 0 puts the page kBorder from the near edge, and the maximum value
    // leaves kBorder beyond the far edge, matching the ranges in updateScrollBars.
    const double y = size.height() + 2 * kBorder <= room.height() ? (room.height() - size.height()) / 2
                                                                  : kBorder - verticalScrollBar()->value();
    return QRectF(QPointF(x, y), size);
}

void TSynEditPrintPreview::updateScrollBars()
{
    if (!engine_)
        return;
    const QSizeF size = engine_->pageSize() * scale();
    const QSize room = viewport()->size();
    // Range is the scaled size plus both borders minus the viewport, and 0 when the page fits;
    // this is the same test pageRect uses to centre.
    horizontalScrollBar()->setRange(0, std::max(0, int(size.width()) + 2 * kBorder - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(size.height()) + 2 * kBorder - room.height()));
    // One page step scrolls by a full screen.
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
}

void TSynEditPrintPreview::showPage(int page)
{
    const int count = PageCount();
    // With no pages, std::max(1, count) keeps the clamp's bounds valid and the page at 1.
    // PreviousPage on page 1 asks for 0 and stays on 1.
    page_ = std::clamp(page, 1, std::max(1, count));
    // A new page is shown from its top; the horizontal position is kept.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (count > 0)
        emit PreviewPage(page_);
}

void TSynEditPrintPreview::FirstPage()
{
    showPage(1);
}

void TSynEditPrintPreview::PreviousPage()
{
    showPage(page_ - 1);
}

void TSynEditPrintPreview::NextPage()
{
    showPage(page_ + 1);
}

void TSynEditPrintPreview::LastPage()
{
    showPage(PageCount());
}

void TSynEditPrintPreview::UpdatePreview()
{
    // Pages are laid out first so PageCount and pageSize are current before the scroll bars and
    // showPage use them.
    if (engine_)
        engine_->UpdatePages();
    updateScrollBars();
    showPage(1);
}

void TSynEditPrintPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!engine_)
        return;
    const QRectF page = pageRect();
    // Drawn before the page, so only the offset strip shows as a shadow.
    painter.fillRect(page.translated(kShadow, kShadow), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The clip keeps the engine's drawing inside the page. The translation comes before the scale,
    // so the offset stays in screen pixels while the engine paints in layout units from (0, 0).
    painter.setClipRect(page);
    painter.translate(page.topLeft());
    painter.scale(scale(), scale());
    engine_->PaintPage(painter, page_);
}

void TSynEditPrintPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitted modes change scale with the viewport size, so the ranges must follow every
    // resize.
    updateScrollBars();
}

void TSynEditPrintPreview::mousePressEvent(QMouseEvent* event)
{
    // Only the button is passed on, not the position.
    emit mouseClicked(event->button());
}

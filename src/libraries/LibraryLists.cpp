/*
 * Holds the list, button and painting classes of the library pages, and the rule that reads a
 * colour from a colour box line. TInsertList reports Enter and accepted drops as signals, and asks
 * its acceptsDrag function whether to take each drag. TDropToolButton takes only drags whose
 * source tag equals the one it was given. The two delegates draw fragment rows and colour cells,
 * and TColorBox lays the cells in a grid that it refits on every resize.
 */
#include "libraries/LibraryLists.h"

#include "base/DragData.h"
#include "base/PageParts.h"
#include "base/vopStrings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kCodeRowHeight = 16; // pixels
constexpr int kCodeTextIndent = 3;
constexpr int kColorColumns = 6;
constexpr int kColorRowHeight = 16;
constexpr int kSwatchInset = 2;
constexpr int kSelectedSwatchInset = 4;
const QColor kSilver(192, 192, 192);

// The line of an entry as its bytes.
std::string lineOf(const QModelIndex& index)
{
    const QByteArray bytes = index.data(pageparts::kLineBytesRole).toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

void TInsertList::keyPressEvent(QKeyEvent* event)
{
    // Both Return and the keypad Enter emit enterPressed and are not passed on to the list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TInsertList::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is judged by the same test as moving, so a drag can be refused from its first
    // moment.
    dragMoveEvent(event);
}

void TInsertList::dragMoveEvent(QDragMoveEvent* event)
{
    // A copy: a move would take the text out of the control it came from.
    if (acceptsDrag && acceptsDrag(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TInsertList::dropEvent(QDropEvent* event)
{
    // The test is made again at the drop; with no acceptsDrag set, every drop is ignored.
    if (!acceptsDrag || !acceptsDrag(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit dragDropped(event->mimeData());
}

TDropToolButton::TDropToolButton(const char* acceptedSource, QWidget* parent)
    : QToolButton(parent)
    , acceptedSource_(acceptedSource)
{
    setAcceptDrops(true);
}

void TDropToolButton::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags are matched by the source tag that DragData reads from their data, not by the widget
    // they came from.
    if (DragData::SourceOf(event->mimeData()) == acceptedSource_) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDropToolButton::dropEvent(QDropEvent* event)
{
    if (DragData::SourceOf(event->mimeData()) != acceptedSource_) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The carried path is passed on as it is; the receiving slot decides what to do with an empty
    // one.
    emit pathDropped(DragData::PathOf(event->mimeData()));
}

void TCodeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    if (selected)
        painter->fillRect(option.rect, option.palette.highlight());
    else
        painter->fillRect(option.rect, index.row() % 2 == 0 ? QColor(Qt::white) : kSilver);
    painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
    // Only the name part of the line is drawn; the whole line stays in the item's data.
    const std::string name = vopStrings::NamePart(lineOf(index));
    const QRect textRect = option.rect.adjusted(kCodeTextIndent, 0, 0, 0);
    // Clipping keeps a long name from spilling into the next row.
    painter->setClipRect(option.rect);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        QString::fromUtf8(name.data(), qsizetype(name.size())));
    painter->restore();
}

QSize TCodeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width comes from the base delegate; the height is fixed at 16 pixels whatever the font.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kCodeRowHeight);
}

void TColorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The rect is shrunk one pixel right and bottom so the frame's outline stays inside the cell.
    const QRect cell = option.rect.adjusted(0, 0, -1, -1);
    const bool marked = option.state.testFlag(QStyle::State_Selected) || option.state.testFlag(QStyle::State_HasFocus);
    // A selected or focused cell's swatch is inset 4 pixels instead of 2, so a wider white ring
    // marks it.
    const int inset = marked ? kSelectedSwatchInset : kSwatchInset;
    painter->save();
    painter->setPen(QColor(Qt::black));
    painter->setBrush(QColor(Qt::white));
    painter->drawRect(cell);
    painter->setBrush(libraries::LineColor(lineOf(index)));
    painter->drawRect(cell.adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

TColorBox::TColorBox(QWidget* parent)
    : TInsertList(parent)
{
    // Icon mode with left-to-right wrapping gives a grid, and static movement keeps cells from
    // being dragged around.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(0);
    setUniformItemSizes(true);
    setItemDelegate(new TColorCellDelegate(this));
    fitCells();
}

void TColorBox::resizeEvent(QResizeEvent* event)
{
    TInsertList::resizeEvent(event);
    fitCells();
}

void TColorBox::fitCells()
{
    // Six columns share the viewport: 300 pixels wide gives 50-pixel cells, while a viewport under
    // 36 pixels still gets cells 6 wide.
    const int width = std::max(kColorColumns, viewport()->width() / kColorColumns);
    // The grid is reset only when the width changes, which avoids a relayout on every resize.
    if (gridSize().width() != width)
        setGridSize(QSize(width, kColorRowHeight));
}

namespace libraries {

QColor LineColor(const std::string& line)
{
    constexpr std::size_t kDigitsFrom = 1, kDigits = 6;
    // The line needs its first character plus six more; a shorter line is white.
    if (line.size() < kDigitsFrom + kDigits)
        return Qt::white;
    const std::string digits = line.substr(kDigitsFrom, kDigits);
    // Any non-hex character among the six makes the line white, so stoul only ever sees six hex
    // digits.
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Qt::white;
    const unsigned long rgb = std::stoul(digits, nullptr, 16);
    // "#FF8000" gives red 255, green 128, blue 0.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

} // namespace libraries

/*
 * A frameless modal window holding a QListWidget of proposal words: setItems fills it and sizes
 * the window, placeAt moves it onto the screen, and the caller reads selectedItem once the dialog
 * is accepted. Key events of the list pass through eventFilter, which turns Enter and Escape into
 * accept and reject, and a double click accepts. Each row keeps its own bytes beside the shown
 * text, so selectedItem hands back exactly the string that was set.
 */
#include "platform/editor/CompletionForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed row height in pixels, set on every row as its size hint; fitToItems counts the window's
// height in these rows.
constexpr int kItemHeight = 16;
// The designed width, which the window never goes below.
constexpr int kDesignedWidth = 132;
constexpr int kDesignedHeight = 97;
// More items than this scroll.
constexpr int kMostRowsShown = 16;
// Blank space added on each side of the widest word when the width is fitted.
constexpr int kTextMargin = 8;
// Each word keeps its bytes, which the list shows as UTF-8.
constexpr int kBytesRole = Qt::UserRole;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TcompletionF::TcompletionF(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("completionF"));
    // Never shown on the borderless window; it names it to the desktop's
    // window lists and to screen readers.
    setWindowTitle(QStringLiteral("Proposals"));
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("list"));
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::Box);
    list->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    resize(kDesignedWidth, kDesignedHeight);
}

void TcompletionF::setItems(const std::vector<std::string>& items)
{
    list->clear();
    for (const std::string& item : items) {
        // The shown text is decoded from UTF-8, which may replace malformed bytes; the role set
        // below keeps the bytes themselves, and selectedItem reads those.
        auto* row = new QListWidgetItem(QString::fromUtf8(item.data(), qsizetype(item.size())), list);
        row->setData(kBytesRole, QByteArray(item.data(), qsizetype(item.size())));
        row->setSizeHint(QSize(0, kItemHeight));
    }
    // No current row and no selection, so selectedItem stays empty until the user picks a row.
    list->setCurrentRow(-1);
    list->clearSelection();
    fitToItems();
}

std::string TcompletionF::selectedItem() const
{
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    if (chosen.isEmpty())
        return {};
    const QByteArray bytes = chosen.front()->data(kBytesRole).toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void TcompletionF::fitToItems()
{
    int widest = 0;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
    // Example: 20 items give 16 rows, 256 pixels plus the frame, and the scroll bar's width is
    // added to the width; no items still leave one row's height. A widest word of 150 with a frame
    // of 2 in all gives 150 + 16 + 2 = 168 wide.
    const int rows = std::min(list->count(), kMostRowsShown);
    const int frame = 2 * list->frameWidth();
    const int scrollBar = list->count() > kMostRowsShown ? list->verticalScrollBar()->sizeHint().width() : 0;
    resize(std::max(kDesignedWidth, widest + 2 * kTextMargin + frame + scrollBar),
        std::max(kItemHeight, rows * kItemHeight) + frame);
}

void TcompletionF::placeAt(const QPoint& screenPoint)
{
    QPoint at = screenPoint;
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        const QRect room = screen->availableGeometry();
        // The upper bound is raised to the left edge when the window is wider than the room, since
        // std::clamp needs low <= high; such a window then starts at the left edge, and the same
        // holds for the top.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    move(at);
}

bool TcompletionF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != list || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Any other key goes on to the list, which moves through its rows.
    if (!isEnter(key) && key != Qt::Key_Escape)
        return false;
    // The press is swallowed: the window closes on the release.
    if (event->type() == QEvent::KeyRelease) {
        if (isEnter(key))
            accept();
        else
            reject();
    }
    return true;
}

#pragma once
// The list controls of the user libraries: lists whose entries go into the
// editor on a double-click or Enter, and drop targets that take drags from one
// control only.
#include <QListWidget>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <functional>

// A list whose Enter key (as a double-click) puts the current entry to use.
class TInsertList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    // Whether a drag may be dropped here (its data and its source control);
    // none: the list takes no drops.
    std::function<bool(const QMimeData* data, const QObject* source)> acceptsDrag;

signals:
    void enterPressed();
    void dragDropped(const QMimeData* data);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// A tool button that takes drops of the program's own drags from one control.
class TDropToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TDropToolButton(const char* acceptedSource, QWidget* parent = nullptr);

signals:
    // The path the drag carried.
    void pathDropped(const std::string& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::string acceptedSource_;
};

// The fragment list's rows: the fragment name only, on white and silver by turns.
class TCodeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The colour box's cells: a swatch of the line's colour in a white frame.
class TColorCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The colour box: its cells six to a row, whatever the width.
class TColorBox : public TInsertList {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitCells();
};

namespace libraries {

// The colour of a colour box line: its characters 2 to 7 as red, green and
// blue in hexadecimal; white when they are not.
QColor LineColor(const std::string& line);

} // namespace libraries

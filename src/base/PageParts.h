#pragma once
// Small helpers that every page of the window is built with.
#include <QApplication>
#include <QListWidget>
#include <QSplitter>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <vector>

namespace pageparts {

// A new control with the object name the program knows it by, and a hint.
template <typename Control> Control* named(const char* name, const char* hint = nullptr)
{
    auto* c = new Control;
    c->setObjectName(QString::fromLatin1(name));
    if (hint)
        c->setToolTip(QString::fromLatin1(hint));
    return c;
}

// A page holding the controls one below the other, without margins.
inline QWidget* column(const char* name, std::initializer_list<QWidget*> children)
{
    auto* page = new QWidget;
    if (name)
        page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : children)
        layout->addWidget(w);
    return page;
}

// Controls one below the other with movable borders that never collapse one.
inline QSplitter* verticalSplit(std::initializer_list<QWidget*> children, const QList<int>& sizes)
{
    auto* s = new QSplitter(Qt::Vertical);
    s->setChildrenCollapsible(false);
    for (QWidget* w : children)
        s->addWidget(w);
    s->setSizes(sizes);
    return s;
}

// The cursor says the program is busy until the work ends, however it ends.
class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(shape); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A list of user lines kept as their bytes, which are shown as UTF-8: what is
// read is written back unchanged, whatever its encoding.
constexpr int kLineBytesRole = Qt::UserRole;

inline void setByteLines(QListWidget& list, const std::vector<std::string>& lines)
{
    list.clear();
    for (const std::string& line : lines) {
        auto* item = new QListWidgetItem(QString::fromUtf8(line.data(), qsizetype(line.size())), &list);
        item->setData(kLineBytesRole, QByteArray(line.data(), qsizetype(line.size())));
    }
}

// An item's bytes: those it was given, or its text as UTF-8 when typed in.
inline std::string itemBytes(const QListWidgetItem& item)
{
    const QVariant kept = item.data(kLineBytesRole);
    const QByteArray bytes = kept.isValid() ? kept.toByteArray() : item.text().toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

inline std::vector<std::string> byteLines(const QListWidget& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(itemBytes(*list.item(i)));
    return lines;
}

} // namespace pageparts

#include "typeinfo/ModelTree.h"

#include <QTreeWidget>

namespace models {

namespace {

constexpr int kBytesRole = Qt::UserRole + 1;

QString shown(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void collect(const QTreeWidgetItem* item, int level, std::vector<std::pair<int, std::string>>& out)
{
    out.emplace_back(level, NodeText(item));
    for (int k = 0; k < item->childCount(); ++k)
        collect(item->child(k), level + 1, out);
}

} // namespace

QTreeWidgetItem* NewNode(const std::string& text)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, shown(text));
    item->setData(0, kBytesRole, QByteArray(text.data(), qsizetype(text.size())));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

std::string NodeText(const QTreeWidgetItem* item)
{
    // The bytes as read, unless the text shown was edited since.
    const QByteArray bytes = item->data(0, kBytesRole).toByteArray();
    const std::string raw(bytes.constData(), size_t(bytes.size()));
    if (item->text(0) == shown(raw))
        return raw;
    return item->text(0).toStdString();
}

void FillTree(QTreeWidget* tree, const ModelRead& read)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(read.nodes.size());
    QList<QTreeWidgetItem*> top;
    for (const ModelNode& n : read.nodes) {
        QTreeWidgetItem* item = NewNode(n.text);
        if (n.parent < 0)
            top.append(item);
        else
            items[size_t(n.parent)]->addChild(item);
        items.push_back(item);
    }
    tree->addTopLevelItems(top);
    tree->setUpdatesEnabled(true);
}

std::string TreeText(const QTreeWidget* tree)
{
    std::vector<std::pair<int, std::string>> nodes;
    for (int k = 0; k < tree->topLevelItemCount(); ++k)
        collect(tree->topLevelItem(k), 0, nodes);
    return WriteModel(nodes);
}

} // namespace models

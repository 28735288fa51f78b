#include "xml/XmlTreeWalk.h"

#include <QTreeWidget>

#include <vector>

namespace xmltree {

namespace {

int placeAmongSiblings(QTreeWidget& tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    return parent ? parent->indexOfChild(item) : tree.indexOfTopLevelItem(item);
}

// A position in display order. It keeps the places of the item and its
// parents, so that stepping on costs no search among long lists of siblings.
class Walker {
public:
    Walker(QTreeWidget& tree, QTreeWidgetItem* start, const Populate& populate)
        : tree_(tree)
        , populate_(populate)
        , item_(start)
    {
        for (QTreeWidgetItem* up = start; up; up = up->parent())
            places_.insert(places_.begin(), placeAmongSiblings(tree, up));
    }

    QTreeWidgetItem* next()
    {
        populate_(item_);
        if (item_->childCount() > 0) {
            places_.push_back(0);
            return item_ = item_->child(0);
        }
        while (item_) {
            QTreeWidgetItem* parent = item_->parent();
            const int count = parent ? parent->childCount() : tree_.topLevelItemCount();
            int& place = places_.back();
            if (place + 1 < count) {
                ++place;
                return item_ = parent ? parent->child(place) : tree_.topLevelItem(place);
            }
            places_.pop_back();
            item_ = parent;
        }
        return nullptr;
    }

private:
    QTreeWidget& tree_;
    const Populate& populate_;
    QTreeWidgetItem* item_;
    std::vector<int> places_;
};

// The last item of the subtree in display order that `accept` takes.
QTreeWidgetItem* lastIn(QTreeWidgetItem* item, const Populate& populate, const Accept& accept)
{
    populate(item);
    for (int i = item->childCount() - 1; i >= 0; --i)
        if (QTreeWidgetItem* found = lastIn(item->child(i), populate, accept))
            return found;
    return accept(item) ? item : nullptr;
}

} // namespace

QTreeWidgetItem* nextMatching(QTreeWidget& tree, QTreeWidgetItem* from, const Populate& populate, const Accept& accept)
{
    Walker walker(tree, from, populate);
    for (QTreeWidgetItem* item = walker.next(); item; item = walker.next())
        if (accept(item))
            return item;
    return nullptr;
}

QTreeWidgetItem* previousMatching(
    QTreeWidget& tree, QTreeWidgetItem* from, const Populate& populate, const Accept& accept)
{
    for (QTreeWidgetItem* item = from; item; item = item->parent()) {
        QTreeWidgetItem* parent = item->parent();
        for (int i = placeAmongSiblings(tree, item) - 1; i >= 0; --i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : tree.topLevelItem(i);
            if (QTreeWidgetItem* found = lastIn(sibling, populate, accept))
                return found;
        }
        if (parent && accept(parent))
            return parent;
    }
    return nullptr;
}

QTreeWidgetItem* walkFrom(
    QTreeWidget& tree, int first, const Populate& populate, const std::function<bool(QTreeWidgetItem*, int)>& visit)
{
    if (tree.topLevelItemCount() == 0)
        return nullptr;
    Walker walker(tree, tree.topLevelItem(0), populate);
    int place = 0;
    for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = walker.next(), ++place)
        if (place >= first && visit(item, place))
            return item;
    return nullptr;
}

} // namespace xmltree

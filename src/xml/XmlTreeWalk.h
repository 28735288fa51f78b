#pragma once
// Walks over a tree view in display order (every item, shown or folded),
// making the items below an item when the walk first reaches it.
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace xmltree {

using Populate = std::function<void(QTreeWidgetItem*)>;
using Accept = std::function<bool(QTreeWidgetItem*)>;

// The first item after `from` in display order that `accept` takes.
QTreeWidgetItem* nextMatching(QTreeWidget& tree, QTreeWidgetItem* from, const Populate& populate, const Accept& accept);
// The last item before `from` in display order that `accept` takes.
QTreeWidgetItem* previousMatching(
    QTreeWidget& tree, QTreeWidgetItem* from, const Populate& populate, const Accept& accept);
// Hands each item from the one at place `first` in display order on, with its
// place, to `visit` until it returns true; that item, or null.
QTreeWidgetItem* walkFrom(
    QTreeWidget& tree, int first, const Populate& populate, const std::function<bool(QTreeWidgetItem*, int)>& visit);

} // namespace xmltree

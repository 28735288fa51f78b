#pragma once
// Model files shown in a tree view: node texts keep their bytes unless the user
// edits them in place.
#include "typeinfo/ModelFile.h"

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace models {

// A new node (editable in place) showing these bytes.
QTreeWidgetItem* NewNode(const std::string& text);
// The node's own text as bytes.
std::string NodeText(const QTreeWidgetItem* item);
// Empties the tree and fills it with the nodes read; none is expanded.
void FillTree(QTreeWidget* tree, const ModelRead& read);
// The tree in the model file format.
std::string TreeText(const QTreeWidget* tree);

} // namespace models

#pragma once
// Edits that keep a document's layout. Whitespace that only lays out the
// markup (the line breaks and indentation between elements) is not shown in
// the tree; it goes with the node it stands before when that node is deleted
// or moved, and a new element is indented like its siblings. Whitespace that
// is content (mixed content, <pre>, xml:space="preserve") is never touched.
#include "platform/xmldom/XmlDom.h"

#include <vector>

namespace xmllayout {

// The children the tree shows: all but the whitespace that lays out markup.
std::vector<xmldom::Node> shownChildren(const xmldom::Node& node);
bool hasShownChildren(const xmldom::Node& node);

// `child` after the last child of `parent`, indented like the one before.
xmldom::Node appendLikeSiblings(xmldom::Document& doc, const xmldom::Node& parent, const xmldom::Node& child);
// `child` just before `before`, indented like it.
xmldom::Node insertLikeSiblings(xmldom::Document& doc, const xmldom::Node& before, const xmldom::Node& child);
// Takes the node out of its parent, with the indentation in front of it.
void removeWithLayout(const xmldom::Node& node);

} // namespace xmllayout

#include "xml/XmlLayout.h"

#include "base/vopStrings.h"

namespace xmllayout {

namespace {

using xmldom::Node;
using xmldom::NodeType;

// Whitespace in there is the document's text, whatever it looks like.
const char* const kPreformatted = "pre";

std::string localName(const Node& element)
{
    const std::string name = element.nodeName();
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool hasCharacterData(const Node& element)
{
    for (const Node& child : element.childNodes()) {
        const NodeType type = child.nodeType();
        if ((type == NodeType::Text && !child.isWhitespace()) || type == NodeType::CDataSection
            || type == NodeType::EntityReference)
            return true;
    }
    return false;
}

// An element whose whitespace children only lay out its markup.
bool laysOutMarkup(const Node& element)
{
    return element.nodeType() == NodeType::Element && !element.preservesSpace()
        && !vopStrings::SameText(localName(element), kPreformatted) && !hasCharacterData(element);
}

} // namespace

std::vector<Node> shownChildren(const Node& node)
{
    const bool whitespaceShows = node.preservesSpace();
    std::vector<Node> shown;
    for (const Node& child : node.childNodes())
        if (whitespaceShows || !child.isWhitespace())
            shown.push_back(child);
    return shown;
}

bool hasShownChildren(const Node& node)
{
    if (node.preservesSpace())
        return node.hasChildNodes();
    for (Node child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        if (!child.isWhitespace())
            return true;
    return false;
}

Node appendLikeSiblings(xmldom::Document& doc, const Node& parent, const Node& child)
{
    Node parentNode = parent;
    if (!laysOutMarkup(parent))
        return parentNode.appendChild(child);
    const std::vector<Node> children = parent.childNodes();
    std::size_t last = children.size();
    while (last > 0 && children[last - 1].isWhitespace())
        --last;
    // `last` is one past the last child that is not whitespace.
    if (last < 2 || !children[last - 2].isWhitespace())
        return parentNode.appendChild(child);
    const Node before = last < children.size() ? children[last] : Node();
    parentNode.insertBefore(doc.createTextNode(children[last - 2].nodeValue()), before);
    return parentNode.insertBefore(child, before);
}

Node insertLikeSiblings(xmldom::Document& doc, const Node& before, const Node& child)
{
    Node parent = before.parentNode();
    const Node indentation = before.previousSibling();
    const Node added = parent.insertBefore(child, before);
    if (laysOutMarkup(parent) && indentation.isWhitespace())
        parent.insertBefore(doc.createTextNode(indentation.nodeValue()), before);
    return added;
}

void removeWithLayout(const Node& node)
{
    Node parent = node.parentNode();
    const Node indentation = node.previousSibling();
    const bool withIndentation = laysOutMarkup(parent) && indentation.isWhitespace();
    parent.removeChild(node);
    if (withIndentation)
        parent.removeChild(indentation);
}

} // namespace xmllayout

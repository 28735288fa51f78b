#pragma once
// A small XML document object model over libxml2, with XSLT over libxslt.
// Texts are UTF-8 byte strings. Loading never reaches the network and never
// reads a file other than the one asked for: external entities and DTDs are
// not fetched. Every text node is kept, whitespace between elements included,
// and the document is written back as it was loaded plus its edits.
// Every failure throws DomError with a message for the user.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace xmldom {

class SourceLayout;

class DomError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kinds of node, numbered as the DOM numbers them.
enum class NodeType {
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDataSection = 4,
    EntityReference = 5,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    Other = 0,
};

class Document;

// A reference to a node of a document. A node taken out of its document by
// removeChild or replaceChild stays valid as long as the document keeps its
// content (until it loads another); so do references to it.
class Node {
public:
    Node() = default;
    bool isNull() const { return node_ == nullptr; }
    bool operator==(const Node& other) const = default;

    // The element's tag name, "#text", "#cdata-section", "#comment", an
    // attribute's or a processing instruction's name.
    std::string nodeName() const;
    NodeType nodeType() const;
    // The text of a text, CDATA, comment or attribute node; empty for an element.
    std::string nodeValue() const;
    void setNodeValue(const std::string& value);
    Node parentNode() const;
    Node firstChild() const;
    Node previousSibling() const;
    Node nextSibling() const;
    std::vector<Node> childNodes() const;
    bool hasChildNodes() const;
    // An element's attributes in document order (empty for other nodes).
    std::vector<Node> attributes() const;

    // A node of another document is copied into this one first; each returns
    // the node now in the tree.
    Node appendChild(const Node& child);
    Node insertBefore(const Node& child, const Node& before);
    Node replaceChild(const Node& newChild, const Node& oldChild);
    Node removeChild(const Node& child);
    Node cloneNode(bool deep) const;
    // The node's markup.
    std::string xml() const;

    // A text node of blanks only (spaces, tabs, line breaks).
    bool isWhitespace() const;
    // Whether whitespace inside this element is its content: xml:space says
    // so, or it is a style sheet's xsl:text.
    bool preservesSpace() const;
    // This node was made from `original` (parsed from its markup, say);
    // where the two agree node for node, it is written as `original` was.
    void adoptLayoutOf(const Node& original);

    // On elements.
    std::string getAttribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    void removeAttribute(const std::string& name);

private:
    friend class Document;
    explicit Node(_xmlNode* node)
        : node_(node)
    {
    }
    Document& owner() const;
    void requireElement() const;
    _xmlNode* node_ = nullptr;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Replace the content by the file's (the text's). On a parse error the
    // content stays as it was and DomError names the line and column.
    void load(const std::string& path);
    void loadXML(const std::string& text);
    // The whole document as markup, in the document's own encoding: the
    // text it was loaded from, with the edits written in.
    std::string xml() const;

    Node documentElement() const;
    Node createElement(const std::string& name);
    Node createTextNode(const std::string& text);
    Node createCDATASection(const std::string& text);

    // The result of applying the style sheet to this document, as the style
    // sheet's output method writes it. The transform may neither write files
    // nor use the network.
    std::string transformNode(const Document& stylesheet) const;

    // True once the content changed after it was loaded, created or saved.
    bool modified() const { return modified_; }
    // The content is now what its file holds.
    void markSaved() { modified_ = false; }

private:
    friend class Node;
    void replaceContent(_xmlDoc* doc, std::optional<std::string> source);
    void mapSource();
    void touched();
    void adopt(_xmlNode* orphan);
    _xmlNode* imported(const Node& node);

    _xmlDoc* doc_ = nullptr;
    // Nodes taken out of the tree, freed with the content they came from.
    std::vector<_xmlNode*> orphans_;
    // The text the content was parsed from; empty for a made document.
    std::optional<std::string> source_;
    // The same in UTF-8, when it is in another encoding.
    std::optional<std::string> utf8Source_;
    // Where its nodes stand in it; null when they could not be found there.
    std::unique_ptr<SourceLayout> layout_;
    bool edited_ = false; // since it was loaded
    bool modified_ = false; // since it was loaded or saved
};

} // namespace xmldom

#include "platform/xmldom/XmlDom.h"

#include "platform/text/CodePages.h"
#include "platform/xmldom/SourceLayout.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>

namespace xmldom {

namespace {

// Entities are kept as references, never replaced or fetched, and no DTD is
// loaded, so a document cannot pull in another file; the network is off.
// Without XML_PARSE_HUGE libxml2 also refuses entity amplification and
// excessive nesting, so hostile input fails with a message, not by
// exhausting memory or the stack.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT;

const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::string S(const xmlChar* s)
{
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// A string libxml2 allocated, freed after it is copied.
std::string taken(xmlChar* s)
{
    std::string copy = S(s);
    xmlFree(s);
    return copy;
}

std::string trimmed(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The first error of a parse: the one the user can do something about.
struct ParseErrors {
    std::string first;
    bool fatal = false;
};

void collectParseError(void* data, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(data);
    auto* errors = static_cast<ParseErrors*>(ctxt->_private);
    if (!errors || !error)
        return;
    const bool fatal = error->level >= XML_ERR_FATAL;
    if (!errors->first.empty() && (errors->fatal || !fatal))
        return;
    errors->first = "Line " + std::to_string(error->line) + ", column " + std::to_string(error->int2) + ": "
        + trimmed(error->message ? error->message : "XML error");
    errors->fatal = fatal;
}

bool isBlank(const xmlChar* text)
{
    for (const xmlChar* p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            return false;
    return true;
}

bool hasName(const xmlNode* node, const char* name, const char* nsHref)
{
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 && node->ns && node->ns->href
        && std::strcmp(reinterpret_cast<const char*>(node->ns->href), nsHref) == 0;
}

// No real document has an element with this many attributes, and the parser's
// time grows with the square of their number (minutes for 100,000).
constexpr std::size_t kMaxAttributes = 10000;

// Past a comment, CDATA section or processing instruction starting at `i`;
// `i` itself when none starts there.
std::size_t pastUnparsed(std::string_view text, std::size_t i, std::size_t& line)
{
    static constexpr std::pair<std::string_view, std::string_view> kSkipped[]
        = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };
    for (const auto& [open, close] : kSkipped) {
        if (text.compare(i, open.size(), open) != 0)
            continue;
        const std::size_t end = std::min(text.find(close, i + open.size()), text.size());
        line += std::size_t(std::count(text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(end), '\n'));
        return end;
    }
    return i;
}

// Refuses, before the parser sees it, a text with an element that has more
// attributes than any real document: counted as the "=" of each start tag.
void refuseCrowdedElements(std::string_view text)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t past = pastUnparsed(text, i, line); past != i) {
            i = past;
            continue;
        }
        if (text[i] == '\n')
            ++line;
        if (text[i] != '<')
            continue;
        const std::size_t tagLine = line;
        std::size_t count = 0;
        char quote = 0;
        for (++i; i < text.size() && (quote || (text[i] != '>' && text[i] != '<')); ++i) {
            const char c = text[i];
            line += c == '\n';
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else
                count += c == '=';
        }
        if (count > kMaxAttributes)
            throw DomError("Line " + std::to_string(tagLine) + ": an element has more than "
                + std::to_string(kMaxAttributes) + " attributes, more than any document this program opens");
        if (i < text.size() && text[i] == '<')
            --i;
    }
}

xmlDoc* parse(const char* bytes, std::size_t size, const std::string& url)
{
    if (size > std::size_t(INT32_MAX))
        throw DomError("The XML text is too large");
    refuseCrowdedElements(std::string_view(bytes, size));
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw DomError("Out of memory");
    ParseErrors errors;
    ctxt->_private = &errors;
    ctxt->sax->serror = collectParseError;
    xmlDoc* doc
        = xmlCtxtReadMemory(ctxt, bytes, int(size), url.empty() ? nullptr : url.c_str(), nullptr, kParseOptions);
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    if (doc && wellFormed && xmlDocGetRootElement(doc))
        return doc;
    xmlFreeDoc(doc);
    throw DomError(errors.first.empty() ? std::string("The text is not an XML document") : errors.first);
}

std::string qualifiedName(const xmlNode* node)
{
    std::string name = S(node->name);
    if (node->ns && node->ns->prefix)
        name = S(node->ns->prefix) + ":" + name;
    return name;
}

xmlAttr* findAttribute(const xmlNode* element, const std::string& name)
{
    for (xmlAttr* a = element->properties; a; a = a->next)
        if (qualifiedName(reinterpret_cast<const xmlNode*>(a)) == name)
            return a;
    return nullptr;
}

void requireName(const std::string& name)
{
    if (name.empty() || xmlValidateName(X(name), 0) != 0)
        throw DomError("\"" + name + "\" is not a valid XML name");
}

bool canHaveChildren(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

const char* kindName(const xmlNode* node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_ATTRIBUTE_NODE:
        return "attribute";
    default:
        return "this kind";
    }
}

// Puts a parentless node into `parent`'s children before `before` (at the end
// when null). libxml2's own calls merge adjacent text nodes and free one of
// them, which would leave references to it dangling; this never merges.
void link(xmlNode* parent, xmlNode* node, xmlNode* before)
{
    node->parent = parent;
    node->next = before;
    node->prev = before ? before->prev : parent->last;
    if (node->prev)
        node->prev->next = node;
    else
        parent->children = node;
    if (before)
        before->prev = node;
    else
        parent->last = node;
}

// Silences libxml2's and libxslt's generic error output while a style sheet
// is compiled and applied, keeping the first message.
struct GenericErrors {
    std::string first;
    static void collect(void* data, const char* format, ...)
    {
        auto* self = static_cast<GenericErrors*>(data);
        if (!self->first.empty())
            return;
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        self->first = trimmed(buffer);
    }
    GenericErrors()
    {
        xmlSetGenericErrorFunc(this, &GenericErrors::collect);
        xsltSetGenericErrorFunc(this, &GenericErrors::collect);
    }
    ~GenericErrors()
    {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
};

xsltDocLoaderFunc libxsltLoader = nullptr;

// Documents a style sheet includes, imports or reads with document() are
// loaded like any other: no entity replaced or fetched, no network.
xmlDocPtr safeLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt, xsltLoadType type)
{
    options = (options | XML_PARSE_NONET) & ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID);
    return libxsltLoader(uri, dict, options, ctxt, type);
}

void installSafeLoader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        libxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(safeLoader);
    });
}

// What a transform may not do: write files, make folders, use the network.
struct TransformPrefs {
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    TransformPrefs()
    {
        for (xsltSecurityOption o : { XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                 XSLT_SECPREF_WRITE_NETWORK })
            xsltSetSecurityPrefs(prefs, o, xsltSecurityForbid);
    }
    ~TransformPrefs() { xsltFreeSecurityPrefs(prefs); }
};

// The whole document as libxml2 writes it, in the encoding given or its own.
std::string dumped(xmlDoc* doc, const char* encoding)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, encoding, 0);
    std::string text(reinterpret_cast<const char*>(bytes), bytes ? std::size_t(size) : 0);
    xmlFree(bytes);
    return text;
}

bool readsBack(const std::string& text)
{
    try {
        xmlFreeDoc(parse(text.data(), text.size(), {}));
        return true;
    } catch (const DomError&) {
        return false;
    }
}

// Substitutions of entity references a transform makes at the most: far
// beyond any real document's, reached only by an entity bomb.
constexpr std::size_t kMaxEntitySubstitutions = 100000;

// What a reference to one of the document's own entities stands for, as
// nodes; null for an entity the document does not define itself.
xmlNode* expansion(xmlDoc* doc, const xmlNode* reference)
{
    xmlEntity* entity = xmlGetDocEntity(doc, reference->name);
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content)
        return nullptr;
    xmlNode* list = nullptr;
    if (xmlParseBalancedChunkMemory(doc, nullptr, nullptr, 0, entity->content, &list) != 0) {
        xmlFreeNodeList(list);
        return nullptr;
    }
    return list;
}

// The document as xsltproc reads it, entities replaced. A copy: libxslt also
// strips the blanks the style sheet asks it to strip out of the document it
// is given, freeing nodes the editor refers to.
xmlDoc* documentForTransform(xmlDoc* doc)
{
    xmlDoc* copy = xmlCopyDoc(doc, 1);
    if (!copy)
        throw DomError("Out of memory");
    SourceLayout::forgetAll(xmlDocGetRootElement(copy)); // the field is libxslt's to use
    std::size_t substitutions = 0;
    std::vector<xmlNode*> open;
    for (xmlNode* c = copy->children; c; c = c->next)
        open.push_back(c);
    while (!open.empty()) {
        xmlNode* node = open.back();
        open.pop_back();
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNode* c = node->children; c; c = c->next)
                open.push_back(c);
            continue;
        }
        if (node->type != XML_ENTITY_REF_NODE)
            continue;
        xmlNode* list = expansion(copy, node);
        if (list && ++substitutions > kMaxEntitySubstitutions) {
            xmlFreeNodeList(list);
            xmlFreeDoc(copy);
            throw DomError("The document's entities expand too far to be transformed");
        }
        for (xmlNode* c = list; c;) {
            xmlNode* next = c->next;
            c->next = c->prev = c->parent = nullptr;
            open.push_back(xmlAddPrevSibling(node, c));
            c = next;
        }
        if (list) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
    }
    return copy;
}

} // namespace

// --- Node ---

Document& Node::owner() const
{
    return *static_cast<Document*>(node_->doc->_private);
}

void Node::requireElement() const
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        throw DomError("The node is not an element");
}

std::string Node::nodeName() const
{
    if (!node_)
        return {};
    switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return qualifiedName(node_);
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
        return S(node_->name);
    case XML_DOCUMENT_NODE:
        return "#document";
    default:
        return kindName(node_);
    }
}

NodeType Node::nodeType() const
{
    // libxml2 numbers the kinds of node as the DOM does.
    if (!node_)
        return NodeType::Other;
    switch (node_->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
        return NodeType(node_->type);
    default:
        return NodeType::Other;
    }
}

std::string Node::nodeValue() const
{
    if (!node_ || node_->type == XML_ELEMENT_NODE || node_->type == XML_DOCUMENT_NODE
        || node_->type == XML_ENTITY_REF_NODE)
        return {};
    return taken(xmlNodeGetContent(node_));
}

void Node::setNodeValue(const std::string& value)
{
    if (!node_)
        return;
    switch (node_->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(node_, X(value)); // kept as given: these nodes hold no markup
        SourceLayout::forget(node_);
        break;
    case XML_ATTRIBUTE_NODE: {
        auto* a = reinterpret_cast<xmlAttr*>(node_);
        if (owner().layout_)
            owner().layout_->attributeChanged(a);
        xmlSetNsProp(a->parent, a->ns, a->name, X(value));
        break;
    }
    default:
        throw DomError("The value of an element cannot be set");
    }
    owner().touched();
}

Node Node::parentNode() const
{
    return Node(node_ ? node_->parent : nullptr);
}

Node Node::firstChild() const
{
    return Node(hasChildNodes() ? node_->children : nullptr);
}

Node Node::previousSibling() const
{
    return Node(node_ && node_->type != XML_ATTRIBUTE_NODE ? node_->prev : nullptr);
}

Node Node::nextSibling() const
{
    return Node(node_ && node_->type != XML_ATTRIBUTE_NODE ? node_->next : nullptr);
}

std::vector<Node> Node::childNodes() const
{
    std::vector<Node> list;
    if (node_ && node_->type != XML_ATTRIBUTE_NODE && node_->type != XML_ENTITY_REF_NODE)
        for (xmlNode* c = node_->children; c; c = c->next)
            list.push_back(Node(c));
    return list;
}

bool Node::hasChildNodes() const
{
    return node_ && node_->type != XML_ATTRIBUTE_NODE && node_->type != XML_ENTITY_REF_NODE
        && node_->children != nullptr;
}

std::vector<Node> Node::attributes() const
{
    std::vector<Node> list;
    if (node_ && node_->type == XML_ELEMENT_NODE)
        for (xmlAttr* a = node_->properties; a; a = a->next)
            list.push_back(Node(reinterpret_cast<xmlNode*>(a)));
    return list;
}

Node Node::appendChild(const Node& child)
{
    return insertBefore(child, Node());
}

Node Node::insertBefore(const Node& child, const Node& before)
{
    if (!node_ || child.isNull())
        throw DomError("No node to insert");
    if (!canHaveChildren(node_))
        throw DomError(std::string("A node of type ") + kindName(node_) + " cannot have child nodes");
    if (!before.isNull() && before.node_->parent != node_)
        throw DomError("The reference node is not a child of this node");
    xmlNode* added = owner().imported(child);
    if (added->type == XML_ATTRIBUTE_NODE || added->type == XML_DOCUMENT_NODE)
        throw DomError("This kind of node cannot be a child");
    for (xmlNode* up = node_; up; up = up->parent)
        if (up == added)
            throw DomError("A node cannot be inserted into itself or one of its descendants");
    if (added == before.node_)
        return Node(added);
    if (added->parent)
        xmlUnlinkNode(added);
    else
        std::erase(owner().orphans_, added);
    link(node_, added, before.node_);
    owner().touched();
    return Node(added);
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild)
{
    if (oldChild.isNull() || oldChild.node_->parent != node_)
        throw DomError("The node to replace is not a child of this node");
    Node added = insertBefore(newChild, oldChild);
    removeChild(oldChild);
    return added;
}

Node Node::removeChild(const Node& child)
{
    if (!node_ || child.isNull() || child.node_->parent != node_)
        throw DomError("The node is not a child of this node");
    xmlUnlinkNode(child.node_);
    owner().adopt(child.node_);
    owner().touched();
    return child;
}

Node Node::cloneNode(bool deep) const
{
    if (!node_)
        return {};
    constexpr int kWithChildren = 1, kWithoutChildren = 2; // libxml2's "extended" argument
    xmlNode* copy = xmlDocCopyNode(node_, node_->doc, deep ? kWithChildren : kWithoutChildren);
    if (!copy)
        throw DomError("The node cannot be copied");
    owner().adopt(copy);
    SourceLayout::forgetAll(copy);
    if (owner().layout_)
        owner().layout_->carry(node_, copy);
    return Node(copy);
}

std::string Node::xml() const
{
    if (!node_)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node_->doc, node_, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), std::size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

bool Node::isWhitespace() const
{
    return node_ && node_->type == XML_TEXT_NODE && node_->content && *node_->content && isBlank(node_->content);
}

bool Node::preservesSpace() const
{
    return node_ && node_->type == XML_ELEMENT_NODE
        && (xmlNodeGetSpacePreserve(node_) == 1 || hasName(node_, "text", "http://www.w3.org/1999/XSL/Transform"));
}

void Node::adoptLayoutOf(const Node& original)
{
    if (node_ && !original.isNull() && original.node_->doc == node_->doc && owner().layout_)
        owner().layout_->carry(original.node_, node_);
}

std::string Node::getAttribute(const std::string& name) const
{
    requireElement();
    xmlAttr* a = findAttribute(node_, name);
    return a ? taken(xmlNodeGetContent(reinterpret_cast<xmlNode*>(a))) : std::string();
}

void Node::setAttribute(const std::string& name, const std::string& value)
{
    requireElement();
    if (xmlAttr* a = findAttribute(node_, name)) {
        if (owner().layout_)
            owner().layout_->attributeChanged(a);
        xmlSetNsProp(node_, a->ns, a->name, X(value));
    } else {
        requireName(name);
        xmlNewProp(node_, X(name), X(value));
    }
    owner().touched();
}

void Node::removeAttribute(const std::string& name)
{
    requireElement();
    if (xmlAttr* a = findAttribute(node_, name)) {
        if (owner().layout_)
            owner().layout_->attributeRemoved(a);
        xmlRemoveProp(a);
        owner().touched();
    }
}

// --- Document ---

Document::Document()
{
    xmlDoc* empty = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!empty)
        throw DomError("Out of memory");
    replaceContent(empty, std::nullopt);
}

Document::~Document()
{
    for (xmlNode* orphan : orphans_)
        xmlFreeNode(orphan);
    xmlFreeDoc(doc_);
}

void Document::replaceContent(xmlDoc* doc, std::optional<std::string> source)
{
    for (xmlNode* orphan : orphans_)
        xmlFreeNode(orphan);
    orphans_.clear();
    xmlFreeDoc(doc_);
    doc_ = doc;
    doc_->_private = this;
    source_ = std::move(source);
    mapSource();
    edited_ = !source_;
    modified_ = false;
}

// The text in UTF-8 when it is in another encoding that turns into UTF-8 and
// back into the same bytes; the nodes' places in it.
void Document::mapSource()
{
    layout_.reset();
    utf8Source_.reset();
    if (!source_)
        return;
    if (!doc_->encoding || xmlStrcasecmp(doc_->encoding, X("UTF-8")) == 0) {
        layout_ = SourceLayout::map(doc_, *source_);
        return;
    }
    const char* encoding = reinterpret_cast<const char*>(doc_->encoding);
    utf8Source_ = codepage::Convert(*source_, encoding, "UTF-8");
    if (utf8Source_ && codepage::Convert(*utf8Source_, "UTF-8", encoding) == source_)
        layout_ = SourceLayout::map(doc_, *utf8Source_);
}

void Document::touched()
{
    edited_ = modified_ = true;
}

void Document::adopt(xmlNode* orphan)
{
    orphans_.push_back(orphan);
}

// The node itself when it is this document's, else a deep copy made here
// (parentless, like a node just created).
xmlNode* Document::imported(const Node& node)
{
    xmlNode* n = node.node_;
    if (n->doc != doc_) {
        n = xmlDocCopyNode(n, doc_, 1);
        if (!n)
            throw DomError("The node cannot be copied");
        adopt(n);
        SourceLayout::forgetAll(n); // places in the other document's text
    }
    return n;
}

void Document::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DomError("Cannot open file " + path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw DomError("Cannot read file " + path);
    try {
        replaceContent(parse(text.data(), text.size(), path), text);
    } catch (const DomError& e) {
        throw DomError(path + ": " + e.what());
    }
}

void Document::loadXML(const std::string& text)
{
    replaceContent(parse(text.data(), text.size(), {}), text);
}

std::string Document::xml() const
{
    if (source_ && !edited_)
        return *source_;
    if (layout_) {
        const auto text = layout_->write(doc_, utf8Source_ ? *utf8Source_ : *source_);
        if (text && !utf8Source_)
            return std::move(*text);
        // A character the encoding has no byte for is written as a reference
        // by libxml2 below.
        if (text)
            if (auto encoded = codepage::Convert(*text, "UTF-8", reinterpret_cast<const char*>(doc_->encoding)))
                return std::move(*encoded);
    }
    // Written anew as a whole, without indenting anything, in its own
    // encoding unless that one cannot be read back (UTF-7 encodes the markup
    // itself), with the line breaks of the text it came from (unless that is
    // UTF-16: every line break would need its own encoding).
    std::string text = dumped(doc_, nullptr);
    if (!readsBack(text))
        text = dumped(doc_, "UTF-8");
    if (source_ && text.find('\0') == std::string::npos)
        text = SourceLayout::withLineBreaks(text, SourceLayout::lineBreakOf(*source_));
    return text;
}

Node Document::documentElement() const
{
    return Node(xmlDocGetRootElement(doc_));
}

Node Document::createElement(const std::string& name)
{
    requireName(name);
    xmlNode* node = xmlNewDocNode(doc_, nullptr, X(name), nullptr);
    if (!node)
        throw DomError("Out of memory");
    adopt(node);
    return Node(node);
}

Node Document::createTextNode(const std::string& text)
{
    xmlNode* node = xmlNewDocText(doc_, X(text));
    if (!node)
        throw DomError("Out of memory");
    adopt(node);
    return Node(node);
}

Node Document::createCDATASection(const std::string& text)
{
    xmlNode* node = xmlNewCDataBlock(doc_, X(text), int(text.size()));
    if (!node)
        throw DomError("Out of memory");
    adopt(node);
    return Node(node);
}

std::string Document::transformNode(const Document& stylesheet) const
{
    installSafeLoader();
    GenericErrors errors;
    auto failed
        = [&errors](const char* what) { return DomError(errors.first.empty() ? std::string(what) : errors.first); };
    // The compiled style sheet owns the document it is made of.
    xmlDoc* copy = xmlCopyDoc(stylesheet.doc_, 1);
    if (!copy)
        throw DomError("Out of memory");
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    if (!style) {
        xmlFreeDoc(copy);
        throw failed("The document is not a valid style sheet");
    }
    xmlDoc* source = nullptr;
    try {
        source = documentForTransform(doc_);
    } catch (const DomError&) {
        xsltFreeStylesheet(style);
        throw;
    }
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, source);
    TransformPrefs prefs;
    xmlDoc* result = nullptr;
    if (ctxt) {
        xsltSetCtxtSecurityPrefs(prefs.prefs, ctxt);
        result = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, ctxt);
        if (ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED) {
            xmlFreeDoc(result);
            result = nullptr;
        }
        xsltFreeTransformContext(ctxt);
    }
    std::string text;
    bool written = false;
    if (result) {
        xmlChar* bytes = nullptr;
        int size = 0;
        written = xsltSaveResultToString(&bytes, &size, result, style) == 0;
        if (bytes)
            text.assign(reinterpret_cast<const char*>(bytes), std::size_t(size));
        xmlFree(bytes);
        xmlFreeDoc(result);
    }
    xsltFreeStylesheet(style);
    xmlFreeDoc(source);
    if (!written)
        throw failed("The transformation failed");
    return text;
}

} // namespace xmldom

/*
 * Records where each libxml2 node of a parsed document lies in the text it was parsed from, so
 * that an edited tree can be written back with untouched parts copied byte for byte. Mapper walks
 * the text and the node tree together and checks that each node's text decodes to the node's
 * value. For each node it matches, it stores an Origin (its index plus one kept in
 * node->_private); it also stores an Element per element with its tag boundaries and a Token per
 * attribute or namespace declaration. Edits reach the layout through attributeChanged,
 * attributeRemoved, forget and carry. Writer then copies placed spans from the text and has
 * libxml2 serialise only what has no place, so write must be given the same text that map was
 * given.
 */
#include "platform/xmldom/SourceLayout.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace xmldom {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";
// The five predefined entities. In text, any other named reference ends a text run, and decoded
// returns nullopt for it.
constexpr std::array<std::pair<std::string_view, char>, 5> kPredefined { {
    { "amp", '&' },
    { "lt", '<' },
    { "gt", '>' },
    { "quot", '"' },
    { "apos", '\'' },
} };

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsName(char c)
{
    // Characters that end a name as Mapper scans it. A scanned name is not checked further; it is
    // only compared with the node's qualified name.
    return isBlank(c) || c == '/' || c == '>' || c == '=' || c == ';' || c == '?';
}

std::string_view view(const xmlChar* s)
{
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Gives prefix:local for a node in a prefixed namespace, else the local name. Attributes pass
// through here by cast, since libxml2's xmlAttr begins with the same fields as xmlNode.
std::string qualifiedName(const xmlNode* node)
{
    std::string name(view(node->name));
    if (node->ns && node->ns->prefix)
        name = std::string(view(node->ns->prefix)) + ":" + name;
    return name;
}

std::optional<char> predefined(std::string_view name)
{
    for (const auto& [entity, c] : kPredefined)
        if (entity == name)
            return c;
    return std::nullopt;
}

void appendUtf8(std::string& out, unsigned long c)
{
    xmlChar bytes[4];
    // xmlCopyCharMultiByte writes the UTF-8 bytes and returns how many it wrote; a negative result
    // appends nothing.
    const int length = xmlCopyCharMultiByte(bytes, int(c));
    out.append(reinterpret_cast<const char*>(bytes), std::size_t(std::max(length, 0)));
}

// The parser reads every CR LF and lone CR as LF.
std::string normalisedLines(std::string_view raw)
{
    // A CR before an LF is dropped and a lone CR becomes LF, so "a\r\nb\rc" gives "a\nb\nc".
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r')
            out += raw[i];
        else if (i + 1 >= raw.size() || raw[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

// The characters a run of character data stands for: character and
// predefined entity references replaced, line ends as the parser reads them.
std::optional<std::string> decoded(std::string_view raw)
{
    // For example, "a&lt;&#x41;" gives "a<A". A '&' without a later ';', a bare "&#;" or a named
    // reference other than the five gives nullopt. std::stoul throws on a malformed or oversized
    // number, and map catches that.
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            if (raw[i] != '\r')
                out += raw[i];
            else if (i + 1 >= raw.size() || raw[i + 1] != '\n')
                out += '\n';
            continue;
        }
        const std::size_t semicolon = raw.find(';', i);
        if (semicolon == std::string_view::npos)
            return std::nullopt;
        const std::string_view ref = raw.substr(i + 1, semicolon - i - 1);
        if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            appendUtf8(out, std::stoul(std::string(ref.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10));
        } else if (const auto c = predefined(ref)) {
            out += *c;
        } else {
            return std::nullopt;
        }
        i = semicolon;
    }
    return out;
}

std::string dump(xmlDoc* doc, xmlNode* node)
{
    // Serialises one node with libxml2 at level 0 without formatting, then frees the buffer once
    // its bytes are copied.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, node, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), std::size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

std::string attributeValue(const xmlAttr* a)
{
    // The last argument 1 substitutes entity references, so the result is the characters
    // themselves, ready for attributeMarkup to escape again.
    xmlChar* value = xmlNodeListGetString(a->doc, a->children, 1);
    std::string text(view(value));
    xmlFree(value);
    return text;
}

// ` name="value"`, with what the value holds kept through a reading:
// line breaks and tabs as references, characters of any script as they are.
std::string attributeMarkup(const xmlAttr* a)
{
    static constexpr std::array<std::pair<char, std::string_view>, 7> kEscapes { {
        { '&', "&amp;" },
        { '<', "&lt;" },
        { '>', "&gt;" },
        { '"', "&quot;" },
        { '\n', "&#10;" },
        { '\r', "&#13;" },
        { '\t', "&#9;" },
    } };
    // Names keep their prefix. The table below turns a value holding a, a double quote, b and a
    // tab into a&quot;b&#9;.
    std::string text = " " + qualifiedName(reinterpret_cast<const xmlNode*>(a)) + "=\"";
    for (char c : attributeValue(a)) {
        const auto escape = std::find_if(kEscapes.begin(), kEscapes.end(), [c](const auto& e) { return e.first == c; });
        if (escape != kEscapes.end())
            text += escape->second;
        else
            text += c;
    }
    return text + "\"";
}

std::vector<const xmlAttr*> attributesOf(const xmlNode* element)
{
    std::vector<const xmlAttr*> list;
    for (const xmlAttr* a = element->properties; a; a = a->next)
        list.push_back(a);
    return list;
}

bool sameValue(const xmlNode* a, const xmlNode* b)
{
    // Two leaf nodes match when name and content are equal; carry checks this before letting a
    // copy share a place.
    return view(a->name) == view(b->name) && view(a->content) == view(b->content);
}

} // namespace

// --- finding the nodes in the text ---

class SourceLayout::Mapper {
public:
    Mapper(SourceLayout& layout, const std::string& text)
        : l_(layout)
        , s_(text)
    {
    }

    // Fails when there is no root element or the text before it is not a prolog this scanner
    // knows. Nodes after the root are not matched; write copies the text from rootEnd_ to the end
    // unchanged. topLevel_ lets write detect changes to the top-level list.
    bool document(xmlDoc* doc)
    {
        xmlNode* root = xmlDocGetRootElement(doc);
        if (!root || !prolog())
            return false;
        l_.rootStart_ = std::uint32_t(pos_);
        if (!element(root))
            return false;
        l_.rootEnd_ = std::uint32_t(pos_);
        for (const xmlNode* c = doc->children; c; c = c->next)
            l_.topLevel_.push_back(c);
        l_.lineBreak_ = lineBreakOf(s_);
        return true;
    }

private:
    // False when fewer bytes remain than the literal has.
    bool at(std::string_view literal) const { return s_.compare(pos_, literal.size(), literal) == 0; }
    // map refuses text that holds a NUL, so '\0' here can only mean the end of the text.
    char current() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    bool skipPast(std::string_view literal)
    {
        const std::size_t found = s_.find(literal, pos_);
        if (found == std::string::npos)
            return false;
        pos_ = found + literal.size();
        return true;
    }

    void skipBlanks()
    {
        while (pos_ < s_.size() && isBlank(s_[pos_]))
            ++pos_;
    }

    std::string_view name()
    {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && !endsName(s_[pos_]))
            ++pos_;
        return std::string_view(s_).substr(start, pos_ - start);
    }

    bool skipQuoted()
    {
        // pos_ must be on the opening quote. Only the next quote of the same kind closes the
        // literal, so a ' inside "..." does not end it.
        const std::size_t close = s_.find(s_[pos_], pos_ + 1);
        if (close == std::string::npos)
            return false;
        pos_ = close + 1;
        return true;
    }

    // Up to the document element's "<".
    bool prolog()
    {
        // A UTF-8 byte order mark is skipped. Blanks, XML declarations, PIs, comments and DOCTYPE
        // may come before the root, and the first other byte must be '<'.
        if (at(kBom))
            pos_ += kBom.size();
        for (;;) {
            skipBlanks();
            if (at("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (at("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (at("<!DOCTYPE")) {
                if (!doctype())
                    return false;
            } else {
                return at("<");
            }
        }
    }

    bool doctype()
    {
        // Scans to the '>' that closes the declaration, stepping over quoted literals and the
        // bracketed internal subset, whose own '>' characters would otherwise end it early.
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '"' || c == '\'') {
                if (!skipQuoted())
                    return false;
            } else if (c == '[') {
                ++pos_;
                if (!internalSubset())
                    return false;
            } else {
                ++pos_;
                if (c == '>')
                    return true;
            }
        }
        return false;
    }

    bool internalSubset()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            bool ok = true;
            if (at("<!--"))
                ok = skipPast("-->");
            else if (at("<?"))
                ok = skipPast("?>");
            else if (c == '"' || c == '\'')
                ok = skipQuoted();
            else if (++pos_; c == ']')
                return true;
            if (!ok)
                return false;
        }
        return false;
    }

    bool element(xmlNode* node)
    {
        const std::size_t start = pos_;
        // pos_ is on '<'. The name written after it must equal the node's qualified name exactly.
        ++pos_; // "<"
        const std::string qname = qualifiedName(node);
        if (name() != qname)
            return false;
        Element e;
        e.nameEnd = std::uint32_t(pos_);
        // The element's tokens are the contiguous run from this index, which startTag fills.
        e.firstToken = std::uint32_t(l_.tokens_.size());
        if (!startTag(node, e))
            return false;
        if (at("/>")) {
            pos_ += 2;
            e.empty = true;
            e.startTagEnd = e.contentEnd = std::uint32_t(pos_);
            // A self-closed tag in the text but children in the tree means the tree does not match
            // this text.
            if (node->children)
                return false;
        } else {
            ++pos_;
            e.startTagEnd = std::uint32_t(pos_);
            for (xmlNode* c = node->children; c; c = c->next)
                if (!child(c))
                    return false;
            e.contentEnd = std::uint32_t(pos_);
            if (!at("</"))
                return false;
            pos_ += 2;
            if (name() != qname)
                return false;
            // Blanks are allowed between the end tag's name and '>', as in </a >.
            skipBlanks();
            if (current() != '>')
                return false;
            ++pos_;
        }
        l_.elements_.push_back(e);
        // Children were pushed before their parent, so the parent's Element index is only known
        // now; the Origin links the node to it.
        l_.place(node, { std::uint32_t(start), std::uint32_t(pos_), std::int32_t(l_.elements_.size() - 1) });
        return true;
    }

    // The attributes, each matched with the element's attribute of its name;
    // namespace declarations are not attributes to the document.
    bool startTag(const xmlNode* node, Element& e)
    {
        // The node's attributes must appear in the text in the same order as its properties list.
        // Namespace declarations get a Token without an attribute, so their text is still copied.
        const xmlAttr* next = node->properties;
        for (;;) {
            const std::size_t blank = pos_;
            skipBlanks();
            if (at("/>") || current() == '>') {
                // tail is where the blanks before '/>' or '>' begin; Writer puts added attributes
                // before it.
                e.tail = std::uint32_t(blank);
                break;
            }
            // An attribute must be preceded by at least one blank, and running off the end of the
            // text fails too.
            if (pos_ == blank || pos_ >= s_.size())
                return false;
            Token t;
            t.blankStart = std::uint32_t(blank);
            t.nameStart = std::uint32_t(pos_);
            const std::string_view attributeName = name();
            skipBlanks();
            if (current() != '=')
                return false;
            ++pos_;
            skipBlanks();
            if ((current() != '"' && current() != '\'') || !skipQuoted())
                return false;
            t.end = std::uint32_t(pos_);
            if (attributeName != "xmlns" && !attributeName.starts_with("xmlns:")) {
                if (!next || qualifiedName(reinterpret_cast<const xmlNode*>(next)) != attributeName)
                    return false;
                t.attribute = next;
                next = next->next;
            }
            l_.tokens_.push_back(t);
        }
        e.tokenCount = std::uint32_t(l_.tokens_.size() - e.firstToken);
        // Fails if the tree holds attributes that the text does not have.
        return next == nullptr;
    }

    bool child(xmlNode* node)
    {
        const std::size_t start = pos_;
        bool ok = false;
        switch (node->type) {
        case XML_ELEMENT_NODE:
            // Elements place themselves with an element index; the other kinds are placed below
            // without one.
            return current() == '<' && element(node);
        case XML_TEXT_NODE:
            ok = text(node);
            break;
        case XML_CDATA_SECTION_NODE:
            ok = cdata(node);
            break;
        case XML_COMMENT_NODE:
            // The text between "<!--" and "-->" (start+4 up to pos_-3) must equal the node's
            // content once line ends are normalised.
            ok = at("<!--") && skipPast("-->")
                && normalisedLines(std::string_view(s_).substr(start + 4, pos_ - start - 7)) == view(node->content);
            break;
        case XML_PI_NODE:
            // Only the PI's target is compared; its data is skipped up to "?>".
            ok = at("<?") && (pos_ += 2, name() == view(node->name)) && skipPast("?>");
            break;
        case XML_ENTITY_REF_NODE:
            // An entity reference kept as a node must read exactly "&name;".
            ok = at("&") && (++pos_, name() == view(node->name)) && current() == ';' && (++pos_, true);
            break;
        default:
            return false;
        }
        if (ok)
            l_.place(node, { std::uint32_t(start), std::uint32_t(pos_) });
        return ok;
    }

    // Character data up to the next markup or reference to an entity that
    // stays a node of its own.
    bool text(const xmlNode* node)
    {
        const std::size_t start = pos_;
        // Stops at '<' or at a named reference that is not predefined, which the parser keeps as a
        // node of its own. Character references and the five predefined references stay in the
        // run.
        while (pos_ < s_.size() && s_[pos_] != '<') {
            if (s_[pos_] == '&' && s_.compare(pos_ + 1, 1, "#") != 0) {
                const std::size_t here = pos_;
                ++pos_;
                // The name is read only to test it. pos_ is put back so the loop steps over the
                // '&' like any byte.
                const bool known = predefined(name()).has_value();
                pos_ = here;
                if (!known)
                    break;
            }
            ++pos_;
        }
        if (pos_ == start)
            return false;
        const auto value = decoded(std::string_view(s_).substr(start, pos_ - start));
        // An empty run fails, and so does a run whose decoded characters differ from the node's
        // content.
        return value && *value == view(node->content);
    }

    // The parser joins CDATA sections that follow each other into one node.
    bool cdata(const xmlNode* node)
    {
        const std::string_view wanted = view(node->content);
        std::string value;
        // Sections are read while the collected value is shorter than the node's content. So
        // "<![CDATA[a]]><![CDATA[b]]>" matches one node holding "ab".
        do {
            if (!at(kCDataOpen))
                return false;
            pos_ += kCDataOpen.size();
            const std::size_t close = s_.find(kCDataClose, pos_);
            if (close == std::string::npos)
                return false;
            value += normalisedLines(std::string_view(s_).substr(pos_, close - pos_));
            pos_ = close + kCDataClose.size();
        } while (value.size() < wanted.size() && at(kCDataOpen));
        return value == wanted;
    }

    SourceLayout& l_;
    const std::string& s_;
    std::size_t pos_ = 0;
};

std::unique_ptr<SourceLayout> SourceLayout::map(xmlDoc* doc, const std::string& text)
{
    // Offsets are 32-bit; the parser takes no more anyway.
    if (text.size() > UINT32_MAX || text.find('\0') != std::string::npos)
        return nullptr;
    auto layout = std::unique_ptr<SourceLayout>(new SourceLayout);
    Mapper mapper(*layout, text);
    try {
        if (mapper.document(doc))
            return layout;
    } catch (const std::exception&) {
        // a character reference out of range: the text is not what was parsed
    }
    // Nodes matched before the mismatch must not keep a place.
    forgetAll(xmlDocGetRootElement(doc));
    return nullptr;
}

// --- bookkeeping ---

void SourceLayout::place(xmlNode* node, const Origin& origin)
{
    origins_.push_back(origin);
    // Stores the index plus one, so a null _private means no place. The first origin is stored as
    // 1 and read back as origins_[0].
    node->_private = reinterpret_cast<void*>(std::uintptr_t(origins_.size()));
}

const SourceLayout::Origin* SourceLayout::originOf(const xmlNode* node) const
{
    const auto index = reinterpret_cast<std::uintptr_t>(node->_private);
    // Zero, or a value past the number of origins, gives null.
    return index > 0 && index <= origins_.size() ? &origins_[index - 1] : nullptr;
}

std::string SourceLayout::lineBreakOf(const std::string& text)
{
    // The first line end in the text decides: CR LF, a lone CR, or LF. A text without any line end
    // gives LF.
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos)
        return "\n";
    return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : text.substr(at, 1);
}

std::string SourceLayout::withLineBreaks(const std::string& text, const std::string& lineBreak)
{
    // Fresh markup uses LF, so only a different break needs a rewritten copy.
    if (lineBreak == "\n")
        return text;
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c == '\n')
            out += lineBreak;
        else
            out += c;
    return out;
}

void SourceLayout::forget(xmlNode* node)
{
    node->_private = nullptr;
}

void SourceLayout::forgetAll(xmlNode* subtree)
{
    // Uses an explicit stack, so deep trees do not deepen the call stack. The children of entity
    // references belong to the entity, and their _private is left alone.
    std::vector<xmlNode*> open { subtree };
    while (!open.empty()) {
        xmlNode* n = open.back();
        open.pop_back();
        if (!n)
            continue;
        n->_private = nullptr;
        if (n->type != XML_ENTITY_REF_NODE)
            for (xmlNode* c = n->children; c; c = c->next)
                open.push_back(c);
    }
}

SourceLayout::Token* SourceLayout::tokenOf(const xmlAttr* attribute)
{
    // An attribute's tokens are reached through the place of its element. A parent without a
    // place, or one without an element index, gives none.
    const Origin* origin = attribute->parent ? originOf(attribute->parent) : nullptr;
    if (!origin || origin->element < 0)
        return nullptr;
    const Element& e = elements_[std::size_t(origin->element)];
    for (std::uint32_t i = e.firstToken; i < e.firstToken + e.tokenCount; ++i)
        if (tokens_[i].attribute == attribute && !tokens_[i].removed)
            return &tokens_[i];
    return nullptr;
}

void SourceLayout::attributeChanged(const xmlAttr* attribute)
{
    if (Token* t = tokenOf(attribute))
        t->changed = true;
}

void SourceLayout::attributeRemoved(const xmlAttr* attribute)
{
    if (Token* t = tokenOf(attribute))
        t->removed = true;
}

void SourceLayout::carry(const xmlNode* original, xmlNode* copy)
{
    struct Pair {
        const xmlNode* original;
        xmlNode* copy;
    };
    // Walks the original and the copy in step, pairing children by position, and stops at the
    // shorter child list. A pair whose types differ, or whose element names differ below the top,
    // is skipped along with everything under it. The top element may be renamed.
    std::vector<Pair> open { { original, copy } };
    while (!open.empty()) {
        const auto [a, b] = open.back();
        open.pop_back();
        if (a->type != b->type
            || (a->type == XML_ELEMENT_NODE && a != original && qualifiedName(a) != qualifiedName(b)))
            continue;
        if (const Origin* origin = originOf(a)) {
            if (a->type == XML_ELEMENT_NODE)
                carryElement(a, b, *origin);
            else if (sameValue(a, b))
                b->_private = a->_private; // a leaf's place never changes: shared
        }
        if (a->type == XML_ENTITY_REF_NODE)
            continue; // its children are the entity's, not the document's
        const xmlNode* ca = a->children;
        xmlNode* cb = b->children;
        for (; ca && cb; ca = ca->next, cb = cb->next)
            open.push_back({ ca, cb });
    }
}

// The copy's attributes stand where the original's do, one for one.
void SourceLayout::carryElement(const xmlNode* original, xmlNode* copy, const Origin& origin)
{
    // The copy gets its own Element and token run at the end, because its tokens must point at the
    // copy's attributes while the original's keep theirs. An attribute that cannot be paired by
    // position and name leaves the copy without a place, and Writer serialises it fresh.
    const std::vector<const xmlAttr*> from = attributesOf(original), to = attributesOf(copy);
    if (from.size() != to.size())
        return;
    Element e = elements_[std::size_t(origin.element)];
    std::vector<Token> tokens(tokens_.begin() + e.firstToken, tokens_.begin() + e.firstToken + e.tokenCount);
    for (Token& t : tokens) {
        if (!t.attribute || t.removed)
            continue;
        const auto at = std::find(from.begin(), from.end(), t.attribute);
        if (at == from.end())
            return;
        const xmlAttr* mate = to[std::size_t(at - from.begin())];
        if (qualifiedName(reinterpret_cast<const xmlNode*>(mate))
            != qualifiedName(reinterpret_cast<const xmlNode*>(*at)))
            return;
        // A value that differs from the original's marks the token changed, so Writer rewrites it
        // instead of copying it.
        t.changed = t.changed || attributeValue(mate) != attributeValue(*at);
        t.attribute = mate;
    }
    e.firstToken = std::uint32_t(tokens_.size());
    tokens_.insert(tokens_.end(), tokens.begin(), tokens.end());
    elements_.push_back(e);
    Origin placed = origin;
    placed.element = std::int32_t(elements_.size() - 1);
    place(copy, placed);
}

// --- writing ---

class SourceLayout::Writer {
public:
    Writer(const SourceLayout& layout, const std::string& text, xmlDoc* doc)
        : l_(layout)
        , s_(text)
        , doc_(doc)
    {
    }

    // Appends s_[from, to); the offsets come from Mapper run on the same text.
    void copy(std::size_t from, std::size_t to) { out.append(s_, from, to - from); }

    void node(xmlNode* n)
    {
        // A placed non-element is copied as written, and a placed element is rebuilt around its
        // recorded tag parts. Anything without a place, or placed without an element index, is
        // serialised by libxml2.
        const Origin* origin = l_.originOf(n);
        if (!origin)
            fresh(n);
        else if (n->type != XML_ELEMENT_NODE)
            copy(origin->start, origin->end);
        else if (origin->element >= 0)
            element(n, *origin);
        else
            fresh(n);
    }

    std::string out;

private:
    // New markup takes the document's own line breaks.
    void appendFresh(const std::string& text) { out += withLineBreaks(text, l_.lineBreak_); }

    void element(xmlNode* n, const Origin& origin)
    {
        const Element& e = l_.elements_[std::size_t(origin.element)];
        const std::string name = qualifiedName(n);
        // Comparing the written name with the node's current name detects a rename. A renamed
        // element gets a new start and end tag, but its attributes and content are still copied.
        const bool renamed = s_.compare(origin.start + 1, e.nameEnd - origin.start - 1, name) != 0;
        if (renamed)
            out += "<" + name;
        else
            copy(origin.start, e.nameEnd);
        attributes(n, e);
        const bool hasChildren = n->children != nullptr;
        if (e.empty && hasChildren) {
            // An element written as <a x='1' /> that now has children: copying from tail up to
            // startTagEnd-2 gives " ", then ">" closes the start tag, and an end tag follows the
            // children.
            copy(e.tail, e.startTagEnd - 2);
            out += '>';
        } else {
            copy(e.tail, e.startTagEnd);
        }
        for (xmlNode* c = n->children; c; c = c->next)
            node(c);
        // A new end tag is written when an empty tag gained children or the element was renamed.
        // Otherwise the original closing text, such as "</a >", is copied from contentEnd, and an
        // empty tag without children needs nothing more.
        if (e.empty ? hasChildren : renamed)
            out += "</" + name + ">";
        else if (!e.empty)
            copy(e.contentEnd, origin.end);
    }

    bool attributesAsLoaded(const xmlNode* n, const Element& e) const
    {
        // True only if nothing was removed or changed and the node's attributes are exactly the
        // mapped ones in the same order. All the attribute text can then be copied in one piece.
        const xmlAttr* next = n->properties;
        for (std::uint32_t i = e.firstToken; i < e.firstToken + e.tokenCount; ++i) {
            const Token& t = l_.tokens_[i];
            if (t.removed || t.changed || (t.attribute && t.attribute != next))
                return false;
            if (t.attribute)
                next = next->next;
        }
        return next == nullptr;
    }

    // Each attribute as it was written, unless it changed; new ones at the end.
    void attributes(const xmlNode* n, const Element& e)
    {
        if (attributesAsLoaded(n, e)) {
            copy(e.nameEnd, e.tail);
            return;
        }
        std::vector<const xmlAttr*> placed;
        for (std::uint32_t i = e.firstToken; i < e.firstToken + e.tokenCount; ++i) {
            const Token& t = l_.tokens_[i];
            if (t.removed)
                continue;
            if (t.attribute)
                placed.push_back(t.attribute);
            if (t.changed) {
                // The blanks before a changed attribute are kept, and the name and value are
                // written afresh. attributeMarkup's leading space is dropped because the copied
                // blanks stand in its place.
                copy(t.blankStart, t.nameStart);
                appendFresh(attributeMarkup(t.attribute).substr(1));
            } else {
                copy(t.blankStart, t.end);
            }
        }
        // Attributes the node has but the text never had go after the kept ones and before the
        // tag's tail.
        for (const xmlAttr* a = n->properties; a; a = a->next)
            if (std::find(placed.begin(), placed.end(), a) == placed.end())
                appendFresh(attributeMarkup(a));
    }

    // A node without a place: as libxml2 writes it, its children each as
    // their own place says.
    void fresh(xmlNode* n)
    {
        if (n->type != XML_ELEMENT_NODE) {
            appendFresh(dump(doc_, n));
            return;
        }
        xmlNode* children = n->children;
        xmlNode* last = n->last;
        // Children are detached during the dump so libxml2 writes only the start tag with its
        // attributes, as an empty-element tag; they are put back right after.
        n->children = n->last = nullptr;
        std::string shell = dump(doc_, n); // <name attributes/>
        n->children = children;
        n->last = last;
        if (!children) {
            appendFresh(shell);
            return;
        }
        // The closing "/>" becomes ">" so the children, each written through node, can follow, and
        // then the end tag.
        shell.replace(shell.size() - 2, 2, ">");
        appendFresh(shell);
        for (xmlNode* c = children; c; c = c->next)
            node(c);
        out += "</" + qualifiedName(n) + ">";
    }

    const SourceLayout& l_;
    const std::string& s_;
    xmlDoc* doc_;
};

std::optional<std::string> SourceLayout::write(xmlDoc* doc, const std::string& text) const
{
    std::vector<const xmlNode*> topLevel;
    for (const xmlNode* c = doc->children; c; c = c->next)
        topLevel.push_back(c);
    xmlNode* root = xmlDocGetRootElement(doc);
    // An added, removed or reordered top-level node makes the recorded root offsets unusable, so
    // nothing is returned.
    if (topLevel != topLevel_ || !root)
        return std::nullopt;
    Writer writer(*this, text, doc);
    // Everything before and after the root, including comments and PIs outside it, is copied
    // verbatim.
    writer.copy(0, rootStart_);
    writer.node(root);
    writer.copy(rootEnd_, text.size());
    return std::move(writer.out);
}

} // namespace xmldom

#pragma once
// Where each node of a parsed document stands in the text it was parsed
// from, so that the document is written back as it was loaded plus its
// edits: an untouched node keeps its bytes (quoting, line breaks, blanks
// inside tags, character references), an edited one is written anew.
// A node's place is kept in its `_private` field; a node without one is new.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _xmlNode;
struct _xmlDoc;
struct _xmlAttr;

namespace xmldom {

class SourceLayout {
public:
    // The places of every node of `doc` in `text`, the text it was parsed
    // from in UTF-8; null when the two cannot be matched node for node.
    static std::unique_ptr<SourceLayout> map(_xmlDoc* doc, const std::string& text);

    // The document as loaded plus its edits; nothing when its nodes outside
    // the document element changed (it is then written anew as a whole).
    std::optional<std::string> write(_xmlDoc* doc, const std::string& text) const;

    // The line break a text uses first ("\n" when it has none), and a text
    // with each "\n" made that line break.
    static std::string lineBreakOf(const std::string& text);
    static std::string withLineBreaks(const std::string& text, const std::string& lineBreak);

    // The node's value changed: it is written anew.
    static void forget(_xmlNode* node);
    // The subtree holds no places (a copy from another document).
    static void forgetAll(_xmlNode* subtree);
    // Before an attribute's value is set, and before it is removed.
    void attributeChanged(const _xmlAttr* attribute);
    void attributeRemoved(const _xmlAttr* attribute);
    // `copy` was made from `original` (a deep copy, or parsed from its
    // markup); where the two agree node for node, the copy is written as the
    // original is. The two top elements may differ in name only.
    void carry(const _xmlNode* original, _xmlNode* copy);

private:
    struct Origin {
        std::uint32_t start = 0, end = 0;
        std::int32_t element = -1; // into elements_, for elements only
    };
    struct Token {
        const _xmlAttr* attribute = nullptr; // null: a namespace declaration
        std::uint32_t blankStart = 0, nameStart = 0, end = 0;
        bool changed = false, removed = false;
    };
    struct Element {
        std::uint32_t nameEnd = 0, tail = 0, startTagEnd = 0, contentEnd = 0;
        std::uint32_t firstToken = 0, tokenCount = 0;
        bool empty = false; // written as <name/>
    };
    class Mapper;
    class Writer;

    const Origin* originOf(const _xmlNode* node) const;
    Token* tokenOf(const _xmlAttr* attribute);
    void carryElement(const _xmlNode* original, _xmlNode* copy, const Origin& origin);
    void place(_xmlNode* node, const Origin& origin);

    std::vector<Origin> origins_;
    std::vector<Element> elements_;
    std::vector<Token> tokens_;
    // The nodes outside the document element as loaded, and where it stands.
    std::vector<const _xmlNode*> topLevel_;
    std::uint32_t rootStart_ = 0, rootEnd_ = 0;
    std::string lineBreak_ = "\n";
};

} // namespace xmldom

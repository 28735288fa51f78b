#pragma once
// Fold levels as the highlighter colours a line: how many blocks a piece of a
// line opens or closes. Markup counts its elements, VBScript its block
// statements, every other language its braces; comments and strings count
// for nothing.
#include "platform/editor/SynAnySyn.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct FoldCount {
    int delta = 0;
    // An opening tag counted already runs on past the line's end; a "/>"
    // closing it later takes the count back.
    bool inOpenTag = false;
};

// Adds what text[0, length), coloured into `kinds` by `syn`, opens and closes.
void CountFolds(
    const TSynAnySyn& syn, const char* text, std::size_t length, const std::uint8_t* kinds, FoldCount& fold);

// Elements that never have a closing tag (br, img, input ...), in any case.
bool IsVoidElement(std::string_view name);

// Letters, digits and the few marks an element name may hold.
bool IsTagNameChar(char c);

// A tag of markup: "<name ...>", "</name>" or "<name ... />".
struct MarkupTag {
    std::size_t start = 0, nameStart = 0, nameEnd = 0;
    std::size_t end = 0; // just past its ">", or the text's end when it has none
    bool closing = false, selfClosing = false, complete = false;
    std::string_view name(std::string_view text) const { return text.substr(nameStart, nameEnd - nameStart); }
};

// The tag starting at text[at], when a "<" there starts one; isCode(i) says
// whether text[i] is outside comments and strings. A tag's ">" inside a
// string does not end it.
template <typename IsCode> std::optional<MarkupTag> ReadTag(std::string_view text, std::size_t at, IsCode isCode)
{
    const std::size_t n = text.size();
    if (at + 1 >= n || text[at] != '<' || !isCode(at))
        return std::nullopt;
    MarkupTag tag;
    tag.start = at;
    tag.closing = text[at + 1] == '/';
    tag.nameStart = at + (tag.closing ? 2 : 1);
    const char first = tag.nameStart < n ? text[tag.nameStart] : '\0';
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return std::nullopt; // comments, declarations, processing instructions, a lone "<"
    tag.nameEnd = tag.nameStart;
    while (tag.nameEnd < n && IsTagNameChar(text[tag.nameEnd]))
        ++tag.nameEnd;
    tag.end = n;
    for (std::size_t i = tag.nameEnd; i < n; ++i)
        if (text[i] == '>' && isCode(i)) {
            tag.end = i + 1;
            tag.complete = true;
            tag.selfClosing = text[i - 1] == '/';
            break;
        }
    return tag;
}

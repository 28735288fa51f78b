/*
 * Adds to FoldCount.delta how many blocks a stretch of a coloured line opens or closes. CountFolds
 * picks the counter from the highlighter: markup counts tags, a highlighter with VB comments
 * counts VBScript block words, and any other counts braces. Each counter reads the kinds array
 * alongside the text and ignores comment and string characters. For markup, FoldCount.inOpenTag
 * carries an opening tag still unfinished at a piece's end into the next call, so the pieces of a
 * document must be passed in order with the same FoldCount.
 */
#include "platform/editor/SynFolding.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

bool counts(std::uint8_t kind)
{
    return kind != TSynAnySyn::Comment && kind != TSynAnySyn::String;
}

// ASCII only, so bytes of multibyte UTF-8 characters are never letters or word characters.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWordChar(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// ASCII-only lowercasing makes keyword tests case-blind: "End Sub" is read as "end", "sub".
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

template <std::size_t N> bool oneOf(std::string_view word, const std::array<std::string_view, N>& words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// ---------------------------------------------------------------- markup

void countTags(const char* t, std::size_t n, const std::uint8_t* kinds, FoldCount& fold)
{
    const std::string_view text(t, n);
    auto isCode = [kinds](std::size_t i) { return counts(kinds[i]); };
    std::size_t i = 0;
    // The first code ">" ends the tag. If none exists, the whole line is still inside the tag and
    // nothing is counted. A "/" just before that ">" undoes the +1 counted when the tag opened:
    // "<div" then "class='a' />" nets 0.
    if (fold.inOpenTag) {
        // The rest of a tag begun on a line above: "<" cannot start it here.
        std::size_t end = 0;
        while (end < n && !(t[end] == '>' && isCode(end)))
            ++end;
        if (end == n)
            return;
        fold.inOpenTag = false;
        if (end > 0 && t[end - 1] == '/')
            --fold.delta;
        i = end + 1;
    }
    while (i < n) {
        // No tag here ("<!--", "<?", a lone "<", or a "<" inside a string): move on by one
        // character.
        const auto tag = ReadTag(text, i, isCode);
        if (!tag) {
            ++i;
            continue;
        }
        // A closing tag counts -1, an opening non-void tag +1, and void or self-closing tags 0.
        if (tag->closing)
            --fold.delta;
        else if (!IsVoidElement(tag->name(text)) && !tag->selfClosing)
            ++fold.delta;
        if (!tag->complete) {
            // Only an unfinished opening non-void tag counted +1 that a later "/>" must take back;
            // closing or void tags carry nothing over.
            fold.inOpenTag = !tag->closing && !IsVoidElement(tag->name(text));
            return;
        }
        i = tag->end;
    }
}

// ---------------------------------------------------------------- VBScript

constexpr std::array<std::string_view, 9> kVbOpeners
    = { "sub", "function", "property", "class", "with", "select", "do", "while", "for" };
// Words closed by "End". "if" is in this list but opens a block only through endsWithThen.
constexpr std::array<std::string_view, 7> kVbEnded = { "sub", "function", "property", "class", "if", "with", "select" };
// Closers for the loops that "for", "do" and "while" open.
constexpr std::array<std::string_view, 3> kVbClosers = { "next", "loop", "wend" };

// "If ... Then" opens a block only when nothing but a comment follows "Then".
bool endsWithThen(const char* t, std::size_t n, const std::uint8_t* kinds)
{
    std::size_t end = n;
    // Trailing comment characters and blanks are skipped, so "If x Then ' note" still ends with
    // Then.
    while (end > 0 && (kinds[end - 1] == TSynAnySyn::Comment || t[end - 1] == ' ' || t[end - 1] == '\t'))
        --end;
    constexpr std::string_view kThen = "then";
    // "then" must be a whole word: "xthen" fails because a word character comes before it.
    if (end < kThen.size() || (end > kThen.size() && isWordChar(t[end - kThen.size() - 1])))
        return false;
    return lower(std::string_view(t + end - kThen.size(), kThen.size())) == kThen;
}

void countVbBlocks(const char* t, std::size_t n, const std::uint8_t* kinds, FoldCount& fold)
{
    std::string previous;
    for (std::size_t i = 0; i < n;) {
        // A word preceded by "." is a member, so "obj.Select" opens nothing.
        const bool wordStart
            = isLetter(t[i]) && counts(kinds[i]) && (i == 0 || (!isWordChar(t[i - 1]) && t[i - 1] != '.'));
        if (!wordStart) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && isWordChar(t[end]))
            ++end;
        const std::string word = lower(std::string_view(t + i, end - i));
        // In "Do While" and "Loop Until", the Do or Loop before has already been counted.
        const bool loopCondition = (previous == "do" || previous == "loop") && (word == "while" || word == "until");
        // In "End Sub", "end" itself matches no list, and "sub" after it counts -1 instead of
        // opening.
        if (previous == "end") {
            if (oneOf(word, kVbEnded))
                --fold.delta;
        } else if (previous == "exit" || loopCondition) {
            // "Exit For", "Do While": no block of their own.
        } else if (oneOf(word, kVbOpeners)) {
            ++fold.delta;
        } else if (oneOf(word, kVbClosers)) {
            --fold.delta;
        } else if (word == "if" && endsWithThen(t, n, kinds)) {
            ++fold.delta;
        }
        // Set for every word, keywords or not, so only the word directly before one matters.
        previous = word;
        i = end;
    }
}

// ---------------------------------------------------------------- braces

void countBraces(const char* t, std::size_t n, const std::uint8_t* kinds, FoldCount& fold)
{
    // Each code brace counts on its own without pairing: "{}" nets 0 and "}{" also nets 0.
    for (std::size_t i = 0; i < n; ++i) {
        if (!counts(kinds[i]))
            continue;
        if (t[i] == '{')
            ++fold.delta;
        else if (t[i] == '}')
            --fold.delta;
    }
}

} // namespace

bool IsTagNameChar(char c)
{
    return isWordChar(c) || c == ':' || c == '-' || c == '.';
}

bool IsVoidElement(std::string_view name)
{
    static constexpr std::array<std::string_view, 16> kVoid = { "area", "base", "br", "col", "embed", "hr", "img",
        "input", "keygen", "link", "meta", "param", "source", "track", "wbr", "basefont" };
    // Lowercased first, so "BR" and "Img" match.
    return oneOf(lower(name), kVoid);
}

void CountFolds(const TSynAnySyn& syn, const char* text, std::size_t length, const std::uint8_t* kinds, FoldCount& fold)
{
    // Markup is tested first, so it wins even when VB comments are also set.
    if (syn.markup)
        countTags(text, length, kinds, fold);
    else if (syn.comments[TSynAnySyn::Vb])
        countVbBlocks(text, length, kinds, fold);
    else
        countBraces(text, length, kinds, fold);
}

#pragma once
// The keyword highlighter: token kinds with their colours and font styles, the
// comment forms, a few switches and three word lists, read from highlighter
// files. Loading a file changes only what the file sets.
#include <QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

class TSynAnySyn {
public:
    enum Kind {
        Comment,
        Identifier,
        Key,
        Constant,
        Object,
        Number,
        Space,
        String,
        Symbol,
        Entity,
        Variables,
        Dot,
        KindCount
    };
    enum FontStyle : unsigned { Bold = 1, Italic = 2, Underline = 4 };
    struct Attribute {
        unsigned style = 0;
        QColor background; // invalid: the editor's
        QColor foreground; // invalid: the editor's
    };
    // The last four are ours: "#", "//" and "--" to the end of the line, and
    // "<!--" to "-->".
    enum CommentForm { Ansi, Pas, C, Asm, Bas, Vb, Hash, Cpp, Sql, Html, CommentFormCount };

    TSynAnySyn();

    // Reads a highlighter file; a file that does not exist changes nothing.
    void LoadFromFile(const std::string& path);
    void LoadFromText(std::string_view text);

    static const char* KindName(int kind); // "Comment", "Identifier" ... as in the files
    // A colour name (clNavy, clWindow, navy ...) or number (decimal, or "$" with
    // blue, green, red in hexadecimal); nothing when it is neither.
    static std::optional<QColor> ParseColor(std::string_view text);

    std::array<Attribute, KindCount> attributes;
    std::array<bool, CommentFormCount> comments {};
    bool markup = false, entity = false, dollarVariables = false, activeDot = false;
    // Switches of ours: a "/" where an operand may stand opens a regular-expression
    // literal ("regexliterals"); "#" and 3, 4, 6 or 8 hexadecimal digits are a
    // colour ("hexcolors").
    bool regexLiterals = false, hexColors = false;
    bool doubleQuotes = false;
    // Beside the delimiter "Double Quotes" chooses, "Single Quotes" makes single
    // quotes a second string form; with "Backslash Escapes" a backslash in a
    // string takes the character after it into the string.
    bool singleQuotes = false, backslashEscapes = false;

    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;
    WordSet keywords, constants, objects;

    // The lexer state carried from one line to the next fits in four bits.
    static constexpr int kStateBits = 4;
    // Colours text[0, length) (part of one line, no line break) into `kinds`;
    // returns the state at its end.
    int Lex(const char* text, std::size_t length, int state, std::uint8_t* kinds) const;

private:
    struct LineScan;
    Kind wordKind(const char* word, std::size_t length, bool inTag) const;
};

#pragma once
// A copy of an editor's text with the style of every byte and the look of
// every style, as the editor shows them: what printing and the exporters lay
// out, so that neither colours the text a second time.
#include <QColor>
#include <QFont>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QsciScintilla;

struct TextStyle {
    QFont font;
    QColor foreground;
    QColor background;
};

class StyledText {
public:
    struct Line {
        std::string bytes; // without the line break
        std::vector<std::uint8_t> styles; // one per byte
    };
    // A stretch of one line in one style.
    struct Run {
        std::string_view bytes;
        int style;
    };

    std::vector<Line> lines;
    // By style number; a number past the end takes defaultStyle.
    std::vector<TextStyle> styles;
    TextStyle defaultStyle;

    // The editor's text coloured through to its end by its lexer, with the
    // lexer's fonts and colours (or the editor's own without a lexer).
    static StyledText fromEditor(QsciScintilla& editor);
    // Plain lines in one style, for tests and callers without an editor.
    static StyledText plain(std::string_view text, const TextStyle& style);

    const TextStyle& style(int number) const;
    // The runs of one line, in order.
    std::vector<Run> runs(std::size_t line) const;
};

namespace styledtext {
// A line's bytes as the editor shows them: UTF-8, a control character (a tab
// excepted) standing for its picture (U+2400 and on), so that no byte is lost
// from sight, and a byte that is no character (no valid UTF-8, or a byte its
// code page left undefined) for U+FFFD.
QString decode(std::string_view bytes);
// The number of bytes of the character decode() shows for bytes[at].
std::size_t charLength(std::string_view bytes, std::size_t at);
} // namespace styledtext

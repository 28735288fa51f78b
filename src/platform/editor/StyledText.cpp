/*
 * Copies an editor's text into StyledText, builds a StyledText from plain text, turns line bytes
 * into display strings and splits lines into runs of one style. fromEditor colours the whole text
 * first, then reads each line's bytes and the style of each byte, and keeps the highest style
 * number it sees. It then fetches the look of styles 0 to that number, plus STYLE_DEFAULT. decode
 * and charLength step through the bytes in the same way, so that a byte offset and the character
 * shown for it stay in step.
 */
#include "platform/editor/StyledText.h"

#include "platform/text/CodePages.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using SB = QsciScintillaBase;
constexpr int kStyleCount = 256;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;

// With a lexer each style number takes its own font and colours; without one every number gets the
// editor's single font and colours.
std::vector<TextStyle> stylesOf(QsciScintilla& editor, int count)
{
    std::vector<TextStyle> styles(static_cast<std::size_t>(count));
    QsciLexer* lexer = editor.lexer();
    for (int s = 0; s < count; ++s) {
        TextStyle& t = styles[std::size_t(s)];
        if (lexer) {
            t.font = lexer->font(s);
            t.foreground = lexer->color(s);
            t.background = lexer->paper(s);
        } else {
            t.font = editor.font();
            t.foreground = editor.color();
            t.background = editor.paper();
        }
    }
    return styles;
}

} // namespace

std::size_t styledtext::charLength(std::string_view bytes, std::size_t at)
{
    // Utf8Length gives 0 for a byte that starts no valid character; raising it to 1 matches
    // decode, which shows such a byte as one U+FFFD and steps one byte.
    return std::max<std::size_t>(1, codepage::Utf8Length(bytes, at));
}

QString styledtext::decode(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = codepage::Utf8Length(bytes, i);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Control bytes are tested before the UTF-8 length: byte 0x0A, for example, becomes
        // U+240A, kControlPictures plus the byte.
        if (byte < kFirstPrintable && byte != '\t') {
            out += QChar(char16_t(kControlPictures + byte));
            ++i;
        } else if (byte == kDelete) {
            out += QChar(char16_t(kDeletePicture));
            ++i;
        } else if (n == 0) {
            out += QChar(kReplacement);
            ++i;
        } else {
            const QString c = QString::fromUtf8(bytes.data() + i, qsizetype(n));
            // A character that EscapedByte accepts by its first UTF-16 unit shows as a single
            // U+FFFD, yet all n of its bytes are consumed.
            out += codepage::EscapedByte(c.front().unicode()) ? QString(QChar(kReplacement)) : c;
            i += n;
        }
    }
    return out;
}

StyledText StyledText::fromEditor(QsciScintilla& editor)
{
    const long length = editor.SendScintilla(SB::SCI_GETLENGTH);
    // The editor colours lazily, as far as it has shown the text.
    editor.SendScintilla(SB::SCI_COLOURISE, 0L, -1L);
    // The pointer is read after colouring; each line is then cut from it between the line's start
    // and end positions, so the line break stays out.
    const char* text = reinterpret_cast<const char*>(editor.SendScintilla(SB::SCI_GETCHARACTERPOINTER));
    const long lineCount = editor.SendScintilla(SB::SCI_GETLINECOUNT);
    StyledText out;
    int highest = 0;
    out.lines.reserve(std::size_t(lineCount));
    for (long line = 0; line < lineCount; ++line) {
        const long start = editor.SendScintilla(SB::SCI_POSITIONFROMLINE, line);
        const long end = editor.SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
        Line l;
        l.bytes.assign(text + start, std::size_t(end - start));
        l.styles.resize(l.bytes.size());
        for (long p = start; p < end; ++p) {
            const int s = int(editor.SendScintilla(SB::SCI_GETSTYLEAT, p)) & (kStyleCount - 1);
            l.styles[std::size_t(p - start)] = std::uint8_t(s);
            highest = std::max(highest, s);
        }
        out.lines.push_back(std::move(l));
    }
    // A text ending in a line break has an empty last line that is no line of the text.
    if (out.lines.size() > 1 && out.lines.back().bytes.empty() && length > 0)
        out.lines.pop_back();
    // Sizing styles to highest + 1 lets every stored number index styles; the last entry of the
    // second call is STYLE_DEFAULT itself.
    out.styles = stylesOf(editor, highest + 1);
    out.defaultStyle = stylesOf(editor, SB::STYLE_DEFAULT + 1).back();
    return out;
}

StyledText StyledText::plain(std::string_view text, const TextStyle& style)
{
    StyledText out;
    out.defaultStyle = style;
    out.styles = { style };
    std::size_t start = 0;
    // The <= lets an empty text yield one empty line. "a\r\nb\n" gives "a" and "b": the CR is
    // stripped, and the empty piece after the final break is dropped because lines is already
    // non-empty.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (last && line.empty() && !out.lines.empty())
            break;
        out.lines.push_back({ std::string(line), std::vector<std::uint8_t>(line.size(), 0) });
        if (last)
            break;
        start = end + 1;
    }
    return out;
}

const TextStyle& StyledText::style(int number) const
{
    // A negative or too-large number falls back to defaultStyle rather than indexing past styles.
    return number >= 0 && std::size_t(number) < styles.size() ? styles[std::size_t(number)] : defaultStyle;
}

std::vector<StyledText::Run> StyledText::runs(std::size_t line) const
{
    std::vector<Run> out;
    const Line& l = lines[line];
    std::size_t start = 0;
    // A run closes at the line end or where the style changes: styles 1,1,2 give two bytes in
    // style 1, then one in style 2. An empty line gives no runs, and line must be below
    // lines.size().
    for (std::size_t i = 1; i <= l.bytes.size(); ++i)
        if (i == l.bytes.size() || l.styles[i] != l.styles[start]) {
            out.push_back({ std::string_view(l.bytes).substr(start, i - start), l.styles[start] });
            start = i;
        }
    return out;
}

/*
 * Expands a keyword in front of the caret into its template lines when the completion key is
 * pressed. The constructor hooks a key handler into the editor. Execute takes the token
 * GetCurrentInput returns, finds its keyword line, deletes the token and types each template line
 * through Scintilla, so the editor treats the template as typed text. The caret mark's place is
 * kept as a line and byte index and visited at the end, and all edits form one undo action.
 */
#include "platform/editor/SynAutoComplete.h"

#include "platform/editor/SourceEditor.h"
#include "platform/text/CaseTable.h"

#include <QKeyEvent>

namespace {

using SB = QsciScintillaBase;

constexpr char kCaretMark = '|';
constexpr char kTemplatePrefix = '=';

// Any line whose first byte is "=" is template text; an empty line is not.
bool isTemplateLine(const std::string& line)
{
    return !line.empty() && line.front() == kTemplatePrefix;
}

// Space and every byte below it count; bytes of 0x80 and above, such as parts of UTF-8 sequences,
// do not, because the unsigned cast makes them large.
bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

TSynAutoComplete::TSynAutoComplete(SourceEditor& editor)
    : editor_(editor)
{
    editor.addKeyHandler([this](QKeyEvent& e) {
        if (!isCompletionKey(e.key(), e.modifiers()))
            return false;
        // The key never types its blank, whether or not a keyword matched.
        Execute();
        return true;
    });
}

bool TSynAutoComplete::isCompletionKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Only the first key combination of ShortCut is compared; an empty sequence turns completion
    // off.
    if (ShortCut.isEmpty())
        return false;
    // Modifier bits other than these four, such as the keypad flag, are masked off before the
    // comparison.
    const auto held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return ShortCut[0] == QKeyCombination(held, Qt::Key(key));
}

std::string TSynAutoComplete::GetCurrentInput() const
{
    // caretLine and caretColumn count from 1 here; the line is taken as bytes, so the token is a
    // byte range.
    const std::string line = editor_.lineBytes(editor_.caretLine() - 1);
    const auto column = std::size_t(editor_.caretColumn());
    // With column 0 the subtraction wraps to the largest size, which also ends here with an empty
    // token.
    if (column - 1 > line.size())
        return {};
    std::size_t start = column - 1;
    // Walks left from the caret: in "  foo(bar" with the caret after "r" it stops after "(" and
    // yields "bar".
    while (start > 0 && !isBlankOrControl(line[start - 1]) && EndOfTokenChr.find(line[start - 1]) == std::string::npos)
        --start;
    return line.substr(start, column - 1 - start);
}

std::size_t TSynAutoComplete::keywordLine(std::string_view token) const
{
    // Template lines are never keywords, so "=td" cannot pick up the rest of a template.
    for (std::size_t i = 0; i < AutoCompleteList.size(); ++i)
        if (!isTemplateLine(AutoCompleteList[i]) && textcase::SameText(AutoCompleteList[i], token))
            return i;
    return AutoCompleteList.size();
}

bool TSynAutoComplete::Execute()
{
    const std::string token = GetCurrentInput();
    if (token.empty())
        return false;
    const std::size_t keyword = keywordLine(token);
    if (keyword == AutoCompleteList.size())
        return false;

    // One step to take back, however many characters the template typed.
    editor_.beginUndoAction();
    // The token's bytes go first, so the template is typed where the keyword stood.
    deleteBack(token.size());
    long markLine = -1, markIndex = 0;
    // Only the lines directly after the keyword line are its template; the first line not starting
    // with "=" ends the loop.
    for (std::size_t i = keyword + 1; i < AutoCompleteList.size() && isTemplateLine(AutoCompleteList[i]); ++i) {
        // From the second template line on, the indentation the line break copied is trimmed
        // before typing; substr(1) drops the "=".
        if (i > keyword + 1)
            removeCopiedIndentation(std::string_view(AutoCompleteList[i - 1]).substr(1));
        const std::string_view text = std::string_view(AutoCompleteList[i]).substr(1);
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t mark = text.find(kCaretMark, from);
            // Each piece ends just after a "|" or at the text's end, so the mark itself is typed
            // and the position is noted after it. A later mark overwrites markLine and markIndex,
            // so the last one wins and earlier ones stay as text.
            const std::size_t to = mark == std::string_view::npos ? text.size() : mark + 1;
            type(text.substr(from, to - from));
            if (mark != std::string_view::npos) {
                // Noted as line and index: lines typed later cannot move it.
                const long pos = editor_.SendScintilla(SB::SCI_GETCURRENTPOS);
                markLine = editor_.SendScintilla(SB::SCI_LINEFROMPOSITION, pos);
                markIndex = pos - editor_.SendScintilla(SB::SCI_POSITIONFROMLINE, markLine);
            }
            from = to;
        }
        // A line break is typed only between two template lines, never after the last.
        if (i + 1 < AutoCompleteList.size() && isTemplateLine(AutoCompleteList[i + 1]))
            editor_.SendScintilla(SB::SCI_NEWLINE);
    }
    if (markLine >= 0) {
        const long pos = editor_.SendScintilla(SB::SCI_POSITIONFROMLINE, markLine) + markIndex;
        editor_.SendScintilla(SB::SCI_GOTOPOS, pos);
        // The typed mark is the character before the noted position; deleting it leaves the caret
        // where the mark stood.
        if (pos > 0 && char(editor_.SendScintilla(SB::SCI_GETCHARAT, pos - 1)) == kCaretMark)
            deleteBack(1);
    }
    editor_.endUndoAction();
    return true;
}

void TSynAutoComplete::deleteBack(std::size_t count)
{
    const long pos = editor_.SendScintilla(SB::SCI_GETCURRENTPOS);
    // SCI_DELETERANGE takes a start and a length; count is in bytes, like the token and
    // indentation lengths passed in.
    editor_.SendScintilla(SB::SCI_DELETERANGE, pos - long(count), long(count));
}

void TSynAutoComplete::removeCopiedIndentation(std::string_view previousTemplate)
{
    // The line break copied the previous line's indentation, which holds that
    // template line's own: what is left is the indentation of the keyword's line.
    std::size_t own = 0;
    // own counts the leading blanks of the template line; for "=  x" that is 2.
    while (own < previousTemplate.size() && isBlankOrControl(previousTemplate[own]))
        ++own;
    // Only blanks are taken, so an editor that copied less loses no text.
    const long pos = editor_.SendScintilla(SB::SCI_GETCURRENTPOS);
    const long lineStart
        = editor_.SendScintilla(SB::SCI_POSITIONFROMLINE, editor_.SendScintilla(SB::SCI_LINEFROMPOSITION, pos));
    long from = pos;
    // At most own blanks are removed, and never past the line's start.
    while (from > lineStart && pos - from < long(own)
        && isBlankOrControl(char(editor_.SendScintilla(SB::SCI_GETCHARAT, from - 1))))
        --from;
    if (from < pos)
        deleteBack(std::size_t(pos - from));
}

void TSynAutoComplete::type(std::string_view text)
{
    if (!text.empty())
        editor_.SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.data());
}

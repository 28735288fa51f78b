/*
 * Binds the helper commands to their handlers by action name and registers a key handler with the
 * editor. Handlers read the caret's line and the selection from the editor and compute new text
 * with helpertexts or vopStrings functions. The result goes in through the workbench's PutText,
 * through line-by-line replacement in one undo step, or by replacing the whole text, and the caret
 * or selection is put back afterwards. Caret lines and columns count from 1 and editor line
 * indexes from 0, so many calls subtract one.
 */
#include "editing/TextHelpers.h"

#include "base/Documents.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "editing/HelperTexts.h"
#include "platform/editor/SourceEditor.h"

#include <QAction>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>

namespace {

// A blank in the line above is not copied; the caret steps over it instead.
constexpr char kBlank = ' ';

// A change of a range of lines that each line undergoes alone.
template <std::string (*Change)(std::string_view)>
std::vector<std::string> eachLine(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& line : lines)
        out.push_back(Change(line));
    return out;
}

// The lines of the text with the document's own breaks, ending with one only
// when the text did.
std::string joinedAsDocument(const std::vector<std::string>& lines, const SourceEditor& editor, bool finalBreak)
{
    static const std::pair<QsciScintilla::EolMode, const char*> breaks[] = {
        { QsciScintilla::EolWindows, "\r\n" },
        { QsciScintilla::EolUnix, "\n" },
        { QsciScintilla::EolMac, "\r" },
    };
    // Any end-of-line mode missing from the table keeps "\n".
    std::string lineBreak = "\n";
    for (const auto& [mode, bytes] : breaks)
        if (editor.eolMode() == mode)
            lineBreak = bytes;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // No break follows the last line unless finalBreak is set: {"b","a"} in Unix mode gives
        // "b\na", or "b\na\n" with finalBreak.
        if (i + 1 < lines.size() || finalBreak)
            text += lineBreak;
    }
    return text;
}

} // namespace

TTextHelpers::TTextHelpers(Workbench& workbench)
    : w_(workbench)
{
    using Handler = void (TTextHelpers::*)();
    // Each entry maps an action's object name to its handler; "AlignLeft1" and "btnLeft" both run
    // btnLeftClick, so the menu item and the button act alike.
    static const std::pair<const char*, Handler> commands[] = {
        { "Date1", &TTextHelpers::Date1Click },
        { "Time1", &TTextHelpers::Time1Click },
        { "Filename1", &TTextHelpers::Filename1Click },
        { "ClosingTag1", &TTextHelpers::ClosingTag1Click },
        { "Quotes1", &TTextHelpers::Quotes1Click },
        { "Quotes2", &TTextHelpers::Quotes2Click },
        { "Copy1", &TTextHelpers::Copy1Click },
        { "AlignLeft1", &TTextHelpers::btnLeftClick },
        { "btnLeft", &TTextHelpers::btnLeftClick },
        { "btnIndent", &TTextHelpers::btnIndentClick },
        { "btnOutdent", &TTextHelpers::btnOutdentClick },
        { "UppercaseHTMLtags1", &TTextHelpers::UppercaseHTMLtags1Click },
        { "LowercaseHTMltags1", &TTextHelpers::LowercaseHTMltags1Click },
        { "oggleQuotes1", &TTextHelpers::oggleQuotes1Click },
        { "Select1", &TTextHelpers::Select1Click },
        { "SortLines1", &TTextHelpers::SortLines1Click },
        { "SingleQuotes1", &TTextHelpers::SingleQuotes1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
    w_.editor().addKeyHandler([this](QKeyEvent& key) { return editorKeyDown(key); });
}

bool TTextHelpers::singleQuotes() const
{
    // The check state is read on every use, so no copy of the setting can fall out of step with
    // the menu.
    return w_.action(QStringLiteral("SingleQuotes1"))->isChecked();
}

void TTextHelpers::SingleQuotes1Click()
{
    // The item's check mark is the setting; a click has already flipped it.
}

std::string TTextHelpers::caretLineText() const
{
    const SourceEditor& e = w_.editor();
    // caretLine counts from 1 while lineBytes takes an index from 0.
    return e.lineBytes(e.caretLine() - 1);
}

void TTextHelpers::Date1Click()
{
    w_.PutText(helpertexts::DateText(QDate::currentDate(), QLocale::system()));
}

void TTextHelpers::Time1Click()
{
    w_.PutText(helpertexts::TimeText(QTime::currentTime()));
}

void TTextHelpers::Filename1Click()
{
    // Without a document there is no name, and the selection stays.
    const std::string& name = w_.docs().currentFileName();
    if (!name.empty())
        w_.PutText(name);
}

void TTextHelpers::ClosingTag1Click()
{
    SourceEditor& e = w_.editor();
    const std::string closing = helpertexts::ClosingTagAt(caretLineText(), e.caretColumn());
    // An empty result means there is nothing to close, and the text is left unchanged.
    if (closing.empty())
        return;
    // The tag may be closed already, by the editor as the ">" was typed: the
    // caret goes past that closing tag instead of doubling it.
    const long start = e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    // The bytes from the caret onward, as many as the closing tag has: for closing "</b>" on the
    // line "<b></b>" with the caret at column 4, this is "</b>".
    const std::string after = caretLineText().substr(std::size_t(e.caretColumn() - 1), closing.size());
    // The existing tag is skipped only when no selection is active, and it matches in any case.
    if (e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) && vopStrings::SameText(after, closing)) {
        e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start + long(closing.size()));
        return;
    }
    w_.PutText(closing);
    // The caret returns to where the tag was inserted, between the opening and the closing tag.
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start);
}

void TTextHelpers::insertQuoted(const std::string& before)
{
    SourceEditor& e = w_.editor();
    const std::string quote(1, singleQuotes() ? '\'' : '"');
    const std::string selected = e.selectedBytes();
    w_.PutText(before + quote + selected + quote);
    if (selected.empty())
        e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) - 1);
}

void TTextHelpers::Quotes1Click()
{
    insertQuoted("");
}

void TTextHelpers::Quotes2Click()
{
    insertQuoted("=");
}

void TTextHelpers::Copy1Click()
{
    SourceEditor& e = w_.editor();
    // The first line has no line above to copy from.
    if (e.caretLine() > 1) {
        const std::string above = e.lineBytes(e.caretLine() - 2);
        // characterAbove returns a byte index from 0, and TextFromAbove gets it as a column from
        // 1: caret column 5 over an ASCII line gives index 4, which is passed as 5.
        const std::string text = helpertexts::TextFromAbove(above, characterAbove(e.caretColumn()).first + 1);
        // Nothing to copy leaves a selection as it is.
        if (!text.empty())
            w_.PutText(text);
    }
    w_.ShowEditor();
}

std::pair<int, int> TTextHelpers::selectedLineRange() const
{
    const SourceEditor& e = w_.editor();
    const long start = e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // A selection that ends at the very start of a line still takes that line into the range.
    return { int(e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start)),
        int(e.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end)) };
}

void TTextHelpers::replaceLines(int first, const std::vector<std::string>& lines)
{
    SourceEditor& e = w_.editor();
    // Only lines whose bytes differ are rewritten, and all of them form one undo step.
    e.beginUndoAction();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (e.lineBytes(first + int(i)) != lines[i])
            e.replaceLine(first + int(i), lines[i]);
    e.endUndoAction();
}

void TTextHelpers::changeSelectedLines(std::vector<std::string> (*change)(const std::vector<std::string>&))
{
    SourceEditor& e = w_.editor();
    // Asked of the text itself: the widget learns of a selection made by a command only later.
    const bool selection = e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) == 0;
    // The caret is saved before the lines change, so it can be placed again relative to its line.
    const int caretLine = e.caretLine(), caretColumn = e.caretColumn();
    const auto [first, last] = selectedLineRange();
    std::vector<std::string> lines;
    for (int line = first; line <= last; ++line)
        lines.push_back(e.lineBytes(line));
    const std::vector<std::string> changed = change(lines);
    replaceLines(first, changed);
    if (selection) {
        // The lines stay selected, so that the button may be pressed again.
        const long from = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first);
        const long to = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, last);
        // The new selection runs from the start of the first line to the end of the last, without
        // its line break.
        e.SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
    } else {
        // The caret keeps its place in the text of its line.
        const auto shift = long(changed.front().size()) - long(lines.front().size());
        e.setCaret(caretLine, int(std::max(1L, caretColumn + shift)));
    }
}

void TTextHelpers::btnIndentClick()
{
    changeSelectedLines(eachLine<helpertexts::IndentedLine>);
}

void TTextHelpers::btnOutdentClick()
{
    changeSelectedLines(eachLine<helpertexts::OutdentedLine>);
}

void TTextHelpers::btnLeftClick()
{
    changeSelectedLines(helpertexts::AlignedLeft);
}

void TTextHelpers::replaceTagNames(std::string (*change)(std::string_view))
{
    SourceEditor& e = w_.editor();
    // Letters change in place: the caret keeps its line and column.
    const int line = e.caretLine(), column = e.caretColumn();
    // The whole text goes through the change, not only the selection.
    e.replaceFileBytes(change(e.fileBytes()));
    e.setCaret(line, column);
}

void TTextHelpers::UppercaseHTMLtags1Click()
{
    replaceTagNames(vopStrings::UpperTagNames);
}

void TTextHelpers::LowercaseHTMltags1Click()
{
    replaceTagNames(vopStrings::LowerTagNames);
}

void TTextHelpers::oggleQuotes1Click()
{
    SourceEditor& e = w_.editor();
    const auto toggled = helpertexts::ToggledQuotes(caretLineText(), e.caretColumn());
    // With no result the line is left untouched.
    if (!toggled)
        return;
    const long caret = e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    e.beginUndoAction();
    e.replaceLine(e.caretLine() - 1, *toggled);
    e.endUndoAction();
    // The caret's byte position is taken before the line is replaced and restored afterwards.
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
}

void TTextHelpers::Select1Click()
{
    SourceEditor& e = w_.editor();
    const auto tag
        = helpertexts::TagAround(w_.EditorText(), std::size_t(e.selStartNumber()), std::size_t(e.selEndNumber()));
    // With no tag around the selection, the selection stays as it is.
    if (!tag)
        return;
    // Numbers from 1 to offsets from 0: the "<" starts at its own, the ">" ends after it.
    e.setSelStartNumber(int(tag->first) - 1);
    e.setSelEndNumber(int(tag->second));
}

void TTextHelpers::SortLines1Click()
{
    SourceEditor& e = w_.editor();
    const int count = e.lineCountOfText();
    // A text without lines is left alone.
    if (count == 0)
        return;
    std::vector<std::string> lines;
    lines.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        lines.push_back(e.lineBytes(i));
    // Lines are ordered without regard to case, by the system locale.
    helpertexts::SortLinesNoCase(lines, QLocale::system());
    const std::string old = e.fileBytes();
    // This keeps whether the text ended with a line break, so sorting neither adds nor drops one:
    // "b\na\n" becomes "a\nb\n".
    const bool finalBreak = old.back() == '\n' || old.back() == '\r';
    e.replaceFileBytes(joinedAsDocument(lines, e, finalBreak));
}

bool TTextHelpers::editorKeyDown(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    // Shift+Tab tabs forward too.
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        w_.editor().tabKey();
        return true;
    }
    // The keypad modifier tells the keypad's plus and 6 apart from the same keys on the main
    // keyboard.
    if (ctrl && keypad && key.key() == Qt::Key_Plus) {
        insertWordConcatenation();
        return true;
    }
    if (ctrl && keypad && key.key() == Qt::Key_6) {
        copyCharacterAbove();
        return true;
    }
    // Every other key is left for the editor's own handling.
    return false;
}

void TTextHelpers::insertWordConcatenation()
{
    // "sql" becomes "sql=sql &": the start of adding to a string in script code.
    const std::string word = helpertexts::WordBeforeCaret(caretLineText(), w_.editor().caretColumn());
    if (!word.empty())
        w_.PutText("=" + word + " &");
}

std::pair<int, int> TTextHelpers::characterAbove(int column) const
{
    // Columns count bytes: the line above may have a character of several
    // bytes there, which is taken whole rather than cut.
    const SourceEditor& e = w_.editor();
    // caretLine counts from 1, so subtracting 2 gives the index from 0 of the line above.
    const int aboveLine = e.caretLine() - 2;
    const long lineStart = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, aboveLine);
    const long lineEnd = e.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, aboveLine);
    // Past the end of the line above, the result is index column - 1 with length 0: for the line
    // "ab" with lineStart 10 and lineEnd 12, column 5 gives 14 >= 12 and so {4, 0}.
    if (lineStart + column - 1 >= lineEnd)
        return { column - 1, 0 };
    const long at = lineStart + column - 1;
    const long end = e.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, at);
    // The character boundary after `at`, then the one before that, give the whole character that
    // covers `at`: for a 3-byte character at positions 20 to 22 with at = 21, end is 23 and start
    // 20, giving length 3; an ASCII byte gives length 1.
    const long start = std::min(at, long(e.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, end)));
    return { int(start - lineStart), int(end - start) };
}

void TTextHelpers::copyCharacterAbove()
{
    SourceEditor& e = w_.editor();
    if (e.caretLine() <= 1)
        return;
    const std::string above = e.lineBytes(e.caretLine() - 2);
    // A caret beyond the end of the line above has nothing under it to copy.
    if (std::size_t(e.caretColumn() - 1) >= above.size())
        return;
    const auto [at, length] = characterAbove(e.caretColumn());
    if (above[std::size_t(at)] == kBlank)
        e.moveCaret(e.caretLine(), e.caretColumn() + 1);
    else
        w_.PutText(above.substr(std::size_t(at), std::size_t(length)));
}

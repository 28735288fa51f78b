/*
 * Runs the editor's plain-text search commands: the Find and Replace dialogs, next and previous,
 * next and previous of the selection, and going to a character number; it also creates
 * TRegexTools. The options live in members: fillDialog copies them into a modal dialog and
 * takeDialog copies them back after OK, while the search and replace texts go to the workbench's
 * SearchTexts and the histories are kept as text joined by CR LF. RunSearch turns the members into
 * SearchOptions for editorsearch::SearchReplace, which calls editorReplaceText once for each
 * occurrence to be asked about. continueFromCaret decides whether a run covers the whole scope.
 */
#include "editing/SearchTools.h"

#include "base/ReplacementCount.h"
#include "base/Workbench.h"
#include "editing/EditingParts.h"
#include "editing/MatchPlacement.h"
#include "editing/RegexTools.h"
#include "editing/dlgConfirmReplace.h"
#include "editing/dlgReplaceText.h"
#include "editing/dlgSearchText.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/EditorSearch.h"
#include "platform/editor/SourceEditor.h"
#include "platform/text/CaseTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QString>

#include <charconv>
#include <utility>
#include <vector>

namespace {

using editingparts::bytesOf;
using editingparts::shown;

using editorsearch::ReplaceAction;
using SB = QsciScintillaBase;

// "Confirm replace" keeps this far from the line of the occurrence.

std::vector<std::string> entriesOf(const std::string& history)
{
    std::vector<std::string> entries;
    // Empty lines are dropped, so a blank history entry never reaches a list.
    for (std::string& line : textcase::SplitLines(history))
        if (!line.empty())
            entries.push_back(std::move(line));
    return entries;
}

void fillCombo(QComboBox& combo, const std::string& text, const std::string& history)
{
    combo.clear();
    for (const std::string& entry : entriesOf(history))
        combo.addItem(shown(entry));
    // Set after the items, because an editable combo filled from empty would otherwise show its
    // first entry.
    combo.setEditText(shown(text));
}

// The text of a combo box and its history after OK.
void takeCombo(const QComboBox& combo, std::string& text, std::string& history)
{
    text = bytesOf(combo.currentText());
    // An empty text is stored but leaves the history as it was.
    if (!text.empty())
        history = searchhistory::Remember(history, text);
}

// A whole number as the user typed it, blanks around it allowed; nothing when
// it is not one.
std::optional<long long> wholeNumber(std::string_view text)
{
    // Only spaces are trimmed; " +12 " gives 12, while "12a", "+", a tab or a number too large for
    // long long gives nothing; "-5" passes here and is refused by the caller.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

ReplaceAction actionOf(int result)
{
    switch (result) {
    case TConfirmReplaceDialog::Yes:
        return ReplaceAction::Replace;
    case TConfirmReplaceDialog::No:
        return ReplaceAction::Skip;
    case TConfirmReplaceDialog::YesToAll:
        return ReplaceAction::ReplaceAll;
    default:
        // Any other result, the dialog's own closing included, ends the run.
        return ReplaceAction::Cancel;
    }
}

} // namespace

namespace searchhistory {

std::string Remember(const std::string& history, const std::string& text)
{
    std::string joined = text;
    // The new text is entry 1; older entries follow in their order, those equal to it ignoring
    // case are skipped, and no more than kEntries are kept: "b", "a", "c" with "A" gives "A", "b",
    // "c" when kEntries is at least 3.
    int kept = 1;
    for (const std::string& entry : entriesOf(history)) {
        if (kept == kEntries)
            break;
        if (textcase::SameText(entry, text))
            continue;
        joined += "\r\n" + entry;
        ++kept;
    }
    return joined;
}

} // namespace searchhistory

TSearchTools::TSearchTools(Workbench& workbench)
    : w_(workbench)
{
    // TRegexTools binds its own two commands.
    regexTools = std::make_unique<TRegexTools>(workbench);
    const std::pair<const char*, void (TSearchTools::*)()> commands[] = {
        { "Find1", &TSearchTools::Find1Click },
        { "Replace1", &TSearchTools::Replace1Click },
        { "FindNext1", &TSearchTools::FindNext1Click },
        { "FindPrevious1", &TSearchTools::FindPrevious1Click },
        { "NextSelected1", &TSearchTools::NextSelected1Click },
        { "PreviousSelected1", &TSearchTools::PreviousSelected1Click },
        { "CharavterPosition1", &TSearchTools::CharavterPosition1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

TSearchTools::~TSearchTools() = default;

void TSearchTools::Find1Click()
{
    ShowSearchDialog(false);
}

void TSearchTools::Replace1Click()
{
    ShowSearchDialog(true);
}

void TSearchTools::FindNext1Click()
{
    RunSearch(false, false);
}

void TSearchTools::FindPrevious1Click()
{
    RunSearch(false, true);
}

void TSearchTools::fillDialog(TTextSearchDialog& dialog, bool replace) const
{
    const SearchTexts& texts = w_.searchTexts();
    dialog.setSearchBackwards(searchBackwards);
    dialog.cbSearchCaseSensitive->setChecked(searchCaseSensitive);
    dialog.cbSearchFromCursor->setChecked(searchFromCaret);
    dialog.cbSearchSelectedOnly->setChecked(searchSelectionOnly);
    dialog.cbSearchWholeWords->setChecked(searchWholeWords);
    fillCombo(*dialog.cbSearchText, texts.searchText, searchHistory);
    if (replace)
        fillCombo(*static_cast<TTextReplaceDialog&>(dialog).cbReplaceText, texts.replaceText, replaceHistory);
}

void TSearchTools::takeDialog(TTextSearchDialog& dialog, bool replace)
{
    SearchTexts& texts = w_.searchTexts();
    searchBackwards = dialog.searchBackwards();
    searchCaseSensitive = dialog.cbSearchCaseSensitive->isChecked();
    searchFromCaret = dialog.cbSearchFromCursor->isChecked();
    searchSelectionOnly = dialog.cbSearchSelectedOnly->isChecked();
    searchWholeWords = dialog.cbSearchWholeWords->isChecked();
    takeCombo(*dialog.cbSearchText, texts.searchText, searchHistory);
    if (replace)
        takeCombo(*static_cast<TTextReplaceDialog&>(dialog).cbReplaceText, texts.replaceText, replaceHistory);
}

void TSearchTools::ShowSearchDialog(bool replace)
{
    // A search is about text the user can see.
    w_.ShowEditor();
    w_.setStatusText(1, QString());
    std::unique_ptr<TTextSearchDialog> dialog;
    if (replace)
        dialog = std::make_unique<TTextReplaceDialog>(&w_.mainWindow());
    else
        dialog = std::make_unique<TTextSearchDialog>(&w_.mainWindow());
    fillDialog(*dialog, replace);
    // After Cancel takeDialog is skipped, so options, texts and histories stay as they were.
    if (!w_.dialogs().showModal(*dialog))
        return;
    takeDialog(*dialog, replace);
    // The first run follows the "from cursor" box; after it, next and previous go on from the
    // caret; with an empty search text nothing runs and the box's value stays.
    continueFromCaret = searchFromCaret;
    if (!w_.searchTexts().searchText.empty()) {
        RunSearch(replace, searchBackwards);
        continueFromCaret = true;
    }
}

void TSearchTools::RunSearch(bool replace, bool backwards)
{
    w_.ShowEditor();
    w_.setStatusText(1, QString());
    editorsearch::SearchOptions options;
    // A replace run sets all three, so each occurrence is put to editorReplaceText; a find run
    // sets none.
    options.replace = options.replaceAll = options.prompt = replace;
    options.backwards = backwards;
    options.matchCase = searchCaseSensitive;
    options.entireScope = !continueFromCaret;
    options.selectedOnly = searchSelectionOnly;
    options.wholeWord = searchWholeWords;

    // The question's window lives for one run, whichever way the run ends.
    struct FreeConfirm {
        std::unique_ptr<TConfirmReplaceDialog>& dialog;
        ~FreeConfirm() { dialog.reset(); }
    } freeConfirm { ConfirmReplaceDialog };

    const SearchTexts& texts = w_.searchTexts();
    SourceEditor& editor = w_.editor();
    int replaced = 0;
    const int handled = editorsearch::SearchReplace(
        editor, texts.searchText, texts.replaceText, options,
        [this](std::string_view sought, std::string_view replacement, int line, int column) {
            return editorReplaceText(sought, replacement, line, column);
        },
        replaced);
    // A positive count means the run found something; only a replace run reports a count.
    if (handled > 0) {
        if (replace) {
            editor.announceCaret();
            w_.setStatusText(1, ReplacementCount(std::size_t(replaced), replaced > 0 ? 1 : 0));
        }
        return;
    }
    QApplication::beep();
    w_.setStatusText(1, QStringLiteral("Text not found"));
    const long start = editor.SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long end = editor.SendScintilla(SB::SCI_GETSELECTIONEND);
    // The selection collapses to its end in the search's direction: its start going backwards, its
    // end going forwards.
    const long collapsed = backwards ? start : end;
    editor.SendScintilla(SB::SCI_SETSEL, collapsed, collapsed);
}

void TSearchTools::FindInOpenedFile()
{
    // Plain forward search from the caret on the stored search text; the dialog's options are
    // reset for later runs too.
    searchCaseSensitive = false;
    searchWholeWords = false;
    searchSelectionOnly = false;
    searchBackwards = false;
    continueFromCaret = true;
    RunSearch(false, false);
}

QPoint TSearchTools::ConfirmPlacement(const QRect& window, const QSize& dialog, int x, int lineTop, int lineBottom)
{
    return matchplacement::BesideLine(window, dialog, x, lineTop, lineBottom);
}

ReplaceAction TSearchTools::editorReplaceText(
    std::string_view sought, std::string_view replacement, int line, int column)
{
    // A replacement equal to the text found is skipped without a question.
    if (sought == replacement)
        return ReplaceAction::Skip;
    SourceEditor& editor = w_.editor();
    const long position = editor.SendScintilla(SB::SCI_POSITIONFROMLINE, long(line - 1)) + column - 1;
    const QRect onScreen = matchplacement::LineOnScreen(editor, position);
    QWidget& window = w_.mainWindow();
    const QRect client(window.mapToGlobal(QPoint(0, 0)), window.size());

    // Made at the run's first question and reused for the rest; FreeConfirm drops it when the run
    // ends.
    if (!ConfirmReplaceDialog)
        ConfirmReplaceDialog = std::make_unique<TConfirmReplaceDialog>(&window);
    TConfirmReplaceDialog& dialog = *ConfirmReplaceDialog;
    dialog.setSearchText(std::string(sought));
    dialog.move(ConfirmPlacement(client, dialog.size(), onScreen.x(), onScreen.top(), onScreen.bottom() + 1));
    // Reset so an answer from an earlier question of the run is not read again.
    dialog.setResult(TConfirmReplaceDialog::Unanswered);
    const bool accepted = w_.dialogs().showModal(dialog);
    // Accepted without a button pressed is the default button's answer.
    if (dialog.result() == TConfirmReplaceDialog::Unanswered)
        return accepted ? ReplaceAction::Replace : ReplaceAction::Cancel;
    return actionOf(dialog.result());
}

void TSearchTools::searchSelected(bool backwards)
{
    SourceEditor& editor = w_.editor();
    const std::string selected = editor.selectedBytes();
    // Without a selection nothing happens, and the editor is not brought forward.
    if (selected.empty())
        return;
    w_.ShowEditor();
    editorsearch::SearchOptions options;
    options.backwards = backwards;
    // Only the direction is set; the dialog's options and the stored search text play no part.
    editorsearch::SearchReplace(editor, selected, {}, options);
}

void TSearchTools::NextSelected1Click()
{
    searchSelected(false);
}

void TSearchTools::PreviousSelected1Click()
{
    searchSelected(true);
}

void TSearchTools::CharavterPosition1Click()
{
    const auto typed = w_.dialogs().inputBox("Quorvel Search", "Enter character position", "1");
    if (!typed)
        return;
    const auto number = wholeNumber(*typed);
    // Cancel, text that is not a whole number, zero and negative numbers all leave the editor as
    // it is.
    if (!number || *number <= 0)
        return;
    // Character numbers count every line break as two.
    SourceEditor& editor = w_.editor();
    // A number at or past the text's size moves to the document's end.
    if (static_cast<unsigned long long>(*number) < editor.textSize())
        editor.setSelStartNumber(static_cast<int>(*number));
    else
        editor.SendScintilla(SB::SCI_DOCUMENTEND);
}

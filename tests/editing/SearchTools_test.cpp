/*
 * Tests search and replace at three levels: editorsearch::SearchReplace on a bare SourceEditor,
 * the TRegExpr engine, and the main window's search commands triggered through their actions. The
 * EditorSearch fixture gives each search a fresh document, sets the selection the search starts
 * from, and returns the count handled with the resulting text and selection. The SearchTools
 * fixture starts the window and queues each expected dialog with what to type and whether to
 * accept it, then runs a command by its action name. Results are read from the editor, the status
 * bar and the fields of TSearchTools and TRegexTools.
 */
#include "editing/MatchPlacement.h"
#include "editing/RegexTools.h"
#include "editing/SearchTools.h"
#include "editing/dlgConfirmReplace.h"
#include "editing/dlgReplaceText.h"
#include "editing/dlgSearchText.h"
#include "platform/editor/EditorSearch.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using editorsearch::ReplaceAction;
using editorsearch::SearchOptions;
using testsupport::MainWindowFixture;

// --------------------------------------------------------------- the search operation

struct Searched {
    // The count SearchReplace returned: occurrences found, replaced or asked about.
    int handled;
    std::string text;
    std::string selected;
};

class EditorSearch : public ::testing::Test {
protected:
    // The selection is set before searching because the search starts from its caret side.
    Searched search(const std::string& text, const std::string& sought, const std::string& replacement,
        SearchOptions options, long selFrom = 0, long selTo = 0, const editorsearch::ReplaceQuestion& ask = {})
    {
        show(text);
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, selFrom, selTo);
        const int handled = editorsearch::SearchReplace(editor, sought, replacement, options, ask);
        return { handled, editor.fileBytes(), editor.selectedBytes() };
    }
    // A document of its own, holding the bytes as they are (read as UTF-8,
    // never decoded), with no history.
    void show(const std::string& text)
    {
        // The new document is shown before the previous one is released, so the editor's current
        // document is never the one being released.
        SourceEditor::Document doc = editor.createDocument(text, codepage::Encoding::Utf8);
        editor.showDocument(doc);
        if (doc_)
            editor.releaseDocument(doc_);
        doc_ = doc;
    }
    // Releases the document the last test case left showing.
    ~EditorSearch() override { editor.releaseDocument(doc_); }
    SourceEditor editor;
    SourceEditor::Document doc_ = nullptr;
};

SearchOptions findOptions(bool matchCase, bool wholeWord, bool backwards)
{
    SearchOptions o;
    o.matchCase = matchCase;
    o.wholeWord = wholeWord;
    o.backwards = backwards;
    return o;
}

// Replace every occurrence in the whole scope without asking, starting from the options' defaults
// for everything else.
SearchOptions replaceAllOptions()
{
    SearchOptions o;
    o.replace = o.replaceAll = o.entireScope = true;
    return o;
}

TEST_F(EditorSearch, FindsFromTheCaretSideOfTheSelectionWithCaseAndWholeWords)
{
    struct Case {
        const char* text;
        const char* sought;
        SearchOptions options;
        long selFrom, selTo;
        long foundAt; // -1: nothing found
    };
    // Positions are 0-based bytes. In "a Foo foo" the words start at 2 and 6. With a selection
    // 2..5, a forward search starts after it and finds 6; a backward search with selection 6..9
    // starts before it and finds 2. "food" and "foo_" are not whole words, so 10 is found. A
    // search from 3 in "foo" finds nothing: there is no wrap-around.
    const Case cases[] = {
        { "a Foo foo", "foo", findOptions(false, false, false), 0, 0, 2 },
        { "a Foo foo", "foo", findOptions(true, false, false), 0, 0, 6 },
        { "a Foo foo", "foo", findOptions(false, false, false), 2, 5, 6 }, // past the selection
        { "a Foo foo", "foo", findOptions(false, false, true), 9, 9, 6 },
        { "a Foo foo", "foo", findOptions(false, false, true), 6, 9, 2 }, // before the selection
        { "food foo_ foo", "foo", findOptions(false, true, false), 0, 0, 10 },
        { "xfoo.foo", "foo", findOptions(false, true, true), 8, 8, 5 },
        { "foo", "foo", findOptions(false, false, false), 3, 3, -1 },
        { "\xC0\xE0", "\xE0\xE0", findOptions(false, false, false), 0, 0, 0 }, // Cyrillic, by the case table
    };
    for (const Case& c : cases) {
        const Searched s = search(c.text, c.sought, "", c.options, c.selFrom, c.selTo);
        EXPECT_EQ(s.handled, c.foundAt < 0 ? 0 : 1) << c.text << " " << c.selFrom;
        if (c.foundAt >= 0) {
            // Along with the returned count, the match must be left selected, starting at the
            // expected byte.
            EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), c.foundAt) << c.text;
            EXPECT_EQ(s.selected.size(), std::string(c.sought).size());
        }
    }
}

TEST_F(EditorSearch, ReplaceAllCoversTheScopeAndIsOneUndoStep)
{
    struct Case {
        const char* text;
        const char* sought;
        const char* replacement;
        bool selectedOnly;
        long selFrom, selTo;
        int handled;
        const char* expected;
    };
    // The replacement is not searched again: "aaa" gives three replacements, not an endless run.
    // Case is ignored by default, so "A" counts. CR LF breaks stay as they are. In "x x x x", the
    // selection 2..5 holds only the middle two x.
    const Case cases[] = {
        { "aaa", "a", "aa", false, 0, 0, 3, "aaaaaa" },
        { "a-A-a", "a", "", false, 0, 0, 3, "--" },
        { "x y\r\nx y", "x", "zz", false, 0, 0, 2, "zz y\r\nzz y" },
        { "x x x x", "x", "o", true, 2, 5, 2, "x o o x" },
        { "none", "x", "o", false, 0, 0, 0, "none" },
    };
    for (const Case& c : cases) {
        SearchOptions o = replaceAllOptions();
        o.selectedOnly = c.selectedOnly;
        const Searched s = search(c.text, c.sought, c.replacement, o, c.selFrom, c.selTo);
        EXPECT_EQ(s.handled, c.handled) << c.text;
        EXPECT_EQ(s.text, c.expected) << c.text;
        // A single undo must restore the original bytes, so each replace-all is one undo step.
        editor.undo();
        EXPECT_EQ(editor.fileBytes(), c.text) << "one undo step for " << c.text;
    }
}

TEST_F(EditorSearch, ManyOccurrencesKeepTheBookmarksAndTheLineBreaks)
{
    std::string text, expected;
    // Each line holds "word" twice, so 20000 lines give the 40000 replacements expected below.
    for (int i = 0; i < 20000; ++i) {
        text += "word and word\r\n";
        expected += "other and other\r\n";
    }
    show(text);
    editor.setBookmark(3, 1, 5000);
    EXPECT_EQ(editorsearch::SearchReplace(editor, "word", "other", replaceAllOptions()), 40000);
    EXPECT_TRUE(editor.fileBytes() == expected);
    // The bookmark set before the replacement still reports 5000 after every line has been
    // rewritten.
    EXPECT_EQ(editor.bookmark(3).second, 5000);
    // Character numbers still count each break as two.
    EXPECT_EQ(editor.positionOfCharNumber(17), 17);
}

TEST_F(EditorSearch, PromptedRunAsksAboutEachOccurrenceUntilAllOrCancel)
{
    struct Case {
        std::vector<ReplaceAction> answers;
        const char* expected;
        int handled;
    };
    using A = ReplaceAction;
    // "handled" counts every occurrence asked about or covered by ReplaceAll, replaced or not.
    // Replace then Cancel stops at the second occurrence, giving 2.
    const Case cases[] = {
        { { A::Replace, A::Skip, A::Replace, A::Skip }, "X b X b", 4 },
        { { A::Skip, A::ReplaceAll }, "b X X X", 4 },
        { { A::Replace, A::Cancel }, "X b b b", 2 },
    };
    for (const Case& c : cases) {
        std::size_t asked = 0;
        std::vector<std::pair<int, int>> where;
        SearchOptions o = replaceAllOptions();
        o.prompt = true;
        // The question callback checks that the occurrence is selected while asked, and records
        // its line and column.
        const Searched s = search(
            "b b b b", "b", "X", o, 0, 0, [&](std::string_view sought, std::string_view, int line, int column) {
                EXPECT_EQ(sought, "b");
                EXPECT_EQ(editor.selectedBytes(), "b");
                where.emplace_back(line, column);
                return c.answers.at(asked++);
            });
        EXPECT_EQ(s.text, c.expected);
        EXPECT_EQ(s.handled, c.handled);
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(where.at(1), std::make_pair(1, 3));
    }
}

// --------------------------------------------------------------- the regular-expression engine

TEST(RegExpr, ReplacesEveryMatchLiterallyAndAlwaysMovesOn)
{
    struct Case {
        const char* pattern;
        const char* input;
        const char* replacement;
        const char* expected;
    };
    // "$1\\1" is inserted as it stands. After a match, the rest is a new input, so "^ab" matches
    // again at each step. An empty match of "x*" moves on one character, giving "-" around every
    // character. "$" matches once, at the end.
    const Case cases[] = {
        { "[0-9]+px", "a 12px b 3px", "X", "a X b X" },
        { "(a)b", "abab", "$1\\1", "$1\\1$1\\1" }, // no group references
        { "^ab", "abababc", "-", "---c" }, // the rest after a match is a new input
        { "x*", "abc", "-", "-a-b-c-" },
        { "$", "ab", "!", "ab!" },
        { "\xC3\xA9", "caf\xC3\xA9", "e", "cafe" }, // a character of UTF-8 text
        { "q", "abc", "-", "abc" },
    };
    for (const Case& c : cases) {
        TRegExpr r;
        r.setExpression(c.pattern);
        EXPECT_EQ(r.replaceAll(c.input, c.replacement), c.expected) << c.pattern;
    }
    TRegExpr r;
    r.setExpression("b+");
    // matchPos counts from 1: the first "b" of "aabbbc" is the third character.
    ASSERT_TRUE(r.exec("aabbbc"));
    EXPECT_EQ(r.matchPos(), 3u);
    EXPECT_EQ(r.matchLen(), 3u);
    EXPECT_FALSE(r.exec("ac"));
    // Compiling "a(" throws, but the expression stays set, as the next check shows.
    EXPECT_THROW(r.setExpression("a("), RegExprError);
    // The expression stays set: using it reports the engine's error.
    EXPECT_THROW(r.exec("a"), RegExprError);
}

// --------------------------------------------------------------- the window's commands

class SearchTools : public MainWindowFixture {
protected:
    // Starts the main window and fills its editor with the given bytes.
    SourceEditor& editorWith(const std::string& text)
    {
        TQuorvelF& w = start();
        w.editor().setTextBytes(text);
        return w.editor();
    }
    // Commands are reached by the name of their action, exactly as the window registers it.
    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
    TSearchTools& tools() { return *window->searchTools; }
    TRegexTools& regex() { return *window->searchTools->regexTools; }
    // The second field of the status bar, where search results are reported.
    std::string status() { return window->statusText(1).toStdString(); }
    long selStart() { return window->editor().SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }

    // The search (or replace) dialog, filled as a user would, closed with OK.
    void expectSearchDialog(
        const char* text, std::function<void(TTextSearchDialog&)> more = {}, const char* replacement = nullptr)
    {
        // The title depends on whether a replacement is given, because replacing uses its own
        // dialog. The dialog is accepted with OK after the texts and any extra settings are filled
        // in.
        dialogs.expectModal(
            replacement ? "Replace text" : "Search Text",
            [=](QDialog& d) {
                auto& dialog = dynamic_cast<TTextSearchDialog&>(d);
                dialog.cbSearchText->setEditText(QString::fromUtf8(text));
                if (replacement)
                    dynamic_cast<TTextReplaceDialog&>(d).cbReplaceText->setEditText(QString::fromUtf8(replacement));
                if (more)
                    more(dialog);
            },
            true);
    }
    void expectConfirm(void (*press)(TConfirmReplaceDialog&), QPoint* placedAt = nullptr)
    {
        dialogs.expectModal(
            "Confirm replace",
            [=](QDialog& d) {
                auto& dialog = dynamic_cast<TConfirmReplaceDialog&>(d);
                // Each confirmation must show the question text. Its position is recorded before
                // the button is pressed, because pressing closes the dialog.
                EXPECT_NE(dialog.lblConfirmation->text().indexOf(QStringLiteral("Replace this occurence of \"")), -1);
                if (placedAt)
                    *placedAt = dialog.pos();
                press(dialog);
            },
            true);
    }
};

// Answers for expectConfirm, each pressing one button of the confirmation dialog.
void yes(TConfirmReplaceDialog& d)
{
    d.btnReplace->click();
}
void no(TConfirmReplaceDialog& d)
{
    d.btnSkip->click();
}
void all(TConfirmReplaceDialog& d)
{
    d.btnReplaceAll->click();
}
void cancel(TConfirmReplaceDialog& d)
{
    d.btnCancel->click();
}

TEST_F(SearchTools, HistoryPutsTheLastTextFirstInItsCaseAndKeepsTen)
{
    editorWith("text");
    // Eleven searches run, each through the dialog; only the ten newest stay, so "t1" drops out.
    for (int i = 1; i <= 11; ++i)
        expectSearchDialog(("t" + std::to_string(i)).c_str()), run("Find1");
    std::string expected;
    for (int i = 11; i >= 2; --i)
        expected += "t" + std::to_string(i) + (i > 2 ? "\r\n" : "");
    // The history is one string, newest first, with CR LF between entries and none after the last.
    EXPECT_EQ(tools().searchHistory, expected);

    expectSearchDialog("T5", [](TTextSearchDialog& d) {
        // The dialog offers the history, most recent first.
        EXPECT_EQ(d.cbSearchText->itemText(0), QStringLiteral("t11"));
        EXPECT_EQ(d.cbSearchText->count(), 10);
    });
    run("Find1");
    // "T5" moves to the front in the case just typed, and the older "t5" is removed as the same
    // text.
    EXPECT_EQ(tools().searchHistory.substr(0, 9), "T5\r\nt11\r\n");
    EXPECT_EQ(tools().searchHistory.find("t5"), std::string::npos);
    // An empty history gains no separator.
    EXPECT_EQ(searchhistory::Remember("", "a"), "a");
}

TEST_F(SearchTools, OkWithoutTextKeepsTheOptionsAndSearchesNothingAndCancelChangesNothing)
{
    SourceEditor& editor = editorWith("abc abc");
    // OK with an empty text still stores the ticked options.
    expectSearchDialog("", [](TTextSearchDialog& d) {
        d.cbSearchCaseSensitive->setChecked(true);
        d.rbBackward->setChecked(true);
    });
    // Nothing is selected and no "Text not found" appears, so no search ran.
    run("Find1");
    EXPECT_TRUE(tools().searchCaseSensitive);
    EXPECT_TRUE(tools().searchBackwards);
    EXPECT_FALSE(editor.hasSelectedText());
    EXPECT_EQ(status().find("Text not found"), std::string::npos) << status();

    // Cancel with a text typed stores neither the text nor any history.
    dialogs.expectModal(
        "Search Text", [](QDialog& d) { dynamic_cast<TTextSearchDialog&>(d).cbSearchText->setEditText("abc"); }, false);
    run("Find1");
    EXPECT_TRUE(window->searchTexts().searchText.empty());
    EXPECT_TRUE(tools().searchHistory.empty());
}

TEST_F(SearchTools, FindNextAndPreviousFollowTheDialogsTextAndOptions)
{
    SourceEditor& editor = editorWith("one two One two one");
    // Nothing to search for yet.
    run("FindNext1");
    // With no search text yet, the search reports failure at once.
    EXPECT_EQ(status(), "Text not found");

    window->searchTexts().searchText = "one";
    // The selection at 10 is ignored by this first search, which starts at byte 0.
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, 10L, 10L);
    // Before any dialog search the whole text is searched, from its start.
    run("FindNext1");
    EXPECT_EQ(selStart(), 0);
    EXPECT_EQ(status().find("Text not found"), std::string::npos) << status();

    // In "one two One two one" the words start at 0, 4, 8, 12 and 16.
    expectSearchDialog("one", [](TTextSearchDialog& d) {
        d.cbSearchCaseSensitive->setChecked(true);
        d.cbSearchFromCursor->setChecked(true);
    });
    run("Find1");
    EXPECT_EQ(selStart(), 16); // from the caret on, in the case typed
    // Past the last match nothing is found and the selection is removed.
    run("FindNext1");
    EXPECT_EQ(status(), "Text not found");
    EXPECT_FALSE(editor.hasSelectedText());
    // A backward search from the end finds 16, then skips "One" at 8 because case now matters, and
    // lands on 0.
    run("FindPrevious1");
    EXPECT_EQ(selStart(), 16);
    run("FindPrevious1");
    EXPECT_EQ(selStart(), 0);
}

TEST_F(SearchTools, ReplaceAsksAboutEachOccurrenceUntilYesToAllOrCancel)
{
    SourceEditor& editor = editorWith("cat cat cat cat");
    expectSearchDialog("cat", {}, "dog");
    // The first occurrence is skipped and "all" replaces the remaining three, matching the status
    // count.
    expectConfirm(no);
    expectConfirm(all);
    run("Replace1");
    EXPECT_EQ(editor.fileBytes(), "cat dog dog dog");
    EXPECT_EQ(status(), "3 replacements in 1 file");
    // The confirmation dialog is gone once the run ends.
    EXPECT_EQ(tools().ConfirmReplaceDialog, nullptr);
    // Yes to all is one step.
    editor.undo();
    EXPECT_EQ(editor.fileBytes(), "cat cat cat cat");

    expectSearchDialog("cat", {}, "dog");
    expectConfirm(yes);
    expectConfirm(cancel);
    // The search starts at the start of the text with the caret at 0. Yes replaces the first
    // "cat"; Cancel stops before the second.
    tools().searchFromCaret = false;
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 0L);
    run("Replace1");
    EXPECT_EQ(editor.fileBytes(), "dog cat cat cat");
    EXPECT_EQ(status(), "1 replacement in 1 file");
    // Only the replacement text typed in the dialog is remembered.
    EXPECT_EQ(tools().replaceHistory, "dog");

    // The same text for both: nothing is asked and nothing replaced.
    expectSearchDialog("cat", {}, "cat");
    // No confirmation is queued, so a question would fail the test.
    run("Replace1");
    EXPECT_EQ(editor.fileBytes(), "dog cat cat cat");
    EXPECT_EQ(status().find("Text not found"), std::string::npos) << status();
}

// A search is about text the user sees: each one brings the editor forward,
// so that "Replace this occurence" never asks about hidden text.
TEST_F(SearchTools, EverySearchBringsTheEditorToTheFront)
{
    editorWith("cat cat");
    window->editor().SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 3L);
    struct Case {
        const char* command;
        const char* dialog; // closed with Cancel; none: the search runs at once
    };
    // Searches that need no dialog run straight away; each dialog listed is cancelled, yet the
    // editor must still come forward.
    const Case cases[] = {
        { "NextSelected1", nullptr },
        { "PreviousSelected1", nullptr },
        { "Find1", "Search Text" },
        { "Replace1", "Replace text" },
        { "FindNext1", nullptr },
        { "FindPrevious1", nullptr },
        { "reReplace1", "r.e. Replace" },
        { "reFind1", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The browser page is shown first, so that each command has to bring the editor back.
        window->showPage(window->browserTab->browsertab);
        if (c.dialog)
            dialogs.expectModal(c.dialog, {}, false);
        run(c.command);
        EXPECT_TRUE(window->editorPageShown());
    }
    // "reFind1" left its find window open.
    regex().regFind->hide();
}

TEST_F(SearchTools, ConfirmationStandsBesideTheOccurrenceAboveOrBelowItsLine)
{
    struct Case {
        QRect window;
        int x, lineTop, lineBottom;
        QPoint expected;
    };
    const QSize dialog(328, 98);
    // Window rectangles are x, y, width, height, with a 4-pixel gap. Case 1: below the line, 217+4
    // = 221. Case 2: the window spans y 100 to 700, and line top 600 lies in its lower third (from
    // 500), so the dialog goes above: 600-98-4 = 498. Case 3: 700+328 passes the right edge 900,
    // so x becomes 900-328 = 572. Case 4: the dialog is wider than the window, so it is centred:
    // 100+(300-328)/2 = 86.
    const Case cases[] = {
        { { 100, 100, 800, 600 }, 300, 200, 217, { 300, 221 } }, // upper part: below the line
        { { 100, 100, 800, 600 }, 300, 600, 617, { 300, 498 } }, // lower third: above it
        { { 100, 100, 800, 600 }, 700, 200, 217, { 572, 221 } }, // kept inside on the right
        { { 100, 100, 300, 600 }, 150, 200, 217, { 86, 221 } }, // a narrow window: centred on it
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSearchTools::ConfirmPlacement(c.window, dialog, c.x, c.lineTop, c.lineBottom), c.expected)
            << c.x << "," << c.lineTop;

    // Through the window: a first line is in the upper part, so the question goes below it.
    SourceEditor& editor = editorWith("cat");
    QPoint placed;
    expectSearchDialog("cat", {}, "dog");
    expectConfirm(yes, &placed);
    run("Replace1");
    EXPECT_EQ(editor.fileBytes(), "dog");
    const QPoint lineTop = editor.viewport()->mapToGlobal(QPoint(0, 0));
    // The recorded position lies below the top of the editor's viewport.
    EXPECT_GT(placed.y(), lineTop.y());
}

TEST_F(SearchTools, NextAndPreviousSelectedSearchForTheSelectionIgnoringCase)
{
    SourceEditor& editor = editorWith("Ab ab AB");
    // With nothing selected there is no text to search for, and nothing gets selected.
    run("NextSelected1");
    EXPECT_FALSE(editor.hasSelectedText());
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, 2L);
    run("NextSelected1");
    // "Ab" was selected; the search ignores case and finds "ab" at 3, then "AB" at 6.
    EXPECT_EQ(selStart(), 3);
    run("NextSelected1");
    EXPECT_EQ(selStart(), 6);
    run("PreviousSelected1");
    EXPECT_EQ(selStart(), 3);
    // These commands leave the dialog's search text untouched.
    EXPECT_TRUE(window->searchTexts().searchText.empty());
    EXPECT_EQ(status().find("Text not found"), std::string::npos) << status();
}

TEST_F(SearchTools, CharacterPositionCountsBreaksAsTwoAndIgnoresWhatIsNoPosition)
{
    struct Case {
        const char* typed;
        int line, column; // of the caret afterwards; the caret starts at 1, 2
    };
    const Case cases[] = {
        { "1", 1, 2 },
        { "4", 2, 1 }, // past "ab" and its break
        { " 5 ", 2, 2 },
        { "999", 2, 3 }, // past the end: at the end
        { "0", 1, 2 },
        { "-3", 1, 2 },
        { "x1", 1, 2 },
        { "", 1, 2 },
    };
    SourceEditor& editor = editorWith("ab\ncd");
    for (const Case& c : cases) {
        // The caret is reset before each case so an ignored input can be detected.
        editor.setCaret(1, 2);
        dialogs.expectInput("Enter character position", std::string(c.typed));
        run("CharavterPosition1");
        EXPECT_EQ(editor.caretLine(), c.line) << c.typed;
        EXPECT_EQ(editor.caretColumn(), c.column) << c.typed;
        EXPECT_FALSE(editor.hasSelectedText());
    }
    dialogs.expectInput("Enter character position", std::nullopt);
    run("CharavterPosition1");
    EXPECT_EQ(dialogs.lastInputValue(), "1");
}

TEST_F(SearchTools, RegexFindStepsThroughTheMatchesAndClosesAfterTheLast)
{
    SourceEditor& editor = editorWith("a1\nb22\nc333\n");
    // The regular-expression find window opens; each Find Next selects the following match.
    run("reFind1");
    TRegFindWindow& find = *regex().regFind;
    EXPECT_TRUE(find.isVisible());
    find.edFind->setText("[0-9]+");
    std::vector<std::string> selected;
    for (int i = 0; i < 3; ++i) {
        find.btnFindNext->click();
        selected.push_back(editor.selectedBytes());
    }
    EXPECT_EQ(selected, (std::vector<std::string> { "1", "22", "333" }));
    EXPECT_TRUE(find.isVisible());
    // A fourth step finds no more matches and closes the window.
    find.btnFindNext->click();
    EXPECT_FALSE(find.isVisible());

    // Each step starts a new input: "^" matches after every match; and a match
    // of the empty text moves on, never stalls.
    editor.setTextBytes("aaab");
    struct Steps {
        const char* pattern;
        std::vector<long> starts;
    };
    // In "aaab", "^a" matches at 0, 1 and 2 because each step's input starts after the previous
    // match. "x*" matches the empty text at every position 0 to 4, including the end.
    const Steps steps[] = { { "^a", { 0, 1, 2 } }, { "x*", { 0, 1, 2, 3, 4 } } };
    for (const Steps& s : steps) {
        run("reFind1");
        find.edFind->setText(QString::fromLatin1(s.pattern));
        std::vector<long> starts;
        // At most ten steps, so a search that never ends cannot hang the test.
        for (int i = 0; i < 10 && (i == 0 || find.isVisible()); ++i) {
            find.btnFindNext->click();
            if (find.isVisible())
                starts.push_back(selStart());
        }
        EXPECT_EQ(starts, s.starts) << s.pattern;
    }

    run("reFind1");
    find.edFind->setText("(");
    // The first click on an expression that does not compile shows a message.
    dialogs.expectMessage("error in regular expreassion");
    find.btnFindNext->click();
    // The next step runs the expression that did not compile: the engine's error.
    dialogs.expectError("Regular expression error");
    // The second click runs that expression anyway, and the engine's error is shown.
    find.btnFindNext->click();
}

// A find window the user left over the text moves off a match it would hide.
TEST_F(SearchTools, RegexFindMovesItsWindowOffAMatchItWouldHide)
{
    SourceEditor& editor = editorWith("one\ntwo 1\nthree\nfour 2\nfive\n");
    run("reFind1");
    TRegFindWindow& find = *regex().regFind;
    find.edFind->setText("[0-9]");
    find.btnFindNext->click();
    ASSERT_EQ(editor.selectedBytes(), "1");
    const long second = long(std::string("one\ntwo 1\nthree\nfour ").size());
    const QRect secondLine = matchplacement::LineOnScreen(editor, second);
    // Moves the window so it straddles the left end of that line.
    find.move(secondLine.topLeft() - QPoint(10, find.height() / 2));
    ASSERT_TRUE(find.frameGeometry().intersects(secondLine));
    find.btnFindNext->click();
    ASSERT_EQ(editor.selectedBytes(), "2");
    // After finding "2", the window no longer overlaps the line of the match.
    EXPECT_FALSE(find.frameGeometry().intersects(matchplacement::LineOnScreen(editor, second)));
}

TEST_F(SearchTools, RegexReplaceReplacesTheWholeTextInOneStep)
{
    SourceEditor& editor = editorWith("w 12px\nh 3px\nend");
    // The dialog object stays alive between runs, so what the user typed can be checked after
    // Cancel.
    TreReplaceF& box = *regex().reReplaceF;
    auto replace = [&](const char* pattern, const char* replacement, bool accept, const char* message = nullptr) {
        dialogs.expectModal(
            "r.e. Replace",
            [=](QDialog& d) {
                auto& f = dynamic_cast<TreReplaceF&>(d);
                f.repFind->setText(QString::fromLatin1(pattern));
                f.repReplace->setText(QString::fromLatin1(replacement));
            },
            accept);
        if (message)
            dialogs.expectMessage(message);
        run("reReplace1");
    };
    // "$1" is inserted as literal text; the whole text changes in one undo step.
    replace("[0-9]+px", "$1", true);
    EXPECT_EQ(editor.fileBytes(), "w $1\nh $1\nend");
    EXPECT_EQ(status(), "2 replacements in 1 file");
    editor.undo();
    EXPECT_EQ(editor.fileBytes(), "w 12px\nh 3px\nend");

    // Lines end in CR LF for the expression; the last line gets no break.
    replace("\\r\\n", "|", true);
    // The pattern matches CR LF even though the text holds only LF breaks, and the result joins
    // the lines with no break after the last one.
    EXPECT_EQ(editor.fileBytes(), "w 12px|h 3px|end");

    // Cancel changes nothing but keeps the pattern typed into the box.
    replace("e", "E", false);
    EXPECT_EQ(editor.fileBytes(), "w 12px|h 3px|end");
    EXPECT_EQ(box.repFind->text(), QStringLiteral("e"));

    // A pattern that does not compile is reported and leaves the text untouched.
    replace("[", "x", true, "error in regular expression");
    EXPECT_EQ(editor.fileBytes(), "w 12px|h 3px|end");

    // Without any match, the status reports zero replacements and zero files.
    replace("none", "x", true);
    EXPECT_EQ(status(), "0 replacements in 0 files");
}

} // namespace

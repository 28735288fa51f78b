/*
 * Drives the main window's editing commands through its named actions and the editor viewport,
 * then checks the file bytes and caret they leave behind. Each test opens documents through the
 * fixture's open helper, which writes the file, starts the window on first use and shows the file.
 * Commands raising a dialog need their answer queued on the scripted dialogs before the call that
 * opens it. setCaret and caret use 1-based lines and columns, while setSelection and lineBytes
 * take 0-based ones.
 */
#include "editing/SelectListF.h"
#include "platform/editor/CompletionForm.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QDate>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shortcuts over the main-window fixture; every helper but open expects a window that an earlier
// open has started.
class EditingHelpers : public testsupport::MainWindowFixture {
protected:
    // A document of its own holding `text`, shown in the editor.
    SourceEditor& open(const std::string& name, const std::string& text)
    {
        // The file is written before the window exists, so even the first open finds it.
        app.write(name, text);
        // Only the first open starts the window; later documents in the same test share it and its
        // state.
        if (!window)
            start();
        window->OpenDocument(app.file(name));
        return window->editor();
    }
    // Looks the action up by its object name, such as "ClosingTag1", and fires it as a menu click
    // would.
    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(window->editor().viewport(), Qt::Key(k), m);
    }
    void type(const char* text) { QTest::keyClicks(window->editor().viewport(), QString::fromLatin1(text)); }
    // File bytes, so breaks come back as the document holds them, e.g. the CR LF kept in u.htm.
    std::string text() const { return window->editor().fileBytes(); }
    std::pair<int, int> caret() const { return { window->editor().caretLine(), window->editor().caretColumn() }; }
};

TEST_F(EditingHelpers, ClosingTagGoesInBehindTheCaret)
{
    struct Case {
        const char* line;
        int column;
        const char* after;
    };
    // Each column sits just past the line's last character; only an opening tag there gets a
    // closing tag, so "<b>bold" and "</td>" stay unchanged.
    const Case cases[] = {
        { "<td class=\"x\">", 15, "<td class=\"x\"></td>" },
        { "<br>", 5, "<br></br>" },
        { "<b>bold", 8, "<b>bold" },
        { "</td>", 6, "</td>" },
    };
    // A new name per case keeps each case in a document of its own.
    int n = 0;
    for (const Case& c : cases) {
        SourceEditor& e = open("c" + std::to_string(n++) + ".htm", c.line);
        e.setCaret(1, c.column);
        run("ClosingTag1");
        EXPECT_EQ(text(), c.after) << c.line;
        EXPECT_EQ(caret(), std::pair(1, c.column)) << "the caret stays between the tags";
    }
}

TEST_F(EditingHelpers, QuotesFollowTheSingleQuotesSetting)
{
    SourceEditor& e = open("q.htm", "x");
    // With single quotes on, Quotes1 puts a pair after "x" at column 2, leaving the caret at
    // column 3.
    EXPECT_TRUE(window->action("SingleQuotes1")->isChecked()) << "checked at every start";
    e.setCaret(1, 2);
    run("Quotes1");
    EXPECT_EQ(text(), "x''");
    EXPECT_EQ(caret(), std::pair(1, 3)) << "between the quotes";
    // Triggering the checkable action turns single quotes off, so Quotes2 wraps the selected
    // "word" as =\"word\".
    run("SingleQuotes1");
    e.setTextBytes("a word");
    e.setSelection(0, 2, 0, 6);
    run("Quotes2");
    EXPECT_EQ(text(), "a =\"word\"");
    EXPECT_EQ(caret(), std::pair(1, 10)) << "after the closing quote";
}

TEST_F(EditingHelpers, ToggleQuotesAtTheCaretOnly)
{
    SourceEditor& e = open("t.htm", "<a href=\"x.htm\" id=\"k\">");
    // Column 10 is the "x" after the quote; column 9 is the quote itself, which is where the
    // toggle needs the caret.
    e.setCaret(1, 10);
    run("oggleQuotes1");
    EXPECT_EQ(text(), "<a href=\"x.htm\" id=\"k\">") << "the caret is not in front of a quote";
    e.setCaret(1, 9);
    run("oggleQuotes1");
    EXPECT_EQ(text(), "<a href='x.htm' id=\"k\">");
    EXPECT_EQ(caret(), std::pair(1, 9));
    // A second toggle turns the single quotes back into double ones.
    run("oggleQuotes1");
    EXPECT_EQ(text(), "<a href=\"x.htm\" id=\"k\">");
}

TEST_F(EditingHelpers, IndentOutdentAndAlignLeftWorkOnTheSelectedLines)
{
    SourceEditor& e = open("i.htm", "    a\n\tb\n c\nd\n");
    e.setSelection(0, 2, 1, 1);
    run("AlignLeft1");
    EXPECT_EQ(text(), "    a\n    b\n c\nd\n") << "a tab became the first line's four blanks";
    e.setSelection(1, 0, 3, 0);
    // Indent adds two blanks to each line; the selection ends at column 0 of "d", yet that line
    // gets them too.
    run("btnIndent");
    EXPECT_EQ(text(), "    a\n      b\n   c\n  d\n") << "the line of the selection's end counts";
    // Each outdent takes two blanks away, so after two " c" keeps its single blank and "d" none.
    run("btnOutdent");
    run("btnOutdent");
    EXPECT_EQ(text(), "    a\n  b\n c\nd\n") << "one blank stays";
    e.setCaret(4, 2);
    run("btnLeft");
    EXPECT_EQ(text(), "    a\n  b\n c\nd\n") << "without a selection, the caret's line alone";
    e.setSelection(0, 0, 2, 0);
    run("btnOutdent");
    e.undo();
    EXPECT_EQ(text(), "    a\n  b\n c\nd\n") << "one undo step a command";
}

TEST_F(EditingHelpers, SelectTagAroundTheCaret)
{
    SourceEditor& e = open("s.htm", "<p>\r\none <b class=x>two</b>\r\n");
    // Column 7 falls just after "b" in "<b class=x>", inside the tag name.
    e.setCaret(2, 7);
    run("Select1");
    EXPECT_EQ(e.selectedBytes(), "<b class=x>") << "inside a tag name: the whole tag";
    // Column 3 is inside "one", so the selection runs from "<p>" across the CR LF to the next tag.
    e.setCaret(2, 3);
    run("Select1");
    EXPECT_EQ(e.selectedBytes(), "<p>\r\none <b class=x>") << "inside text: from the tag before to the next";
}

TEST_F(EditingHelpers, CopyFromAboveThreeTimes)
{
    SourceEditor& e = open("a.htm", "one two three\n\n");
    // The empty second line under "one two three"; three runs leave a full copy of the line above.
    e.setCaret(2, 1);
    for (int i = 0; i < 3; ++i)
        run("Copy1");
    EXPECT_EQ(text(), "one two three\none two three\n");
    e.setCaret(1, 1);
    run("Copy1");
    EXPECT_EQ(text(), "one two three\none two three\n") << "nothing above the first line";
}

TEST_F(EditingHelpers, KeysTheEditorHandsTheHelpers)
{
    SourceEditor& e = open("k.asp", "  x = 1\n");
    e.setCaret(2, 1);
    // Ctrl+keypad plus turns the word before the caret into "sql=sql &".
    type("sql");
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(text(), "  x = 1\nsql=sql &");
    type(" ");
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(text(), "  x = 1\nsql=sql & ") << "no word in front of the caret: nothing, and no plus typed";

    e.setTextBytes("ab c\n\n");
    e.setCaret(2, 1);
    const std::pair<int, const char*> steps[] = { { 2, "a" }, { 3, "ab" }, { 4, "ab" }, { 5, "ab c" } };
    for (const auto& [column, line] : steps) {
        key(Qt::Key_6, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(e.lineBytes(1), line);
        EXPECT_EQ(e.caretColumn(), column) << "over a blank the caret moves on";
    }
    key(Qt::Key_6, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(e.lineBytes(1), "ab c") << "nothing above: the key does nothing, not even a bookmark";

    e.setTextBytes("word\n");
    e.setCaret(1, 1);
    // Shift+Tab yields the same two blanks Tab would here.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(text(), "  word\n") << "Shift+Tab tabs forward like Tab";
}

TEST_F(EditingHelpers, WholeTextCommandsKeepTheFilesBreaks)
{
    SourceEditor& e = open("u.htm", "<td class=x>a</td>\r\n<b>b</b>");
    e.setCaret(2, 4);
    // Case changes cover the whole text, keep its CR LF and leave the caret where it was.
    run("UppercaseHTMLtags1");
    EXPECT_EQ(text(), "<TD class=x>a</TD>\r\n<B>b</B>") << "no break added at the end";
    EXPECT_EQ(caret(), std::pair(2, 4));
    run("LowercaseHTMltags1");
    EXPECT_EQ(text(), "<td class=x>a</td>\r\n<b>b</b>");

    // Sorting ignores case and puts the empty line first; "alpha" stays ahead of "Alpha" as in the
    // input, and the last line gets no break.
    open("sort.txt", "beta\r\nalpha\r\n\r\nGamma\r\nAlpha");
    run("SortLines1");
    EXPECT_EQ(text(), "\r\nalpha\r\nAlpha\r\nbeta\r\nGamma");
}

TEST_F(EditingHelpers, DateTimeAndFileName)
{
    SourceEditor& e = open("d.htm", "");
    const QDate today = QDate::currentDate();
    run("Date1");
    run("Time1");
    const QString typed = QString::fromStdString(text());
    // Date then time, each followed by a blank, e.g. "07-Mar-2024 14:05:09 " with the locale's
    // short month name.
    const QRegularExpression form(QStringLiteral("^(\\d\\d)-(\\S+)-(\\d{4}) \\d\\d:\\d\\d:\\d\\d $"));
    const auto match = form.match(typed);
    ASSERT_TRUE(match.hasMatch()) << typed.toStdString();
    // Skipped if midnight passed during the test, since the inserted date may then be yesterday's.
    if (QDate::currentDate() == today) {
        EXPECT_EQ(match.captured(1).toInt(), today.day());
        EXPECT_EQ(match.captured(2), QLocale::system().monthName(today.month(), QLocale::ShortFormat));
    }
    e.setTextBytes("");
    run("Filename1");
    EXPECT_EQ(text(), app.file("d.htm"));
    // Queued before CloseAll1, which asks before closing every document.
    dialogs.expectConfirm("close all files", DialogAnswer::Yes);
    run("CloseAll1");
    e.setTextBytes("kept");
    e.selectAll();
    run("Filename1");
    EXPECT_EQ(e.fileBytes(), "kept") << "no document: no name, and the selection stays";
}

// Chooses the member in the proposal list, or leaves it with Enter (nothing
// chosen) or Escape.
void answerProposal(
    testsupport::ScriptedUserDialogs& dialogs, std::vector<std::string> expected, const std::string& choose, bool ok)
{
    // Fails unless the list shows exactly the expected names in order with none selected; an empty
    // choice sets no row, and ok picks Enter over Escape.
    dialogs.expectModal(
        "Proposals",
        [=](QDialog& d) {
            auto& f = dynamic_cast<TcompletionF&>(d);
            std::vector<std::string> shown;
            for (int i = 0; i < f.list->count(); ++i)
                shown.push_back(f.list->item(i)->text().toStdString());
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(f.list->selectedItems().size(), 0) << "nothing selected";
            for (int i = 0; i < f.list->count(); ++i)
                if (shown[std::size_t(i)] == choose)
                    f.list->setCurrentRow(i);
        },
        ok);
}

TEST_F(EditingHelpers, ProposalsForObjectsAndTheirAliases)
{
    // Each line names an object and its members; the object matches without regard to case, as
    // "response." shows.
    app.write("user/propose_asp.txt", "Response=Write,End\r\nServer=MapPath\r\n");
    SourceEditor& e = open("p.asp", "");
    answerProposal(dialogs, { "Write", "End" }, "End", true);
    type("response.");
    EXPECT_EQ(text(), "response.End");
    // "response.End" is twelve characters, so the caret lands at column 13.
    EXPECT_EQ(caret(), std::pair(1, 13));

    for (bool ok : { false, true }) {
        e.setTextBytes("");
        // With nothing chosen neither key inserts a member.
        answerProposal(dialogs, { "Write", "End" }, "", ok);
        type("Response.");
        EXPECT_EQ(text(), "Response.") << "Escape, or Enter with nothing chosen, types the full stop";
    }
    e.setTextBytes("");
    type("rs1.rs.");
    EXPECT_EQ(text(), "rs1.rs.") << "not objects: no list";

    e.setTextBytes("rs");
    e.selectAll();
    // Choosing "Server", the second of the two objects, declares the selected "rs" as its alias.
    dialogs.expectModal(
        "Objects",
        [](QDialog& d) {
            auto& f = dynamic_cast<TSelectListF&>(d);
            ASSERT_EQ(f.ListBox1->count(), 2);
            EXPECT_EQ(f.ListBox1->item(1)->text(), "Server");
            f.ListBox1->setCurrentRow(1);
        },
        true);
    run("Object1");
    // A second declaration of "rs", this time as the first object, is ignored.
    dialogs.expectModal(
        "Objects", [](QDialog& d) { dynamic_cast<TSelectListF&>(d).ListBox1->setCurrentRow(0); }, true);
    run("Object1");
    e.setTextBytes("");
    answerProposal(dialogs, { "MapPath" }, "MapPath", true);
    type("RS.");
    EXPECT_EQ(text(), "RS.MapPath") << "the first declaration of an alias stays";

    // Aliases survive a change of document until Clearaliases1 drops them, after which "rs."
    // raises no list.
    open("other.asp", "");
    answerProposal(dialogs, { "MapPath" }, "", false);
    type("rs.");
    EXPECT_EQ(text(), "rs.") << "aliases outlive a change of document";
    run("Clearaliases1");
    type("rs.");
    EXPECT_EQ(text(), "rs.rs.");
}

TEST_F(EditingHelpers, ListsFollowTheDocumentsExtension)
{
    // Lists are looked up by extension without regard to case, so s.VBS reads the vbs files;
    // README, with no extension, reads the files with an empty one.
    app.write("user/propose_vbs.txt", "editor=Text,SelText\r\n");
    app.write("user/propose_.txt", "plain=Nothing\r\n");
    // After the trigger word, lines starting "=" form the template and "|" marks the caret: "  IF"
    // plus Shift+Space gives "  If  Then" with the caret at 2 + 3 + 1 = 6, each line indented like
    // the first.
    app.write("user/complete_vbs.txt", "if\r\n=If | Then\r\n=  x = 1\r\n=End If\r\n");
    SourceEditor& e = open("s.VBS", "");
    answerProposal(dialogs, { "Text", "SelText" }, "", false);
    type("editor.");
    e.setTextBytes("  IF");
    e.setCaret(1, 5);
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(text(), "  If  Then\n    x = 1\n  End If");
    EXPECT_EQ(caret(), std::pair(1, 6)) << "where the \"|\" was, and none of it left";

    open("README", "");
    answerProposal(dialogs, { "Nothing" }, "", false);
    type("plain.");
    e.setTextBytes("if");
    e.setCaret(1, 3);
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(text(), "if") << "no template, and no blank typed";

    // Highlighter1 asks for an extension; answering vbs makes README use the vbs lists.
    dialogs.expectInput("Enter file extension:", std::string("vbs"));
    run("Highlighter1");
    e.setTextBytes("");
    answerProposal(dialogs, { "Text", "SelText" }, "", false);
    type("editor.");

    dialogs.expectConfirm("close all files", DialogAnswer::Yes);
    // Once every document is closed, typing raises no proposal list.
    run("CloseAll1");
    e.setTextBytes("");
    type("editor.");
    EXPECT_EQ(text(), "editor.") << "no document: no proposals";
}

} // namespace

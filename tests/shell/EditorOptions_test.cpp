/*
 * Drives the main window's option actions through a scripted dialog double and checks the editor
 * state each one leaves behind. Each test starts the window from the fixture, queues the dialog
 * answers it expects, and then triggers a menu action by name. Answers that are unknown or out of
 * range must leave the previous value in place. Settings that persist are checked in the ini file
 * written when the window stops.
 */
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using EditorOptions = testsupport::MainWindowFixture;

TEST_F(EditorOptions, TabWidthAnswers)
{
    app.write("a.htm", "\tindented\n");
    TQuorvelF& w = start();
    // The designed width holds in every document, opened ones too.
    dialogs.expectInput("Quorvel Tab Width | Enter new tab width (>=2):", std::nullopt);
    // Cancelling the prompt leaves the designed width of 2, and opening a.htm afterwards must not
    // replace it.
    w.action("TabWidth1")->trigger();
    EXPECT_EQ(w.editor().tabWidth(), 2);
    w.OpenDocument(app.file("a.htm"));
    EXPECT_EQ(w.editor().tabWidth(), 2);
    // done() checks that the queued prompt was used up.
    EXPECT_TRUE(dialogs.done());
    struct Case {
        std::optional<std::string> answer;
        int expected;
        const char* error;
    };
    // Each row runs on the state the previous one left: "1" is below the minimum of 2, so 4 stays;
    // "300" is capped to 256; cancelling keeps 256; and "abc" shows an error and also keeps 256.
    const Case cases[] = {
        { "4", 4, nullptr },
        { "1", 4, nullptr },
        { "300", 256, nullptr },
        { std::nullopt, 256, nullptr },
        { "abc", 256, "abc is not a valid integer" },
    };
    for (const Case& c : cases) {
        dialogs.expectInput("Quorvel Tab Width | Enter new tab width (>=2):", c.answer);
        if (c.error)
            dialogs.expectError(c.error);
        w.action("TabWidth1")->trigger();
        // Both the stored setting and the width the editor actually uses must follow each answer.
        EXPECT_EQ(w.editor().tabWidthSetting(), c.expected) << c.answer.value_or("(cancel)");
        EXPECT_EQ(w.editor().tabWidth(), c.expected) << "what the editor draws";
    }
}

TEST_F(EditorOptions, ScrollWidthAndGutterDigits)
{
    TQuorvelF& w = start();
    // The starting width is read rather than assumed, because answers outside 80 to 32767 must
    // leave it unchanged.
    const int designed = w.editor().scrollWidthChars();
    for (const char* ignored : { "79", "32768" }) {
        dialogs.expectInput("Enter new horizontal scroll width (80-32767):", std::string(ignored));
        w.action("HorizontalScrollWidth1")->trigger();
        EXPECT_EQ(w.editor().scrollWidthChars(), designed);
    }
    // 80, the lowest allowed value, is taken, while "abc" brings an error.
    dialogs.expectInput("Quorvel Horizontal Scroll Width", std::string("80"));
    w.action("HorizontalScrollWidth1")->trigger();
    EXPECT_EQ(w.editor().scrollWidthChars(), 80);
    dialogs.expectInput("Quorvel Horizontal Scroll Width", std::string("abc"));
    dialogs.expectError("abc is not a valid integer");
    w.action("HorizontalScrollWidth1")->trigger();

    // Gutter digits start at 5, and answers are held to 2 through 12: "1" gives 2 and "20" gives
    // 12, while "x" leaves 12 in place.
    EXPECT_EQ(w.editor().gutterDigits(), 5);
    const std::pair<const char*, int> digits[] = { { "1", 2 }, { "20", 12 }, { "x", 12 }, { "7", 7 } };
    for (auto [answer, expected] : digits) {
        dialogs.expectInput("Quorvel Line numbers | Enter number of digits", std::string(answer));
        w.action("Linenumberdigits1")->trigger();
        EXPECT_EQ(w.editor().gutterDigits(), expected) << answer;
    }
}

TEST_F(EditorOptions, DocumentSizeCountsBreaksAsTwo)
{
    TQuorvelF& w = start();
    dialogs.expectMessage("Document size: 0 bytes");
    w.action("DocumentSize1")->trigger();
    // PutText("abc") gives 5 bytes: three characters plus a line break counted as two bytes.
    w.PutText("abc");
    dialogs.expectMessage("Document size: 5 bytes");
    w.action("DocumentSize1")->trigger();
}

TEST_F(EditorOptions, FontSizesToolBarsAndCaretPosition)
{
    TQuorvelF& w = start();
    // Medium comes last, so the ini check at the end expects 10.
    const std::pair<const char*, int> sizes[] = { { "Small1", 8 }, { "Large1", 12 }, { "Medium1", 10 } };
    for (auto [item, points] : sizes) {
        w.action(item)->trigger();
        EXPECT_EQ(w.editorFontSize(), points) << item;
    }
    w.action("EditBar1")->trigger();
    EXPECT_FALSE(w.action("EditBar1")->isChecked());
    EXPECT_TRUE(w.ToolBar1->isHidden());
    w.action("EditBar1")->trigger();
    EXPECT_FALSE(w.ToolBar1->isHidden());
    w.action("BrowserBar1")->trigger();
    EXPECT_TRUE(w.browserTab->ToolBar2->isHidden());

    // The status text is set to something else first, so the check proves that the caret position
    // replaced it.
    w.PutText("ab\ncd");
    w.setStatusText(1, "Text not found");
    w.editor().setCaret(2, 2);
    // Repainting and processing events lets the status panel update from the caret before it is
    // read.
    w.editor().repaint();
    QCoreApplication::processEvents();
    // The panel shows line, then column; typing three characters later moves the column from 2 to
    // 5.
    EXPECT_EQ(w.statusText(1), "2: 2   Modified") << "the text put in is not saved";
    QTest::keyClicks(&w.editor(), "xyz");
    w.editor().repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.statusText(1), "2: 5   Modified") << "the caret's place follows typing";
    // CloseAll asks for confirmation, and Yes lets it clear; the empty editor then shows 1: 1
    // without the Modified flag.
    dialogs.expectConfirm("close all", DialogAnswer::Yes);
    w.action("CloseAll1")->trigger();
    EXPECT_EQ(w.statusText(1), "1: 1") << "the caret of the empty editor";

    w.action("SeelctionModeColumn1")->trigger();
    EXPECT_EQ(w.editor().selectionMode(), SourceEditor::SelectionMode::Column);
    w.action("SelectionModeLine1")->trigger();
    EXPECT_EQ(w.editor().selectionMode(), SourceEditor::SelectionMode::Line);
    stop();
    // stop() writes the settings file, with CR LF line ends.
    EXPECT_NE(app.read("quorvel6.ini").find("fontsize=10\r\n"), std::string::npos);
}

TEST_F(EditorOptions, ScriptListIsReadAgain)
{
    app.mkdir("scripts");
    TQuorvelF& w = start();
    // The count is taken after start, so only the file added afterwards is expected to appear when
    // the list is read again.
    const int before = w.scripting->scriptbox->count();
    app.write("scripts/new.vbs", "x");
    w.action("ScriptBox1")->trigger();
    EXPECT_EQ(w.scripting->scriptbox->count(), before + 1);
}

TEST_F(EditorOptions, AboutNamesTheProgram)
{
    TQuorvelF& w = start();
    dialogs.expectMessage("Quorvel 6");
    w.action("About1")->trigger();
}

} // namespace

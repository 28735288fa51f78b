/*
 * Drives the main window built by the fixture's start() and checks what the user sees: menu
 * captions in order, shortcuts, the initial checked states, enable states of editor commands,
 * layout of the tab books, toolbar and status bar, and how PutText edits the text. Menus and
 * actions are looked up by object name through menu() and action(), and captions() drops
 * separators so that only item texts are compared. Dialogs the window is expected to raise are
 * queued on dialogs before the step that raises them and checked with done() after it. Files come
 * from the fixture's app folder through app.write and app.file.
 */
#include "base/QuorvelError.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

namespace {

using MainWindow = testsupport::MainWindowFixture;

// Collects the texts of the actions in their menu order and skips separators, so a moved separator
// does not change the result; '&' stays in each text to mark its access key.
QStringList captions(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        if (!a->isSeparator())
            out << a->text();
    return out;
}

TEST_F(MainWindow, MenusStandInOrderWithTheirItems)
{
    // start() returns the window every other call in the test works on, so each test calls it
    // first.
    TQuorvelF& w = start();
    // QStringList equality compares element by element, so both the order of the menus and their
    // access keys are checked.
    EXPECT_EQ(captions(w.menuBar()->actions()),
        QStringList({ "&File", "&Edit", "&Insert", "&Search", "&View", "&Options", "&Graphics", "&Tools", "&User",
            "&Window", "&Help" }));
    // Menus are found by object name ("File1", "Edit1"...), not by caption, so a caption change
    // shows up here as a failed comparison rather than a failed lookup.
    EXPECT_EQ(captions(w.menu("File1")->actions()),
        QStringList({ "&Open...", "&Save", "Save &As...", "&Close", "Close A&ll", "&Export as HTML...",
            "Export as &RTF...", "Page Set&up...", "Print &Preview...", "&New", "Reopen &with Encoding",
            "Convert Line &Breaks", "E&xit" }));
    EXPECT_EQ(captions(w.menu("Edit1")->actions()),
        QStringList({ "&Align Left", "&Uppercase HTML tags", "&Lowercase HTML tags", "Toggle &Quotes", "&Select Tag",
            "S&ort Lines", "U&ndo", "&Redo", "Cu&t", "&Copy", "&Paste", "S&elect All" }));
    EXPECT_EQ(captions(w.menu("Insert1")->actions()),
        QStringList({ "&Date", "&Time", "&Filename", "&Closing Tag", "&\"Quotes\"", "=\"Q&uotes\"", "&ZIP Tag",
            "Copy From &Above" }));
    EXPECT_EQ(captions(w.menu("Graphics1")->actions()),
        QStringList({ "&Undo Last", "Show &Info", "Resize &Width...", "Resize &Height...", "&Buttonize", "&Color",
            "&Distort", "&Edge", "&Flip", "F&ocus", "&Light", "&Mask", "Mi&rror", "Sh&adow", "&Sharpness",
            "&Preview Tiled", "Preview &Transparent", "Settin&gs", "Sa&ve Image As..." }));
    EXPECT_EQ(captions(w.menu("Tools1")->actions()),
        QStringList({ "&Run Script...", "Run from &Editor", "&Quorvel XML", "Run Quick &Script", "Se&lect Quick Script",
            "Refresh &User Menu", "&Type Library Viewer" }));
    EXPECT_EQ(captions(w.menu("filepop")->actions()),
        QStringList({ "&Delete File", "List FileNames (short)", "List FileNames (long)", "Insert as HTML hyperlink",
            "Insert as HTML Image", "Send to XML Editor", "Send Notes to XML Editor", "<ZIP>", "Extract Anchors",
            "Extract Links" }));
    // These are the checked states right after start, before any settings are touched.
    EXPECT_TRUE(w.action("EditBar1")->isChecked());
    EXPECT_TRUE(w.action("SingleQuotes1")->isChecked());
    EXPECT_FALSE(w.action("giftrans")->isChecked());
}

// Beyond the command map: the items every desktop editor has, after its own.
TEST_F(MainWindow, NewExitAndTheEditorsOwnCommands)
{
    TQuorvelF& w = start();
    QMenu* edit = w.menu("Edit1");
    // Emits aboutToShow before each read, so whatever the Edit menu updates when it opens has run
    // before isEnabled() is checked.
    auto enabled = [&](const char* name) {
        emit edit->aboutToShow();
        return w.action(name)->isEnabled();
    };
    EXPECT_FALSE(enabled("Undo1"));
    EXPECT_FALSE(enabled("CopyText1"));
    // One insertion into the empty editor: Undo turns on, and Copy was off before because nothing
    // was selected.
    w.editor().replaceSelectionBytes("typed");
    EXPECT_TRUE(enabled("Undo1"));
    w.action("SelectAll1")->trigger();
    EXPECT_TRUE(enabled("Cut1"));
    EXPECT_EQ(w.editor().selectedBytes(), "typed");
    // A single undo takes away the whole insertion, leaving "", and that one step is what Redo can
    // then give back.
    w.action("Undo1")->trigger();
    EXPECT_EQ(w.EditorText(), "");
    EXPECT_TRUE(enabled("Redo1"));
    // The editor keeps its keys: the menu only shows them.
    EXPECT_EQ(
        w.editor().standardCommands()->boundTo(QKeySequence(QKeySequence::Undo)[0].toCombined()) != nullptr, true);

    // a.txt is opened so that New has a named document to leave open beside the new unnamed one.
    app.write("a.txt", "kept");
    w.OpenDocument(app.file("a.txt"));
    w.action("New1")->trigger();
    EXPECT_EQ(w.EditorText(), "");
    EXPECT_EQ(w.docs().currentFileName(), "");
    EXPECT_EQ(w.docs().documents().size(), 1u) << "the other documents stay open";
    w.editor().replaceSelectionBytes("draft");
    // A second New after typing keeps "draft" as its own document, now at index 1; TextOf returns
    // it with a CRLF line end added.
    w.action("New1")->trigger();
    EXPECT_EQ(w.EditorText(), "");
    ASSERT_EQ(w.docs().documents().size(), 2u) << "the unnamed text stays open";
    EXPECT_EQ(w.docs().TextOf(*w.docs().documents()[1].record), "draft\r\n");

    // Exit hides the window; no dialog is queued first, even though the draft text was never
    // saved.
    w.action("Exit1")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.done());
}

TEST_F(MainWindow, ShortcutsAreThoseOfTheCommandMap)
{
    TQuorvelF& w = start();
    struct Case {
        const char* name;
        QKeySequence key;
    };
    // Keys are given either as strings or as modifier|key combinations; the Ctrl+apostrophe keys
    // use the enum form.
    const Case cases[] = {
        { "Open1", QKeySequence("Ctrl+O") },
        { "Save1", QKeySequence("Ctrl+S") },
        { "AlignLeft1", QKeySequence("Ctrl+L") },
        { "oggleQuotes1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Apostrophe) },
        { "Select1", QKeySequence("F12") },
        { "ClosingTag1", QKeySequence("Ctrl+/") },
        { "Quotes1", QKeySequence(Qt::CTRL | Qt::Key_Apostrophe) },
        { "Quotes2", QKeySequence("Ctrl+=") },
        { "ZIPTag1", QKeySequence("Ctrl+Alt+Z") },
        { "Copy1", QKeySequence("Ctrl+Alt+V") },
        { "Find1", QKeySequence("Ctrl+F") },
        { "FindNext1", QKeySequence("F4") },
        { "FindPrevious1", QKeySequence("Ctrl+F4") },
        { "Replace1", QKeySequence("Ctrl+R") },
        { "reFind1", QKeySequence("Ctrl+Shift+F") },
        { "reReplace1", QKeySequence("Ctrl+Shift+R") },
        { "NextSelected1", QKeySequence("Ctrl+.") },
        { "PreviousSelected1", QKeySequence("Ctrl+,") },
        { "CharavterPosition1", QKeySequence("Ctrl+Alt+G") },
        { "BrowserText1", QKeySequence("Ctrl+Alt+F") },
        { "BrowseQuick1", QKeySequence("F2") },
        { "BrowseHTML1", QKeySequence("Ctrl+F2") },
        { "Code1", QKeySequence("F3") },
        { "Model1", QKeySequence("Alt+M") },
        { "ypeInfo1", QKeySequence("Ctrl+T") },
        { "Highlighter1", QKeySequence("F5") },
        { "RunScript1", QKeySequence("F9") },
        { "RunfromEditor1", QKeySequence("Ctrl+F9") },
        { "ASPReportLine1", QKeySequence("F10") },
        { "SelectQuickScript1", QKeySequence("Ctrl+F10") },
        { "Contents1", QKeySequence("F1") },
    };
    // ASSERT stops at an action that is not found and names it, before shortcut() would be called
    // on a null pointer.
    for (const Case& c : cases) {
        QAction* a = w.action(c.name);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->shortcut(), c.key) << c.name;
    }
}

TEST_F(MainWindow, MenuKeysWinOverTheEditorsOwn)
{
    TQuorvelF& w = start();
    // QScintilla binds Ctrl+T (and Ctrl+L, Ctrl+/...) itself; the menu's commands must get them.
    for (const char* key : { "Ctrl+T", "Ctrl+L", "Ctrl+/", "Ctrl+Shift+R" }) {
        // toCombined() packs the modifiers and key of the first key in the sequence into the one
        // int that boundTo() looks up; a null result means QScintilla has given that key up.
        const int combined = QKeySequence(key)[0].toCombined();
        EXPECT_EQ(w.editor().standardCommands()->boundTo(combined), nullptr) << key;
    }
    // Ctrl+T is "TypeInfo", which asks for a file of the "typeinfo" folder.
    dialogs.expectOpenFile(std::nullopt);
    // The window is activated and the editor focused, so the key press goes through normal
    // shortcut handling, as a user's would.
    w.activateWindow();
    w.editor().setFocus();
    const QByteArray before = w.editor().text().toUtf8();
    // Ctrl+T on the editor's viewport must reach the menu command; the queued open-file answer is
    // nullopt, so the dialog gives nothing back, and the unchanged text shows that QScintilla
    // inserted nothing.
    QTest::keyClick(w.editor().viewport(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(w.editor().text().toUtf8(), before);
}

TEST_F(MainWindow, BrowserTextDoesNothing)
{
    TQuorvelF& w = start();
    QAction* browserText = w.action("BrowserText1");
    EXPECT_TRUE(browserText->isEnabled());
    w.editor().setText("unchanged");
    // Triggering an enabled command that has no handler leaves the text as it was.
    browserText->trigger();
    EXPECT_EQ(w.editor().text(), "unchanged");
}

TEST_F(MainWindow, AFailingCommandIsReportedAndTheProgramGoesOn)
{
    TQuorvelF& w = start();
    // "Browser Text" is the one command no part of the program binds.
    w.bindCommand("BrowserText1", [] { throw QuorvelError("Cannot open file /x"); });
    EXPECT_TRUE(w.action("BrowserText1")->isEnabled());
    dialogs.expectError("Cannot open file /x");
    w.action("BrowserText1")->trigger();
    EXPECT_TRUE(dialogs.done());
}

TEST_F(MainWindow, LayoutHasTheDesignedControls)
{
    TQuorvelF& w = start();
    // Six side tabs show icons only, with no text; the last three have empty tooltips.
    ASSERT_EQ(w.book->count(), 6);
    const char* hints[] = { "Files", "Code Fragments", "VBScripts", "", "", "" };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.book->tabText(i), "");
        EXPECT_EQ(w.book->tabToolTip(i), hints[i]);
        EXPECT_FALSE(w.book->tabIcon(i).isNull()) << i;
    }
    ASSERT_EQ(w.Rbook->count(), 3);
    EXPECT_EQ(w.Rbook->tabText(0), "Editor");
    EXPECT_EQ(w.Rbook->tabText(1), "Browser");
    EXPECT_EQ(w.Rbook->tabText(2), "Images");
    EXPECT_EQ(w.book->tabPosition(), QTabWidget::South);

    // A toolbar item shown through its own widget (a tool button) carries its hint on that widget,
    // so the widget's tooltip is read when there is one and the action's otherwise.
    QStringList hintsOnBar;
    for (QAction* a : w.ToolBar1->actions())
        if (!a->isSeparator())
            hintsOnBar << (w.ToolBar1->widgetForAction(a) ? w.ToolBar1->widgetForAction(a)->toolTip() : a->toolTip());
    EXPECT_EQ(hintsOnBar,
        QStringList({ "Open", "Save", "Close", "XML Editor", "Colour", "Indent", "Outdent", "Align Left",
            "Favourite Files", "Favourite Folders" }));
    EXPECT_EQ(w.menu("helppop")->actions().size(), 1);
    EXPECT_EQ(w.menu("userdirpop")->actions().first()->text(), "Edit");

    // The first two QLabel children are taken as the panels; their widths add up to 500 here and
    // again after the texts change, which shows the panel widths do not follow their text.
    auto panels = w.statusBar()->findChildren<QLabel*>();
    ASSERT_GE(panels.size(), 2);
    EXPECT_EQ(panels[0]->width() + panels[1]->width(), 500);
    w.setStatusText(1, "Text not found");
    EXPECT_EQ(w.statusText(1), "Text not found");
    // A new text in a panel lays nothing out again: the caret's place changes
    // one at every key.
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    w.installEventFilter(&requests);
    w.statusBar()->installEventFilter(&requests);
    // The window lays itself out for a while after it is shown; only the
    // requests the texts below cause are counted.
    constexpr int kSettleMs = 50, kMostRounds = 100;
    // Waits in 50 ms rounds, resetting the count each time, until one round sees no request; 100
    // rounds cap the wait at five seconds.
    for (int round = 0; round < kMostRounds; ++round) {
        requests.count = 0;
        QTest::qWait(kSettleMs);
        if (requests.count == 0)
            break;
    }
    // Covers a short text, an empty one and one too long for its panel; processEvents delivers any
    // layout request they post before the count is checked.
    for (const char* text : { "12: 345", "", "a much longer text than the panel has room for, by far" }) {
        w.setStatusText(0, text);
        w.setStatusText(1, text);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(panels[0]->width() + panels[1]->width(), 500);
    EXPECT_TRUE(w.editor().isUtf8());
    // A font given in pixels is still kept in points: the designed 17 pixels are 13.
    QFont pixels = w.editor().font();
    pixels.setPixelSize(17);
    w.editor().setFont(pixels);
    EXPECT_EQ(w.editorFontSize(), 13);
    // Tab width is checked here as part of the editor set up by start.
    EXPECT_EQ(w.editor().tabWidth(), 2);
}

} // namespace

namespace {

TEST_F(MainWindow, PutTextReplacesTheSelectionAsOneStepAndKeepsBytes)
{
    TQuorvelF& w = start();
    // The length is given explicitly so that the string holds exactly the five bytes.
    w.PutText(std::string("ab\ncd", 5));
    w.editor().setSelection(0, 1, 1, 1);
    // An explicit length of 3 keeps the NUL byte and the 0xFF after it, which a C string would cut
    // off at the NUL.
    const std::string bytes("X\0\xFF", 3);
    w.PutText(bytes);
    EXPECT_EQ(w.EditorText(),
        std::string("aX\0\xFF"
                    "d\r\n",
            7));
    // A single undo brings back the whole text, so PutText's replacement was one undo step; the
    // line break reads back as CRLF.
    w.editor().undo();
    EXPECT_EQ(w.EditorText(), "ab\r\ncd\r\n");
    // PutText leaves the Editor tab current in Rbook.
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);
}

} // namespace

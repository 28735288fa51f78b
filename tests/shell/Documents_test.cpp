/*
 * Checks how the main window keeps several documents open at once. The Window menu and the tab bar
 * list them with letters, "*" marks and numbered unnamed texts. Switching restores each document's
 * text, caret, selection, scroll, bookmarks and undo history. Open, save, Save As, close and Close
 * All ask the right questions and keep every byte and each document's own line breaks. Legacy code
 * pages, Unicode encodings and break kinds appear in the status bar and survive saving. The
 * fixture helpers read the Window menu's actions and send keys as a user would, to whichever
 * widget has the keyboard focus; dialog answers are queued before the action that asks.
 */
#include "base/Documents.h"
#include "base/DragData.h"
#include "base/QuorvelError.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Documents : public testsupport::MainWindowFixture {
protected:
    // Captions of the Window menu's actions, in menu order.
    QStringList windowMenu() const
    {
        QStringList out;
        for (QAction* a : window->menu("Window1")->actions())
            out << a->text();
        return out;
    }
    // Triggers the Window menu item at that index, as choosing it does.
    void pick(int tag) { window->menu("Window1")->actions().at(tag)->trigger(); }
    // Index of the checked Window menu item, which is the shown document, or -1 when none is
    // checked.
    int checkedItem() const
    {
        const QList<QAction*> items = window->menu("Window1")->actions();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isChecked())
                return i;
        return -1;
    }
    TDocuments& docs() { return window->docs(); }
    SourceEditor& editor() { return window->editor(); }
    static QStringList tabTexts(const QTabBar& tabs)
    {
        QStringList out;
        for (int i = 0; i < tabs.count(); ++i)
            out << tabs.tabText(i);
        return out;
    }

    // Keys as the user presses them: to whatever has the keyboard.
    void focusEditor()
    {
        // Activates the window and focuses the editor, so keys sent to no widget reach the editor.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        editor().setFocus();
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With a null widget QTest sends the key to the application's focus widget. processEvents
        // lets shortcuts and popups react before the next check.
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
        QApplication::processEvents();
    }
    static void typeKeys(const char* text)
    {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromLatin1(text));
    }
    void openWithKeys(const std::string& name)
    {
        // The file dialog's answer must be queued before Ctrl+O opens the dialog.
        dialogs.expectOpenFile(app.file(name));
        press(Qt::Key_O, Qt::ControlModifier);
    }
};

TEST_F(Documents, SwitchingKeepsTextBookmarksScrollAndSelection)
{
    std::string longText;
    for (int i = 1; i <= 300; ++i)
        longText += "line " + std::to_string(i) + "\n";
    app.write("a.htm", longText);
    app.write("b.css", "body {}\n");
    start();
    window->OpenDocument(app.file("a.htm"));
    editor().setCaret(1, 1);
    editor().replaceSelectionBytes("typed ");
    editor().setBookmark(3, 2, 120);
    editor().setSelStartNumber(int(std::string("typed line 1\r\n").size()) + 2);
    editor().setSelEndNumber(int(std::string("typed line 1\r\n").size()) + 6);
    editor().setTopLine(100); // scrolled away from the selection
    const std::string selected = editor().selectedBytes();
    ASSERT_EQ(selected, "ne 2");

    window->OpenDocument(app.file("b.css"));
    EXPECT_EQ(window->EditorText(), "body {}\r\n");
    // b.css has no bookmark 3; (-1, 0) is what bookmark returns for one that is not set.
    EXPECT_EQ(editor().bookmark(3), std::make_pair(-1, 0));
    EXPECT_EQ(window->windowTitle(), "b.css - Quorvel 6");

    pick(0);
    EXPECT_EQ(window->docs().currentFileName(), app.file("a.htm"));
    EXPECT_EQ(window->EditorText().substr(0, 14), "typed line 1\r\n");
    EXPECT_EQ(editor().bookmark(3), std::make_pair(2, 120));
    EXPECT_EQ(editor().topLine(), 100);
    EXPECT_EQ(editor().selectedBytes(), selected);
    EXPECT_EQ(window->windowTitle(), "*a.htm - Quorvel 6");
    // Undo removes only this document's "typed "; b.css, at index 1, still holds its own text.
    editor().undo();
    EXPECT_EQ(window->EditorText().substr(0, 8), "line 1\r\n") << "each document keeps its own undo";
    EXPECT_EQ(docs().TextOf(*docs().documents()[1].record), "body {}\r\n");
}

// Text typed with no document open, or after File > New, stays an open
// document when a file is opened: in the Window menu, marked as changed.
TEST_F(Documents, OpeningAFileKeepsAnUnnamedTextAsADocument)
{
    app.write("a.htm", "<p>a</p>\n");
    app.write("b.htm", "<p>b</p>\n");
    app.write("c.htm", "<p>c</p>\n");
    start();
    focusEditor();
    typeKeys("draft");
    openWithKeys("a.htm");
    EXPECT_EQ(window->EditorText(), "<p>a</p>\r\n");
    // The unnamed "draft" is kept ahead of a.htm and marked changed; a.htm is checked as the shown
    // document.
    EXPECT_EQ(windowMenu(), QStringList({ "&A *(unnamed)", "&B a.htm" }));
    EXPECT_EQ(checkedItem(), 1);

    window->action("New1")->trigger();
    EXPECT_EQ(window->EditorText(), "");
    typeKeys("second");
    openWithKeys("b.htm");
    // The second unnamed text is numbered 2, and each new document is appended after the existing
    // items.
    EXPECT_EQ(windowMenu(), QStringList({ "&A *(unnamed)", "&B a.htm", "&C *(unnamed 2)", "&D b.htm" }));

    pick(0);
    EXPECT_EQ(window->EditorText(), "draft\r\n");
    // An unnamed text's caption shows only the program name with the mark.
    EXPECT_EQ(window->windowTitle(), "*Quorvel 6");
    EXPECT_EQ(checkedItem(), 0);
    pick(2);
    EXPECT_EQ(window->EditorText(), "second\r\n");

    // Saved, it goes on under its name in its place.
    dialogs.expectSaveFile(app.file("second.txt"));
    // Ctrl+S on an unnamed text asks for a name. The saved file gets "second" without the CR LF
    // that EditorText shows at its end.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(app.read("second.txt"), "second");
    EXPECT_EQ(windowMenu(), QStringList({ "&A *(unnamed)", "&B a.htm", "&C second.txt", "&D b.htm" }));
    EXPECT_EQ(checkedItem(), 2);

    // An unnamed text that is empty is nothing to keep.
    window->action("New1")->trigger();
    openWithKeys("c.htm");
    // Five documents: (unnamed), a.htm, second.txt, b.htm and c.htm. The empty text from New was
    // dropped when c.htm opened.
    EXPECT_EQ(docs().documents().size(), 5u);
    EXPECT_TRUE(dialogs.done());
}

// The Window menu never opens empty (an empty menu used to leave the menu bar
// unable to open it again), and Escape gives the keys back to the editor.
TEST_F(Documents, WindowMenuOpensWithItemsAndEscapeGivesTheKeysBack)
{
    app.write("a.htm", "a\n");
    app.write("b.htm", "b\n");
    start();
    focusEditor();
    QMenu* menu = window->menu("Window1");
    // Alt+W with no documents opens no popup.
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    typeKeys("z");
    EXPECT_EQ(window->EditorText(), "z\r\n") << "the empty menu took no keys";
    // Cleared, so no unnamed text is kept when a.htm opens and the menu holds exactly two items.
    editor().setTextBytes("");

    window->OpenDocument(app.file("a.htm"));
    window->OpenDocument(app.file("b.htm"));
    focusEditor();
    press(Qt::Key_W, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    typeKeys("x");
    // b.htm is current and "x" goes in at its start.
    EXPECT_EQ(window->EditorText(), "xb\r\n") << "the keys are the editor's again";

    press(Qt::Key_W, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    // The letter A picks the first item, a.htm; b.htm now carries the "*" from the typed "x".
    press(Qt::Key_A);
    EXPECT_EQ(docs().currentFileName(), app.file("a.htm"));
    EXPECT_EQ(windowMenu(), QStringList({ "&A a.htm", "&B *b.htm" }));
}

// Opening or switching a document brings the editor page to the front, and
// each document keeps its own sideways scroll.
TEST_F(Documents, ADocumentShownComesToTheFrontWithItsOwnSidewaysScroll)
{
    app.write("wide.htm", std::string(400, 'w') + "\n");
    app.write("narrow.htm", "n\n");
    start();
    window->OpenDocument(app.file("wide.htm"));
    // Narrow enough for the 400-character line to scroll sideways to 900.
    editor().resize(300, 200);
    editor().setHorizontalOffset(900);
    // The browser page is put in front first, so each check shows that opening or switching brings
    // the editor page back.
    window->showPage(window->browserTab->browsertab);
    window->OpenDocument(app.file("narrow.htm"));
    EXPECT_TRUE(window->editorPageShown());
    // narrow.htm starts unscrolled, not at wide.htm's 900.
    EXPECT_EQ(editor().horizontalOffset(), 0);

    window->showPage(window->browserTab->browsertab);
    pick(0);
    EXPECT_TRUE(window->editorPageShown());
    EXPECT_EQ(editor().horizontalOffset(), 900);
    pick(1);
    EXPECT_EQ(editor().horizontalOffset(), 0);
}

// Unnamed texts are told apart by a number that stays with each text: the
// first is plain "(unnamed)", a number freed by saving is taken again.
TEST_F(Documents, SeveralUnnamedTextsHaveNamesOfTheirOwn)
{
    app.write("a.htm", "<p>a</p>\n");
    start();
    // The tab bar, found by its object name.
    auto* tabs = testsupport::control<QTabBar>(*window, "DocumentTabs");
    auto texts = [tabs] { return tabTexts(*tabs); };
    focusEditor();
    // Three New commands, each followed by a text, give exactly three unnamed texts, as the menu
    // below shows.
    for (const char* text : { "one", "two", "three" }) {
        window->action("New1")->trigger();
        typeKeys(text);
    }
    openWithKeys("a.htm");
    EXPECT_EQ(windowMenu(), QStringList({ "&A *(unnamed)", "&B *(unnamed 2)", "&C *(unnamed 3)", "&D a.htm" }));
    EXPECT_EQ(texts(), QStringList({ "*(unnamed)", "*(unnamed 2)", "*(unnamed 3)", "a.htm" }));
    // The tooltip gives the name without the "*".
    EXPECT_EQ(tabs->tabToolTip(1), "(unnamed 2)");

    tabs->moveTab(2, 0);
    EXPECT_EQ(texts(), QStringList({ "*(unnamed 3)", "*(unnamed)", "*(unnamed 2)", "a.htm" }))
        << "a name goes with its text, not with its place";

    // After the move, index 2 is "(unnamed 2)", holding "two".
    pick(2);
    EXPECT_EQ(window->EditorText(), "two\r\n");
    dialogs.expectSaveFile(app.file("two.txt"));
    // Saved as two.txt, it frees the number 2. The next New takes that number and is listed last.
    press(Qt::Key_S, Qt::ControlModifier);
    window->action("New1")->trigger();
    typeKeys("four");
    // pick(3) shows a.htm; the new text stays listed as "&E *(unnamed 2)".
    pick(3);
    EXPECT_EQ(
        windowMenu(), QStringList({ "&A *(unnamed 3)", "&B *(unnamed)", "&C two.txt", "&D a.htm", "&E *(unnamed 2)" }));
    EXPECT_EQ(window->EditorText(), "<p>a</p>\r\n");
    pick(4);
    EXPECT_EQ(window->EditorText(), "four\r\n");
    EXPECT_TRUE(dialogs.done());
}

// The tabs above the editor follow the Window menu's order and marks; a
// click shows a document, Ctrl+Tab goes round, dragging orders the menu too,
// and the close button and a middle click run Close with its question.
TEST_F(Documents, TabsShowSwitchOrderAndCloseTheDocuments)
{
    for (const char* name : { "a.htm", "b.css", "c.js" })
        app.write(name, "x\n");
    start();
    auto* tabs = testsupport::control<QTabBar>(*window, "DocumentTabs");
    auto texts = [tabs] { return tabTexts(*tabs); };
    auto click = [tabs](int index, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(tabs, button, {}, tabs->tabRect(index).center());
    };
    // With no documents the tab bar is hidden.
    EXPECT_TRUE(tabs->isHidden()) << "no documents, no tabs";
    for (const char* name : { "a.htm", "b.css", "c.js" })
        window->OpenDocument(app.file(name));
    EXPECT_FALSE(tabs->isHidden());
    focusEditor();
    // "y" goes into c.js, the last opened and current.
    typeKeys("y");
    EXPECT_EQ(texts(), QStringList({ "a.htm", "b.css", "*c.js" }));
    // A tab's tooltip is the full path.
    EXPECT_EQ(tabs->tabToolTip(0).toStdString(), app.file("a.htm"));
    EXPECT_EQ(tabs->currentIndex(), 2);

    click(0);
    EXPECT_EQ(docs().currentFileName(), app.file("a.htm"));
    EXPECT_EQ(checkedItem(), 0);
    focusEditor();
    // Ctrl+Tab goes from a.htm to b.css. The two Ctrl+Shift+Tab presses then go back to a.htm and
    // round to c.js.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(docs().currentFileName(), app.file("b.css"));
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(docs().currentFileName(), app.file("c.js")) << "round from the first to the last";
    EXPECT_EQ(window->EditorText(), "yx\r\n") << "the keys never reached the text";

    // Moving c.js to the front reorders the Window menu's letters with it.
    tabs->moveTab(2, 0); // where a drag ends
    EXPECT_EQ(windowMenu(), QStringList({ "&A *c.js", "&B a.htm", "&C b.css" }));
    EXPECT_EQ(texts(), QStringList({ "*c.js", "a.htm", "b.css" }));

    // Closing another document asks about it and leaves the shown one shown.
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::No);
    // After the move, tab 1 is a.htm. Its close button may sit on either side depending on the
    // style, so both sides are tried.
    QWidget* close = tabs->tabButton(1, QTabBar::RightSide);
    if (!close)
        close = tabs->tabButton(1, QTabBar::LeftSide);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // a.htm closes after No, and c.js stays shown.
    EXPECT_EQ(windowMenu(), QStringList({ "&A *c.js", "&B b.css" }));
    EXPECT_EQ(docs().currentFileName(), app.file("c.js"));
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::No);
    // A middle click on b.css, now at index 1, closes it with the same question.
    click(1, Qt::MiddleButton);
    EXPECT_EQ(texts(), QStringList({ "*c.js" }));
    EXPECT_TRUE(dialogs.done());

    // Off in the settings: no tabs; the Window menu stays.
    stop();
    // Appends Tabs=0 to the settings file the previous run left.
    app.write("quorvel6.ini", app.read("quorvel6.ini") + "[Comfort]\nTabs=0\n");
    start();
    // With tabs off, the tab bar is not created at all.
    EXPECT_EQ(window->findChild<QTabBar*>(QStringLiteral("DocumentTabs")), nullptr);
}

TEST_F(Documents, OpeningAnOpenPathAgainNamesTheRequestedPath)
{
    app.write("Page.htm", "x");
    start();
    window->OpenDocument(app.file("Page.htm"));
    // The same name in other letter case is refused as already open, so open paths are compared
    // ignoring case. The message names the spelling that was asked for.
    const std::string other = app.file("PAGE.HTM");
    try {
        window->OpenDocument(other);
        FAIL();
    } catch (const QuorvelError& e) {
        EXPECT_EQ(std::string(e.what()), other + " is allready open");
    }
    EXPECT_EQ(docs().documents().size(), 1u);
}

TEST_F(Documents, WindowMenuCaptionsAndIcons)
{
    start();
    // 27 files: even i gives .css, odd i gives .htm.
    for (int i = 0; i < 27; ++i) {
        const std::string name = "f" + std::to_string(i) + (i % 2 ? ".htm" : ".css");
        app.write(name, "x");
        window->OpenDocument(app.file(name));
    }
    QStringList menu = windowMenu();
    ASSERT_EQ(menu.size(), 27);
    EXPECT_EQ(menu[0], "&A f0.css");
    EXPECT_EQ(menu[2], "&C f2.css");
    EXPECT_EQ(menu[25], "&Z f25.htm");
    // Letters run A to Z; the 27th item gets '[', the character after 'Z'.
    EXPECT_EQ(menu[26], "&[ f26.css");
    // One icon per kind of file here, two in all.
    EXPECT_EQ(docs().windowimages().size(), 2u);
    dialogs.expectConfirm("close all", DialogAnswer::Yes);
    window->action("CloseAll1")->trigger();
    EXPECT_TRUE(windowMenu().isEmpty());
    EXPECT_EQ(docs().windowimages().size(), 2u) << "icons are never taken away";
}

TEST_F(Documents, CloseAsksAndLeavesNoDocument)
{
    app.write("a.txt", "old");
    start();
    // An unnamed text with No: nothing is closed, the text stays.
    editor().replaceSelectionBytes("unnamed");
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::No);
    window->action("Close1")->trigger();
    EXPECT_EQ(window->EditorText(), "unnamed\r\n");

    window->OpenDocument(app.file("a.txt"));
    // Column 4 puts the caret after "old", so " new" is appended.
    editor().setCaret(1, 4);
    editor().replaceSelectionBytes(" new");
    // Set beforehand, so the check below shows that closing clears it.
    window->setStatusText(0, "HTML");
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::Yes);
    window->action("Close1")->trigger();
    EXPECT_EQ(app.read("a.txt"), "old new") << "no break added to the last line";
    EXPECT_EQ(window->EditorText(), "");
    EXPECT_EQ(window->docs().currentFileName(), "");
    EXPECT_EQ(window->windowTitle(), "Quorvel 6");
    // After a.txt closes, nothing is shown and no item is checked. The earlier unnamed text is
    // still listed.
    EXPECT_EQ(windowMenu(), QStringList({ "&A *(unnamed)" })) << "the unnamed text stays open";
    EXPECT_EQ(checkedItem(), -1);
    EXPECT_EQ(window->statusText(0), "");
}

TEST_F(Documents, CloseAllOnlyOnYes)
{
    app.write("a.txt", "a");
    app.write("b.txt", "b");
    start();
    window->OpenDocument(app.file("a.txt"));
    window->OpenDocument(app.file("b.txt"));
    // No leaves both documents open.
    dialogs.expectConfirm("Are you sure you want to close all files without saving?", DialogAnswer::No);
    window->action("CloseAll1")->trigger();
    EXPECT_EQ(docs().documents().size(), 2u);
    dialogs.expectConfirm("Are you sure you want to close all files without saving?", DialogAnswer::Yes);
    window->action("CloseAll1")->trigger();
    EXPECT_TRUE(docs().documents().empty());
    EXPECT_EQ(window->EditorText(), "");
    EXPECT_EQ(window->windowTitle(), "Quorvel 6");
    // Close All writes nothing, even with Yes.
    EXPECT_EQ(app.read("b.txt"), "b");
}

// A picture's bytes, as a file opened from the file list by mistake holds them.
std::string pngBytes()
{
    // A 3×2 half-transparent picture encoded as PNG in memory; its bytes are not text.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Larger than the pieces a file is read in, with a CR LF across the first
// edge between them and bytes that are no text.
std::string largeBytes()
{
    // 2^18 is 262144. After 262143 'a' bytes, the CR sits at offset 262143 and the LF at 262144,
    // either side of the first edge. The whole is 1048583 bytes.
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    return std::string(kPiece - 1, 'a') + "\r\n" + std::string(3 * kPiece, '\xE9') + std::string("\0\r\nend", 6);
}

TEST_F(Documents, SavingKeepsEveryByteAndTheDocumentsOwnBreaks)
{
    struct Case {
        const char* name;
        std::string bytes;
        // The expected start once "x\r\n" is inserted: LF for the LF file and for the one with no
        // break, CR for the CR file, CR LF for the CR LF file and for the mixed one, whose first
        // break is CR LF. An empty value means no edit.
        std::string typedAtStart; // how "x" and a typed break go in
    };
    const Case cases[] = {
        { "lf.sh", "#!/bin/sh\necho hi\n", "x\n" },
        { "crlf.bat", "@echo off\r\necho hi", "x\r\n" },
        { "cr.txt", "a\rb\r", "x\r" },
        { "mixed.txt", "a\r\nb\nc\rd", "x\r\n" },
        { "odd.bin", std::string("a\0\xFF\xE9\xC0 b", 7), "x\n" },
        { "picture.png", pngBytes(), "" },
        { "large.txt", largeBytes(), "x\r\n" },
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.write(c.name, c.bytes);
        window->OpenDocument(app.file(c.name));
        window->action("Save1")->trigger();
        // An unedited save must give back identical bytes, even for the picture and the large
        // file.
        EXPECT_EQ(app.read(c.name), c.bytes) << "saved without an edit";
        if (c.typedAtStart.empty())
            continue;
        editor().setCaret(1, 1);
        // The same CR LF is inserted in every case; the save writes it in the document's own break
        // kind.
        editor().replaceSelectionBytes("x\r\n");
        window->action("Save1")->trigger();
        EXPECT_EQ(app.read(c.name), c.typedAtStart + c.bytes);
        // EditorText shows the break as CR LF whatever kind the file uses.
        EXPECT_EQ(window->EditorText().substr(0, 3), "x\r\n") << "scripts still see CR LF";
    }
}

// Save As goes on with the same document under the new name: caret,
// selection, scroll, bookmarks and undo history stay; the old file stays as
// it was on disk.
TEST_F(Documents, SaveAsKeepsTheDocumentAsItWasUnderItsNewName)
{
    std::string lines;
    for (int i = 1; i <= 200; ++i)
        lines += std::to_string(i) + "\n";
    app.write("old.htm", lines);
    app.mkdir("scripts");
    start();
    window->OpenDocument(app.file("old.htm"));
    editor().setCaret(150, 1);
    editor().replaceSelectionBytes("typed ");
    editor().setBookmark(2, 1, 120);
    // Widens the selection to start 3 bytes before the caret.
    editor().setSelStartNumber(editor().selStartNumber() - 3);
    editor().setTopLine(100);
    const std::string selected = editor().selectedBytes();
    const int start = editor().selStartNumber();
    // Spies count the stale signals of the script and file lists.
    QSignalSpy scripts(&docs(), &TDocuments::scriptListStale);
    QSignalSpy files(&docs(), &TDocuments::fileListStale);

    // The new name lies in the scripts folder, and both spies below count exactly one signal each.
    dialogs.expectSaveFile(app.file("scripts/new.vbs"));
    window->action("SaveAs1")->trigger();
    EXPECT_EQ(app.read("scripts/new.vbs").substr(0, 4), "1\n2\n");
    // The old file on disk keeps all its lines, without the "typed ".
    EXPECT_EQ(app.read("old.htm"), lines);
    EXPECT_EQ(windowMenu(), QStringList({ "&A new.vbs" }));
    EXPECT_EQ(window->docs().currentFileName(), app.file("scripts/new.vbs"));
    EXPECT_EQ(window->windowTitle(), "new.vbs - Quorvel 6");
    EXPECT_EQ(editor().selectedBytes(), selected);
    EXPECT_EQ(editor().selStartNumber(), start);
    EXPECT_EQ(editor().topLine(), 100);
    EXPECT_EQ(editor().bookmark(2), std::make_pair(1, 120));
    editor().undo();
    EXPECT_EQ(editor().lineBytes(149), "150");
    EXPECT_EQ(window->windowTitle(), "*new.vbs - Quorvel 6");
    EXPECT_EQ(scripts.count(), 1);
    EXPECT_EQ(files.count(), 1);
    // old.htm is opened again, so Save As to its name can be refused below.
    window->OpenDocument(app.file("old.htm"));

    // An existing file is only replaced on Yes; an open one not at all.
    app.write("taken.htm", "keep");
    dialogs.expectSaveFile(app.file("taken.htm"));
    // No keeps taken.htm as it was.
    dialogs.expectConfirm("Do you want to overwrite the existing file?", DialogAnswer::No);
    window->action("SaveAs1")->trigger();
    EXPECT_EQ(app.read("taken.htm"), "keep");
    dialogs.expectSaveFile(app.file("old.htm"));
    // Saving under the name of an open document is reported as an error, not asked. Neither failed
    // attempt adds a script-list signal.
    dialogs.expectError(app.file("old.htm") + " is allready open");
    window->action("SaveAs1")->trigger();
    EXPECT_EQ(scripts.count(), 1);
}

TEST_F(Documents, SavingAnUnnamedTextAsksForAName)
{
    start();
    editor().replaceSelectionBytes("fresh");
    // A cancelled name dialog leaves no document at all.
    dialogs.expectSaveFile(std::nullopt);
    window->action("Save1")->trigger();
    EXPECT_TRUE(docs().documents().empty());
    dialogs.expectSaveFile(app.file("fresh.txt"));
    window->action("Save1")->trigger();
    EXPECT_EQ(app.read("fresh.txt"), "fresh");
    EXPECT_EQ(windowMenu(), QStringList({ "&A fresh.txt" }));
    // After the save, the text stays shown under its new name.
    EXPECT_EQ(window->EditorText(), "fresh\r\n");
}

TEST_F(Documents, FailuresChangeNothing)
{
    app.write("a.txt", "a");
    start();
    window->OpenDocument(app.file("a.txt"));
    // A file that cannot be read: no record, the current document stays.
    dialogs.expectOpenFile(app.file("missing.txt"));
    // The unreadable file is reported by its full name.
    dialogs.expectError("Cannot open file " + app.file("missing.txt"));
    window->action("Open1")->trigger();
    EXPECT_EQ(docs().documents().size(), 1u);
    EXPECT_EQ(window->docs().currentFileName(), app.file("a.txt"));
    EXPECT_EQ(window->EditorText(), "a\r\n");
}

TEST_F(Documents, SaveToAVanishedFolderIsReported)
{
    app.write("sub/a.txt", "a");
    start();
    window->OpenDocument(app.file("sub/a.txt"));
    ::unlink(app.file("sub/a.txt").c_str());
    ::rmdir(app.file("sub").c_str());
    // The message ends with the system's text for the missing folder.
    dialogs.expectError("Cannot save " + app.file("sub/a.txt") + ": No such file or directory");
    window->action("Save1")->trigger();
    // The document stays open after the failed save.
    EXPECT_EQ(docs().documents().size(), 1u);
}

TEST_F(Documents, DropsOpenFilesAndScripts)
{
    app.write("one.htm", "1");
    app.write("two.htm", "2");
    app.write("scripts/s.vbs", "x");
    start();
    docs().editorDropFiles(
        { QString::fromStdString(app.file("one.htm")), QString::fromStdString(app.file("two.htm")) });
    EXPECT_EQ(docs().documents().size(), 1u) << "only the first dropped file opens";

    std::unique_ptr<QMimeData> fromScripts(DragData::Make("scriptbox", app.file("scripts/s.vbs")));
    std::unique_ptr<QMimeData> fromFiles(DragData::Make("filebox", app.file("two.htm")));
    // A drag from the script list is accepted; one from the file list is refused.
    EXPECT_TRUE(docs().editorDragOver(fromScripts.get()));
    EXPECT_FALSE(docs().editorDragOver(fromFiles.get()));
    docs().editorDragDrop(fromScripts.get());
    EXPECT_EQ(window->docs().currentFileName(), app.file("scripts/s.vbs"));

    std::unique_ptr<QMimeData> fromXml(DragData::Make("ZADEdoF.editor", "", "<b>"));
    EXPECT_TRUE(docs().editorDragOver(fromXml.get()));
    // A drag that carries text inserts it at the caret, before the "x" of s.vbs.
    docs().editorDragDrop(fromXml.get());
    EXPECT_EQ(window->EditorText(), "<b>x\r\n");
}

TEST_F(Documents, TheDocumentCurrentAtExitOpensAtTheNextStart)
{
    app.write("page.htm", "<p>\n");
    start({ app.file("page.htm") });
    EXPECT_EQ(windowMenu(), QStringList({ "&A page.htm" }));
    stop();
    // Started with no argument, the window reopens the document that was current at the last exit.
    TQuorvelF& w = start();
    EXPECT_EQ(w.docs().currentFileName(), app.file("page.htm"));
    EXPECT_EQ(w.EditorText(), "<p>\r\n");
    EXPECT_EQ(w.windowTitle(), "page.htm - Quorvel 6");
}

} // namespace

namespace {

// A Windows-1252 ASP page: "€", curly quotes and a dash, CR LF breaks.
const std::string kWesternPage = "<% x = \"\x80 \x93q\x94 \x96\" %>\r\n";

QString statusPanel(TQuorvelF& window, const char* name)
{
    // Text of the status bar label with that object name.
    return testsupport::control<QLabel>(window, name)->text();
}

} // namespace

TEST_F(Documents, ALegacyPageShowsItsCharactersAndIsSavedInItsOwnEncoding)
{
    app.write("page.asp", kWesternPage);
    start();
    window->OpenDocument(app.file("page.asp"));
    // Both views show the decoded characters, not the file's bytes.
    EXPECT_EQ(window->EditorText(), "<% x = \"€ “q” –\" %>\r\n") << "what the editor and scripts see";
    EXPECT_EQ(editor().text(), QStringLiteral("<% x = \"€ “q” –\" %>\r\n"));
    EXPECT_EQ(statusPanel(*window, "EncodingPanel"), "Windows-1252");
    EXPECT_EQ(statusPanel(*window, "LineBreakPanel"), "CR LF");

    window->action("Save1")->trigger();
    // An unedited save writes the same bytes back.
    EXPECT_EQ(app.read("page.asp"), kWesternPage) << "saved untouched: byte for byte";

    editor().setCaret(1, 1);
    editor().replaceSelectionBytes("é");
    window->action("Save1")->trigger();
    // "é" typed at the start is written as one byte in the page's encoding.
    EXPECT_EQ(app.read("page.asp"), "\xE9" + kWesternPage) << "typed text in the page's own encoding";
}

TEST_F(Documents, ACharacterTheEncodingCannotHoldIsRefusedOrTheFileBecomesUtf8)
{
    app.write("page.asp", "a\r\n\x80\x81\r\n");
    start();
    window->OpenDocument(app.file("page.asp"));
    editor().setCaret(2, 1);
    editor().replaceSelectionBytes("Ω");
    // The question names the character, its code point, its line and the page's encoding.
    dialogs.expectConfirm("The character \"Ω\" (U+03A9) on line 2 cannot be saved in Windows-1252. Save the file as "
                          "UTF-8 instead?",
        DialogAnswer::No);
    window->action("Save1")->trigger();
    EXPECT_EQ(app.read("page.asp"), "a\r\n\x80\x81\r\n") << "nothing written";
    // Refusing leaves the file untouched and the document still modified.
    EXPECT_TRUE(editor().isModified()) << "the document was not saved";

    // Yes saves the whole file as UTF-8.
    dialogs.expectConfirm("Save the file as UTF-8 instead?", DialogAnswer::Yes);
    window->action("Save1")->trigger();
    // The byte the page left undefined stays the byte it was.
    EXPECT_EQ(app.read("page.asp"), "a\r\nΩ€\x81\r\n");
    EXPECT_EQ(statusPanel(*window, "EncodingPanel"), "UTF-8");
}

TEST_F(Documents, ReopenWithEncodingDecodesTheSameBytesAgain)
{
    const std::string koi8 = "\xF0\xD2\xC9\n";
    app.write("ru.txt", koi8);
    start();
    window->OpenDocument(app.file("ru.txt"));
    // Read first with the default decoding; the panel shows the file's LF while EditorText shows
    // CR LF.
    EXPECT_EQ(window->EditorText(), "ðÒÉ\r\n");
    EXPECT_EQ(statusPanel(*window, "LineBreakPanel"), "LF");

    // ReopenAsKOI8R decodes the same bytes again without marking the document modified, and saving
    // writes them back unchanged.
    window->action("ReopenAsKOI8R")->trigger();
    EXPECT_EQ(window->EditorText(), "При\r\n");
    EXPECT_EQ(statusPanel(*window, "EncodingPanel"), "KOI8-R");
    EXPECT_FALSE(editor().isModified());
    window->action("Save1")->trigger();
    EXPECT_EQ(app.read("ru.txt"), koi8);

    // A change, so reopening has to ask first.
    editor().replaceSelectionBytes("x");
    dialogs.expectConfirm("loses the changes", DialogAnswer::No);
    window->action("ReopenAsUTF8")->trigger();
    EXPECT_EQ(window->EditorText(), "xПри\r\n") << "kept when the user says no";

    // Yes lets the change go and reads the file's bytes as UTF-8.
    dialogs.expectConfirm("loses the changes", DialogAnswer::Yes);
    window->action("ReopenAsUTF8")->trigger();
    // Read as UTF-8, the bytes that are not valid UTF-8 are kept as bytes, so the file's bytes
    // come back unchanged.
    EXPECT_EQ(editor().documentEncoding(), codepage::Encoding::Utf8);
    EXPECT_EQ(editor().encodedFileBytes(), koi8) << "invalid UTF-8 kept as bytes";

    // The menu's items come after those of the designed File menu, before Exit.
    const QList<QAction*> file = window->menu("File1")->actions();
    EXPECT_EQ(file.indexOf(window->menu("ReopenwithEncoding1")->menuAction()), file.size() - 3);
    // Nine encodings to reopen with.
    EXPECT_EQ(window->menu("ReopenwithEncoding1")->actions().size(), 9);
}

TEST_F(Documents, TheSettingsFileChoosesTheLegacyCodePage)
{
    // A file that is not Unicode is read in the code page named by the setting.
    app.write("quorvel6.ini", "[Settings]\r\ncodepage=Windows-1251\r\n");
    app.write("ru.txt", "\xCF\xF0\xE8");
    start();
    window->OpenDocument(app.file("ru.txt"));
    EXPECT_EQ(window->EditorText(), "При\r\n");
    EXPECT_EQ(statusPanel(*window, "EncodingPanel"), "Windows-1251");
}

TEST_F(Documents, StatusShowsUnicodeEncodingsAndMixedBreaks)
{
    const struct {
        std::string bytes;
        const char *encoding, *breaks;
    } cases[] = {
        { "a\nb\n", "UTF-8", "LF" },
        { "\xEF\xBB\xBF"
          "a\rb",
            "UTF-8 with BOM", "CR" },
        { std::string("\xFF\xFEh\0\r\0\n\0", 8), "UTF-16 LE", "CR LF" },
        { "a\r\nb\nc", "UTF-8", "mixed" },
    };
    start();
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "f" + std::to_string(n++) + ".txt";
        app.write(name, c.bytes);
        window->OpenDocument(app.file(name));
        EXPECT_EQ(statusPanel(*window, "EncodingPanel"), c.encoding) << name;
        EXPECT_EQ(statusPanel(*window, "LineBreakPanel"), c.breaks) << name;
        window->action("Save1")->trigger();
        // Every case, BOM and UTF-16 included, is saved unchanged.
        EXPECT_EQ(app.read(name), c.bytes) << name;
    }
}

TEST_F(Documents, LineBreaksChangeOnlyByTheCommandAsOneUndoableStep)
{
    app.write("mixed.txt", "a\r\nb\nc\rd");
    start();
    window->OpenDocument(app.file("mixed.txt"));
    window->action("Save1")->trigger();
    // Mixed breaks are kept as they are by a plain save.
    EXPECT_EQ(app.read("mixed.txt"), "a\r\nb\nc\rd") << "never converted unasked";

    window->action("ConvertBreaksLF")->trigger();
    EXPECT_EQ(statusPanel(*window, "LineBreakPanel"), "LF");
    editor().setCaret(4, 2);
    // The CR LF typed after "d" is saved as LF once the document uses LF.
    editor().replaceSelectionBytes("\r\ne");
    window->action("Save1")->trigger();
    EXPECT_EQ(app.read("mixed.txt"), "a\nb\nc\nd\ne") << "typed breaks follow the new kind";

    // The first undo removes the typing; the second takes back the whole conversion in one step.
    editor().undo();
    editor().undo();
    EXPECT_EQ(editor().fileBytes(), "a\r\nb\nc\rd");
    // The panel is read after pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(statusPanel(*window, "LineBreakPanel"), "mixed");
}

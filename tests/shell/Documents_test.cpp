#include "base/Documents.h"
#include "base/DragData.h"
#include "base/QuorvelError.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class Documents : public testsupport::MainWindowFixture {
protected:
    QStringList windowMenu() const
    {
        QStringList out;
        for (QAction* a : window->menu("Window1")->actions())
            out << a->text();
        return out;
    }
    void pick(int tag) { window->menu("Window1")->actions().at(tag)->trigger(); }
    TDocuments& docs() { return window->docs(); }
    SourceEditor& editor() { return window->editor(); }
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
    EXPECT_EQ(editor().bookmark(3), std::make_pair(-1, 0));
    EXPECT_EQ(window->windowTitle(), "b.css - Quorvel 6");

    pick(0);
    EXPECT_EQ(window->docs().currentFileName(), app.file("a.htm"));
    EXPECT_EQ(window->EditorText().substr(0, 14), "typed line 1\r\n");
    EXPECT_EQ(editor().bookmark(3), std::make_pair(2, 120));
    EXPECT_EQ(editor().topLine(), 100);
    EXPECT_EQ(editor().selectedBytes(), selected);
    EXPECT_EQ(window->windowTitle(), "*a.htm - Quorvel 6");
    editor().undo();
    EXPECT_EQ(window->EditorText().substr(0, 8), "line 1\r\n") << "each document keeps its own undo";
    EXPECT_EQ(docs().TextOf(*docs().documents()[1].record), "body {}\r\n");
}

TEST_F(Documents, OpeningAnOpenPathAgainNamesTheRequestedPath)
{
    app.write("Page.htm", "x");
    start();
    window->OpenDocument(app.file("Page.htm"));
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
    EXPECT_EQ(menu[26], "&[ f26.css");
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
    editor().setCaret(1, 4);
    editor().replaceSelectionBytes(" new");
    window->setStatusText(0, "HTML");
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::Yes);
    window->action("Close1")->trigger();
    EXPECT_EQ(app.read("a.txt"), "old new") << "no break added to the last line";
    EXPECT_EQ(window->EditorText(), "");
    EXPECT_EQ(window->docs().currentFileName(), "");
    EXPECT_EQ(window->windowTitle(), "Quorvel 6");
    EXPECT_TRUE(windowMenu().isEmpty());
    EXPECT_EQ(window->statusText(0), "");
}

TEST_F(Documents, CloseAllOnlyOnYes)
{
    app.write("a.txt", "a");
    app.write("b.txt", "b");
    start();
    window->OpenDocument(app.file("a.txt"));
    window->OpenDocument(app.file("b.txt"));
    dialogs.expectConfirm("Are you sure you want to close all files without saving?", DialogAnswer::No);
    window->action("CloseAll1")->trigger();
    EXPECT_EQ(docs().documents().size(), 2u);
    dialogs.expectConfirm("Are you sure you want to close all files without saving?", DialogAnswer::Yes);
    window->action("CloseAll1")->trigger();
    EXPECT_TRUE(docs().documents().empty());
    EXPECT_EQ(window->EditorText(), "");
    EXPECT_EQ(window->windowTitle(), "Quorvel 6");
    EXPECT_EQ(app.read("b.txt"), "b");
}

// A picture's bytes, as a file opened from the file list by mistake holds them.
std::string pngBytes()
{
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
    constexpr std::size_t kPiece = std::size_t(1) << 18;
    return std::string(kPiece - 1, 'a') + "\r\n" + std::string(3 * kPiece, '\xE9') + std::string("\0\r\nend", 6);
}

TEST_F(Documents, SavingKeepsEveryByteAndTheDocumentsOwnBreaks)
{
    struct Case {
        const char* name;
        std::string bytes;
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
        EXPECT_EQ(app.read(c.name), c.bytes) << "saved without an edit";
        if (c.typedAtStart.empty())
            continue;
        editor().setCaret(1, 1);
        editor().replaceSelectionBytes("x\r\n");
        window->action("Save1")->trigger();
        EXPECT_EQ(app.read(c.name), c.typedAtStart + c.bytes);
        EXPECT_EQ(window->EditorText().substr(0, 3), "x\r\n") << "scripts still see CR LF";
    }
}

TEST_F(Documents, SaveAsKeepsTheOldDocumentAndShowsTheNewOneFromTheTop)
{
    app.write("old.htm", "1\n2\n3\n");
    app.mkdir("scripts");
    start();
    window->OpenDocument(app.file("old.htm"));
    editor().setCaret(3, 1);
    QSignalSpy scripts(&docs(), &TDocuments::scriptListStale);
    QSignalSpy files(&docs(), &TDocuments::fileListStale);

    dialogs.expectSaveFile(app.file("scripts/new.vbs"));
    window->action("SaveAs1")->trigger();
    EXPECT_EQ(app.read("scripts/new.vbs"), "1\n2\n3\n");
    EXPECT_EQ(windowMenu(), QStringList({ "&A old.htm", "&B new.vbs" }));
    EXPECT_EQ(window->docs().currentFileName(), app.file("scripts/new.vbs"));
    EXPECT_EQ(editor().caretLine(), 1);
    EXPECT_EQ(scripts.count(), 1);
    EXPECT_EQ(files.count(), 1);

    // An existing file is only replaced on Yes; an open one not at all.
    app.write("taken.htm", "keep");
    dialogs.expectSaveFile(app.file("taken.htm"));
    dialogs.expectConfirm("Do you want to overwrite the existing file?", DialogAnswer::No);
    window->action("SaveAs1")->trigger();
    EXPECT_EQ(app.read("taken.htm"), "keep");
    dialogs.expectSaveFile(app.file("old.htm"));
    dialogs.expectError(app.file("old.htm") + " is allready open");
    window->action("SaveAs1")->trigger();
    EXPECT_EQ(scripts.count(), 1);
}

TEST_F(Documents, SavingAnUnnamedTextAsksForAName)
{
    start();
    editor().replaceSelectionBytes("fresh");
    dialogs.expectSaveFile(std::nullopt);
    window->action("Save1")->trigger();
    EXPECT_TRUE(docs().documents().empty());
    dialogs.expectSaveFile(app.file("fresh.txt"));
    window->action("Save1")->trigger();
    EXPECT_EQ(app.read("fresh.txt"), "fresh");
    EXPECT_EQ(windowMenu(), QStringList({ "&A fresh.txt" }));
    EXPECT_EQ(window->EditorText(), "fresh\r\n");
}

TEST_F(Documents, FailuresChangeNothing)
{
    app.write("a.txt", "a");
    start();
    window->OpenDocument(app.file("a.txt"));
    // A file that cannot be read: no record, the current document stays.
    dialogs.expectOpenFile(app.file("missing.txt"));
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
    dialogs.expectError("Cannot save " + app.file("sub/a.txt") + ": No such file or directory");
    window->action("Save1")->trigger();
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
    EXPECT_TRUE(docs().editorDragOver(fromScripts.get()));
    EXPECT_FALSE(docs().editorDragOver(fromFiles.get()));
    docs().editorDragDrop(fromScripts.get());
    EXPECT_EQ(window->docs().currentFileName(), app.file("scripts/s.vbs"));

    std::unique_ptr<QMimeData> fromXml(DragData::Make("ZADEdoF.editor", "", "<b>"));
    EXPECT_TRUE(docs().editorDragOver(fromXml.get()));
    docs().editorDragDrop(fromXml.get());
    EXPECT_EQ(window->EditorText(), "<b>x\r\n");
}

TEST_F(Documents, TheDocumentCurrentAtExitOpensAtTheNextStart)
{
    app.write("page.htm", "<p>\n");
    start({ app.file("page.htm") });
    EXPECT_EQ(windowMenu(), QStringList({ "&A page.htm" }));
    stop();
    TQuorvelF& w = start();
    EXPECT_EQ(w.docs().currentFileName(), app.file("page.htm"));
    EXPECT_EQ(w.EditorText(), "<p>\r\n");
    EXPECT_EQ(w.windowTitle(), "page.htm - Quorvel 6");
}

} // namespace

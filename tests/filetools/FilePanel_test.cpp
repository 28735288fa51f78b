#include "base/DragData.h"
#include "filetools/FilePanel.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FilePanel : public testsupport::MainWindowFixture {
protected:
    testsupport::TempDir site;
    std::string root = site.path().substr(0, site.path().size() - 1); // without the final "/"

    TQuorvelF& open()
    {
        site.write("index.htm", "<a href=\"a.htm\">A</a> <a name=\"top\"><a href=sub/b.htm>");
        site.write("archive.tar.gz", "");
        site.write("Notes.XML", "<x/>");
        site.write(".hidden.htm", "<a href=\"secret.htm\">");
        site.write("sub/b.htm", "<a href='index.htm'>");
        site.write("sub/c.txt", "<a href=\"not-html.htm\">");
        TQuorvelF& w = start();
        w.filePanel->DirectoryListBox1->setDirectory(root);
        return w;
    }

    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < window->filePanel->filebox->count(); ++i)
            out << window->filePanel->filebox->item(i)->text();
        return out;
    }

    // Selects the named items; the first one gets the focus.
    void select(std::initializer_list<const char*> wanted)
    {
        TvopFileListBox& box = *window->filePanel->filebox;
        box.clearSelection();
        bool first = true;
        for (const char* n : wanted)
            for (int i = 0; i < box.count(); ++i)
                if (box.item(i)->text() == QString::fromUtf8(n)) {
                    box.item(i)->setSelected(true);
                    if (first)
                        box.setCurrentItem(box.item(i), QItemSelectionModel::NoUpdate);
                    first = false;
                }
    }

    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }

    void setEditor(const std::string& text)
    {
        window->editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.c_str());
    }
};

TEST_F(FilePanel, FolderListDrivesTheFileList)
{
    TQuorvelF& w = open();
    EXPECT_EQ(w.filePanel->filebox->Directory(), root);
    EXPECT_EQ(names(), QStringList({ "Notes.XML", "archive.tar.gz", "index.htm" }));
    const int last = w.filePanel->DirectoryListBox1->count() - 1;
    EXPECT_EQ(w.filePanel->DirectoryListBox1->entryPath(last), root + "/sub");
    EXPECT_EQ(w.filePanel->DirectoryListBox1->entryPath(0), "/");

    // Entering a folder by its entry, as a double-click does.
    emit w.filePanel->DirectoryListBox1->itemActivated(w.filePanel->DirectoryListBox1->item(last));
    EXPECT_EQ(w.filePanel->DirectoryListBox1->Directory(), root + "/sub");
    EXPECT_EQ(names(), QStringList({ "b.htm", "c.txt" }));
    // Dragging a folder entry carries that folder.
    std::unique_ptr<QMimeData> drag(
        w.filePanel->DirectoryListBox1->model()->mimeData({ w.filePanel->DirectoryListBox1->model()->index(1, 0) }));
    EXPECT_EQ(DragData::SourceOf(drag.get()), "DirectoryListBox1");
    EXPECT_EQ(DragData::PathOf(drag.get()), root.substr(0, root.find('/', 1)));

    // Choosing the root in the drive box moves both lists there.
    ASSERT_EQ(w.filePanel->DriveComboBox1->placePath(0), "/");
    emit w.filePanel->DriveComboBox1->activated(0);
    EXPECT_EQ(w.filePanel->DirectoryListBox1->Directory(), "/");
    EXPECT_EQ(w.filePanel->filebox->Directory(), "/");
    w.filePanel->DirectoryListBox1->setDirectory(root + "/sub");
    const std::string place = w.filePanel->DriveComboBox1->placePath(w.filePanel->DriveComboBox1->currentIndex());
    EXPECT_TRUE(place == "/" || (root + "/").rfind(place + "/", 0) == 0) << place << " holds " << root;

    // A path that is no folder changes nothing.
    w.filePanel->DirectoryListBox1->setDirectory(root + "/sub/b.htm");
    EXPECT_EQ(w.filePanel->filebox->Directory(), root + "/sub");
}

TEST_F(FilePanel, FileNameIsTheFocusedItemOnlyWhenSelected)
{
    TQuorvelF& w = open();
    select({ "index.htm" });
    EXPECT_EQ(w.filePanel->filebox->FileName(), root + "/index.htm");
    w.filePanel->filebox->item(0)->setSelected(false);
    w.filePanel->filebox->setCurrentItem(w.filePanel->filebox->item(0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(w.filePanel->filebox->FileName(), "");
    EXPECT_EQ(w.filePanel->filebox->focusedName(), "Notes.XML");

    select({ "index.htm", "archive.tar.gz" });
    std::unique_ptr<QMimeData> drag(
        w.filePanel->filebox->model()->mimeData(w.filePanel->filebox->selectionModel()->selectedIndexes()));
    EXPECT_EQ(DragData::SourceOf(drag.get()), "filebox");
    EXPECT_EQ(DragData::PathOf(drag.get()), root + "/index.htm");
    ASSERT_EQ(drag->urls().size(), 2);
    EXPECT_TRUE(drag->urls().contains(QUrl::fromLocalFile(QString::fromStdString(root + "/index.htm"))));

    // Found files are dragged by their paths too.
    w.folderSearch->FoundBox->addItem(QString::fromStdString(root + "/sub/b.htm"));
    w.folderSearch->FoundBox->setCurrentRow(0);
    drag.reset(w.folderSearch->FoundBox->model()->mimeData({ w.folderSearch->FoundBox->model()->index(0, 0) }));
    EXPECT_EQ(DragData::SourceOf(drag.get()), "FoundBox");
    EXPECT_EQ(DragData::PathOf(drag.get()), root + "/sub/b.htm");
    EXPECT_EQ(drag->urls(), QList<QUrl>({ QUrl::fromLocalFile(QString::fromStdString(root + "/sub/b.htm")) }));
}

TEST_F(FilePanel, DoubleClickOpensDocumentsAndTheFolderListFollows)
{
    TQuorvelF& w = open();
    w.filePanel->mediaExtensions = { ".xml" };
    select({ "Notes.XML" });
    emit w.filePanel->filebox->itemDoubleClicked(w.filePanel->filebox->currentItem());
    EXPECT_EQ(w.docs().currentFileName(), "") << "a media file is no document";

    select({ "index.htm" });
    emit w.filePanel->filebox->itemDoubleClicked(w.filePanel->filebox->currentItem());
    EXPECT_EQ(w.docs().currentFileName(), root + "/index.htm");
    EXPECT_EQ(w.EditorText(), site.read("index.htm") + "\r\n");

    w.filePanel->DirectoryListBox1->setDirectory("/");
    w.OpenDocument(root + "/sub/b.htm");
    EXPECT_EQ(w.filePanel->DirectoryListBox1->Directory(), root + "/sub");
    EXPECT_EQ(w.filePanel->filebox->Directory(), root + "/sub");
    EXPECT_EQ(w.filePanel->filebox->FileName(), root + "/sub/b.htm") << "the selection follows the document";

    select({ "b.htm" });
    dialogs.expectError(root + "/sub/b.htm is allready open");
    emit w.filePanel->filebox->itemDoubleClicked(w.filePanel->filebox->currentItem());
}

// Entries that other programs make or remove show without leaving the folder.
TEST_F(FilePanel, ListsFollowTheFolderOnDisk)
{
    TQuorvelF& w = open();
    site.mkdir("made later");
    site.write("later.htm", "");
    auto listed = [](QListWidget* list, const char* text) {
        return !list->findItems(QString::fromUtf8(text), Qt::MatchExactly).isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(w.filePanel->DirectoryListBox1, "made later"); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(w.filePanel->filebox, "later.htm"); }, 5000));
    ::unlink(site.file("later.htm").c_str());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listed(w.filePanel->filebox, "later.htm"); }, 5000));
}

TEST_F(FilePanel, ListsNamesAndInsertsTagsIntoTheEditor)
{
    TQuorvelF& w = open();
    select({ "index.htm", "Notes.XML" });
    run("ListFileNames1");
    EXPECT_EQ(w.EditorText(), "Notes.XML\r\nindex.htm\r\n") << "list order, not selection order";

    setEditor("");
    run("ListFileNameslong1");
    EXPECT_EQ(w.EditorText(), root + "/Notes.XML\r\n" + root + "/index.htm\r\n");

    // The insert commands take the focused item, selected or not.
    setEditor("");
    select({ "archive.tar.gz" });
    w.filePanel->filebox->clearSelection();
    run("InsertasHyperlink1");
    EXPECT_EQ(w.EditorText(), "<a href=\"archive.tar.gz\">archive.tar</a>\r\n");
    setEditor("");
    run("InsertasHTMLImage1");
    EXPECT_EQ(w.EditorText(), "<img src=\"archive.tar.gz\">\r\n");
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);

    // The whole tree, hidden files left out.
    setEditor("");
    run("ListFileNames2");
    EXPECT_EQ(w.EditorText(),
        root + "/Notes.XML\r\n" + root + "/archive.tar.gz\r\n" + root + "/index.htm\r\n" + root + "/sub/b.htm\r\n"
            + root + "/sub/c.txt\r\n");
}

TEST_F(FilePanel, DeleteAsksAndRereadsTheList)
{
    TQuorvelF& w = open();
    select({ "archive.tar.gz" });
    dialogs.expectConfirm("Are you sure you want to delete " + root + "/archive.tar.gz?", DialogAnswer::No);
    run("Delete1");
    EXPECT_TRUE(site.exists("archive.tar.gz"));
    dialogs.expectConfirm("Are you sure you want to delete", DialogAnswer::Yes);
    run("Delete1");
    EXPECT_FALSE(site.exists("archive.tar.gz"));
    EXPECT_EQ(names(), QStringList({ "Notes.XML", "index.htm" }));
    w.filePanel->filebox->clearSelection();
    run("Delete1"); // nothing selected: no question
}

TEST_F(FilePanel, ExtractsLinksAndAnchors)
{
    TQuorvelF& w = open();
    select({ "index.htm" });
    run("ExtractLinks1");
    EXPECT_EQ(w.EditorText(), "a.htm\r\nsub/b.htm\r\n");
    setEditor("");
    run("ExtractAnchors1");
    EXPECT_EQ(w.EditorText(), "top\r\n");

    w.filePanel->filebox->clearSelection();
    dialogs.expectError("Cannot open file ");
    run("ExtractLinks1");

    // The tree: only the files of searchExtensions, each with its path.
    setEditor("");
    w.filePanel->searchFiles = { "left over" };
    run("ExtractLinks2");
    EXPECT_EQ(w.filePanel->searchFiles, (std::vector<std::string> { root + "/index.htm", root + "/sub/b.htm" }));
    EXPECT_EQ(w.EditorText(),
        "[" + root + "/index.htm]\r\na.htm\r\nsub/b.htm\r\n\r\n[" + root + "/sub/b.htm]\r\nindex.htm\r\n\r\n");
    EXPECT_EQ(w.statusText(1), "");
    setEditor("");
    run("ExtractAnchors2");
    EXPECT_EQ(w.EditorText(), "[" + root + "/index.htm]\r\ntop\r\n\r\n[" + root + "/sub/b.htm]\r\n\r\n\r\n");

    setEditor("kept");
    w.setStatusText(1, "status");
    w.folderSearch->searchExtensions = "none";
    run("ExtractLinks2");
    EXPECT_EQ(w.EditorText(), "kept\r\n") << "no file of that kind: nothing changes";
    EXPECT_EQ(w.statusText(1), "status");
}

TEST_F(FilePanel, ZipperCommandsAndTheZipTag)
{
    TQuorvelF& w = open();
    site.write("page.htm", "<p><zip1>Hallo</zip1> <zip2>Welt</zip2></p>");
    w.filePanel->filebox->Update();
    select({ "page.htm" });
    run("CreateZIPPER1");
    EXPECT_TRUE(names().contains("page.htmzip")) << "the list is read again after a write";
    EXPECT_EQ(site.read("page.htmzip"), "<zip1>Hallo</zip1>\r\n<zip2>Welt</zip2>\r\n");
    select({ "page.htm" });
    run("ExtractZIPs1");
    EXPECT_EQ(w.EditorText(), "<zip1>Hallo</zip1>\r\n<zip2>Welt</zip2>\r\n");

    site.write("eng_page.htmzip", "<zip2>World</zip2><zip1>Hello</zip1>");
    run("Createengversion1");
    EXPECT_EQ(site.read("eng_page.htm"), "<p><zip1>Hello</zip1> <zip2>World</zip2></p>");
    EXPECT_TRUE(names().contains("eng_page.htm"));

    // A focused item that is not selected is no selected file.
    w.filePanel->filebox->clearSelection();
    dialogs.expectMessage("Selected file does not have an extension");
    run("UpdateParent1");

    setEditor("<zip2>a</zip2> <Zip7>b</Zip7> Hello");
    w.editor().SendScintilla(QsciScintillaBase::SCI_SETSEL, 30, 35);
    run("ZIPTag1");
    EXPECT_EQ(w.EditorText(), "<zip2>a</zip2> <Zip7>b</Zip7> <zip8>Hello</zip8>\r\n");
    setEditor("");
    run("ZIPTag1");
    EXPECT_EQ(w.EditorText(), "<zip1></zip1>\r\n");
}

TEST_F(FilePanel, PopupAndRefreshAndReadOnlyTree)
{
    TQuorvelF& w = open();
    select({ "Notes.XML" });
    w.filePanel->filepopPopup();
    EXPECT_TRUE(w.action("SendtoZADEdo1")->isVisible());
    select({ "index.htm" });
    w.filePanel->filepopPopup();
    EXPECT_FALSE(w.action("SendtoZADEdo1")->isVisible());

    site.write("new.htm", "");
    run("FileBox1");
    EXPECT_TRUE(names().contains("new.htm"));
    EXPECT_EQ(w.filePanel->filebox->FileName(), root + "/index.htm") << "the selection survives a refresh";

    struct stat st { };
    run("SetReadOnlyFlag1");
    ASSERT_EQ(::stat(site.file("sub/b.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    run("ClearReadOnlyFlag1");
    ASSERT_EQ(::stat(site.file("sub/b.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0200, 0200u);
}

TEST_F(FilePanel, OneIconPerExtensionAndTheOtherLists)
{
    site.write("a.htm", "");
    site.write("b.HTM", "");
    site.write("c.png", "");
    app.write("scripts/run.vbs", "");
    app.write("scripts/note.txt", "");
    app.write("scripts/UPPER.VBS", "");
    TQuorvelF& w = start();
    w.filePanel->DirectoryListBox1->setDirectory(root);
    const auto& met = w.filePanel->filebox->iconExtensions(); // the start-up folder's too
    EXPECT_EQ(std::count(met.begin(), met.end(), ".htm"), 1);
    EXPECT_EQ(std::count(met.begin(), met.end(), ".png"), 1);
    EXPECT_EQ(w.filePanel->filebox->item(0)->icon().cacheKey(), w.filePanel->filebox->item(1)->icon().cacheKey());
    EXPECT_EQ(w.filePanel->filebox->visualItemRect(w.filePanel->filebox->item(0)).height(), 18);

    ASSERT_EQ(w.scripting->scriptbox->count(), 2);
    EXPECT_EQ(w.scripting->scriptbox->item(0)->text(), "UPPER.VBS");
    EXPECT_EQ(w.scripting->scriptbox->item(1)->text(), "run.vbs");
    EXPECT_EQ(w.modelPanel->modellist->count(), 0) << "no models folder";
}

} // namespace

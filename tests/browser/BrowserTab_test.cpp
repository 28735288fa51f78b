#include "base/DragData.h"
#include "base/vopFileListBox.h"
#include "browser/BrowserTab.h"
#include "filetools/Thumbnails.h"
#include "platform/browser/WebBrowser.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <filesystem>

namespace {

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Thumbnails, SixToARowAndOnlyFourPictureKinds)
{
    struct Case {
        const char* name;
        bool picture;
    };
    for (const Case& c : { Case { "a.BMP", true }, { "b.gif", true }, { "c.jpg", true }, { "d.png", true },
             { "e.jpeg", false }, { "f.tif", false }, { "gif", false }, { "h.pn", false }, { "i.png.txt", false } })
        EXPECT_EQ(thumbnails::isPicture(c.name), c.picture) << c.name;

    std::vector<std::string> seven;
    for (int i = 1; i <= 7; ++i)
        seven.push_back("/pics/p" + std::to_string(i) + ".gif");
    const std::string page = thumbnails::page("/pics", seven);
    EXPECT_EQ(page.rfind("<html><head><title>Thumbnails</title></head>\r\n<body>\r\n<p style=\"font-family:arial;"
                         "font-size:10pt;\">Thumbnails from directory: /pics</p><table><tr>",
                  0),
        0u);
    EXPECT_EQ(countOf(page, "<img src="), 7u);
    EXPECT_EQ(countOf(page, "<td>&nbsp;</td>"), 5u);
    EXPECT_EQ(countOf(page, "</tr>\r\n<tr>"), 1u);
    EXPECT_LT(page.find("p6.gif"), page.find("</tr>\r\n<tr>"));
    EXPECT_GT(page.find("p7.gif"), page.find("</tr>\r\n<tr>"));
    EXPECT_NE(page.find("<a href=\"file:///pics/p1.gif\" target=\"_blank\"><img src=\"file:///pics/p1.gif\" "
                        "width=\"100\" border=\"0\"></a></td>"),
        std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 31), "</tr></table>\r\n\r\n</body></html>");

    seven.pop_back();
    const std::string six = thumbnails::page("/pics", seven);
    EXPECT_EQ(countOf(six, "<td>&nbsp;</td>"), 0u);
    EXPECT_NE(six.find("</tr>\r\n<tr></tr></table>"), std::string::npos) << "a full row is followed by an empty one";

    // A file name is text on the page, never markup or script.
    const std::string odd = thumbnails::page("/a<b", { "/a<b/<img onerror=x>#1.png" });
    EXPECT_EQ(odd.find("<img onerror"), std::string::npos);
    EXPECT_NE(odd.find("directory: /a&lt;b</p>"), std::string::npos);
    EXPECT_NE(odd.find("&lt;img onerror=x&gt;#1.png</span>"), std::string::npos);
    EXPECT_NE(odd.find("\"file:///a%3Cb/%3Cimg%20onerror=x%3E%231.png\""), std::string::npos) << odd;
}

class BrowserTab : public testsupport::MainWindowFixture {
protected:
    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
    void setEditor(const std::string& text)
    {
        window->editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.c_str());
    }
    QString script(const QString& code)
    {
        QString out;
        bool done = false;
        window->browserTab->browser->page()->runJavaScript(code, [&](const QVariant& v) {
            out = v.toString();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return out;
    }
};

TEST_F(BrowserTab, BrowseCommandsToggleBetweenEditorAndBrowser)
{
    TQuorvelF& w = start();
    setEditor("<p>one</p><p id=\"two\">two</p>");
    w.editor().SendScintilla(QsciScintillaBase::SCI_SETSEL, 10, 31);
    run("BrowseQuick1");
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(script(QStringLiteral("document.body.innerText.trim()")), QStringLiteral("two"))
        << "only the selection is shown";

    run("BrowseQuick1");
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);

    // Ctrl+F2 saves the document; only web pages go to the browser.
    testsupport::TempDir site;
    dialogs.expectSaveFile(site.file("notes.txt"));
    run("BrowseHTML1");
    EXPECT_EQ(w.docs().currentFileName(), site.file("notes.txt"));
    EXPECT_TRUE(site.exists("notes.txt"));
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);

    site.write("page.HTM", "<html><body><p>saved page</p></body></html>");
    w.OpenDocument(site.file("page.HTM"));
    setEditor("<html><body><p id=\"x\">changed</p></body></html>");
    run("BrowseHTML1");
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(script(QStringLiteral("document.getElementById('x').textContent")), QStringLiteral("changed"));
    EXPECT_EQ(w.browserTab->browser->url().toLocalFile().toStdString(), site.file("page.HTM"));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(BrowserTab, FilesDroppedFromTheFileAndFoundListsAreShown)
{
    TQuorvelF& w = start();
    testsupport::TempDir site;
    site.write("drop.htm", "<html><body><p id=\"d\">dropped</p></body></html>");
    auto drag = [&](const char* source, const std::string& path) {
        return std::unique_ptr<QMimeData>(DragData::Make(source, path));
    };
    EXPECT_TRUE(w.browserTab->browserDragOver(drag("FoundBox", site.file("drop.htm")).get()));
    EXPECT_FALSE(w.browserTab->browserDragOver(drag("scriptbox", site.file("drop.htm")).get()));
    // A library file runs the type-information script instead of a navigation.
    app.write("scripts/typeinfo.vbs", "editor.Text = \"typeinfo ran\"");
    auto library = drag("filebox", site.file("lib.TLB"));
    ASSERT_TRUE(w.browserTab->browserDragOver(library.get()));
    w.browserTab->browserDragDrop(library.get());
    EXPECT_EQ(w.EditorText(), "typeinfo ran\r\n");
    auto fromFiles = drag("filebox", site.file("drop.htm"));
    ASSERT_TRUE(w.browserTab->browserDragOver(fromFiles.get()));
    w.browserTab->browserDragDrop(fromFiles.get());
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(script(QStringLiteral("document.getElementById('d').textContent")), QStringLiteral("dropped"));
}

TEST_F(BrowserTab, MediaFilesFromTheFileListShowInTheBrowser)
{
    testsupport::TempDir site;
    site.write("pic.GIF", "GIF89a");
    site.write("page.htm", "<p>page</p>");
    auto row = [](TvopFileListBox& list, const char* name) {
        for (int i = 0; i < list.count(); ++i)
            if (list.itemName(i) == name)
                return list.item(i);
        return static_cast<QListWidgetItem*>(nullptr);
    };
    // A real click, as the user gives it, on a visible list.
    auto click = [&](TQuorvelF& w, const char* name) {
        w.book->setCurrentWidget(w.filePanel->filestab);
        QListWidgetItem* item = row(*w.filePanel->filebox, name);
        EXPECT_NE(item, nullptr) << name;
        if (item)
            QTest::mouseClick(w.filePanel->filebox->viewport(), Qt::LeftButton, {},
                w.filePanel->filebox->visualItemRect(item).center());
    };
    const std::string folder = site.path().substr(0, site.path().size() - 1);
    {
        // Without a media list a click shows nothing.
        TQuorvelF& w = start();
        w.filePanel->DirectoryListBox1->setDirectory(folder);
        click(w, "pic.GIF");
        EXPECT_EQ(w.filePanel->filebox->FileName(), site.file("pic.GIF"));
        QTest::qWait(200);
        EXPECT_TRUE(w.browserTab->browser->url().isEmpty() || w.browserTab->browser->url().toLocalFile().isEmpty())
            << w.browserTab->browser->url().toString().toStdString();
        stop();
    }
    app.write("user/mediafiles.txt", ".gif\r\n");
    TQuorvelF& w = start();
    w.filePanel->DirectoryListBox1->setDirectory(folder);
    click(w, "pic.GIF");
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(w.browserTab->browser->url().toLocalFile().toStdString(), site.file("pic.GIF"));
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab) << "a click leaves the right-hand page as it was";
    EXPECT_EQ(w.docs().currentFileName(), "");

    click(w, "page.htm");
    emit w.filePanel->filebox->itemDoubleClicked(w.filePanel->filebox->currentItem());
    EXPECT_EQ(w.docs().currentFileName(), site.file("page.htm")) << "not a media file: opened as a document";
    EXPECT_EQ(w.browserTab->browser->url().toLocalFile().toStdString(), site.file("pic.GIF"));

    w.Rbook->setCurrentWidget(w.editortab);
    click(w, "pic.GIF");
    emit w.filePanel->filebox->itemDoubleClicked(w.filePanel->filebox->currentItem());
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    EXPECT_EQ(w.docs().currentFileName(), site.file("page.htm")) << "a media file is no document";
    EXPECT_TRUE(dialogs.done());
}

TEST_F(BrowserTab, HoveredLinkPrintPreviewAndSaveAs)
{
    TQuorvelF& w = start();
    w.Rbook->setCurrentWidget(w.browserTab->browsertab);
    testsupport::TempDir site;
    site.write("page.htm",
        "<html><body style=\"margin:0\"><a href=\"next.htm\" style=\"display:block;height:200px\">"
        "next</a><p id=\"p\">the page</p></body></html>");
    run("btnback"); // nothing to go back to: no message
    w.browserTab->Navigate(site.file("page.htm"));
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    script(QStringLiteral("document.getElementById('p').textContent = 'changed by the page'"));

    // The hovered link's address goes to the second status panel.
    QWidget* surface
        = w.browserTab->browser->focusProxy() ? w.browserTab->browser->focusProxy() : w.browserTab->browser;
    QTest::mouseMove(surface, QPoint(20, 20));
    const QString link = QUrl::fromLocalFile(QString::fromStdString(site.file("next.htm"))).toString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.statusText(1) == link; }, 10000)) << w.statusText(1).toStdString();

    // Print preview of the page as it is; closing the preview prints nothing.
    int pages = -1;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        const bool ready = preview && preview->pageCount() > 0;
        if (!ready && since.elapsed() < 30000)
            return;
        pages = preview ? preview->pageCount() : 0;
        poll.stop();
        if (dialog)
            dialog->reject();
    });
    poll.start(50);
    run("ToolButton8");
    EXPECT_EQ(pages, 1);

    // Save As writes the page's HTML as it is now; a cancelled dialog writes
    // nothing; a file that cannot be written is reported.
    dialogs.expectSaveFile(site.file("saved.html"));
    run("ToolButton9");
    EXPECT_NE(site.read("saved.html").find("changed by the page"), std::string::npos);
    dialogs.expectSaveFile(std::nullopt);
    run("ToolButton9");
    dialogs.expectSaveFile(site.file("missing/saved.html"));
    dialogs.expectError("Cannot save " + site.file("missing/saved.html") + ": ");
    run("ToolButton9");
    EXPECT_FALSE(site.exists("missing"));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(BrowserTab, ThumbnailsPageOfTheFileListFolder)
{
    testsupport::TempDir pics;
    for (const char* name : { "a.gif", "b.PNG", "c.jpg", "d.bmp", "e.gif", "f.png", "g.jpg", "h.jpeg", "notes.txt" })
        pics.write(name, "x");
    testsupport::TempDir jpegs;
    jpegs.write("only.jpeg", "x");

    TQuorvelF& w = start();
    const std::string jpegFolder = jpegs.path().substr(0, jpegs.path().size() - 1);
    w.filePanel->DirectoryListBox1->setDirectory(jpegFolder);
    dialogs.expectError("There are no image files to display in the selected directory");
    run("ShowImageThumbnails1");
    EXPECT_FALSE(app.exists("temp.html"));
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);

    const std::string folder = pics.path().substr(0, pics.path().size() - 1);
    w.filePanel->DirectoryListBox1->setDirectory(folder);
    run("ShowImageThumbnails1");
    ASSERT_EQ(w.filePanel->searchFiles.size(), 7u);
    for (std::size_t i = 0; i + 1 < w.filePanel->searchFiles.size(); ++i)
        EXPECT_EQ(w.filePanel->searchFiles[i], w.filePanel->filebox->itemPath(int(i))) << "file list order";
    EXPECT_EQ(app.read("temp.html"), thumbnails::page(folder, w.filePanel->searchFiles));
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_FALSE(w.browserTab->pendingPageSet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return script(QStringLiteral("document.images.length")) == "7"; }, 10000));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(BrowserTab, SidebarsListAndTheMissingDefaultSidebar)
{
    TQuorvelF& w = start();
    w.book->setCurrentIndex(0);
    dialogs.expectError("There is no default.html sidebar available");
    run("DefaultSidebar1");
    EXPECT_EQ(w.book->currentIndex(), 0) << "the left pages stay";
    EXPECT_EQ(w.browserTab->sidebars->count(), 0);

    app.write("sidebars/tool.htm", "<p>tool</p>");
    run("SideBars1");
    ASSERT_EQ(w.browserTab->sidebars->count(), 1);
    EXPECT_TRUE(dialogs.done());
}

TEST_F(BrowserTab, DefaultSidebarAtStartAndSidebarPagesByDoubleClick)
{
    app.write("sidebars/default.html", "<p>default</p>");
    app.write("sidebars/tool.htm", "<p>tool</p>");
    TQuorvelF& w = start();
    ASSERT_TRUE(w.browserTab->sidebar->waitForDocument());
    EXPECT_EQ(w.browserTab->sidebar->url().toLocalFile().toStdString(), app.file("sidebars/default.html"));

    ASSERT_EQ(w.browserTab->sidebars->count(), 2);
    w.browserTab->sidebars->clearSelection();
    for (int i = 0; i < w.browserTab->sidebars->count(); ++i)
        if (w.browserTab->sidebars->item(i)->text() == QStringLiteral("tool.htm")) {
            w.browserTab->sidebars->item(i)->setSelected(true);
            w.browserTab->sidebars->setCurrentItem(w.browserTab->sidebars->item(i), QItemSelectionModel::NoUpdate);
        }
    emit w.browserTab->sidebars->itemDoubleClicked(w.browserTab->sidebars->currentItem());
    ASSERT_TRUE(w.browserTab->sidebar->waitForDocument());
    EXPECT_EQ(w.browserTab->sidebar->url().toLocalFile().toStdString(), app.file("sidebars/tool.htm"));

    // A page the sidebar opens in a new window wants the room of the Browser page.
    app.write("sidebars/help.htm", "<p>help</p>");
    app.write("sidebars/links.htm",
        "<body style=\"margin:0\"><a href=\"help.htm\" target=\"_blank\" "
        "style=\"display:block;height:300px\">help</a></body>");
    w.browserTab->sidebar->navigate(QString::fromStdString(app.file("sidebars/links.htm")));
    ASSERT_TRUE(w.browserTab->sidebar->waitForDocument());
    QTest::mouseClick(w.browserTab->sidebar->focusProxy() ? w.browserTab->sidebar->focusProxy() : w.browserTab->sidebar,
        Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Rbook->currentWidget() == w.browserTab->browsertab; }, 10000));
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(w.browserTab->browser->url().toLocalFile().toStdString(), app.file("sidebars/help.htm"));
    EXPECT_EQ(w.browserTab->sidebar->url().toLocalFile().toStdString(), app.file("sidebars/links.htm"));

    w.book->setCurrentIndex(0);
    run("DefaultSidebar1");
    EXPECT_EQ(w.book->currentWidget(), w.browserTab->globetab);
    ASSERT_TRUE(w.browserTab->sidebar->waitForDocument());
    EXPECT_EQ(w.browserTab->sidebar->url().toLocalFile().toStdString(), app.file("sidebars/default.html"));
    EXPECT_TRUE(dialogs.done());
}

} // namespace

namespace {

TEST_F(BrowserTab, OnlyTheProgramsOwnPagesUseTheEditorObject)
{
    const std::string writer = "<script>try { window.external.SelText = 'written'; } catch (e) {}"
                               "try { window.external.SelText = 'again'; } catch (e) {}</script>";
    app.write("typeinfo/own.html", writer);
    testsupport::TempDir elsewhere;
    elsewhere.write("saved-from-the-web.html", writer);
    // A link inside the program's folder that leads outside it ends at a stranger.
    elsewhere.write("target.html", writer);
    std::filesystem::create_symlink(elsewhere.file("target.html"), app.file("typeinfo/link.html"));
    TQuorvelF& w = start();
    WebBrowser& browser = *w.browserTab->browser;

    for (const char* page : { "saved-from-the-web.html", "link" }) {
        setEditor("");
        w.setStatusText(1, QString());
        browser.navigate(QString::fromStdString(
            std::string(page) == "link" ? app.file("typeinfo/link.html") : elsewhere.file(page)));
        ASSERT_TRUE(browser.waitForDocument());
        QTest::qWait(200);
        EXPECT_EQ(w.editor().fileBytes(), "") << page;
        EXPECT_EQ(w.statusText(1), QStringLiteral("This page cannot use the editor object")) << page;
    }

    // The user's own text shown with Ctrl+F2 may come from anywhere too.
    setEditor(writer);
    w.ShowEditor();
    run("BrowseQuick1");
    ASSERT_TRUE(browser.waitForDocument());
    QTest::qWait(200);
    EXPECT_EQ(w.editor().fileBytes(), writer);

    setEditor("");
    browser.navigate(QString::fromStdString(app.file("typeinfo/own.html")));
    ASSERT_TRUE(browser.waitForDocument());
    EXPECT_EQ(w.editor().fileBytes(), "writtenagain");
}

} // namespace

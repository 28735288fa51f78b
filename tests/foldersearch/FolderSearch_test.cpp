#include "base/vopStrings.h"
#include "foldersearch/FindReplaceU.h"
#include "foldersearch/FolderRun.h"
#include "foldersearch/FolderSearch.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>

#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using foldersearch::FolderJob;
using foldersearch::ReplaceAllOccurrences;
using foldersearch::TFolderRun;

// A file the walk lists but that cannot be read, whoever runs the test: the
// kernel refuses to read the first page of a process's memory.
void makeUnreadable(const std::string& path)
{
    ASSERT_EQ(::symlink("/proc/self/mem", path.c_str()), 0);
}

FolderJob replacementJob(const std::string& root)
{
    FolderJob job;
    job.root = root;
    job.extensions = "htm";
    job.searchText = "needle";
    job.replaceText = "pin";
    job.replace = true;
    return job;
}

TEST(FolderRun, ReplacementNeverSearchesWhatItPutIn)
{
    struct Case {
        const char* text;
        const char* sought;
        const char* replacement;
        bool caseSensitive;
        const char* expected;
    };
    const Case cases[] = {
        { "aaa", "a", "aa", false, "aaaaaa" },
        { "xAbCx abc", "abc", "-", false, "x-x -" },
        { "xAbCx abc", "abc", "-", true, "xAbCx -" },
        { "ABC", "abc", "-", true, "ABC" }, // only another case: unchanged
        { "\xC0\xE0", "\xE0", "y", false, "yy" }, // Cyrillic letters of the case table
        { "abab", "ab", "", false, "" },
        { "text", "", "x", false, "text" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAllOccurrences(c.text, c.sought, c.replacement, c.caseSensitive), c.expected) << c.text;
    // Occurrences across the blocks the search looks at together.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "..Needle" + std::string(std::size_t(i % 17), ' ');
    std::string expected = text;
    for (std::size_t at; (at = expected.find("Needle")) != std::string::npos;)
        expected.replace(at, 6, "pin");
    EXPECT_EQ(ReplaceAllOccurrences(text, "nEEDLE", "pin", false), expected);
}

TEST(FolderRun, CancelledReplacementLeavesEachFileWholeAndListsExactlyTheRewritten)
{
    testsupport::TempDir tree;
    const std::string old = std::string(20000, 'x') + "needle" + std::string(20000, 'y');
    const std::string replaced = ReplaceAllOccurrences(old, "needle", "pin", false);
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i)
        tree.write("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".htm", old);
    TFolderRun run(replacementJob(tree.path()), 2);
    std::vector<std::string> listed;
    auto look = [&] {
        auto p = run.takeProgress();
        listed.insert(listed.end(), p.found.begin(), p.found.end());
        return p;
    };
    while (look().filesDone == 0 && !run.finished())
        std::this_thread::yield();
    run.cancel();
    run.wait();
    look();
    std::set<std::string> rewritten;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".htm";
        const std::string now = tree.read(name);
        ASSERT_TRUE(now == old || now == replaced) << name << " is half written";
        if (now == replaced)
            rewritten.insert(tree.file(name));
    }
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), rewritten);
    EXPECT_EQ(listed.size(), rewritten.size());
    EXPECT_EQ(run.outcome().rewritten, rewritten.size());
    // The list keeps the order of the walk.
    std::vector<std::string> walked;
    vopStrings::CollectFiles(tree.path(), walked);
    std::erase_if(walked, [&](const std::string& p) { return !rewritten.count(p); });
    EXPECT_EQ(listed, walked);
}

// A file opened after the run took its list of open files is still never
// written behind its document: the run leaves it for the document to change.
TEST(FolderRun, AFileOpenedDuringTheRunIsLeftToItsDocument)
{
    testsupport::TempDir tree;
    tree.write("opened.htm", "a needle\n");
    tree.write("closed.htm", "a needle\n");
    tree.write("missed.htm", "nothing\n");
    auto open = std::make_shared<foldersearch::OpenPaths>();
    FolderJob job = replacementJob(tree.path());
    job.openNow = open;
    open->assign({ tree.file("opened.htm") });
    TFolderRun run(job, 2);
    run.wait();
    const auto progress = run.takeProgress();
    EXPECT_EQ(tree.read("opened.htm"), "a needle\n");
    EXPECT_EQ(tree.read("closed.htm"), "a pin\n");
    EXPECT_EQ(progress.found, std::vector<std::string> { tree.file("closed.htm") });
    EXPECT_EQ(progress.leftToDocuments, std::vector<std::string> { tree.file("opened.htm") });
    EXPECT_EQ(run.outcome().rewritten, 1u);
    EXPECT_EQ(run.outcome().replacements, 1u);
}

class FolderSearch : public testsupport::MainWindowFixture {
protected:
    testsupport::TempDir site;
    std::string root = site.path().substr(0, site.path().size() - 1); // without the final "/"

    TQuorvelF& open()
    {
        TQuorvelF& w = start();
        w.filePanel->DirectoryListBox1->setDirectory(root);
        return w;
    }

    // Runs a command and waits for the run it starts to end.
    void run(const char* command)
    {
        window->action(QString::fromLatin1(command))->trigger();
        window->folderSearch->waitForRun();
    }

    // `report` is the error the run ends with, if any.
    void find(std::optional<std::string> text, const std::string& report = {})
    {
        dialogs.expectInput("Quorvel Search in Files | Enter text to search for", std::move(text));
        if (!report.empty())
            dialogs.expectError(report);
        run("FindText1");
    }

    void replace(const std::string& sought, const std::string& replacement, bool caseSensitive, bool accept = true,
        const std::string& report = {})
    {
        expectReplaceDialog(sought, replacement, caseSensitive, accept);
        if (!report.empty())
            dialogs.expectError(report);
        run("FindandReplaceText1");
    }

    void expectReplaceDialog(
        const std::string& sought, const std::string& replacement, bool caseSensitive, bool accept = true)
    {
        dialogs.expectModal(
            "Find and Replace",
            [=](QDialog& d) {
                auto& f = dynamic_cast<TFindReplaceF&>(d);
                f.edFind->setText(QString::fromStdString(sought));
                f.edReplace->setText(QString::fromStdString(replacement));
                f.ckCase->setChecked(caseSensitive);
            },
            accept);
    }

    std::vector<std::string> found()
    {
        std::vector<std::string> out;
        for (int i = 0; i < window->folderSearch->FoundBox->count(); ++i)
            out.push_back(window->folderSearch->FoundBox->item(i)->text().toStdString());
        return out;
    }

    QString shown(int row)
    {
        QListWidget& box = *window->folderSearch->FoundBox;
        auto* delegate = qobject_cast<QStyledItemDelegate*>(box.itemDelegate());
        return delegate ? delegate->displayText(box.item(row)->data(Qt::DisplayRole), QLocale()) : QString();
    }

    void doubleClick(int row)
    {
        QListWidget& box = *window->folderSearch->FoundBox;
        box.setCurrentRow(row);
        emit box.itemDoubleClicked(box.item(row));
    }
};

TEST_F(FolderSearch, ExtractExtensionsTakesTheListAsTyped)
{
    TQuorvelF& w = start();
    const char* const box = "Quorvel Extracting and Searching | Enter comma-seperated list of extensions to include";
    struct Case {
        std::optional<std::string> typed;
        const char* list;
    };
    const Case cases[] = {
        { " HTM, txt,,", " HTM, txt,," }, // blanks, case and empty items are kept
        { std::nullopt, " HTM, txt,," }, // cancelled
        { "", " HTM, txt,," }, // an empty list is refused
        { "php", "php" },
    };
    for (const Case& c : cases) {
        const std::string before = w.folderSearch->searchExtensions;
        dialogs.expectInput(box, c.typed);
        w.action(QStringLiteral("ExtractExtensions1"))->trigger();
        EXPECT_EQ(dialogs.lastInputValue(), before);
        EXPECT_EQ(w.folderSearch->searchExtensions, c.list);
    }
}

TEST_F(FolderSearch, FindTextListsTheFilesHoldingTheTextWithoutTheRoot)
{
    site.write("a.htm", "one NEEDLE here");
    site.write("b.html", "nothing");
    site.write("sub/c.asp", "needle");
    site.write("sub/d.txt", "needle"); // not a listed extension
    site.write("page.HTM", "Needle");
    site.write("page.htm.bak", "needle");
    TQuorvelF& w = open();
    w.folderSearch->searchExtensions = "htm,html,asp";

    find("needle");
    EXPECT_EQ(found(), (std::vector<std::string> { root + "/a.htm", root + "/page.HTM", root + "/sub/c.asp" }));
    EXPECT_EQ(shown(2), "/sub/c.asp");
    EXPECT_EQ(w.searchTexts().searchText, "needle");
    EXPECT_EQ(w.statusText(1), "");
    EXPECT_TRUE(w.action(QStringLiteral("FindText1"))->isEnabled());

    // The box opens with the last text; cancelling it keeps the list.
    find(std::nullopt);
    EXPECT_EQ(dialogs.lastInputValue(), "needle");
    EXPECT_EQ(found().size(), 3u);
    // A search that finds nothing, or an empty text, empties it.
    find("absent");
    EXPECT_TRUE(found().empty());
    find("needle");
    find("");
    EXPECT_TRUE(found().empty());
    EXPECT_EQ(w.searchTexts().searchText, "");
}

TEST_F(FolderSearch, UnreadableFilesAreNamedOnceAndTheSearchGoesOn)
{
    site.write("a.htm", "needle");
    site.write("z.htm", "needle");
    makeUnreadable(site.file("m.htm"));
    TQuorvelF& w = open();
    find("needle", "1 file could not be read and was left out:\n" + root + "/m.htm");
    EXPECT_EQ(found(), (std::vector<std::string> { root + "/a.htm", root + "/z.htm" }));
    EXPECT_EQ(w.statusText(1), "");
}

TEST_F(FolderSearch, FindAndReplaceRewritesEveryFileThatHoldsTheText)
{
    site.write("a.htm", "aaa");
    site.write("b.htm", "bbb");
    site.write("c.asp", "xAx");
    ::chmod(site.file("c.asp").c_str(), 0640);
    TQuorvelF& w = open();

    replace("a", "aa", false);
    EXPECT_EQ(site.read("a.htm"), "aaaaaa");
    EXPECT_EQ(site.read("c.asp"), "xaax");
    EXPECT_EQ(site.read("b.htm"), "bbb");
    EXPECT_EQ(found(), (std::vector<std::string> { root + "/a.htm", root + "/c.asp" }));
    struct stat st { };
    ::stat(site.file("c.asp").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "permissions kept";
    EXPECT_EQ(w.searchTexts().searchText, "a");
    EXPECT_EQ(w.searchTexts().replaceText, "aa");

    // Case-sensitive: a file holding the text in another case only is listed
    // and written back unchanged. The window keeps what was typed.
    site.write("a.htm", "XXX");
    dialogs.expectModal(
        "Find and Replace",
        [](QDialog& d) {
            auto& f = dynamic_cast<TFindReplaceF&>(d);
            EXPECT_EQ(f.edFind->text(), "a");
            EXPECT_FALSE(f.ckCase->isChecked());
            f.edFind->setText(QStringLiteral("x"));
            f.edReplace->setText(QStringLiteral("y"));
            f.ckCase->setChecked(true);
        },
        true);
    run("FindandReplaceText1");
    EXPECT_EQ(site.read("a.htm"), "XXX");
    EXPECT_EQ(site.read("c.asp"), "yaay");
    EXPECT_EQ(found(), (std::vector<std::string> { root + "/a.htm", root + "/c.asp" }));

    // Cancel changes nothing; an empty find text rewrites nothing.
    replace("y", "z", false, false);
    EXPECT_EQ(site.read("c.asp"), "yaay");
    EXPECT_EQ(found().size(), 2u);
    replace("", "z", false);
    EXPECT_TRUE(found().empty());
    EXPECT_EQ(site.read("c.asp"), "yaay");
}

TEST_F(FolderSearch, ReplacementStopsAtAFileItCannotReadAndSaysHowFarItGot)
{
    site.write("a.htm", "needle");
    makeUnreadable(site.file("b.htm"));
    TQuorvelF& w = open();
    replace("needle", "pin", false, true, "Cannot open file " + root + "/b.htm");
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_NE(dialogs.asked().back().find("1 file was rewritten before it"), std::string::npos)
        << dialogs.asked().back();
    EXPECT_EQ(site.read("a.htm"), "pin");
    EXPECT_EQ(found(), std::vector<std::string> { root + "/a.htm" });
    EXPECT_EQ(w.statusText(1).toStdString(), root + "/b.htm");
}

// A file open in the editor is changed in its document, with unsaved changes
// or without, as one undoable step; its file is left to the user to save,
// and no question about "another program" comes up.
TEST_F(FolderSearch, ReplacementChangesOpenDocumentsNotTheirFiles)
{
    site.write("shown.htm", "old one\n");
    site.write("parked.htm", "old two\n");
    site.write("closed.htm", "old three old\n");
    site.write("other.htm", "nothing\n");
    TQuorvelF& w = open();
    w.OpenDocument(root + "/parked.htm");
    w.activateWindow();
    w.editor().setFocus();
    QTest::keyClicks(w.editor().viewport(), QStringLiteral("my "));
    w.OpenDocument(root + "/shown.htm");

    replace("old", "new", false);
    EXPECT_EQ(site.read("shown.htm"), "old one\n");
    EXPECT_EQ(site.read("parked.htm"), "old two\n");
    EXPECT_EQ(site.read("closed.htm"), "new three new\n");
    const std::vector<std::string> listed = found();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
        (std::set<std::string> { root + "/shown.htm", root + "/parked.htm", root + "/closed.htm" }));
    EXPECT_EQ(w.statusText(1), "4 replacements in 3 files");
    EXPECT_EQ(w.EditorText(), "new one\r\n");
    EXPECT_EQ(w.windowTitle(), "*shown.htm - Quorvel 6");
    QTest::qWait(300); // a watcher's notice would have come by now
    EXPECT_TRUE(dialogs.done());

    w.editor().undo();
    EXPECT_EQ(w.EditorText(), "old one\r\n") << "one undoable step";
    w.docs().WindowItemClick(0);
    EXPECT_EQ(w.EditorText(), "my new two\r\n");
    EXPECT_EQ(w.menu("Window1")->actions().at(0)->text(), "&A *parked.htm");
    w.editor().undo();
    EXPECT_EQ(w.EditorText(), "my old two\r\n") << "the user's own change stays";
}

// A file opened while a replacement runs is either rewritten before it is
// read, or left on disk and changed in its document: never written behind it.
TEST_F(FolderSearch, AFileOpenedDuringAReplacementIsNeverWrittenBehindItsDocument)
{
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        site.write("f" + std::to_string(i) + ".htm", "old\n");
    site.write("late.htm", "old one\n");
    TQuorvelF& w = open();
    expectReplaceDialog("old", "new", false);
    w.action(QStringLiteral("FindandReplaceText1"))->trigger();
    w.OpenDocument(root + "/late.htm");
    w.folderSearch->waitForRun();

    EXPECT_EQ(w.EditorText(), "new one\r\n");
    const bool leftToTheDocument = site.read("late.htm") == "old one\n";
    if (!leftToTheDocument) {
        EXPECT_EQ(site.read("late.htm"), "new one\n");
    }
    EXPECT_EQ(w.editor().isModified(), leftToTheDocument);
    const std::vector<std::string> listed = found();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), root + "/late.htm"), 1);
    EXPECT_EQ(listed.size(), std::size_t(kFiles + 1));
    EXPECT_EQ(w.statusText(1),
        QString::fromStdString(
            std::to_string(kFiles + 1) + " replacements in " + std::to_string(kFiles + 1) + " files"));
    QTest::qWait(300); // a watcher's notice would have come by now
    EXPECT_TRUE(dialogs.done());
}

// Shown again, the dialog takes what is typed into its first field, over the
// text it kept, wherever the focus was when it last closed.
TEST(FindReplaceDialog, OpensReadyToTypeOverItsFirstField)
{
    TFindReplaceF dialog;
    QtUserDialogs dialogs(QStringLiteral("Quorvel 6"));
    auto typeThenLeaveFrom = [&](const char* text, QWidget* last) {
        QTimer::singleShot(0, &dialog, [&dialog, text, last] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromLatin1(text));
            last->setFocus(Qt::TabFocusReason); // as Tab, Tab, Tab would
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        });
        return dialogs.showModal(dialog);
    };
    EXPECT_TRUE(typeThenLeaveFrom("first", dialog.BitBtn1));
    EXPECT_EQ(dialog.edFind->text(), QStringLiteral("first"));
    EXPECT_TRUE(typeThenLeaveFrom("second", dialog.BitBtn1));
    EXPECT_EQ(dialog.edFind->text(), QStringLiteral("second"));
}

TEST_F(FolderSearch, DoubleClickOpensTheFileWithTheTextSelectedOrShowsAMediaFile)
{
    site.write("a.htm", "first line\r\nsecond NEEDLE\r\n");
    site.write("b.htm", "needle");
    site.write("pic.gif", "needle");
    TQuorvelF& w = open();
    w.folderSearch->searchExtensions = "htm,gif";
    std::vector<std::string> shownInBrowser;
    w.folderSearch->showMediaFile = [&](const std::string& path) { shownInBrowser.push_back(path); };
    w.filePanel->mediaExtensions = { ".gif" };
    find("needle");
    ASSERT_EQ(found().size(), 3u);

    doubleClick(0);
    EXPECT_EQ(w.docs().currentFileName(), root + "/a.htm");
    EXPECT_EQ(w.editor().selectedBytes(), "NEEDLE");
    EXPECT_TRUE(w.editorPageShown());

    // Already open: the documents' message, no search.
    dialogs.expectError(root + "/a.htm is allready open");
    doubleClick(0);

    // A media file goes to the browser; the editor page stays.
    doubleClick(2);
    EXPECT_EQ(shownInBrowser, std::vector<std::string> { root + "/pic.gif" });
    EXPECT_EQ(w.docs().currentFileName(), root + "/a.htm");
    EXPECT_TRUE(w.editorPageShown());

    // A file that is gone: nothing happens.
    ::unlink(site.file("b.htm").c_str());
    doubleClick(1);
    EXPECT_EQ(w.docs().currentFileName(), root + "/a.htm");
}

TEST_F(FolderSearch, ARunShowsItsProgressAndCanBeStopped)
{
    for (int i = 0; i < 200; ++i)
        site.write("f" + std::to_string(i) + ".htm", "needle");
    TQuorvelF& w = open();
    auto* bar = testsupport::control<QWidget>(w, "FolderRunBar");
    dialogs.expectInput("Enter text to search for", "needle");
    w.action(QStringLiteral("FindText1"))->trigger();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(w.action(QStringLiteral("FindText1"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("FindandReplaceText1"))->isEnabled());
    QTest::keyClick(&w, Qt::Key_Escape);
    w.folderSearch->waitForRun();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(w.action(QStringLiteral("FindText1"))->isEnabled());
    EXPECT_LE(found().size(), 200u);
    if (found().size() < 200u) {
        EXPECT_TRUE(w.statusText(1).startsWith(QStringLiteral("Stopped after"))) << w.statusText(1).toStdString();
    }
}

} // namespace

/*
 * Tests how the program starts and ends against a fresh app folder: reading and writing
 * quorvel6.ini and the user lists, opening the last or the given file, and reporting files it
 * cannot read or write. Most tests seed files with app.write, call start() and stop(), and compare
 * the files afterwards byte for byte. The StartupProcess tests run the real executable, wait until
 * it catches SIGTERM, then signal it and check that the normal close still ran. The AppFolder test
 * calls DetermineAppFolder directly with environment variables set and restores them afterwards.
 */
#include "shell/AppFolder.h"
#include "support/MainWindowFixture.h"
#include "support/Permissions.h"

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QThread>
#include <Qsci/qsciscintilla.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::MainWindowFixture;

// The settings file expected after a run with no earlier settings; it is compared whole, so the
// leading empty line, the CRLF line ends and the order of sections and keys all count.
const char* kFirstRunSettings = "\r\n[Settings]\r\nlastfile=\r\nfontsize=13\r\n"
                                "\r\n[QuorvelF]\r\nState=0\r\nLeft=58\r\nTop=107\r\nWidth=810\r\nHeight=540\r\n"
                                "\r\n[ZADEdoF]\r\nState=0\r\nLeft=52\r\nTop=160\r\nWidth=696\r\nHeight=480\r\n";

using Startup = MainWindowFixture;

// With nothing seeded, start gives the defaults, and stop writes both the settings and four empty
// lists.
TEST_F(Startup, FirstRunWritesSettingsAndFourEmptyLists)
{
    TQuorvelF& w = start();
    EXPECT_EQ(w.windowTitle(), "Quorvel 6");
    EXPECT_EQ(w.docs().currentFileName(), "");
    EXPECT_EQ(w.folderSearch->searchExtensions, "htm,html,asp,inc");
    EXPECT_EQ(w.Rbook->currentWidget(), w.editortab);
    EXPECT_EQ(w.book->currentWidget(), w.filePanel->filestab);
    stop();
    EXPECT_EQ(app.read("quorvel6.ini"), kFirstRunSettings);
    for (const char* f : { "user/userdirs.txt", "user/helpfiles.txt", "user/copybox.txt", "user/extensions.txt" })
        EXPECT_EQ(app.read(f), "") << f;
}

TEST_F(Startup, ListsAndSettingsSurviveARun)
{
    app.write("user/userdirs.txt", "/a\r\n/b\r\n");
    app.write("user/helpfiles.txt", "/h.htm");
    app.write("user/copybox.txt", "one\ntwo\n");
    app.write("user/extensions.txt", "htm=html\r\n");
    app.write("user/mediafiles.txt", "gif\r\njpg\r\n");
    app.write("page.htm", "<p>");
    app.write("quorvel6.ini",
        "[Settings]\r\nlastfile=" + app.file("page.htm")
            + "\r\nfontsize=20\r\n[QuorvelF]\r\nState=0\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=400\r\n"
              "\r\n[ZADEdoF]\r\nState=0\r\nLeft=52\r\nTop=160\r\nWidth=696\r\nHeight=480\r\n");
    TQuorvelF& w = start();
    // mediafiles.txt is read into one entry per CRLF line but is not among the files checked after
    // stop.
    EXPECT_EQ(w.filePanel->mediaExtensions, (std::vector<std::string> { "gif", "jpg" }));
    // copybox.txt uses LF line ends and still gives two entries.
    EXPECT_EQ(testsupport::control<QListWidget>(w, "copybox")->count(), 2);
    EXPECT_EQ(w.editorFontSize(), 20);
    EXPECT_EQ(w.docs().currentFileName(), app.file("page.htm"));
    EXPECT_EQ(w.windowTitle(), "page.htm - Quorvel 6");
    // Width and Height from the [QuorvelF] section become the window size.
    EXPECT_EQ(w.size(), QSize(700, 400));
    stop();
    EXPECT_EQ(app.read("user/userdirs.txt"), "/a\r\n/b\r\n");
    EXPECT_EQ(app.read("user/helpfiles.txt"), "/h.htm");
    EXPECT_EQ(app.read("user/copybox.txt"), "one\ntwo\n");
    EXPECT_EQ(app.read("user/extensions.txt"), "htm=html\r\n");
    // The settings come back exactly as they were written in, including the blank line before
    // [ZADEdoF].
    EXPECT_EQ(app.read("quorvel6.ini"),
        "[Settings]\r\nlastfile=" + app.file("page.htm")
            + "\r\nfontsize=20\r\n[QuorvelF]\r\nState=0\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=400\r\n"
              "\r\n[ZADEdoF]\r\nState=0\r\nLeft=52\r\nTop=160\r\nWidth=696\r\nHeight=480\r\n");
}

// The first argument takes the place of lastfile and is shown by its normalised path, with
// "sub/../sub" folded to "sub"; a second argument is ignored.
TEST_F(Startup, ArgumentWinsOverLastFile)
{
    app.write("a.htm", "a");
    app.write("sub/index.htm", "b");
    app.write("quorvel6.ini", "[Settings]\r\nlastfile=" + app.file("a.htm") + "\r\n");
    TQuorvelF& w = start({ app.file("sub/../sub/index.htm"), "ignored" });
    EXPECT_EQ(w.docs().currentFileName(), app.file("sub/index.htm"));
    EXPECT_EQ(w.windowTitle(), "index.htm - Quorvel 6");
}

TEST_F(Startup, MissingFilesOpenNothingAndLastFileIsWrittenBackEmpty)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string lastfile;
    };
    // The first case has no argument and a lastfile that does not exist; the second has a missing
    // argument, which also keeps the existing lastfile from opening.
    const Case cases[] = {
        { {}, "deleted.htm" },
        { { "no-such-file.htm" }, "exists.htm" },
    };
    app.write("exists.htm", "x");
    for (const Case& c : cases) {
        // The settings are written again before each case, so one case's output does not feed the
        // next; fontsize=abc falls back to 13.
        app.write("quorvel6.ini", "[Settings]\r\nlastfile=" + app.file(c.lastfile) + "\r\nfontsize=abc\r\n");
        TQuorvelF& w = start(c.arguments);
        EXPECT_EQ(w.docs().currentFileName(), "");
        EXPECT_EQ(w.windowTitle(), "Quorvel 6");
        EXPECT_EQ(w.editorFontSize(), 13) << "a non-numeric font size counts as missing";
        stop();
        EXPECT_NE(app.read("quorvel6.ini").find("lastfile=\r\n"), std::string::npos);
    }
}

// State=1 restores the maximised window; the stored section is still the first thing in the file
// afterwards, so the maximised geometry does not overwrite Left, Top, Width or Height.
TEST_F(Startup, MaximisedStateIsRestoredAndKeepsThePlacement)
{
    const std::string stored = "[QuorvelF]\r\nState=1\r\nLeft=1\r\nTop=2\r\nWidth=300\r\nHeight=200\r\n";
    app.write("quorvel6.ini", stored);
    TQuorvelF& w = start();
    EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
    stop();
    const std::string after = app.read("quorvel6.ini");
    EXPECT_EQ(after.substr(0, stored.size()), stored);
}

// start makes the user folder; a folder put where copybox.txt belongs makes that one save fail
// with the queued error, and the settings and the other lists are written all the same.
TEST_F(Startup, TheUserFolderIsMadeAtStartAndAListThatCannotBeWrittenCostsNothingElse)
{
    ::rmdir(app.file("user").c_str());
    start();
    EXPECT_TRUE(app.exists("user"));
    app.mkdir("user/copybox.txt"); // a folder where the list should go
    dialogs.expectError("Cannot save " + app.file("user/copybox.txt") + ": Is a directory");
    stop();
    EXPECT_EQ(app.read("quorvel6.ini"), kFirstRunSettings);
    for (const char* f : { "user/userdirs.txt", "user/helpfiles.txt", "user/extensions.txt" })
        EXPECT_EQ(app.read(f), "") << f;
}

// The four lists that stop writes back, shared by the tests below.
const char* const kListsWrittenAtExit[]
    = { "user/userdirs.txt", "user/helpfiles.txt", "user/copybox.txt", "user/extensions.txt" };

// Lines are bytes in whatever encoding the user wrote them.
TEST_F(Startup, UserListsKeepTheirBytes)
{
    // The lines hold bytes above 0x7F that are not all in one encoding, so only an unchanged
    // byte-for-byte read-back passes.
    const std::string lines = "caf\xE9=\xFF\xFE\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xC3\xA9t\xC3\xA9\r\n";
    for (const char* f : kListsWrittenAtExit)
        app.write(f, lines);
    // usercolors.txt is seeded as well but is not checked afterwards.
    app.write("user/usercolors.txt", lines);
    start();
    stop();
    for (const char* f : kListsWrittenAtExit)
        EXPECT_EQ(app.read(f), lines) << f;
}

// A list under version control stays as it is: nothing changed, nothing is
// written, whatever its line breaks.
TEST_F(Startup, UserListsNobodyChangedAreNotRewritten)
{
    // LF, lone CR, mixed line ends and empty text: for each, the bytes must match and the inode
    // must stay the same, which catches a save that replaces the file as well as one that changes
    // its bytes.
    const std::string texts[] = { "one\ntwo\nthree\n", "one\rtwo", "one\r\ntwo\nthree", "" };
    for (const std::string& text : texts) {
        for (const char* f : kListsWrittenAtExit)
            app.write(f, text);
        std::vector<ino_t> inodes;
        for (const char* f : kListsWrittenAtExit) {
            struct stat st { };
            ASSERT_EQ(::stat(app.file(f).c_str(), &st), 0);
            inodes.push_back(st.st_ino);
        }
        start();
        stop();
        for (std::size_t i = 0; i < std::size(kListsWrittenAtExit); ++i) {
            const char* f = kListsWrittenAtExit[i];
            EXPECT_EQ(app.read(f), text) << f;
            struct stat st { };
            ASSERT_EQ(::stat(app.file(f).c_str(), &st), 0);
            EXPECT_EQ(st.st_ino, inodes[i]) << f << " was written again";
        }
    }
}

TEST_F(Startup, AListThatCouldNotBeReadIsNotWrittenBack)
{
    // Skips where permission bits cannot block reading; otherwise each list in turn is made
    // unreadable with mode 0, must raise the queued error at start, and keeps its content because
    // nothing is written back.
    testsupport::WithoutPermissionOverride permissions;
    if (!permissions.applies())
        GTEST_SKIP() << "root without the capability to drop its file permission override";
    for (const char* f : kListsWrittenAtExit) {
        app.write(f, "/kept\r\n");
        ::chmod(app.file(f).c_str(), 0);
        dialogs.expectError("Cannot open file " + app.file(f));
        start();
        stop();
        ::chmod(app.file(f).c_str(), 0644);
        EXPECT_EQ(app.read(f), "/kept\r\n") << f;
    }
}

// With a folder in place of the settings file, both reading at start and writing at stop raise an
// error; the size falls back to 810x540 and the lists are still written.
TEST_F(Startup, UnwritableSettingsAreReportedAndListsStillWritten)
{
    app.mkdir("quorvel6.ini"); // a folder where the settings file should be
    dialogs.expectError("Cannot open file " + settingsFile());
    TQuorvelF& w = start();
    EXPECT_EQ(w.size(), QSize(810, 540));
    dialogs.expectError("Cannot open file " + settingsFile());
    stop();
    EXPECT_TRUE(app.exists("user/extensions.txt"));
}

// Whether the process has a handler for the signal, asked of /proc for up to
// half a minute.
bool catchesSignal(pid_t pid, int signal)
{
    // SigCgt in /proc/<pid>/status is a hex mask with bit signal-1 set for each caught signal; 300
    // tries 100 ms apart give the 30 seconds.
    for (int tries = 0; tries < 300; ++tries) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1)
                return true;
        QThread::msleep(100);
    }
    return false;
}

// The real program on a fresh application folder, once it catches the
// termination signal (it does so once its window is made, however long a busy
// machine takes to get there).
void startProgram(QProcess& p, const testsupport::TempDir& app)
{
    // QUORVEL_APPDIR points the program at the temporary folder and the offscreen platform lets it
    // run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_APPDIR", QString::fromStdString(app.path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QUORVEL6_EXE, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Waits until SIGTERM has a handler, so a signal sent too early does not take the default
    // action and end the process abnormally.
    ASSERT_TRUE(catchesSignal(pid_t(p.processId()), SIGTERM));
}

// The real program, ended by a signal as a desktop session or a terminal would.
TEST(StartupProcess, TerminationSignalsRunTheNormalClose)
{
    // Each signal gets a fresh folder and process; ending normally with the first-run settings
    // written shows that the handler ran the ordinary close.
    for (const char* how : { "TERM", "INT" }) {
        testsupport::TempDir app;
        app.mkdir("user");
        QProcess p;
        ASSERT_NO_FATAL_FAILURE(startProgram(p, app));
        ::kill(pid_t(p.processId()), std::string(how) == "TERM" ? SIGTERM : SIGINT);
        ASSERT_TRUE(p.waitForFinished(20000)) << how;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << how;
        EXPECT_EQ(app.read("quorvel6.ini"), kFirstRunSettings) << how;
        EXPECT_TRUE(app.exists("user/copybox.txt")) << how;
    }
}

// Nobody may be there to answer a message box when a session ends: a list that
// cannot be written is reported on standard error and the program still ends,
// its settings saved.
TEST(StartupProcess, ASignalEndsTheProgramWhenAListCannotBeWritten)
{
    testsupport::TempDir app;
    QProcess p;
    ASSERT_NO_FATAL_FAILURE(startProgram(p, app));
    app.mkdir("user/copybox.txt");
    ::kill(pid_t(p.processId()), SIGTERM);
    // A process that is still running is killed before the assertion fails, so the test leaves no
    // process behind.
    const bool ended = p.waitForFinished(20000);
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended) << "the program waits on a message box";
    // With no one to answer a message box, the error has to turn up on standard error.
    EXPECT_NE(
        p.readAllStandardError().toStdString().find("Cannot save " + app.file("user/copybox.txt") + ": Is a directory"),
        std::string::npos);
    EXPECT_EQ(app.read("quorvel6.ini"), kFirstRunSettings);
    EXPECT_TRUE(app.exists("user/extensions.txt"));
}

TEST(AppFolder, OverrideExecutableFolderOrSeededUserFolder)
{
    testsupport::TempDir root;
    root.write("portable/user/x.txt", "");
    root.write("prefix/share/quorvel6/highlighters/html.ini", "[h]");
    root.write("prefix/share/quorvel6/user/extensions.txt", "htm=html");
    root.mkdir("prefix/bin");
    const std::string home = root.file("home");

    // The two environment variables are saved here and restored at the end, so later tests see
    // them as they were.
    const char* saved = std::getenv("QUORVEL_APPDIR");
    std::string savedValue = saved ? saved : "";
    std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::unsetenv("QUORVEL_APPDIR");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);

    // A program folder with a user subfolder is used as it is, returned with a trailing slash.
    EXPECT_EQ(DetermineAppFolder(root.file("portable/quorvel6")), root.file("portable/"));
    // An installed copy keeps its data in the user's data folder, seeded from the defaults.
    EXPECT_EQ(DetermineAppFolder(root.file("prefix/bin/quorvel6")), home + "/quorvel6/");
    EXPECT_EQ(root.read("home/quorvel6/highlighters/html.ini"), "[h]");
    EXPECT_EQ(root.read("home/quorvel6/user/extensions.txt"), "htm=html");
    // Seeding happens once: what the user changed or removed stays so.
    ::unlink(root.file("home/quorvel6/highlighters/html.ini").c_str());
    // A second call does not copy the removed file again.
    DetermineAppFolder(root.file("prefix/bin/quorvel6"));
    EXPECT_FALSE(root.exists("home/quorvel6/highlighters/html.ini"));

    ::setenv("QUORVEL_APPDIR", root.file("forced").c_str(), 1);
    // QUORVEL_APPDIR wins even where the portable layout would match.
    EXPECT_EQ(DetermineAppFolder(root.file("portable/quorvel6")), root.file("forced/"));

    if (saved)
        ::setenv("QUORVEL_APPDIR", savedValue.c_str(), 1);
    else
        ::unsetenv("QUORVEL_APPDIR");
    if (!savedXdg.empty())
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace

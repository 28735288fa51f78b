// The child of the crash test: opens the parent's document, types into it,
// waits for the recovery file that typing leads to, and dies as a crash
// would. Usage: safety_crash_child APPLICATION_FOLDER (ending in "/").
// Exits with 1 when no recovery file comes; a kill is the success.
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "shell/QuorvelF.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWaitMs = 10000;
constexpr int kRenameMs = 200; // the rename that completes the file

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: safety_crash_child APPLICATION_FOLDER\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    const std::string folder = argv[1];
    StartOptions options;
    options.appFolder = folder;
    options.settingsFile = folder + "quorvel6.ini";
    options.arguments = { folder + "a.htm" };
    options.recovery = true;
    UnattendedUserDialogs dialogs(stderr);
    TQuorvelF w(options, dialogs);
    w.show();
    QCoreApplication::processEvents();
    SourceEditor& e = w.editor();
    e.replaceSelectionBytes("typed ");
    e.setBookmark(2, 4, 2);
    e.setCaret(3, 7);
    const QDir recoveryFolder(QString::fromStdString(folder + "recovery"));
    // Written a little after typing stops, by itself.
    if (!QTest::qWaitFor(
            [&] { return !recoveryFolder.entryList({ QStringLiteral("*.qrec") }, QDir::Files).isEmpty(); }, kWaitMs)) {
        std::fprintf(stderr, "no recovery file was written\n");
        return 1;
    }
    QTest::qWait(kRenameMs);
    std::raise(SIGKILL);
    return 1;
}

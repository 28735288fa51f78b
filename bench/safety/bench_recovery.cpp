// Types into a 50 MB document (one key every 30 ms) for a second and stops:
// two seconds later the recovery file is copied from the editor and written.
// A probe timer notes the longest gap between its ticks on the user-interface
// thread from the time the editor's own work after the last key is over until
// the file is complete; the peer is the same run with recovery off, over the
// same time. Prints both, their ratio, the slowest key of each run, and when
// the file was complete.
// Usage: bench_recovery [megabytes]
#include "base/DocumentSafety.h"
#include "base/Documents.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "shell/QuorvelF.h"
#include "support/BenchSetup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kTickIntervalMs = 1;
constexpr int kKeyIntervalMs = 30;
constexpr int kTypingMs = 1000;
// Less than the recovery file's quiet delay (2 s).
constexpr int kSettleMs = 1500;
// Long enough for the recovery file's quiet delay and its writing.
constexpr int kPauseMs = 8000;

void makeFile(const std::string& path, std::size_t megabytes)
{
    std::string text;
    text.reserve(megabytes << 20);
    for (std::size_t line = 0; text.size() < (megabytes << 20); ++line)
        text += "<p id=\"" + std::to_string(line) + "\">Some text of a page, typed long ago.</p>\n";
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

struct Run {
    qint64 longestGapMs = 0; // after the last key
    qint64 slowestKeyMs = 0;
    qint64 recoveryCompleteAtMs = -1; // since the last key; -1: never
};

// Runs the event loop as the program does, until `done` or for `ms`.
void runLoop(int ms, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 recoveryBytes(const std::string& folder)
{
    qint64 size = 0;
    const QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& f : dir.entryInfoList({ QStringLiteral("*.qrec") }, QDir::Files))
        size += f.size();
    return size;
}

Run typeInto(const std::string& appFolder, bool recovery, std::size_t expectedBytes, int pauseMs)
{
    StartOptions options;
    options.appFolder = appFolder;
    options.settingsFile = appFolder + "quorvel6.ini";
    options.arguments = { appFolder + "page.htm" };
    options.recovery = recovery;
    UnattendedUserDialogs dialogs;
    TQuorvelF window(options, dialogs);
    window.show();
    QCoreApplication::processEvents();
    SourceEditor& editor = window.editor();
    editor.setCaret(editor.lineCountOfText() / 2, 1);

    Run r;
    QElapsedTimer sinceTick, sinceLastKey;
    bool typing = true;
    QTimer probe, keys;
    probe.setInterval(kTickIntervalMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (!typing)
            r.longestGapMs = std::max(r.longestGapMs, gap);
    });
    keys.setInterval(kKeyIntervalMs);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QElapsedTimer key;
        key.start();
        editor.replaceSelectionBytes("x");
        r.slowestKeyMs = std::max(r.slowestKeyMs, key.elapsed());
    });
    sinceTick.start();
    probe.start();
    keys.start();
    runLoop(kTypingMs, [] { return false; });
    keys.stop();
    sinceLastKey.start();
    // The editor's own work after the last key is over well before the
    // recovery file is due.
    runLoop(kSettleMs, [] { return false; });
    typing = false;
    sinceTick.restart();
    const std::string folder = appFolder + "recovery/";
    runLoop(pauseMs - kSettleMs, [&] { return recovery && recoveryBytes(folder) >= qint64(expectedBytes); });
    if (recovery && recoveryBytes(folder) >= qint64(expectedBytes))
        r.recoveryCompleteAtMs = sinceLastKey.elapsed();
    probe.stop();
    window.safety().waitForWriter();
    window.close();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareHeadless();
    // The main window holds the web browsers, which need this before the application.
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    const std::size_t mb = argc > 1 ? std::size_t(std::atoi(argv[1])) : 50;
    const std::string dir = (std::filesystem::temp_directory_path() / "quorvel-bench-recovery").string() + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "user");
    makeFile(dir + "page.htm", mb);
    const std::size_t size = std::filesystem::file_size(dir + "page.htm");
    std::printf("document: %zu bytes; a key every %d ms for %d ms, then none\n", size, kKeyIntervalMs, kTypingMs);

    const Run on = typeInto(dir, true, size, kPauseMs);
    const Run off = typeInto(dir, false, size, on.recoveryCompleteAtMs < 0 ? kPauseMs : int(on.recoveryCompleteAtMs));
    std::printf("recovery on:  longest gap between timer ticks while the file was copied and written: %lld ms; "
                "slowest key %lld ms\n",
        static_cast<long long>(on.longestGapMs), static_cast<long long>(on.slowestKeyMs));
    std::printf("recovery off: longest gap between timer ticks over the same time: %lld ms; slowest key %lld ms\n",
        static_cast<long long>(off.longestGapMs), static_cast<long long>(off.slowestKeyMs));
    std::printf("ratio of the gaps on/off: %.2f\n",
        off.longestGapMs > 0 ? double(on.longestGapMs) / double(off.longestGapMs) : 0.0);
    if (on.recoveryCompleteAtMs < 0)
        std::printf("the recovery file was not complete within %d ms\n", kPauseMs);
    else
        std::printf(
            "recovery file complete %lld ms after the last key\n", static_cast<long long>(on.recoveryCompleteAtMs));
    std::filesystem::remove_all(dir);
    return 0;
}

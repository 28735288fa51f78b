// Compares, in one run:
//  - "Browse Quick" on a 1 MB page, from the command to document complete, with
//    QWebEngineView::load of the same page saved as a file (best of 5 each,
//    alternating);
//  - the resident memory of the program with the Browser tab showing that page
//    (this process and its web engine processes) with a bare QWebEngineView
//    window showing it, each measured in a fresh process.
// Usage: bench_browser            runs both and prints the ratios
//        bench_browser --memory window|bare   (internal: one memory figure)
#include "browser/BrowserTab.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string makePage(std::size_t bytes)
{
    std::string page = "<html><head><title>bench</title></head><body>\r\n";
    for (int i = 0; page.size() < bytes; ++i)
        page += "<p class=\"row\">Row " + std::to_string(i) + " <b>bold</b> <i>italic</i> <a href=\"#r"
            + std::to_string(i) + "\">link</a> text text text</p>\r\n";
    return page + "</body></html>\r\n";
}

bool waitLoad(QWebEngineView& view)
{
    QEventLoop loop;
    bool ok = false;
    auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool r) {
        ok = r;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

// Resident kilobytes of a process and all its descendants.
long treeRssKb(pid_t root)
{
    long total = 0;
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        // Walk up the parents to see whether `root` is an ancestor.
        pid_t p = pid;
        bool inTree = false;
        for (int depth = 0; depth < 16 && p > 1; ++depth) {
            if (p == root) {
                inTree = true;
                break;
            }
            std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos)
                break;
            std::istringstream rest(line.substr(close + 2));
            char state;
            pid_t parent;
            rest >> state >> parent;
            p = parent;
        }
        if (!inTree)
            continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                total += std::atol(line.c_str() + 6);
    }
    return total;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window on `folder` with `page` in its editor, shown.
std::unique_ptr<TQuorvelF> openWindow(const std::string& folder, UserDialogs& dialogs, const std::string& page)
{
    StartOptions options;
    options.appFolder = folder;
    options.settingsFile = folder + "bench.ini";
    auto window = std::make_unique<TQuorvelF>(options, dialogs);
    window->resize(1000, 700);
    window->show();
    window->editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, page.c_str());
    return window;
}

int memoryRun(const std::string& mode, const std::string& pagePath, const std::string& appFolder)
{
    std::ifstream in(pagePath, std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (mode == "bare") {
        QWebEngineView view;
        view.resize(1000, 700);
        view.show();
        view.load(QUrl::fromLocalFile(QString::fromStdString(pagePath)));
        waitLoad(view);
        settle(1500);
        std::printf("%ld\n", treeRssKb(::getpid()));
        return 0;
    }
    QtUserDialogs dialogs(QStringLiteral("bench"));
    auto window = openWindow(appFolder, dialogs, page);
    window->action(QStringLiteral("BrowseQuick1"))->trigger();
    window->browserTab->browser->waitForDocument(60000);
    settle(1500);
    std::printf("%ld\n", treeRssKb(::getpid()));
    window->finish();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    WebBrowser::prepareApplication();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    QDir().mkpath(dir.path() + "/user");
    const std::string pagePath = folder + "page.html";

    if (argc == 5 && std::string(argv[1]) == "--memory")
        return memoryRun(argv[2], argv[3], argv[4]);

    const std::string page = makePage(1024 * 1024);
    std::ofstream(pagePath, std::ios::binary) << page;

    QtUserDialogs dialogs(QStringLiteral("bench"));
    auto owned = openWindow(folder, dialogs, page);
    TQuorvelF& window = *owned;
    QWebEngineView bare;
    bare.resize(1000, 700);
    bare.show();

    double bestQuick = 1e9, bestLoad = 1e9;
    for (int run = 0; run < 5; ++run) {
        if (window.Rbook->currentWidget() != window.editortab)
            window.action(QStringLiteral("BrowseQuick1"))->trigger(); // back to the editor
        auto t0 = Clock::now();
        window.action(QStringLiteral("BrowseQuick1"))->trigger();
        if (!window.browserTab->browser->waitForDocument(60000)) {
            std::fprintf(stderr, "Browse Quick did not complete\n");
            return 1;
        }
        bestQuick = std::min(bestQuick, std::chrono::duration<double>(Clock::now() - t0).count());

        t0 = Clock::now();
        bare.load(QUrl::fromLocalFile(QString::fromStdString(pagePath)));
        if (!waitLoad(bare)) {
            std::fprintf(stderr, "QWebEngineView::load failed\n");
            return 1;
        }
        bestLoad = std::min(bestLoad, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::printf("1 MB page, Browse Quick to document complete: %.1f ms; QWebEngineView::load: %.1f ms; ratio %.2f\n",
        bestQuick * 1000, bestLoad * 1000, bestQuick / bestLoad);
    window.finish();

    auto memory = [&](const char* mode) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--memory"), QString::fromLatin1(mode), QString::fromStdString(pagePath),
                QString::fromStdString(folder) });
        p.waitForFinished(120000);
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLong();
    };
    const long withWindow = memory("window");
    const long bareView = memory("bare");
    if (withWindow <= 0 || bareView <= 0) {
        std::fprintf(stderr, "memory runs failed\n");
        return 1;
    }
    std::printf("Memory with the Browser tab showing the page: %ld KB; bare QWebEngineView: %ld KB; ratio %.2f\n",
        withWindow, bareView, double(withWindow) / double(bareView));
    return 0;
}

// Compares, in one run on a generated tree of about 20,000 HTML and ASP pages
// (500 MB) of which 1 % hold the text sought:
//  - "Find Text", from the command until the found list is complete, with
//    `grep -rliF TEXT --include=...` and `rg -l -i -F TEXT -g ...`;
//  - "Find and Replace Text" on a copy of the tree with
//    `grep -rliF TEXT --include=... | xargs sed -i` on another copy;
//  - the longest time the user-interface thread did not answer a timer
//    meanwhile (target: at most 50 ms).
// Usage: bench_foldersearch [scale]   (scale 1 is the full size; 0.1 a tenth of it)
#include "base/vopFileListBox.h"
#include "filetools/FilePanel.h"
#include "foldersearch/FindReplaceU.h"
#include "foldersearch/FolderSearch.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kText = "QuorvelNeedle";
const char* const kReplacement = "QuorvelPin";
const char* const kGrepFilter = "--include='*.htm' --include='*.html' --include='*.asp' --include='*.inc'";
const char* const kRgFilter = "-g '*.htm' -g '*.html' -g '*.asp' -g '*.inc'";
constexpr int kPages = 20000;
constexpr std::size_t kPageBytes = 25 * 1024;
constexpr int kPagesPerFolder = 100;
constexpr int kEveryHundredth = 100;
constexpr int kTickInterval = 2; // ms between the probe timer's ticks

// Answers the search's questions as a user who knows what to type would.
class BenchDialogs : public UnattendedUserDialogs {
public:
    std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override
    {
        return kText;
    }
    bool showModal(QDialog& dialog) override
    {
        auto& f = dynamic_cast<TFindReplaceF&>(dialog);
        f.edFind->setText(QString::fromLatin1(kText));
        f.edReplace->setText(QString::fromLatin1(kReplacement));
        f.ckCase->setChecked(false);
        return true;
    }
};

void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A page of about 25 KB; every hundredth one holds the text, in some case.
std::string makePage(int n)
{
    std::string page = "<html><head><title>Page " + std::to_string(n) + "</title></head><body>\r\n";
    while (page.size() < kPageBytes) {
        page += "<p class=\"text\">Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit, sed do eiusmod "
                "tempor incididunt ut labore et dolore magna aliqua. <a href=\"page"
            + std::to_string(n % 997) + ".htm\">next</a></p>\r\n";
        if (n % kEveryHundredth == 0 && page.size() > kPageBytes / 2 && page.find("uorvel") == std::string::npos)
            page += "<p>" + std::string(n % 200 == 0 ? "quorvelneedle" : kText) + "</p>\r\n";
    }
    return page + "</body></html>\r\n";
}

void makeSite(const fs::path& root, int pages)
{
    const char* const extensions[] = { ".htm", ".html", ".asp" };
    for (int i = 0; i < pages; ++i) {
        fs::path dir = root / ("f" + std::to_string(i / kPagesPerFolder));
        if (i % kPagesPerFolder == 0)
            fs::create_directories(dir);
        writeFile(dir / ("page" + std::to_string(i) + extensions[i % 3]), makePage(i));
    }
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) > 256) // grep says 1 when it finds nothing
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs a folder command through the window until its run has ended, as the
// event loop runs it; notes the longest gap between the probe timer's ticks.
struct WindowRun {
    double wall = 0;
    qint64 longestGapMs = 0;
    qint64 gapEndedAtMs = 0; // since the command, for finding the cause
};

WindowRun runCommand(TQuorvelF& window, const char* command)
{
    WindowRun r;
    QElapsedTimer sinceTick, sinceStart;
    QTimer probe;
    probe.setInterval(kTickInterval);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap > r.longestGapMs) {
            r.longestGapMs = gap;
            r.gapEndedAtMs = sinceStart.elapsed();
        }
    });
    const auto t0 = Clock::now();
    sinceTick.start();
    sinceStart.start();
    probe.start();
    window.action(QString::fromLatin1(command))->trigger();
    while (window.folderSearch->running())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    r.wall = seconds(t0);
    probe.stop();
    return r;
}

double timed(const std::string& command)
{
    const auto t0 = Clock::now();
    run(command);
    return seconds(t0);
}

void copyTree(const fs::path& from, const fs::path& to)
{
    fs::remove_all(to);
    run("cp -r '" + from.string() + "' '" + to.string() + "'");
    run("find '" + to.string() + "' -type f -exec cat {} + > /dev/null"); // into the page cache, as the original is
}

void report(const char* what, double ours, const char* peer, double theirs, double target)
{
    std::printf("%-22s %8.1f ms   %-28s %8.1f ms   ratio %.2f (target <= %.1f)\n", what, ours * 1e3, peer, theirs * 1e3,
        ours / theirs, target);
}

} // namespace

int main(int argc, char** argv)
{
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);

    const fs::path base = fs::temp_directory_path() / "quorvel-bench-foldersearch";
    fs::remove_all(base);
    const fs::path site = base / "site", ours = base / "ours", theirs = base / "theirs", appFolder = base / "app";
    const int pages = std::max(1, int(kPages * scale));
    std::printf("generating %d pages of %zu KB...\n", pages, kPageBytes / 1024);
    makeSite(site, pages);
    fs::create_directories(appFolder / "user");
    run("find '" + site.string() + "' -type f -exec cat {} + > /dev/null");

    BenchDialogs dialogs;
    StartOptions options;
    options.appFolder = appFolder.string() + "/";
    options.settingsFile = (appFolder / "quorvel6.ini").string();
    TQuorvelF window(options, dialogs);
    window.show();
    window.filePanel->DirectoryListBox1->setDirectory(site.string());
    const bool haveRg = std::system("command -v rg > /dev/null") == 0;

    // Find Text: the best of three runs each, warm.
    constexpr int kRuns = 3;
    double tFind = 1e9, tGrep = 1e9, tRg = 1e9;
    WindowRun findStall;
    std::size_t found = 0;
    for (int i = 0; i < kRuns; ++i) {
        const WindowRun r = runCommand(window, "FindText1");
        tFind = std::min(tFind, r.wall);
        if (r.longestGapMs > findStall.longestGapMs)
            findStall = r;
        found = std::size_t(window.folderSearch->FoundBox->count());
        tGrep = std::min(tGrep,
            timed("grep -rliF " + std::string(kText) + " " + kGrepFilter + " '" + site.string() + "' > /dev/null"));
        if (haveRg)
            tRg = std::min(tRg,
                timed("rg -l -i -F " + std::string(kText) + " " + kRgFilter + " '" + site.string() + "' > /dev/null"));
    }

    // Find and Replace Text on fresh copies.
    double tReplace = 1e9, tSed = 1e9;
    WindowRun replaceStall;
    std::size_t rewritten = 0;
    for (int i = 0; i < kRuns; ++i) {
        copyTree(site, ours);
        copyTree(site, theirs);
        window.filePanel->DirectoryListBox1->setDirectory(ours.string());
        const WindowRun r = runCommand(window, "FindandReplaceText1");
        tReplace = std::min(tReplace, r.wall);
        if (r.longestGapMs > replaceStall.longestGapMs)
            replaceStall = r;
        rewritten = std::size_t(window.folderSearch->FoundBox->count());
        tSed = std::min(tSed,
            timed("grep -rliF " + std::string(kText) + " " + kGrepFilter + " '" + theirs.string()
                + "' | xargs -r sed -i 's/" + kText + "/" + kReplacement + "/Ig'"));
    }

    std::printf("%zu files found, %zu rewritten\n", found, rewritten);
    report("Find Text", tFind, "grep -rliF", tGrep, 1.0);
    if (haveRg)
        report("Find Text", tFind, "rg -l -i -F", tRg, 1.5);
    else
        std::printf("rg is not installed: no ratio against it\n");
    report("Find and Replace Text", tReplace, "grep -rliF | xargs sed -i", tSed, 1.5);
    std::printf("longest stall of the window: %lld ms during Find Text (ending %lld ms after the command), "
                "%lld ms during Find and Replace (ending at %lld ms); target <= 50 ms\n",
        static_cast<long long>(findStall.longestGapMs), static_cast<long long>(findStall.gapEndedAtMs),
        static_cast<long long>(replaceStall.longestGapMs), static_cast<long long>(replaceStall.gapEndedAtMs));
    window.finish();
    fs::remove_all(base);
    return 0;
}

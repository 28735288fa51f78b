// Compares, in one run on generated trees:
//  - CollectFiles over 100,000 files in 5,000 folders with `find DIR -type f`;
//  - the "Extract HTML Links" command over 10,000 HTML files of 20 KB with
//    `grep -r -o -i '<a [^>]*>' DIR`.
// Usage: bench_filetools [scale]   (scale 1 is the full size; 0.1 a tenth of it)
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "filetools/FilePanel.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpuSeconds(int who)
{
    rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The best wall-clock and processor times of some runs; the processor time is
// this process's own, or its children's for a peer program. Other programs on a
// shared machine stretch the first, hardly the second.
struct Timing {
    double wall = 1e9, cpu = 1e9;
};

template <typename F, typename S> Timing best(int runs, bool children, F f, S setUp)
{
    Timing t;
    const int who = children ? RUSAGE_CHILDREN : RUSAGE_SELF;
    for (int i = 0; i < runs; ++i) {
        setUp();
        const double c0 = cpuSeconds(who);
        auto t0 = Clock::now();
        f();
        t.wall = std::min(t.wall, std::chrono::duration<double>(Clock::now() - t0).count());
        t.cpu = std::min(t.cpu, cpuSeconds(who) - c0);
    }
    return t;
}

template <typename F> Timing best(int runs, bool children, F f)
{
    return best(runs, children, f, [] {});
}

void report(const char* what, const Timing& ours, const char* peer, const Timing& theirs, double target)
{
    std::printf("%-20s %8.1f ms (cpu %7.1f ms)  %-14s %8.1f ms (cpu %7.1f ms)  ratio %.2f, cpu %.2f (target <= %.1f)\n",
        what, ours.wall * 1e3, ours.cpu * 1e3, peer, theirs.wall * 1e3, theirs.cpu * 1e3, ours.wall / theirs.wall,
        ours.cpu / theirs.cpu, target);
}

void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// `folders` folders in two levels, `files` files spread over them.
void makeTree(const fs::path& root, int folders, int files)
{
    const int top = std::max(1, folders / 100);
    const int perFolder = std::max(1, files / folders);
    for (int f = 0; f < folders; ++f) {
        fs::path dir = root / ("d" + std::to_string(f % top)) / ("s" + std::to_string(f));
        fs::create_directories(dir);
        for (int i = 0; i < perFolder; ++i)
            writeFile(dir / ("file" + std::to_string(i) + ".txt"), "x");
    }
}

// A page of about 20 KB: paragraphs with a link every few hundred bytes.
std::string makePage(int n)
{
    std::string page = "<html><head><title>Page " + std::to_string(n) + "</title></head><body>\r\n";
    int link = 0;
    while (page.size() < 20 * 1024) {
        page += "<p class=\"text\">Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit, sed do eiusmod "
                "tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud.\r\n";
        page += "<a href=\"page" + std::to_string((n + link++) % 997) + ".htm\" title=\"next\">next</a> ";
        page += "<A NAME=\"n" + std::to_string(link) + "\"></A><img src=\"i.gif\" alt=\"\"></p>\r\n";
    }
    return page + "</body></html>\r\n";
}

void makePages(const fs::path& root, int pages)
{
    for (int i = 0; i < pages; ++i) {
        fs::path dir = root / ("f" + std::to_string(i / 100));
        if (i % 100 == 0)
            fs::create_directories(dir);
        writeFile(dir / ("page" + std::to_string(i) + ".htm"), makePage(i));
    }
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The main window holds the web browsers, which need this before the application.
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);

    const fs::path base = fs::temp_directory_path() / "quorvel-bench-filetools";
    fs::remove_all(base);
    const fs::path tree = base / "tree", site = base / "site", appFolder = base / "app";
    const int folders = int(5000 * scale), files = int(100000 * scale), pages = int(10000 * scale);
    std::printf("generating %d files in %d folders and %d pages of 20 KB...\n", files, folders, pages);
    makeTree(tree, folders, files);
    makePages(site, pages);
    fs::create_directories(appFolder / "user");

    // Folder walk.
    std::size_t found = 0;
    const Timing tFind = best(3, true, [&] { run("find '" + tree.string() + "' -type f > /dev/null"); });
    const Timing tCollect = best(3, false, [&] {
        std::vector<std::string> list;
        vopStrings::CollectFiles(tree.string(), list);
        found = list.size();
    });

    // "Extract HTML Links" as the user runs it, through the main window.
    QtUserDialogs dialogs(QStringLiteral("Quorvel 6"));
    StartOptions options;
    options.appFolder = appFolder.string() + "/";
    options.settingsFile = (appFolder / "quorvel6.ini").string();
    TQuorvelF window(options, dialogs);
    window.filePanel->DirectoryListBox1->setDirectory(site.string());
    const Timing tGrep = best(3, true, [&] { run("grep -r -o -i '<a [^>]*>' '" + site.string() + "' > /dev/null"); });
    // Each run starts from an empty editor, as a user's would; emptying it is not timed.
    const Timing tExtract = best(
        3, false, [&] { window.action(QStringLiteral("ExtractLinks2"))->trigger(); },
        [&] { window.editor().showEmptyDocument(); });
    const std::size_t output = window.EditorText().size();
    // How much of the command is reading and scanning the files; the rest is
    // the editor taking the output.
    const Timing tScan = best(3, false, [&] {
        std::vector<std::string> list;
        vopStrings::CollectFiles(site.string(), list);
        vopStrings::KeepExtensions("htm,html,asp,inc", list);
        vopStrings::ListTagAttributesOfFiles(list, "href", {});
    });

    std::printf("%zu files found, %zu bytes of links extracted\n", found, output);
    report("CollectFiles", tCollect, "find -type f", tFind, 1.5);
    report("Extract HTML Links", tExtract, "grep -o -i", tGrep, 2.0);
    std::printf("  of which reading and scanning the files %.1f ms (cpu %.1f ms): ratio %.2f, cpu %.2f;"
                " the editor taking the output the rest\n",
        tScan.wall * 1e3, tScan.cpu * 1e3, tScan.wall / tGrep.wall, tScan.cpu / tGrep.cpu);
    window.finish();
    fs::remove_all(base);
    return 0;
}

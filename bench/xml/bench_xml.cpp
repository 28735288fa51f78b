// Times, on a generated document of about 50 MB (a million elements):
// xmllint --noout (the peer) against the XML editor opening the file until
// its tree shows the first level; then opening an element with 100,000
// children in the tree, against the one second a user may wait.
// Run: build/bench/bench_xml (the open figures are the best of three runs,
// the expansion the slowest of three). Needs xmllint (Debian libxml2-utils).
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "shell/QuorvelF.h"
#include "xml/ZADEdoU.h"

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kRuns = 3;
constexpr int kGroups = 1000;
constexpr int kItemsPerGroup = 1000;
constexpr int kWideChildren = 100000;
constexpr double kOpenRatioAllowed = 2.0;
constexpr double kExpandSecondsAllowed = 1.0;

double bestOf(int runs, const std::function<void()>& f)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void writeLargeDocument(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<catalogue>\n";
    for (int g = 0; g < kGroups; ++g) {
        out << " <group n=\"" << g << "\">\n";
        for (int i = 0; i < kItemsPerGroup; ++i)
            out << "  <item k=\"" << i << "\">some text of item " << i << "</item>\n";
        out << " </group>\n";
    }
    out << "</catalogue>\n";
}

void writeWideDocument(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<r><wide>";
    for (int i = 0; i < kWideChildren; ++i)
        out << "<c>" << i << "</c>";
    out << "</wide></r>";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window holds a browser, whose sandbox refuses to run as root.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QApplication app(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvel-bench-xml";
    std::filesystem::create_directories(folder / "user");
    const std::string large = (folder / "large.xml").string();
    const std::string wide = (folder / "wide.xml").string();
    writeLargeDocument(large);
    writeWideDocument(wide);
    std::printf("document: %.1f MB, %d elements\n", double(std::filesystem::file_size(large)) / 1e6,
        kGroups * kItemsPerGroup + kGroups + 1);

    UnattendedUserDialogs dialogs(stderr);
    StartOptions options;
    options.appFolder = folder.string() + "/";
    options.settingsFile = (folder / "bench.ini").string();
    TQuorvelF window(options, dialogs);
    TZADEdoF& xml = *window.ZADEdoF;
    xml.show();

    const std::string lint = "xmllint --noout '" + large + "'";
    const double peer = bestOf(kRuns, [&] {
        if (std::system(lint.c_str()) != 0)
            std::fprintf(stderr, "xmllint failed\n");
    });
    const double open = bestOf(kRuns, [&] {
        xml.LoadXMLFile(large);
        QApplication::processEvents();
    });
    std::printf("xmllint --noout: %.3f s\nopen to first level: %.3f s (%d items shown)\n", peer, open,
        xml.tree->topLevelItem(0)->childCount() + 1);
    std::printf("ratio open / xmllint: %.2f (at most %.1f)\n", open / peer, kOpenRatioAllowed);

    double expand = 0;
    for (int k = 0; k < kRuns; ++k) {
        xml.LoadXMLFile(wide);
        QTreeWidgetItem* item = xml.tree->topLevelItem(0)->child(0);
        expand = std::max(expand, bestOf(1, [&] {
            item->setExpanded(true);
            QApplication::processEvents();
        }));
    }
    std::printf("expanding %d children: %.3f s (under %.1f s)\n", kWideChildren, expand, kExpandSecondsAllowed);
    std::filesystem::remove_all(folder);
    const bool met = open / peer <= kOpenRatioAllowed && expand < kExpandSecondsAllowed;
    std::printf("%s\n", met ? "met" : "NOT MET");
    return met ? 0 : 1;
}

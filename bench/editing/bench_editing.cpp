// Search and replace in a generated document of 50 MB and one million lines,
// each command timed until the editor has shown its result, against its peer
// on the same file in the same run:
//  - replace all of a word by another (500,000 occurrences, no question)
//    through the editor's search operation, against sed 's/word/other/g';
//  - "r.e. Replace..." of [0-9]+px (500,000 matches), against
//    perl -pe 's/[0-9]+px/X/g';
//  - "Find Next" finding the one occurrence on the last line, against grep -c.
// Usage: bench_editing [megabytes]
#include "base/Documents.h"
#include "editing/RegexTools.h"
#include "editing/SearchTools.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "platform/editor/EditorSearch.h"
#include "platform/editor/SourceEditor.h"
#include "shell/QuorvelF.h"
#include "support/BenchSetup.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;
constexpr std::size_t kLinesPerMegabyte = 20000; // one million lines for 50 MB
const char* const kLastLine = "the only zebra-crossing";

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The best of a few runs; `undo` (untimed) puts things back after each.
double best(const std::function<void()>& run, const std::function<void()>& undo = {})
{
    double m = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        run();
        m = std::min(m, seconds(t0, Clock::now()));
        if (undo)
            undo();
    }
    return m;
}

double shell(const std::string& command)
{
    return best([&] { [[maybe_unused]] int r = std::system(command.c_str()); });
}

// Every other line holds "word" and a size in px: half a million of each in 50 MB.
std::string makeFile(const std::string& path, std::size_t megabytes)
{
    const std::size_t lines = megabytes * kLinesPerMegabyte;
    const std::size_t width = (megabytes << 20) / lines - 1;
    std::string text;
    text.reserve(megabytes << 20);
    for (std::size_t i = 0; i + 1 < lines; ++i) {
        std::string line = i % 2 == 0 ? "<p class=\"word\" style=\"width: " + std::to_string(i % 997) + "px\">"
                                      : "<p>lorem ipsum dolor sit amet";
        line.resize(width, 'x');
        text += line;
        text += '\n';
    }
    text += kLastLine;
    text += '\n';
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return text;
}

// Answers the one question the commands ask here: the replace window, with OK.
class BenchDialogs : public UnattendedUserDialogs {
public:
    BenchDialogs()
        : UnattendedUserDialogs(stderr)
    {
    }
    bool showModal(QDialog&) override { return true; }
};

void show()
{
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareHeadless();
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    const std::size_t mb = argc > 1 ? std::size_t(std::max(1, std::atoi(argv[1]))) : 50;
    const std::string dir = (std::filesystem::temp_directory_path() / "quorvel-bench-editing").string() + "/";
    std::filesystem::create_directories(dir + "user");
    const std::string file = dir + "page.htm";
    const std::string bytes = makeFile(file, mb);
    std::printf("file: %zu bytes, %zu lines\n", bytes.size(), mb * kLinesPerMegabyte);

    StartOptions options;
    options.appFolder = dir;
    options.settingsFile = dir + "bench.ini";
    BenchDialogs dialogs;
    auto owner = std::make_unique<TQuorvelF>(options, dialogs);
    TQuorvelF& window = *owner;
    window.show();
    window.OpenDocument(file);
    show();
    SourceEditor& editor = window.editor();
    auto undo = [&] {
        editor.undo();
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
        show();
    };

    // Replace all, no question.
    editorsearch::SearchOptions all;
    all.replace = all.replaceAll = all.entireScope = true;
    int replaced = 0;
    double tReplaceShow = 1e9;
    const double tReplace = best(
        [&] {
            replaced = editorsearch::SearchReplace(editor, "word", "other", all);
            const auto t0 = Clock::now();
            show();
            tReplaceShow = std::min(tReplaceShow, seconds(t0, Clock::now()));
        },
        undo);
    const double tSed = shell("sed 's/word/other/g' '" + file + "' > /dev/null");

    // r.e. Replace.
    TRegexTools& regex = *window.searchTools->regexTools;
    regex.reReplaceF->repFind->setText(QStringLiteral("[0-9]+px"));
    regex.reReplaceF->repReplace->setText(QStringLiteral("X"));
    const double tRegex = best(
        [&] {
            regex.reReplace1Click();
            show();
        },
        undo);
    const double tPerl = shell("perl -pe 's/[0-9]+px/X/g' '" + file + "' > /dev/null");

    // Find Next of the one occurrence on the last line.
    window.searchTexts().searchText = kLastLine;
    TSearchTools& search = *window.searchTools;
    bool found = false;
    double tFindShow = 1e9;
    const double tFind = best(
        [&] {
            search.FindNext1Click();
            const auto t0 = Clock::now();
            show();
            tFindShow = std::min(tFindShow, seconds(t0, Clock::now()));
            found = editor.selectedBytes() == kLastLine;
        },
        [&] { editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L); });
    const double tGrep = shell(std::string("grep -c '") + kLastLine + "' '" + file + "' > /dev/null");

    std::printf("replace all:   %8.1f ms (%d occurrences)   sed  %8.1f ms   ratio %.2f (target <= 1.5)\n",
        tReplace * 1e3, replaced, tSed * 1e3, tReplace / tSed);
    std::printf("  of which the editor showing the result: %.1f ms\n", tReplaceShow * 1e3);
    std::printf("r.e. Replace:  %8.1f ms                          perl %8.1f ms   ratio %.2f (target <= 1)\n",
        tRegex * 1e3, tPerl * 1e3, tRegex / tPerl);
    std::printf("Find Next:     %8.1f ms (%s)                    grep %8.1f ms   ratio %.2f (target <= 1)\n",
        tFind * 1e3, found ? "found" : "NOT FOUND", tGrep * 1e3, tFind / tGrep);
    std::printf("  of which the editor showing the last line: %.1f ms\n", tFindShow * 1e3);
    window.docs().CloseAllDocuments();
    owner.reset();
    std::filesystem::remove_all(dir);
    return 0;
}

// Opens a generated 50 MB, one-million-line file as a document and compares:
//  - reading it (ReadFileText) with `cat FILE > /dev/null`;
//  - opening it as a document with QScintilla alone taking the same bytes (SCI_SETTEXT);
//  - switching between two such documents with the opening time;
//  - the memory one open document costs with its size.
// Usage: bench_documents [megabytes]
#include "base/Documents.h"
#include "base/vopStrings.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "shell/QuorvelF.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

template <typename F> double best(int runs, F f)
{
    double m = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        f();
        m = std::min(m, seconds(t0, Clock::now()));
    }
    return m;
}

long rssKb()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

std::string makeFile(const std::string& path, std::size_t megabytes, char seed)
{
    std::string text;
    text.reserve(megabytes << 20);
    std::size_t line = 0;
    const std::size_t lines = megabytes * 20000; // one million lines for 50 MB
    const std::size_t width = (megabytes << 20) / lines - 2;
    while (line < lines) {
        std::string l = "<p id=\"" + std::to_string(line) + "\">" + seed;
        l.resize(width, char('a' + line % 26));
        text += l;
        text += "\r\n";
        ++line;
    }
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The main window holds the web browsers, which need this before the application.
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    const std::size_t mb = argc > 1 ? std::size_t(std::atoi(argv[1])) : 50;
    const std::string dir = (std::filesystem::temp_directory_path() / "quorvel-bench-docs").string() + "/";
    std::filesystem::create_directories(dir + "user");
    const std::string a = dir + "a.log", b = dir + "b.log";
    const std::string bytes = makeFile(a, mb, 'a');
    makeFile(b, mb, 'b');
    std::printf("file: %zu bytes, %zu lines\n", bytes.size(), mb * 20000);

    // Reading: ours against cat.
    const std::string cat = "cat '" + a + "' > /dev/null";
    const double tCat = best(5, [&] { [[maybe_unused]] int r = std::system(cat.c_str()); });
    const double tRead = best(5, [&] {
        volatile auto n = vopStrings::ReadFileText(a).size();
        (void)n;
    });

    // QScintilla alone taking the bytes.
    QsciScintilla plain;
    plain.setUtf8(true);
    plain.resize(800, 600);
    plain.show();
    const double tSci = best(3, [&] {
        plain.SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.c_str());
        QCoreApplication::processEvents();
        plain.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        plain.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    });

    // Opening as a document in the program, until the editor shows it.
    StartOptions options;
    options.appFolder = dir;
    options.settingsFile = dir + "bench.ini";
    QtUserDialogs dialogs(QStringLiteral("bench"));
    auto owner = std::make_unique<TQuorvelF>(options, dialogs);
    TQuorvelF& window = *owner;
    window.show();
    QCoreApplication::processEvents();
    const double tOpen = best(3, [&] {
        window.OpenDocument(a);
        QCoreApplication::processEvents();
        window.docs().CloseAllDocuments();
    });

    const long before = rssKb();
    window.OpenDocument(a);
    QCoreApplication::processEvents();
    const long after = rssKb();
    window.OpenDocument(b);
    window.editor().setCaret(900000, 5);
    QCoreApplication::processEvents();
    int item = 0;
    const double tSwitch = best(10, [&] {
        window.docs().WindowItemClick(item);
        item ^= 1;
        QCoreApplication::processEvents();
    });
    const double perDoc = double(after - before) * 1024.0 / double(bytes.size());

    std::printf("cat:            %8.1f ms\n", tCat * 1e3);
    std::printf("ReadFileText:   %8.1f ms   ratio to cat  %.2f (target <= 1)\n", tRead * 1e3, tRead / tCat);
    std::printf("SCI_SETTEXT:    %8.1f ms\n", tSci * 1e3);
    std::printf("OpenDocument:   %8.1f ms   ratio to SCI_SETTEXT %.2f (target <= 1.5)\n", tOpen * 1e3, tOpen / tSci);
    std::printf("switch:         %8.3f ms   ratio to opening %.4f (target < 0.05)\n", tSwitch * 1e3, tSwitch / tOpen);
    std::printf("memory:         %8.1f MB   ratio to file size %.2f (target <= 2.5)\n", double(after - before) / 1024.0,
        perDoc);
    window.docs().CloseAllDocuments();
    owner.reset();
    std::filesystem::remove_all(dir);
    return 0;
}

// Opens generated files as documents and compares, every figure the minimum
// and the median of three runs:
//  - reading a file into a new text (ReadFileText), and into a text that held
//    it before (ReadFileInto, as the folder tools read file after file), with
//    one read() of it into a buffer of its size that was already touched;
//  - opening it as a document with QScintilla alone taking the same bytes
//    (SCI_SETTEXT, undo recording off as the program's open has it);
//  - opening 10 MB on one line with the same bytes broken every 100 bytes,
//    and a key typed at the end of each, until the editor has redrawn; both
//    also with QScintilla alone, which lays out a whole line at once;
//  - switching between two documents (each run the mean of kSwitches) with
//    the opening time, and with QScintilla alone showing two documents of
//    the same bytes in turn in a view of the same size: what a switch cannot
//    go below, since QScintilla's own switch walks every line;
//  - the peak memory of opening 10, 50 and 200 MB, each in a fresh process.
// Usage: bench_documents [megabytes]
//        bench_documents --peak FILE   (one opening, prints its peak in bytes)
#include "base/Documents.h"
#include "base/vopStrings.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "shell/QuorvelF.h"
#include "support/BenchSetup.h"

#include <QApplication>
#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;
constexpr std::size_t kOneLineMegabytes = 10;
constexpr std::size_t kBrokenEvery = 100;
const std::size_t kPeakSizes[] = { 10, 50, 200 };
constexpr int kSwitches = 20;

struct Figure {
    double min = 0, median = 0;
    Figure per(int n) const { return { min / n, median / n }; }
};

template <typename F> Figure measure(F f)
{
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        auto t0 = Clock::now();
        f();
        t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return { t.front(), t[t.size() / 2] };
}

void print(const char* what, Figure f, const char* peer, Figure p, const char* target)
{
    std::printf("%-22s min %9.2f ms  median %9.2f ms   ratio to %s %.2f / %.2f %s\n", what, f.min * 1e3, f.median * 1e3,
        peer, f.min / p.min, f.median / p.median, target);
}

void printPeer(const char* what, Figure f)
{
    std::printf("%-22s min %9.2f ms  median %9.2f ms\n", what, f.min * 1e3, f.median * 1e3);
}

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    long value = 0;
    while (in >> word) {
        if (word == key) {
            in >> value;
            return value;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

std::string makeText(std::size_t megabytes, char seed)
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
    return text;
}

// A minified script: no break at all.
std::string makeOneLine(std::size_t megabytes)
{
    std::string text;
    text.reserve(megabytes << 20);
    for (std::size_t i = 0; text.size() < (megabytes << 20); ++i)
        text += "{\"key\":\"value" + std::to_string(i % 9973) + "\",\"n\":[1,2,3]},";
    text.resize(megabytes << 20);
    return text;
}

std::string brokenEvery(std::string text, std::size_t width)
{
    for (std::size_t i = width - 1; i < text.size(); i += width)
        text[i] = '\n';
    return text;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

// The physical limit of reading a whole file: one read() into memory that
// is already there.
void readOnce(const std::string& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
}

// A key typed, until the view has redrawn.
void typeX(QsciScintillaBase& view)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&view, &key);
    view.viewport()->repaint();
}

struct Program {
    std::string dir;
    StartOptions options;
    QtUserDialogs dialogs { QStringLiteral("bench") };
    std::unique_ptr<TQuorvelF> window;

    explicit Program(const std::string& folder)
        : dir(folder)
    {
        options.appFolder = dir;
        options.settingsFile = dir + "bench.ini";
        window = std::make_unique<TQuorvelF>(options, dialogs);
        window->show();
        QCoreApplication::processEvents();
    }
    Figure open(const std::string& path)
    {
        return measure([&] {
            window->OpenDocument(path);
            QCoreApplication::processEvents();
            window->docs().CloseAllDocuments();
        });
    }
    // A key typed at the end of the document, until the editor has redrawn.
    Figure typeAtEnd(const std::string& path)
    {
        window->OpenDocument(path);
        SourceEditor& e = window->editor();
        e.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QCoreApplication::processEvents();
        const Figure f = measure([&] { typeX(e); });
        window->docs().CloseAllDocuments();
        return f;
    }
};

// One switch, as the mean of kSwitches back and forth.
template <typename F> Figure measureSwitch(F switchOnce)
{
    return measure([&] {
        for (int i = 0; i < kSwitches; ++i)
            switchOnce();
    }).per(kSwitches);
}

// Gives the view the text with undo recording off, as the program's open has it.
void setTextUnrecorded(QsciScintillaBase& view, const std::string& text)
{
    view.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    view.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.c_str());
    view.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
}

// A QScintilla view of the size, font, line-number margin and annotation
// setting of the program's editor, to set beside it.
void makeLike(QsciScintilla& view, const QsciScintilla& like)
{
    view.setUtf8(true);
    view.resize(like.size());
    view.setFont(like.font());
    view.setMarginLineNumbers(0, true);
    view.setMarginWidth(0, like.marginWidth(0));
    // Shown annotations (QScintilla's default) make a switch visit every line.
    view.SendScintilla(
        QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE, like.SendScintilla(QsciScintillaBase::SCI_ANNOTATIONGETVISIBLE));
    view.show();
}

struct Pair {
    Figure open, key;
};

// QScintilla alone taking a text and showing it, and a key typed at its end.
Pair openAndTypeInQScintilla(const std::string& text, const QsciScintilla& like)
{
    QsciScintilla view;
    makeLike(view, like);
    const auto setText = [&] {
        setTextUnrecorded(view, text);
        QCoreApplication::processEvents();
    };
    Pair f;
    f.open = measure([&] {
        setText();
        view.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    });
    setText();
    view.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QCoreApplication::processEvents();
    f.key = measure([&] { typeX(view); });
    return f;
}

// QScintilla alone showing two documents in turn, each at the lines it showed
// before and drawn before the next.
Figure switchInQScintilla(const std::string& first, const std::string& second, const QsciScintilla& like)
{
    QsciScintilla view;
    makeLike(view, like);
    std::vector<long> docs;
    for (const std::string* text : { &first, &second }) {
        docs.push_back(view.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT));
        view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0, reinterpret_cast<void*>(docs.back()));
        setTextUnrecorded(view, *text);
    }
    // The first shown from its start, the second from its end, as in the
    // program's run; the view shows its document's part again after a switch.
    const long lastTop = view.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)
        - view.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long tops[] = { 0, std::max(0L, lastTop) };
    QCoreApplication::processEvents();
    std::size_t shown = 1;
    const Figure f = measureSwitch([&] {
        shown ^= 1;
        view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0, reinterpret_cast<void*>(docs[shown]));
        view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, tops[shown]);
        QCoreApplication::processEvents();
    });
    view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0, static_cast<void*>(nullptr));
    for (const long doc : docs)
        view.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0, reinterpret_cast<void*>(doc));
    return f;
}

// Run in a fresh process: memory freed by an earlier opening would be used
// again and hide the peak.
int peakOfOpening(const std::string& path)
{
    const std::string dir = std::filesystem::path(path).parent_path().string() + "/";
    Program program(dir);
    // Writing 5 there sets the peak back to what is in use now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS:");
    program.window->OpenDocument(path);
    QCoreApplication::processEvents();
    std::printf("%ld\n", (statusKb("VmHWM:") - before) * 1024);
    program.window->docs().CloseAllDocuments();
    return 0;
}

double peakRatio(const char* self, const std::string& parent, std::size_t megabytes, double& median)
{
    // A folder of its own, whose settings name no document to open again.
    const std::string dir = parent + "peak/";
    std::filesystem::create_directories(dir + "user");
    const std::string path = dir + "peak.log";
    const std::string text = makeText(megabytes, 'p');
    writeFile(path, text);
    std::vector<double> ratios;
    for (int i = 0; i < kRuns; ++i) {
        std::filesystem::remove(dir + "bench.ini");
        const std::string command = std::string("'") + self + "' --peak '" + path + "' 2>/dev/null";
        FILE* child = ::popen(command.c_str(), "r");
        long long bytes = 0;
        if (child) {
            if (std::fscanf(child, "%lld", &bytes) != 1)
                bytes = 0;
            ::pclose(child);
        }
        ratios.push_back(double(bytes) / double(text.size()));
    }
    std::filesystem::remove(path);
    std::sort(ratios.begin(), ratios.end());
    median = ratios[ratios.size() / 2];
    return ratios.front();
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareHeadless();
    // The main window holds the web browsers, which need this before the application.
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--peak") == 0)
        return peakOfOpening(argv[2]);
    const std::size_t mb = argc > 1 ? std::size_t(std::atoi(argv[1])) : 50;
    const std::string dir = (std::filesystem::temp_directory_path() / "quorvel-bench-docs").string() + "/";
    std::filesystem::create_directories(dir + "user");
    const std::string a = dir + "a.log", b = dir + "b.log";
    const std::string bytes = makeText(mb, 'a');
    writeFile(a, bytes);
    writeFile(b, makeText(mb, 'b'));
    std::printf("file: %zu bytes, %zu lines\n", bytes.size(), mb * 20000);

    // Reading: ours against one read() into a touched buffer.
    std::vector<char> buffer(bytes.size() + 1, 1);
    const Figure tReadOnce = measure([&] { readOnce(a, buffer); });
    const Figure tRead = measure([&] {
        volatile auto n = vopStrings::ReadFileText(a).size();
        (void)n;
    });
    // As the folder tools read file after file: into the same text again.
    std::string reused;
    vopStrings::ReadFileInto(a, reused);
    const Figure tReadInto = measure([&] { vopStrings::ReadFileInto(a, reused); });

    // QScintilla alone taking the bytes, with undo recording off.
    QsciScintilla plain;
    plain.setUtf8(true);
    plain.resize(800, 600);
    plain.show();
    const Figure tSci = measure([&] {
        setTextUnrecorded(plain, bytes);
        QCoreApplication::processEvents();
        plain.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        plain.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    });

    Program program(dir);
    TQuorvelF& window = *program.window;
    const Figure tOpen = program.open(a);

    // One long line against the same bytes in lines of 100.
    const std::string oneLine = makeOneLine(kOneLineMegabytes);
    const std::string one = dir + "one.js", lines = dir + "lines.js";
    writeFile(one, oneLine);
    writeFile(lines, brokenEvery(oneLine, kBrokenEvery));
    const Figure tLines = program.open(lines);
    const Figure tOne = program.open(one);
    const Figure tKeyLines = program.typeAtEnd(lines);
    const Figure tKeyOne = program.typeAtEnd(one);
    const Pair tOneAlone = openAndTypeInQScintilla(oneLine, window.editor());

    window.OpenDocument(a);
    QCoreApplication::processEvents();
    window.OpenDocument(b);
    window.editor().setCaret(900000, 5);
    QCoreApplication::processEvents();
    int item = 0;
    const Figure tSwitch = measureSwitch([&] {
        window.docs().WindowItemClick(item);
        item ^= 1;
        QCoreApplication::processEvents();
    });
    window.docs().CloseAllDocuments();
    const Figure tSwitchAlone = switchInQScintilla(bytes, makeText(mb, 'b'), window.editor());

    printPeer("one read():", tReadOnce);
    print("ReadFileText:", tRead, "read()", tReadOnce, "(target <= 1.2)");
    print("ReadFileInto, reused:", tReadInto, "read()", tReadOnce, "(target <= 1.2)");
    printPeer("SCI_SETTEXT:", tSci);
    print("OpenDocument:", tOpen, "SCI_SETTEXT", tSci, "(target <= 1.5)");
    print("switch:", tSwitch, "opening", tOpen, "(target < 0.05, under 2 ms)");
    print("switch:", tSwitch, "QScintilla alone", tSwitchAlone, "");
    printPeer("open 10 MB in lines:", tLines);
    print("open 10 MB one line:", tOne, "lines", tLines, "(target <= 3)");
    printPeer("key, lines:", tKeyLines);
    print("key, one line:", tKeyOne, "lines", tKeyLines, "(target under 50 ms)");
    print("open 10 MB one line:", tOne, "QScintilla alone", tOneAlone.open, "");
    print("key, one line:", tKeyOne, "QScintilla alone", tOneAlone.key, "");
    for (const std::size_t size : kPeakSizes) {
        double median = 0;
        const double min = peakRatio(argv[0], dir, size, median);
        std::printf(
            "peak memory %3zu MB:    ratio to file size min %.2f  median %.2f (target <= 2.5)\n", size, min, median);
    }
    program.window.reset();
    std::filesystem::remove_all(dir);
    return 0;
}

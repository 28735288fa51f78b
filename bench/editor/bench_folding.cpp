// Folding a 100,000-line ASP page and typing in it, with the fold margin and
// the other comforts on, against QScintilla's own HTML lexer folding the same
// page in the same run. A probe timer ticking every few milliseconds notes the
// longest gap between its ticks on the user-interface thread while keys are
// typed into the middle of the folded page; "Fold All" is timed on its own,
// since it colours the whole page first.
// Usage: bench_folding DATA_FOLDER [lines]
#include "platform/editor/EditorComfort.h"
#include "platform/editor/SourceEditor.h"
#include "platform/editor/SynMultiSyn.h"
#include "support/BenchSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <Qsci/qscilexerhtml.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using SB = QsciScintillaBase;
constexpr int kTickIntervalMs = 2;
constexpr int kKeyIntervalMs = 15;
constexpr int kTypingMs = 3000;
constexpr int kDefaultLines = 100000;

std::string aspPage(int lines)
{
    const std::string block = "<div class=\"item\">\n"
                              "  <p>Some <b>bold</b> text &amp; a <a href=\"x.asp\">link</a></p>\n"
                              "<% Sub Show(n)\n"
                              "  For i = 1 To n\n"
                              "    If i > 2 Then\n"
                              "      Response.Write \"<li>\" & i & \"</li>\"\n"
                              "    End If\n"
                              "  Next\n"
                              "End Sub %>\n"
                              "</div>\n";
    std::string text;
    for (int n = 0; n < lines; n += 10)
        text += block;
    return text;
}

struct Run {
    double foldAllMs = 0;
    qint64 longestGapMs = 0;
    qint64 slowestKeyMs = 0;
    int keys = 0;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Run measure(SourceEditor& editor, const std::function<void()>& foldAll)
{
    Run r;
    QElapsedTimer t;
    t.start();
    foldAll();
    QCoreApplication::processEvents();
    r.foldAllMs = double(t.nsecsElapsed()) / 1e6;
    // Keys go into the middle of the page, inside a folded block's header line.
    const long middle = editor.SendScintilla(SB::SCI_GETLINECOUNT) / 2;
    long header = middle;
    while (header > 0 && !(editor.SendScintilla(SB::SCI_GETFOLDLEVEL, header) & SB::SC_FOLDLEVELHEADERFLAG))
        --header;
    editor.SendScintilla(SB::SCI_GOTOPOS, editor.SendScintilla(SB::SCI_GETLINEENDPOSITION, header));
    runFor(200);

    QElapsedTimer sinceTick;
    QTimer probe, keys;
    probe.setInterval(kTickIntervalMs);
    QObject::connect(&probe, &QTimer::timeout, [&] { r.longestGapMs = std::max(r.longestGapMs, sinceTick.restart()); });
    keys.setInterval(kKeyIntervalMs);
    const QString typed = QStringLiteral("<b>x</b> (\"y\") ");
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QElapsedTimer key;
        key.start();
        const QChar c = typed[r.keys % typed.size()];
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &press);
        editor.viewport()->repaint();
        r.slowestKeyMs = std::max(r.slowestKeyMs, key.elapsed());
        ++r.keys;
    });
    sinceTick.start();
    probe.start();
    keys.start();
    runFor(kTypingMs);
    keys.stop();
    probe.stop();
    return r;
}

void print(const char* who, const Run& r)
{
    std::printf("%-28s Fold All %8.1f ms; %d keys: longest gap between ticks %3lld ms, slowest key %3lld ms\n", who,
        r.foldAllMs, r.keys, r.longestGapMs, r.slowestKeyMs);
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareHeadless();
    QApplication app(argc, argv);
    const auto data = benchsupport::dataFolder(argc, argv, "bench_folding", "lines");
    if (!data)
        return 2;
    const int lines = argc > 2 ? std::max(10, std::atoi(argv[2])) : kDefaultLines;
    const std::string text = aspPage(lines);

    benchsupport::PageHighlighter highlighters(*data, "vbscript", "<%", "%>");
    TSynMultiSyn& ours = highlighters.multi;

    SourceEditor editor;
    editor.resize(1000, 800);
    editor.show();
    EditorComfort comfort(editor);
    editor.setTextBytes(text);
    editor.useLexer(&ours);
    std::printf("ASP page: %zu bytes, %d lines\n", text.size(), editor.lineCountOfText());
    const Run mine = measure(editor, [&] { comfort.foldAll(); });
    print("ours, every comfort on:", mine);

    // The peer: QScintilla's HTML lexer with its own folding, the comforts off.
    comfort.apply(ComfortSettings { false, false, false, false });
    editor.setTextBytes(text);
    QsciLexerHTML theirs;
    editor.useLexer(&theirs);
    editor.setFolding(QsciScintilla::BoxedTreeFoldStyle, EditorComfort::kFoldMargin);
    const Run peer = measure(editor, [&] {
        editor.SendScintilla(SB::SCI_COLOURISE, 0L, -1L);
        editor.SendScintilla(SB::SCI_FOLDALL, SB::SC_FOLDACTION_CONTRACT);
    });
    print("QScintilla's HTML lexer:", peer);
    std::printf("ratios ours/QScintilla: Fold All %.2f, longest gap %.2f (target: no gap over 16 ms)\n",
        mine.foldAllMs / std::max(0.001, peer.foldAllMs),
        double(mine.longestGapMs) / double(std::max<qint64>(1, peer.longestGapMs)));
    editor.useLexer(nullptr);
    return 0;
}

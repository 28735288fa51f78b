// Colouring speed of the page highlighter (HTML outside, JavaScript between
// script tags, from the default data) against QScintilla's own HTML lexer:
//  - a 20 MB HTML file coloured from top to bottom, both in the same run;
//  - a character typed at the top of a 100,000-line file: the lexing work
//    needed to show one screen again.
// Usage: bench_highlight DATA_FOLDER [megabytes]
#include "platform/editor/SourceEditor.h"
#include "platform/editor/SynMultiSyn.h"
#include "support/BenchSetup.h"

#include <QApplication>
#include <Qsci/qscilexerhtml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string page(std::size_t bytes)
{
    const std::string block
        = "<div class=\"item\" id=\"n1\">\n  <p>Some <b>bold</b> text &amp; an <a href=\"x.htm\">anchor</a></p>\n"
          "  <!-- a comment -->\n  <img src=\"pic.png\" alt=\"picture\" width=\"20\">\n</div>\n"
          "<script type=\"text/javascript\">\n  var total = 0;\n  for (var i = 0; i < 10; i++) { total += i; }\n"
          "  document.write(\"<p>\" + total + \"</p>\"); // done\n</script>\n";
    std::string text;
    text.reserve(bytes + block.size());
    while (text.size() < bytes)
        text += block;
    return text;
}

double colourAll(SourceEditor& e)
{
    e.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0L, 0L);
    auto t = Clock::now();
    e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    return since(t);
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareHeadless();
    QApplication app(argc, argv);
    const auto data = benchsupport::dataFolder(argc, argv, "bench_highlight", "megabytes");
    if (!data)
        return 2;
    const std::size_t mb = argc > 2 ? std::size_t(std::atoi(argv[2])) : 20;

    benchsupport::PageHighlighter highlighters(*data, "javascript", "(?i)<script[^>]*>", "(?i)</script>");
    TSynMultiSyn& ours = highlighters.multi;

    SourceEditor editor;
    editor.resize(900, 700);
    editor.show();
    const std::string text = page(mb << 20);
    editor.setTextBytes(text);
    std::printf("page: %zu bytes, %d lines\n", text.size(), editor.lineCountOfText());

    editor.setLexer(&ours);
    double tOurs = 1e9, tTheirs = 1e9;
    for (int run = 0; run < 3; ++run)
        tOurs = std::min(tOurs, colourAll(editor));
    QsciLexerHTML theirs;
    editor.setLexer(&theirs);
    for (int run = 0; run < 3; ++run)
        tTheirs = std::min(tTheirs, colourAll(editor));
    std::printf("whole page, ours:        %8.1f ms\n", tOurs * 1e3);
    std::printf("whole page, QScintilla:  %8.1f ms   ratio ours/QScintilla %.2f (target <= 1)\n", tTheirs * 1e3,
        tOurs / tTheirs);

    // Typing at the top of 100,000 lines: what must be lexed to show the screen again.
    editor.setLexer(&ours);
    std::string lines = page(1);
    const std::string block = lines;
    const auto perBlock = std::count(block.begin(), block.end(), '\n');
    while (std::count(lines.begin(), lines.end(), '\n') + perBlock <= 100000)
        lines += block;
    editor.setTextBytes(lines);
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    const long screenLines = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    double worst = 0, total = 0;
    const int typed = 50;
    for (int k = 0; k < typed; ++k) {
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 5UL, "x");
        const long end = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, screenLines + 1);
        auto t = Clock::now();
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, end);
        const double s = since(t);
        worst = std::max(worst, s);
        total += s;
    }
    std::printf("typing at the top of %d lines: %.3f ms per screen of %ld lines (worst %.3f ms; target < 1 ms)\n",
        editor.lineCountOfText(), total / typed * 1e3, screenLines, worst * 1e3);
    editor.setLexer(nullptr);
    return 0;
}

// Printing a highlighted page to PDF: the print engine (taking the editor's
// styled text, laying it out and drawing every page) against QScintilla's own
// printer, QsciPrinter, printing the same editor with the same highlighter.
// Usage: bench_printing DATA_FOLDER [lines]
#include "platform/editor/SourceEditor.h"
#include "platform/editor/SynEditPrint.h"
#include "platform/editor/SynMultiSyn.h"
#include "support/BenchSetup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <Qsci/qsciprinter.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string page(int lines)
{
    const char* block[]
        = { "<div class=\"item\" id=\"n1\">", "  <p>Some <b>bold</b> text &amp; an <a href=\"x.htm\">anchor</a></p>",
              "  <!-- a comment -->", "<script type=\"text/javascript\">", "  var total = 0; // a sum",
              "  for (var i = 0; i < 10; i++) { total += i; }", "</script>", "</div>" };
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::string(block[i % 8]) + "\n";
    return text;
}

void pdfPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareHeadless();
    QApplication app(argc, argv);
    const auto data = benchsupport::dataFolder(argc, argv, "bench_printing", "lines");
    if (!data)
        return 2;
    const int lineCount = argc > 2 ? std::atoi(argv[2]) : 10000;

    benchsupport::PageHighlighter highlighters(*data, "javascript", "(?i)<script[^>]*>", "(?i)</script>");
    TSynMultiSyn& highlighter = highlighters.multi;
    SourceEditor editor;
    editor.setTextBytes(page(lineCount));
    editor.useLexer(&highlighter);
    editor.setFontPoints(10);
    const QString folder = QDir::tempPath();

    const auto t0 = Clock::now();
    TSynEditPrint engine;
    engine.Header.Add(QStringLiteral("$TITLE$"), engine.Header.DefaultFont, THFAlignment::Left, 1);
    engine.Footer.Add(QStringLiteral("$PAGENUM$ / $PAGECOUNT$"), engine.Footer.DefaultFont, THFAlignment::Right, 1);
    engine.attach(editor);
    const double tAttach = since(t0);
    QPrinter ours(QPrinter::HighResolution);
    const QString oursFile = folder + QStringLiteral("/bench_printing_ours.pdf");
    pdfPrinter(ours, oursFile);
    const auto t1 = Clock::now();
    if (!engine.Print(ours))
        return 1;
    const double tOurs = since(t1) + tAttach;

    QsciPrinter theirs(QPrinter::HighResolution);
    const QString theirsFile = folder + QStringLiteral("/bench_printing_qsci.pdf");
    pdfPrinter(theirs, theirsFile);
    const auto t2 = Clock::now();
    theirs.printRange(&editor);
    const double tTheirs = since(t2);

    std::printf("%d lines, %d pages (%lld bytes of PDF)\n", editor.lineCountOfText(), engine.PageCount(),
        static_cast<long long>(QFileInfo(oursFile).size()));
    std::printf("ours, taking the styled text: %8.1f ms\n", tAttach * 1e3);
    std::printf("ours, to PDF in all:          %8.1f ms\n", tOurs * 1e3);
    std::printf(
        "QsciPrinter, to PDF:          %8.1f ms   ratio ours/QsciPrinter %.2f\n", tTheirs * 1e3, tOurs / tTheirs);
    QFile::remove(oursFile);
    QFile::remove(theirsFile);
    return 0;
}

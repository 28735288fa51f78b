#include "platform/editor/StyledText.h"
#include "platform/editor/SynEditPrint.h"
#include "platform/editor/SynEditPrintPreview.h"
#include "platform/editor/SynExporters.h"
#include "printing/DPageSetup.h"
#include "printing/DTestPrintPreview.h"
#include "printing/Printing.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <memory>

namespace {

using testsupport::control;

TextStyle look(QColor foreground, bool bold = false, bool italic = false)
{
    TextStyle s;
    s.font = QFont(QStringLiteral("DejaVu Sans Mono"));
    s.font.setPixelSize(13);
    s.font.setBold(bold);
    s.font.setItalic(italic);
    s.foreground = foreground;
    s.background = Qt::white;
    return s;
}

// Two lines: a keyword (style 1, bold navy) and text with the characters that
// need escaping, in style 0 and a comment style 2 (italic green).
StyledText sample()
{
    StyledText t;
    t.defaultStyle = look(Qt::black);
    t.styles = { look(Qt::black), look(QColor(0, 0, 0x80), true), look(QColor(0, 0x80, 0), false, true) };
    auto line = [](std::string bytes, std::vector<std::uint8_t> styles) { return StyledText::Line { bytes, styles }; };
    t.lines.push_back(line("if a<b", { 1, 1, 0, 0, 0, 0 }));
    t.lines.push_back(line("{\\&\"}\t\xC3\xA9\xE2\x82\xAC\xFF\x01", { 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    return t;
}

// A byte that is no character (no valid UTF-8) is shown as U+FFFD, never as
// the Latin-1 character of its value.
TEST(Exporters, HtmlWritesAPageWithOneClassPerLookAndEveryByteShown)
{
    TSynExporterHTML html;
    html.Font = QFont(QStringLiteral("Courier New"));
    html.Font.setPixelSize(17);
    const std::string expected
        = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Untitled</title>\n"
          "<style>\nbody { background-color: #FFFFFF; }\n"
          "pre { font-family: 'Courier New', monospace; font-size: medium; color: #000000; }\n"
          ".s1 { color: #000080; font-weight: bold; }\n"
          ".s2 { color: #008000; font-style: italic; }\n"
          "</style>\n</head>\n<body>\n<pre>"
          "<span class=\"s1\">if</span> a&lt;b\n"
          "<span class=\"s2\">{\\&amp;&quot;}</span>\t\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xE2\x90\x81"
          "</pre>\n</body>\n</html>\n";
    EXPECT_EQ(html.ExportAll(sample()), expected);
}

TEST(Exporters, RtfWritesAColourTableAndEscapesBracesBackslashesAndUnicode)
{
    TSynExporterRTF rtf;
    rtf.Font = QFont(QStringLiteral("Courier New"));
    rtf.Font.setPixelSize(17);
    const std::string expected
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
          "{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}\n"
          "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red0\\green128\\blue0;}\n"
          "{\\info{\\title Untitled}}\n"
          "\\pard\\plain\\f0\\fs26\n"
          "{\\cf2\\b if}{\\cf1  a<b}\\par\n"
          "{\\cf3\\i \\{\\\\&\"\\}}{\\cf1 \\tab \\u233?\\u8364?\\u-3?\\u9217?}\n}\n";
    EXPECT_EQ(rtf.ExportAll(sample()), expected);
    // Characters beyond 16 bits go as a pair of surrogates, each a signed number.
    EXPECT_NE(rtf.ExportAll(StyledText::plain("\xF0\x9F\x98\x80", look(Qt::black))).find("\\u-10179?\\u-8704?"),
        std::string::npos);
}

// ---------------------------------------------------------------- the print engine

std::string lines(int count, const std::string& prefix = "line ")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + "\r\n";
    return text;
}

std::unique_ptr<TSynEditPrint> engineFor(const std::string& text)
{
    auto engine = std::make_unique<TSynEditPrint>();
    engine->Font = look(Qt::black).font;
    engine->setText(StyledText::plain(text, look(Qt::black)));
    return engine;
}

TEST(SynEditPrint, PagesHoldWhatFitsBetweenTheMarginsAndFollowEachOther)
{
    auto engine = engineFor(lines(1000));
    const int perPage = engine->LinesPerPage();
    EXPECT_EQ(engine->PageCount(), (1000 + perPage - 1) / perPage);
    // A 13-pixel font has a line of 4 to 6 mm: 247 mm of a 297 mm page hold 40 to 60 lines.
    EXPECT_GT(perPage, 40);
    EXPECT_LT(perPage, 65);
    for (int page = 1; page <= engine->PageCount(); ++page)
        EXPECT_EQ(engine->firstLineOfPage(page), (page - 1) * perPage);

    // Half the room gives half the lines, whatever the unit it is set in.
    const double room = 297 - engine->Margins.Top - engine->Margins.Bottom;
    engine->Margins.setUnitSystem(TUnitSystem::Inches);
    engine->Margins.Bottom += room / 2 / 25.4;
    engine->UpdatePages();
    EXPECT_NEAR(engine->LinesPerPage(), perPage / 2, 1);

    // A header taller than the top margin pushes the text down.
    auto withHeader = engineFor(lines(10));
    withHeader->Header.Add(QStringLiteral("h"), withHeader->Header.DefaultFont, THFAlignment::Left, 1);
    withHeader->Margins.Header = withHeader->Margins.Top + 50;
    withHeader->UpdatePages();
    EXPECT_LT(withHeader->LinesPerPage(), perPage - 5);
}

TEST(SynEditPrint, LongLinesWrapAtABlankOrAreCutWhenWrapIsOff)
{
    const std::string word = "abcdefghi ";
    std::string longLine;
    for (int i = 0; i < 60; ++i)
        longLine += word;
    auto engine = engineFor(longLine + "\r\n" + lines(5));
    engine->Wrap = false;
    engine->UpdatePages();
    const int perPage = engine->LinesPerPage();
    engine->Margins.Bottom = 297 - engine->Margins.Top - 1; // room for a handful of rows
    engine->UpdatePages();
    const int pagesCut = engine->PageCount();
    engine->Wrap = true;
    engine->UpdatePages();
    EXPECT_GT(engine->PageCount(), pagesCut) << perPage;
}

TEST(SynEditPrint, MacrosAreReplacedForEachPage)
{
    auto engine = engineFor(lines(200));
    engine->Title = QStringLiteral("/home/u/page.htm");
    engine->PrintTime = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    engine->UpdatePages();
    ASSERT_GE(engine->PageCount(), 3);
    const QLocale locale;
    const QString text = QStringLiteral("$TITLE$: page $PAGENUM$ of $pagecount$, $DATE$ $TIME$");
    for (int page : { 1, 3 })
        EXPECT_EQ(engine->expandMacros(text, page),
            QStringLiteral("/home/u/page.htm: page %1 of %2, %3 %4")
                .arg(page)
                .arg(engine->PageCount())
                .arg(locale.toString(QDate(2024, 3, 9), QLocale::ShortFormat),
                    locale.toString(QTime(14, 5), QLocale::ShortFormat)));
}

// The page drawn at 100 dots an inch.
QImage render(const TSynEditPrint& engine, int page)
{
    constexpr double kDpi = 100;
    const QSizeF size = engine.pageSize() * kDpi / TSynEditPrint::kLayoutDpi;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(kDpi / TSynEditPrint::kLayoutDpi, kDpi / TSynEditPrint::kLayoutDpi);
    engine.PaintPage(p, page);
    return image;
}

// Dark pixels in a part of the image, and their mean x.
std::pair<int, double> ink(const QImage& image, QRect area)
{
    int count = 0;
    double x = 0;
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx)
            if (qGray(image.pixel(xx, yy)) < 128) {
                ++count;
                x += xx;
            }
    return { count, count ? x / count : 0 };
}

TEST(SynEditPrint, ABoldLeftHeaderLineIsPrintedBoldAtTheLeft)
{
    auto inkOfHeader = [](bool bold) {
        auto engine = engineFor(lines(3));
        engine->Header.FrameTypes = 0;
        QFont font = engine->Header.DefaultFont;
        font.setBold(bold);
        engine->Header.Add(QStringLiteral("HEADER LINE"), font, THFAlignment::Left, 1);
        engine->UpdatePages();
        const QImage page = render(*engine, 1);
        // The header lies above 15 mm from the top.
        return ink(page, QRect(0, 0, page.width(), int(15 / 25.4 * 100)));
    };
    const auto [regular, regularX] = inkOfHeader(false);
    const auto [bold, boldX] = inkOfHeader(true);
    EXPECT_GT(regular, 50);
    EXPECT_GT(bold, regular * 1.2);
    EXPECT_LT(boldX, 827 / 3) << "left-aligned";
}

// ---------------------------------------------------------------- printing to PDF

bool havePoppler()
{
    return std::system("pdftotext -v >/dev/null 2>&1") == 0;
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

TEST(SynEditPrint, PrintsToPdfPageByPageWithHeaderAndLineNumbers)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    testsupport::TempDir dir;
    auto engine = engineFor(lines(120, "text "));
    engine->LineNumbers = true;
    engine->Footer.Add(
        QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$"), engine->Footer.DefaultFont, THFAlignment::Right, 1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(engine->Print(printer));
    const int perPage = engine->LinesPerPage();
    const int pages = engine->PageCount();
    ASSERT_GE(pages, 2);
    EXPECT_NE(run("pdfinfo " + dir.file("out.pdf") + " | tr -s ' '").find("Pages: " + std::to_string(pages) + "\n"),
        std::string::npos);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page)
            + " " + dir.file("out.pdf") + " -");
        const int first = (page - 1) * perPage + 1;
        EXPECT_NE(text.find(std::to_string(first) + " text " + std::to_string(first)), std::string::npos) << text;
        EXPECT_NE(text.find("Page " + std::to_string(page) + " of " + std::to_string(pages)), std::string::npos);
        if (page < pages)
            EXPECT_EQ(text.find("text " + std::to_string(first + perPage) + "\n"), std::string::npos);
    }
}

TEST(Preview, ClicksZoomInToTheRealSizeThenDoubleAndOtherButtonsHalve)
{
    struct Case {
        TSynPreviewScale mode;
        int percent;
        Qt::MouseButton button;
        int expected;
    };
    const Case cases[] = {
        { TSynPreviewScale::WholePage, 37, Qt::LeftButton, 100 },
        { TSynPreviewScale::Percent, 100, Qt::LeftButton, 200 },
        { TSynPreviewScale::Percent, 200, Qt::LeftButton, 400 },
        { TSynPreviewScale::Percent, 400, Qt::LeftButton, 400 },
        { TSynPreviewScale::PageWidth, 130, Qt::LeftButton, 260 },
        { TSynPreviewScale::Percent, 400, Qt::RightButton, 200 },
        { TSynPreviewScale::Percent, 25, Qt::RightButton, 25 },
        { TSynPreviewScale::Percent, 75, Qt::MiddleButton, 37 },
        { TSynPreviewScale::WholePage, 30, Qt::RightButton, 25 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomAfterClick(c.mode, c.percent, c.button), c.expected) << c.percent;
}

// ---------------------------------------------------------------- the window's commands

class Printing : public testsupport::MainWindowFixture {
protected:
    Printing()
    {
        app.write("highlighters/html.ini",
            "[Key]\nStyle=bold\nForeground=$800000\n[Comment]\nStyle=italic\nForeground=$008000\n"
            "[CommentStyle]\nhtml=1\n[Keywords]\nBODY\n");
        app.write("highlighters/js.ini", "[Key]\nStyle=bold\nForeground=$0000FF\n[Keywords]\nVAR\n");
        app.write("user/extensions.txt", ".htm=html,js,<script>,</script>\r\n");
    }
    TPrinting& printing() { return *window->printing; }
    void trigger(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
    // Opens a highlighted page.
    void openPage(const std::string& text)
    {
        app.write("doc/page.htm", text);
        window->OpenDocument(app.file("doc/page.htm"));
    }
};

TEST_F(Printing, ExportWritesTheHighlightedTextUnderTheExportersExtension)
{
    start();
    openPage("<body> <!-- note -->\r\n<script>var x</script>\r\n");
    dialogs.expectSaveFile(app.file("out/page.htm"));
    app.mkdir("out");
    trigger("ExportasHTML1");
    EXPECT_FALSE(app.exists("out/page.htm"));
    const std::string html = app.read("out/page.html");
    EXPECT_NE(html.find(".s2 { color: #000080; font-weight: bold; }"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;<span class=\"s2\">body</span>&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("</span>&gt; &lt;!-- note --&gt;\n"), std::string::npos) << html;
    EXPECT_NE(html.find("<span class=\"s14\">var</span>"), std::string::npos) << html;

    dialogs.expectSaveFile(app.file("out/page"));
    trigger("ExportasRTF1");
    const std::string rtf = app.read("out/page.rtf");
    EXPECT_NE(rtf.find("\\red0\\green0\\blue128;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\b body}"), std::string::npos) << rtf;
    EXPECT_EQ(app.read("doc/page.htm"), "<body> <!-- note -->\r\n<script>var x</script>\r\n");
}

TEST_F(Printing, ExportShowsAWindows1252PageWithItsOwnCharacters)
{
    start();
    openPage("<body>\x80 \x93q\x94 \x97</body>\r\n");
    app.mkdir("out");
    dialogs.expectSaveFile(app.file("out/page"));
    trigger("ExportasHTML1");
    const std::string html = app.read("out/page.html");
    EXPECT_NE(html.find("\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94"), std::string::npos) << html;
    dialogs.expectSaveFile(app.file("out/page"));
    trigger("ExportasRTF1");
    const std::string rtf = app.read("out/page.rtf");
    for (const char* character : { "{\\cf1 \\u8364?}", "\\u8220?q\\u8221?", "{\\cf1 \\u8212?}" })
        EXPECT_NE(rtf.find(character), std::string::npos) << character << " in " << rtf;
}

TEST_F(Printing, ExportNeverOverwritesTheOpenDocumentNorAFileTheUserDidNotNameUnasked)
{
    start();
    openPage("<body>\r\n");
    app.write("doc/page.html", "keep");
    dialogs.expectSaveFile(app.file("doc/page.htm"));
    dialogs.expectConfirm("page.html already exists", DialogAnswer::No);
    trigger("ExportasHTML1");
    EXPECT_EQ(app.read("doc/page.html"), "keep");

    dialogs.expectSaveFile(app.file("doc/page.html"));
    trigger("ExportasHTML1");
    EXPECT_NE(app.read("doc/page.html").find("<!DOCTYPE html>"), std::string::npos) << "the name chosen is written";

    window->OpenDocument(app.file("doc/page.html"));
    dialogs.expectSaveFile(app.file("doc/page.html"));
    dialogs.expectError("is open in the editor");
    trigger("ExportasHTML1");
    EXPECT_EQ(app.read("doc/page.htm"), "<body>\r\n");
}

TEST_F(Printing, PageSetupHeaderAndFooterBoxesShowALineWhole)
{
    start();
    dialogs.expectModal(
        "Page Setup",
        [](QDialog& d) {
            auto& dlg = static_cast<TPageSetupDlg&>(d);
            dlg.show();
            dlg.PageControl1->setCurrentIndex(1);
            for (THFControls* block : { &dlg.header, &dlg.footer })
                for (QTextEdit* box : block->boxes)
                    box->setPlainText(QStringLiteral("Page $PAGENUM$ of $PAGECOUNT$"));
            QApplication::processEvents();
            for (THFControls* block : { &dlg.header, &dlg.footer })
                for (QTextEdit* box : block->boxes)
                    EXPECT_LE(box->document()->size().width(), box->viewport()->width())
                        << box->objectName().toStdString();
            // Nothing squeezed below its size, nothing over another control.
            for (QWidget* control : dlg.findChildren<QWidget*>())
                if (control->isVisible())
                    EXPECT_GE(control->width(), std::max(control->minimumWidth(), control->minimumSizeHint().width()))
                        << control->objectName().toStdString() << " " << control->metaObject()->className();
            dlg.hide();
        },
        false);
    trigger("PageSetup1");
}

TEST_F(Printing, PageSetupConvertsUnitsAndTakesTheHeaderWithItsFonts)
{
    start();
    dialogs.expectModal(
        "Page Setup",
        [](QDialog& d) {
            auto& dlg = static_cast<TPageSetupDlg&>(d);
            EXPECT_EQ(dlg.marginEdits[0]->text(), "25");
            dlg.CBUnits->setCurrentIndex(1);
            EXPECT_EQ(dlg.marginEdits[0]->text(), "2.5");
            EXPECT_EQ(dlg.marginEdits[7]->text(), "0.05");
            dlg.marginEdits[1]->setText("3");
            dlg.CBLineNumbers->setChecked(true);
            // Typed into the left header box, the first line made bold from the tool bar.
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            QTextEdit* left = dlg.header.boxes[0];
            left->setFocus();
            QApplication::processEvents();
            left->insertPlainText("First $PAGENUM$");
            left->textCursor().insertBlock();
            left->insertPlainText("second");
            left->moveCursor(QTextCursor::Start);
            QAction* bold = dlg.findChild<QAction*>(QStringLiteral("BoldCmd"));
            ASSERT_TRUE(bold->isEnabled());
            bold->trigger();
            dlg.findChild<QAction*>(QStringLiteral("TitleCmd"))->trigger();
            dlg.footer.boxes[2]->setPlainText("right");
            dlg.hide();
        },
        true);
    trigger("PageSetup1");
    const TSynEditPrint& e = printing().SynEditPrint;
    EXPECT_EQ(e.Margins.UnitSystem, TUnitSystem::cm);
    EXPECT_DOUBLE_EQ(e.Margins.Left, 2.5);
    EXPECT_DOUBLE_EQ(e.Margins.Right, 3);
    EXPECT_TRUE(e.LineNumbers);
    ASSERT_EQ(e.Header.Items.size(), 2u);
    EXPECT_EQ(e.Header.Items[0].Text, "$TITLE$First $PAGENUM$");
    EXPECT_TRUE(e.Header.Items[0].Font.bold());
    EXPECT_EQ(e.Header.Items[0].Alignment, THFAlignment::Left);
    EXPECT_EQ(e.Header.Items[0].LineNumber, 1);
    EXPECT_FALSE(e.Header.Items[1].Font.bold());
    EXPECT_EQ(e.Header.Items[1].LineNumber, 2);
    ASSERT_EQ(e.Footer.Items.size(), 1u);
    EXPECT_EQ(e.Footer.Items[0].Alignment, THFAlignment::Right);

    // Opened again, the window shows what was taken; a bad number stops the
    // margins from there on, and Cancel changes nothing.
    dialogs.expectModal(
        "Page Setup",
        [](QDialog& d) {
            auto& dlg = static_cast<TPageSetupDlg&>(d);
            EXPECT_EQ(dlg.header.boxes[0]->toPlainText(), "$TITLE$First $PAGENUM$\nsecond");
            EXPECT_EQ(dlg.CBUnits->currentIndex(), 1);
            dlg.marginEdits[0]->setText("4");
            dlg.marginEdits[2]->setText("abc");
            dlg.marginEdits[3]->setText("9");
            dlg.CBWrap->setChecked(false);
        },
        true);
    dialogs.expectError("Invalid number!");
    trigger("PageSetup1");
    EXPECT_DOUBLE_EQ(e.Margins.Left, 4);
    EXPECT_DOUBLE_EQ(e.Margins.Bottom, 2.5) << "not taken after the bad one";
    EXPECT_FALSE(e.Wrap) << "the other settings are taken";

    dialogs.expectModal(
        "Page Setup", [](QDialog& d) { static_cast<TPageSetupDlg&>(d).marginEdits[0]->setText("7"); }, false);
    trigger("PageSetup1");
    EXPECT_DOUBLE_EQ(e.Margins.Left, 4);
}

TEST_F(Printing, PreviewMovesBetweenPagesZoomsByClicksAndPrintsToPdf)
{
    start();
    openPage(lines(300, "<body> "));
    const std::string pdf = app.file("out.pdf");
    dialogs.expectModal(
        "Print Preview",
        [&](QDialog& d) {
            auto& dlg = static_cast<TTestPrintPreviewDlg&>(d);
            dlg.resize(800, 600);
            dlg.show();
            TSynEditPrintPreview* preview = dlg.SynEditPrintPreview;
            const int pages = preview->PageCount();
            ASSERT_GE(pages, 3);
            EXPECT_EQ(dlg.statusPanels[1]->text(), " Page: 1");
            dlg.NextCmd->trigger();
            dlg.NextCmd->trigger();
            EXPECT_EQ(dlg.statusPanels[1]->text(), " Page: 3");
            dlg.LastCmd->trigger();
            dlg.NextCmd->trigger();
            EXPECT_EQ(preview->PageNumber(), pages);
            dlg.FirstCmd->trigger();
            dlg.PrevCmd->trigger();
            EXPECT_EQ(preview->PageNumber(), 1);

            EXPECT_EQ(preview->ScaleMode(), TSynPreviewScale::WholePage);
            auto click = [&](Qt::MouseButton b) { QTest::mouseClick(preview->viewport(), b); };
            std::vector<int> seen;
            for (Qt::MouseButton b :
                { Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::RightButton }) {
                click(b);
                seen.push_back(preview->ScalePercent());
            }
            EXPECT_EQ(seen, (std::vector<int> { 100, 200, 400, 400, 200 }));
            dlg.ZoomTo(25);
            click(Qt::RightButton);
            EXPECT_EQ(preview->ScalePercent(), 25);
            dlg.ZoomCmd->trigger();
            EXPECT_EQ(preview->ScaleMode(), TSynPreviewScale::WholePage);
            dlg.ZoomTo(-2);
            EXPECT_EQ(preview->ScaleMode(), TSynPreviewScale::PageWidth);

            EXPECT_EQ(dlg.PrintCmd->toolTip().left(5), "Print");
            dlg.PrintCmd->trigger();
            dlg.hide();
        },
        false);
    dialogs.expectPrinter(
        [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
        },
        true);
    trigger("PrintPreview1");
    EXPECT_EQ(printing().SynEditPrint.Title.toStdString(), app.file("doc/page.htm"));
    ASSERT_TRUE(app.exists("out.pdf"));
    if (!havePoppler())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    EXPECT_NE(run("pdftotext -l 1 " + pdf + " -").find("<body> 1"), std::string::npos);
}

} // namespace

namespace {

TEST_F(Printing, APrinterThatCannotStartIsReportedAndCancellingPrintsNothing)
{
    start();
    openPage("<body>\r\n");
    auto printOnce = [&](bool accept) {
        dialogs.expectModal(
            "Print Preview", [](QDialog& d) { static_cast<TTestPrintPreviewDlg&>(d).PrintCmd->trigger(); }, false);
        dialogs.expectPrinter(
            [&](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(QString::fromStdString(app.file("missing/folder/out.pdf")));
            },
            accept);
        if (accept)
            dialogs.expectError("Cannot print on " + app.file("missing/folder/out.pdf"));
        trigger("PrintPreview1");
    };
    printOnce(false);
    printOnce(true);
    EXPECT_FALSE(app.exists("missing"));
}

} // namespace

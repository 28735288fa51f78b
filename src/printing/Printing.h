#pragma once
// Printing and export: the print settings and engine, the exporters, the
// "Page Setup" and "Print Preview" windows and the four commands of the File
// menu that use them. None of the settings is kept between runs.
#include "platform/editor/SynEditPrint.h"
#include "platform/editor/SynExporters.h"

#include <QObject>

#include <memory>
#include <string>

class QPrinter;
class TPageSetupDlg;
class TTestPrintPreviewDlg;
class Workbench;

class TPrinting : public QObject {
    Q_OBJECT
public:
    explicit TPrinting(Workbench& workbench);
    ~TPrinting() override;

    TSynEditPrint SynEditPrint;
    TSynExporterHTML exphtml;
    TSynExporterRTF exprtf;
    // Side windows, made hidden with the main window.
    TPageSetupDlg* PageSetupDlg = nullptr;
    TTestPrintPreviewDlg* TestPrintPreviewDlg = nullptr;

    void ExportasHTML1Click();
    void ExportasRTF1Click();
    void PageSetup1Click();
    void PrintPreview1Click();
    // Asks for a printer (or a PDF file) and prints the attached text on it.
    void PrintDocument();
    // The printer the pages are laid out for.
    QPrinter& printer() { return *printer_; }

private:
    void exportWith(const TSynExporter& exporter);
    // Gives the print engine the editor's text, font and highlighter.
    void attachEditor();

    Workbench& w_;
    std::unique_ptr<QPrinter> printer_;
};

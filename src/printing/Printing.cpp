#include "printing/Printing.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "printing/DPageSetup.h"
#include "printing/DTestPrintPreview.h"

#include <QPageLayout>
#include <QPrinter>

#include <filesystem>

namespace {

// The exporters' text: "Courier New" 17 pixels high, on the window colour.
constexpr int kExportFontPixels = 17;

// The print settings the program starts with, in millimetres.
struct DesignedMargin {
    int index;
    double value;
};
constexpr DesignedMargin kDesignedMargins[] = {
    { 0, 25 }, // left
    { 1, 15 }, // right
    { 2, 25 }, // top
    { 3, 25 }, // bottom
    { 5, 15 }, // header
    { 6, 15 }, // footer
    { 7, 0.5 }, // header/footer internal margin
    { 8, 2 }, // header/footer text indent, left
    { 9, 2 }, // and right
};

std::string withExtension(const std::string& path, const std::string& extension)
{
    return path.substr(0, path.size() - paths::ExtractFileExt(path).size()) + extension;
}

} // namespace

TPrinting::TPrinting(Workbench& workbench)
    : w_(workbench)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    SynEditPrint.Margins.UnitSystem = TUnitSystem::mm;
    for (const DesignedMargin& m : kDesignedMargins)
        SynEditPrint.Margins.value(m.index) = m.value;
    SynEditPrint.TabWidth = 8;
    SynEditPrint.Color = Qt::white;
    for (TSynExporter* e : { static_cast<TSynExporter*>(&exphtml), static_cast<TSynExporter*>(&exprtf) }) {
        e->Color = QPalette().color(QPalette::Base);
        e->Font = SourceEditor::courierNew();
        e->Font.setPixelSize(kExportFontPixels);
        e->Title = QStringLiteral("Untitled");
        e->UseBackground = false;
    }
    exphtml.FontSize = 3;

    PageSetupDlg = new TPageSetupDlg(w_, &w_.mainWindow());
    TestPrintPreviewDlg = new TTestPrintPreviewDlg(w_, &w_.mainWindow());
    TestPrintPreviewDlg->printDocument = [this] { PrintDocument(); };

    const std::pair<const char*, void (TPrinting::*)()> commands[] = {
        { "ExportasHTML1", &TPrinting::ExportasHTML1Click },
        { "ExportasRTF1", &TPrinting::ExportasRTF1Click },
        { "PageSetup1", &TPrinting::PageSetup1Click },
        { "PrintPreview1", &TPrinting::PrintPreview1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, handler = handler] { (this->*handler)(); });
}

TPrinting::~TPrinting() = default;

void TPrinting::exportWith(const TSynExporter& exporter)
{
    FileDialogRequest request;
    request.title = "Save As";
    request.folder = paths::ExtractFileDir(w_.docs().currentFileName());
    request.filter = exporter.DefaultFilter();
    const auto chosen = w_.dialogs().saveFileName(request);
    if (!chosen)
        return;
    const std::string path = withExtension(*chosen, exporter.DefaultExtension());
    // The export never takes the place of a document being edited, and a
    // file the user did not name is overwritten only when the user agrees.
    if (w_.docs().IndexOf(path) >= 0)
        throw QuorvelError(path + " is open in the editor");
    std::error_code ec;
    if (path != *chosen && std::filesystem::exists(path, ec)
        && w_.dialogs().confirm(path + " already exists. Do you want to overwrite it?") != DialogAnswer::Yes)
        return;
    vopStrings::WriteFileText(path, exporter.ExportAll(StyledText::fromEditor(w_.editor())));
}

void TPrinting::ExportasHTML1Click()
{
    exportWith(exphtml);
}

void TPrinting::ExportasRTF1Click()
{
    exportWith(exprtf);
}

void TPrinting::PageSetup1Click()
{
    PageSetupDlg->SetOptions(SynEditPrint);
    if (w_.dialogs().showModal(*PageSetupDlg))
        PageSetupDlg->GetOptions(SynEditPrint);
}

void TPrinting::attachEditor()
{
    SynEditPrint.PaperSize = printer_->pageLayout().fullRect(QPageLayout::Millimeter).size();
    SynEditPrint.attach(w_.editor());
    SynEditPrint.Title = QString::fromStdString(w_.docs().currentFileName());
}

void TPrinting::PrintPreview1Click()
{
    attachEditor();
    // Giving the preview the engine lays the pages out and shows the first.
    TestPrintPreviewDlg->SynEditPrintPreview->setSynEditPrint(&SynEditPrint);
    TestPrintPreviewDlg->updatePrintHint();
    TestPrintPreviewDlg->setWindowState(Qt::WindowMaximized);
    w_.dialogs().showModal(*TestPrintPreviewDlg);
}

void TPrinting::PrintDocument()
{
    printer_->setFromTo(0, 0);
    if (!w_.dialogs().selectPrinter(*printer_))
        return;
    if (!SynEditPrint.Print(*printer_)) {
        const QString target
            = printer_->outputFileName().isEmpty() ? printer_->printerName() : printer_->outputFileName();
        throw QuorvelError("Cannot print on " + target.toStdString());
    }
    // The pages are laid out for the paper chosen.
    TestPrintPreviewDlg->SynEditPrintPreview->UpdatePreview();
}

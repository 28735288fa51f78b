#include "printing/DTestPrintPreview.h"

#include "base/Workbench.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWholePageTag = -1;
constexpr int kPageWidthTag = -2;
constexpr int kRealSize = 100;
constexpr int kLeastPercent = 25;
constexpr int kMostPercent = 400;
constexpr int kPanel0Width = 400;
constexpr int kPanel1Width = 100;

struct ZoomEntry {
    const char* caption;
    int tag;
};
constexpr ZoomEntry kZoomEntries[] = {
    { "Whole page", kWholePageTag },
    { "Page width", kPageWidthTag },
    { "25%", 25 },
    { "50%", 50 },
    { "100%", 100 },
    { "200%", 200 },
    { "400%", 400 },
};

const char* const kHintProperty = "longHint";

} // namespace

int ZoomAfterClick(TSynPreviewScale mode, int percent, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return mode == TSynPreviewScale::WholePage ? kRealSize : std::min(2 * percent, kMostPercent);
    return std::max(percent / 2, kLeastPercent);
}

QString TTestPrintPreviewDlg::longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TTestPrintPreviewDlg::TTestPrintPreviewDlg(Workbench& workbench, QWidget* parent)
    : QDialog(parent)
    , w_(workbench)
{
    setObjectName(QStringLiteral("TestPrintPreviewDlg"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FirstCmd = addCommand("FirstCmd", "First", QStringLiteral("First|Go to first page"), QKeySequence("Alt+F"));
    PrevCmd = addCommand("PrevCmd", "Previous", QStringLiteral("Previous|Go to previous page"), QKeySequence("Alt+P"));
    NextCmd = addCommand("NextCmd", "Next", QStringLiteral("Next|Go to next page"), QKeySequence("Alt+N"));
    LastCmd = addCommand("LastCmd", "Last", QStringLiteral("Last|Go to last page"), QKeySequence("Alt+L"));
    ToolBar1->addSeparator();
    ZoomCmd = addCommand("ZoomCmd", "Zoom", QStringLiteral("Zoom|Zoom In/Out"), QKeySequence("Alt+Z"));
    ToolBar1->addSeparator();
    PrintCmd = addCommand("PrintCmd", "Print", QStringLiteral("Print|Print the document"), QKeySequence("Ctrl+P"));
    ToolBar1->addSeparator();
    CloseCmd = addCommand("CloseCmd", "Close", QStringLiteral("Close|Close Print Preview"), QKeySequence("Alt+C"));
    const std::pair<QAction*, const char*> icons[]
        = { { FirstCmd, "go-first" }, { PrevCmd, "go-previous" }, { NextCmd, "go-next" }, { LastCmd, "go-last" },
              { ZoomCmd, "zoom-fit-best" }, { PrintCmd, "document-print" }, { CloseCmd, "window-close" } };
    for (const auto& [action, icon] : icons)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));

    ZoomMenu = new QMenu(this);
    ZoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
    for (const ZoomEntry& e : kZoomEntries) {
        QAction* a = ZoomMenu->addAction(QString::fromLatin1(e.caption));
        a->setData(e.tag);
        connect(a, &QAction::triggered, this, [this, tag = e.tag] { ZoomTo(tag); });
    }
    if (auto* zoomButton = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(ZoomCmd))) {
        zoomButton->setMenu(ZoomMenu);
        zoomButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    layout->addWidget(ToolBar1);

    SynEditPrintPreview = new TSynEditPrintPreview(this);
    SynEditPrintPreview->setObjectName(QStringLiteral("SynEditPrintPreview"));
    SynEditPrintPreview->viewport()->setMouseTracking(true);
    SynEditPrintPreview->viewport()->installEventFilter(this);
    layout->addWidget(SynEditPrintPreview, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[] = { kPanel0Width, kPanel1Width };
    for (int i = 0; i < 2; ++i) {
        statusPanels[i] = new QLabel(StatusBar1);
        statusPanels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(statusPanels[i]);
    }
    layout->addWidget(StatusBar1);

    connect(FirstCmd, &QAction::triggered, SynEditPrintPreview, &TSynEditPrintPreview::FirstPage);
    connect(PrevCmd, &QAction::triggered, SynEditPrintPreview, &TSynEditPrintPreview::PreviousPage);
    connect(NextCmd, &QAction::triggered, SynEditPrintPreview, &TSynEditPrintPreview::NextPage);
    connect(LastCmd, &QAction::triggered, SynEditPrintPreview, &TSynEditPrintPreview::LastPage);
    connect(ZoomCmd, &QAction::triggered, this, [this] { ZoomTo(kWholePageTag); });
    connect(PrintCmd, &QAction::triggered, this, [this] {
        if (printDocument)
            w_.runCommand(printDocument);
    });
    connect(CloseCmd, &QAction::triggered, this, &QDialog::reject);
    connect(SynEditPrintPreview, &TSynEditPrintPreview::PreviewPage, this,
        [this](int page) { statusPanels[1]->setText(QStringLiteral(" Page: ") + QString::number(page)); });
    connect(SynEditPrintPreview, &TSynEditPrintPreview::mouseClicked, this,
        [this](Qt::MouseButton button) { SynEditPrintPreviewMouseDown(button); });
}

QAction* TTestPrintPreviewDlg::addCommand(
    const char* name, const char* caption, const QString& hint, const QKeySequence& key)
{
    QAction* a = ToolBar1->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    setHint(a, hint);
    if (QWidget* button = ToolBar1->widgetForAction(a)) {
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
        button->installEventFilter(this);
    }
    return a;
}

void TTestPrintPreviewDlg::setHint(QAction* action, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(longHint(hint));
    action->setProperty(kHintProperty, longHint(hint));
}

bool TTestPrintPreviewDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        QString hint;
        if (auto* button = qobject_cast<QToolButton*>(watched); button && button->defaultAction())
            hint = button->defaultAction()->property(kHintProperty).toString();
        statusPanels[0]->setText(QStringLiteral("  ") + hint);
    }
    return QDialog::eventFilter(watched, event);
}

void TTestPrintPreviewDlg::ZoomTo(int tag)
{
    if (tag == kWholePageTag)
        SynEditPrintPreview->setScaleMode(TSynPreviewScale::WholePage);
    else if (tag == kPageWidthTag)
        SynEditPrintPreview->setScaleMode(TSynPreviewScale::PageWidth);
    else
        SynEditPrintPreview->setScalePercent(tag);
}

void TTestPrintPreviewDlg::SynEditPrintPreviewMouseDown(Qt::MouseButton button)
{
    SynEditPrintPreview->setScalePercent(
        ZoomAfterClick(SynEditPrintPreview->ScaleMode(), SynEditPrintPreview->ScalePercent(), button));
}

void TTestPrintPreviewDlg::updatePrintHint()
{
    const QString printer = QPrinterInfo::defaultPrinterName();
    if (printer.isEmpty())
        setHint(PrintCmd, QStringLiteral("Print|Print the document"));
    else
        setHint(PrintCmd, QStringLiteral("Print (") + printer + QStringLiteral(")|Print the document on ") + printer);
}

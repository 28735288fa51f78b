#pragma once
// The "Print Preview" window: the preview control with a tool bar to move
// between pages, zoom, print and close, and a status bar.
#include "platform/editor/SynEditPrintPreview.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class Workbench;

// The zoom a mouse click gives: the left button zooms in (from the whole page
// to the real size, then doubling up to 400 percent), any other button out
// (halving down to 25 percent).
int ZoomAfterClick(TSynPreviewScale mode, int percent, Qt::MouseButton button);

class TTestPrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    TTestPrintPreviewDlg(Workbench& workbench, QWidget* parent);

    TSynEditPrintPreview* SynEditPrintPreview = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* FirstCmd = nullptr;
    QAction* PrevCmd = nullptr;
    QAction* NextCmd = nullptr;
    QAction* LastCmd = nullptr;
    QAction* ZoomCmd = nullptr;
    QAction* PrintCmd = nullptr;
    QAction* CloseCmd = nullptr;
    QMenu* ZoomMenu = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanels[2] = { nullptr, nullptr };

    // Prints the previewed text; the window that owns the engine sets it.
    std::function<void()> printDocument;

    // The zoom drop-down's entries: -1 whole page, -2 page width, else a percentage.
    void ZoomTo(int tag);
    // The long hint of a command: the text after "|".
    static QString longHint(const QString& hint);

    // The Print command names the system's printer, when there is one.
    void updatePrintHint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addCommand(const char* name, const char* caption, const QString& hint, const QKeySequence& key);
    void setHint(QAction* action, const QString& hint);
    void SynEditPrintPreviewMouseDown(Qt::MouseButton button);

    Workbench& w_;
};

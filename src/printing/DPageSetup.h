#pragma once
// The "Page Setup" window: margins in a unit of the user's choice, the print
// options, and the header and footer typed into rich-text boxes, one item a
// line, each line in one font.
#include "platform/editor/SynEditPrint.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QAction;
class Workbench;

// A colour filled and framed by a dotted rectangle.
class TColorSwatch : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::black;
};

// The header's or the footer's part of the window.
struct THFControls {
    std::array<QTextEdit*, 3> boxes {}; // left, centre, right
    QCheckBox* mirror = nullptr;
    QCheckBox* line = nullptr;
    QCheckBox* box = nullptr;
    QCheckBox* shadow = nullptr;
    TColorSwatch* lineColor = nullptr;
    TColorSwatch* shadowColor = nullptr;
};

class TPageSetupDlg : public QDialog {
    Q_OBJECT
public:
    TPageSetupDlg(Workbench& workbench, QWidget* parent);

    // Fills the window from the settings.
    void SetOptions(const TSynEditPrint& print);
    // Copies the window into the settings; a margin that is not a number is
    // reported and it and the margins after it are not taken.
    void GetOptions(TSynEditPrint& print);

    QTabWidget* PageControl1 = nullptr;
    QComboBox* CBUnits = nullptr;
    // Left, Right, Top, Bottom, Gutter, Header, Footer, HFInternalMargin,
    // LeftHFTextIndent, RightHFTextIndent: the order of TSynEditPrintMargins.
    std::array<QLineEdit*, TSynEditPrintMargins::kCount> marginEdits {};
    QCheckBox* CBMirrorMargins = nullptr;
    QCheckBox* CBLineNumbers = nullptr;
    QCheckBox* CBLineNumbersInMargin = nullptr;
    QCheckBox* CBSyntaxPrint = nullptr;
    QCheckBox* CBColors = nullptr;
    QCheckBox* CBWrap = nullptr;
    QToolBar* ToolBar1 = nullptr;
    THFControls header, footer;

    // The box the header and footer commands act on.
    QTextEdit* lastBox() const { return lastBox_; }

private:
    QWidget* buildMarginsTab();
    QWidget* buildHeaderFooterTab();
    QWidget* buildBlock(const char* title, const char* namePrefix, const char* lineCaption, THFControls& controls);
    void buildToolBar();
    void CBUnitsChange(int index);
    bool readMargins(TSynEditPrintMargins& margins, bool report);
    void writeMargins();
    void focusChanged(QWidget* now);
    void insertMacro(const char* macro);
    void changeCaretLineFont(const std::function<void(QFont&)>& change);
    void chooseColor(TColorSwatch* swatch);
    void fillBlock(const THeaderFooter& block, THFControls& controls);
    void readBlock(THeaderFooter& block, const THFControls& controls) const;

    Workbench& w_;
    TSynEditPrintMargins margins_; // the window's own copy, in the unit shown
    int unitShown_ = 0;
    QTextEdit* lastBox_ = nullptr;
    std::vector<QAction*> boxCommands_;
};

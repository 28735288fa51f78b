/*
 * Builds the print page-setup dialog: a margins tab with a unit choice, ten distance fields, six
 * option boxes and a sample picture, and a header and footer tab with three text boxes per block,
 * appearance controls and a toolbar of commands. SetOptions copies a TSynEditPrint into the
 * controls and GetOptions reads them back; between the two, margins_ and unitShown_ hold the
 * margins in the unit the fields show. Toolbar commands act on lastBox_, the header or footer box
 * that last had focus, and are enabled only while focus is inside one. fillBlock writes each item
 * as a line of the box for its alignment, and readBlock turns each nonempty line back into an
 * item.
 */
#include "printing/DPageSetup.h"

#include "base/Workbench.h"
#include "platform/dialogs/UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The window's minimum size, set in the constructor.
constexpr int kClientWidth = 632;
constexpr int kClientHeight = 397;
// Used both as a swatch's size hint and as the fixed size buildBlock gives each swatch.
constexpr int kSwatchSize = 18;
// The fixed height buildBlock gives every header and footer box.
constexpr int kBoxHeight = 52;
// A header or footer box is wide enough to show a line such as this whole.
constexpr const char* kTypicalBoxLine = "Page $PAGENUM$ of $PAGECOUNT$";
// Pixels added to a box's minimum width in fillBlock, beyond the typical line, the document
// margins and the frame.
constexpr int kCaretRoom = 2;
constexpr int kDigits = 15; // enough to take a number back unchanged
// The combo's index is cast straight to TUnitSystem in CBUnitsChange, SetOptions and GetOptions,
// so this order must match that enum's.
constexpr const char* kUnits[] = { "mm", "cm", "Inches", "Thousandths Of Inches" };

// The label text and the object name of one distance field.
struct MarginField {
    const char* caption;
    const char* name;
};
// In the order of TSynEditPrintMargins::value.
constexpr MarginField kMarginFields[TSynEditPrintMargins::kCount] = {
    { "Left:", "edLeft" },
    { "Right:", "edRight" },
    { "Top:", "edTop" },
    { "Bottom:", "edBottom" },
    { "Gutter", "edGutter" },
    { "Header:", "edHeader" },
    { "Footer:", "edFooter" },
    { "HFInternalMargin:", "edHFInternalMargin" },
    { "LeftHFTextIndent:", "edLeftHFTextIndent" },
    { "RightHFTextIndent:", "edRightHFTextIndent" },
};

// Parallel tables indexed by box position. fillBlock picks a box by an item's alignment converted
// to an integer, and readBlock maps box i back through this table, so the two agree only while
// Left, Center and Right convert to 0, 1 and 2.
constexpr THFAlignment kBoxAlignments[] = { THFAlignment::Left, THFAlignment::Center, THFAlignment::Right };
constexpr Qt::Alignment kBoxQtAlignments[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
constexpr const char* kBoxCaptions[] = { "Left", "Center", "Right" };

// Empty or unparsable text gives nullopt. " 12,5 " becomes "12.5" and gives 12.5, while "1.234,5"
// becomes "1.234.5" and fails.
std::optional<double> parseNumber(const QString& text)
{
    bool ok = false;
    // Either decimal separator, whatever the desktop's language.
    const double v = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The font of a line of a box: every line has one.
QFont lineFont(const QTextBlock& block)
{
    // An empty line has no fragment, so its font comes from the block's own character format.
    return block.begin() != block.end() ? block.begin().fragment().charFormat().font() : block.charFormat().font();
}

// A page with its margins, header and footer, explaining the numbers beside it.
class TMarginPicture : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 170, 220 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The page is inset 20 pixels at the sides and 10 at top and bottom, with a grey shadow
        // offset by 3 pixels.
        const QRectF page = QRectF(rect()).adjusted(20, 10, -20, -10);
        p.fillRect(page.translated(3, 3), Qt::gray);
        p.fillRect(page, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(page);
        // The guides sit at fixed fractions of the page; they do not follow the entered numbers.
        const double left = page.left() + page.width() * 0.2, right = page.right() - page.width() * 0.12;
        const double header = page.top() + page.height() * 0.08, top = page.top() + page.height() * 0.14;
        const double footer = page.bottom() - page.height() * 0.08, bottom = page.bottom() - page.height() * 0.14;
        p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        p.drawLine(QPointF(left, page.top()), QPointF(left, page.bottom()));
        p.drawLine(QPointF(right, page.top()), QPointF(right, page.bottom()));
        p.drawLine(QPointF(page.left(), top), QPointF(page.right(), top));
        p.drawLine(QPointF(page.left(), bottom), QPointF(page.right(), bottom));
        p.setPen(QPen(Qt::darkGreen, 1));
        p.drawLine(QPointF(left, header), QPointF(right, header));
        p.drawLine(QPointF(left, footer), QPointF(right, footer));
        p.setPen(QPen(Qt::lightGray, 2));
        // Grey bars every 7 pixels imitate text lines. Each right end is pulled in by 0, 8 or 16
        // pixels, depending on y modulo 3, so the lines look ragged.
        for (double y = top + 6; y < bottom - 2; y += 7)
            p.drawLine(QPointF(left + 2, y), QPointF(right - (int(y) % 3) * 8 - 2, y));
    }
};

} // namespace

// ---------------------------------------------------------------- swatch

void TColorSwatch::setColor(const QColor& color)
{
    color_ = color;
    // Schedules a repaint so the new color shows.
    update();
}

QSize TColorSwatch::sizeHint() const
{
    return { kSwatchSize, kSwatchSize };
}

void TColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Shrunk by one pixel so the one-pixel dotted frame stays inside the widget. The fill is inset
    // further, leaving a gap between the frame and the color.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r.adjusted(2, 2, -1, -1), color_);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(r);
}

// ---------------------------------------------------------------- window

TPageSetupDlg::TPageSetupDlg(Workbench& workbench, QWidget* parent)
    : QDialog(parent)
    , w_(workbench)
{
    setObjectName(QStringLiteral("PageSetupDlg"));
    setWindowTitle(QStringLiteral("Page Setup"));
    // The designed size at least: wide enough for what the boxes must show.
    setMinimumSize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The doubled ampersand shows a literal "&" instead of making a mnemonic.
    PageControl1->addTab(buildMarginsTab(), QStringLiteral("Margins && Options"));
    PageControl1->addTab(buildHeaderFooterTab(), QStringLiteral("Header && Footer"));
    layout->addWidget(PageControl1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // Enter in the dialog accepts it.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Listens to focus changes across the whole application. lastBox_ only ever changes to a box,
    // so it survives focus moving elsewhere (into a font dialog, say), while the toolbar commands
    // stay disabled until focus returns into a box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

QWidget* TPageSetupDlg::buildMarginsTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Units:")), 0, 0);
    CBUnits = new QComboBox;
    CBUnits->setObjectName(QStringLiteral("CBUnits"));
    for (const char* unit : kUnits)
        CBUnits->addItem(QString::fromLatin1(unit));
    grid->addWidget(CBUnits, 0, 1, 1, 3);
    // Runs only for the user's changes: SetOptions blocks this combo's signals while it sets the
    // index.
    connect(CBUnits, &QComboBox::currentIndexChanged, this, [this](int index) { CBUnitsChange(index); });
    // Two columns of distances: the page's margins, then the header's and footer's.
    constexpr int kFirstColumnFields = 5;
    for (int i = 0; i < TSynEditPrintMargins::kCount; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(kMarginFields[i].name));
        marginEdits[std::size_t(i)] = edit;
        // Fields 0 to 4 fill column 0, rows 1 to 5; fields 5 to 9 fill column 2. For i = 7, row =
        // 1 + 7 % 5 = 3 and column = 2.
        const int row = 1 + i % kFirstColumnFields, column = i < kFirstColumnFields ? 0 : 2;
        grid->addWidget(new QLabel(QString::fromLatin1(kMarginFields[i].caption)), row, column);
        grid->addWidget(edit, row, column + 1);
    }
    // Holds a reference to the member pointer, so the loop below assigns the dialog's own check
    // boxes.
    struct Check {
        QCheckBox*& box;
        const char* caption;
        const char* name;
    };
    const Check checks[] = {
        { CBMirrorMargins, "Mirror margins", "CBMirrorMargins" },
        { CBLineNumbers, "Line numbers", "CBLineNumbers" },
        { CBLineNumbersInMargin, "Print line numbers in margin", "CBLineNumbersInMargin" },
        { CBSyntaxPrint, "Syntax print", "CBSyntaxPrint" },
        { CBColors, "Use colors", "CBColors" },
        { CBWrap, "Wrap lines", "CBWrap" },
    };
    // The six boxes go two to a row from row 6. Index 3 lands at row 6 + 3 / 2 = 7, column 3 % 2 *
    // 2 = 2, spanning two columns.
    int row = kFirstColumnFields + 1;
    for (const Check& c : checks) {
        c.box = new QCheckBox(QString::fromLatin1(c.caption));
        c.box->setObjectName(QString::fromLatin1(c.name));
        grid->addWidget(c.box, row + (&c - checks) / 2, (&c - checks) % 2 * 2, 1, 2);
    }
    // Rows 6 to 8 hold the boxes, so row 9 takes the spare height and keeps the controls at the
    // top.
    grid->setRowStretch(row + 3, 1);
    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(grid, 1);
    auto* picture = new TMarginPicture;
    picture->setObjectName(QStringLiteral("MarginPicture"));
    layout->addWidget(picture);
    return tab;
}

void TPageSetupDlg::buildToolBar()
{
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Command {
        const char* caption;
        const char* name;
        std::function<void()> run;
    };
    // Makes a command that flips one font property on the caret's line: the getter reads the
    // line's current value, and the setter stores its opposite.
    auto style = [this](void (QFont::*set)(bool), bool (QFont::*get)() const) {
        return [this, set, get] { changeCaretLineFont([&](QFont& f) { (f.*set)(!(f.*get)()); }); };
    };
    const Command commands[] = {
        { "Page number", "PageNumCmd", [this] { insertMacro("$PAGENUM$"); } },
        { "Num. pages", "PageCountCmd", [this] { insertMacro("$PAGECOUNT$"); } },
        { "Time", "TimeCmd", [this] { insertMacro("$TIME$"); } },
        { "Date", "DateCmd", [this] { insertMacro("$DATE$"); } },
        { "Title", "TitleCmd", [this] { insertMacro("$TITLE$"); } },
        { "Font", "FontCmd",
            [this] {
                // Does nothing until some box has had focus.
                if (!lastBox_)
                    return;
                const QFont current = lineFont(lastBox_->textCursor().block());
                if (auto chosen = w_.dialogs().selectFont(current))
                    changeCaretLineFont([&](QFont& f) { f = *chosen; });
            } },
        { "Bold", "BoldCmd", style(&QFont::setBold, &QFont::bold) },
        { "Italic", "ItalicCmd", style(&QFont::setItalic, &QFont::italic) },
        { "Underline", "UnderlineCmd", style(&QFont::setUnderline, &QFont::underline) },
    };
    for (const Command& c : commands) {
        QAction* a = ToolBar1->addAction(QString::fromLatin1(c.caption));
        a->setObjectName(QString::fromLatin1(c.name));
        // All commands start disabled; focusChanged enables them while a box has focus.
        a->setEnabled(false);
        // run is copied into the slot because commands is a local array that ends with this
        // function.
        connect(a, &QAction::triggered, this, [this, run = c.run] { w_.runCommand(run); });
        boxCommands_.push_back(a);
    }
}

QWidget* TPageSetupDlg::buildBlock(
    const char* title, const char* namePrefix, const char* lineCaption, THFControls& controls)
{
    auto* group = new QGroupBox(QString::fromLatin1(title));
    group->setObjectName(QString::fromLatin1(namePrefix) + QStringLiteral("Group"));
    auto* layout = new QGridLayout(group);
    for (std::size_t i = 0; i < controls.boxes.size(); ++i) {
        auto* box = new QTextEdit;
        box->setObjectName(QString::fromLatin1(namePrefix) + QString::fromLatin1(kBoxCaptions[i]));
        // Plain text only: fonts reach a line through the toolbar, one whole line at a time.
        box->setAcceptRichText(false);
        box->setLineWrapMode(QTextEdit::NoWrap);
        box->setFixedHeight(kBoxHeight);
        // The caret keeps a long line in sight; a scroll bar would hide the second line.
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTextOption option = box->document()->defaultTextOption();
        // Each box aligns its text the way its items are aligned.
        option.setAlignment(kBoxQtAlignments[i]);
        option.setWrapMode(QTextOption::NoWrap);
        box->document()->setDefaultTextOption(option);
        controls.boxes[i] = box;
        layout->addWidget(new QLabel(QString::fromLatin1(kBoxCaptions[i])), 0, int(i));
        layout->addWidget(box, 1, int(i));
    }

    // Below the boxes, in one row, so that the boxes have the window's width.
    auto* appearance = new QGroupBox(QStringLiteral("Appearance"));
    auto* a = new QHBoxLayout(appearance);
    // Names each box after the block, e.g. "HeaderLine" or "FooterShadow".
    auto check = [&](QCheckBox*& box, const char* caption, const char* name) {
        box = new QCheckBox(QString::fromLatin1(caption));
        box->setObjectName(QString::fromLatin1(namePrefix) + QString::fromLatin1(name));
        a->addWidget(box);
    };
    check(controls.line, lineCaption, "Line");
    check(controls.box, "Box", "Box");
    check(controls.shadow, "Shadow", "Shadow");
    // Gives the button the name plus "Btn" and the swatch the plain name. The slot keeps the
    // swatch pointer by value.
    auto colorButton = [&](TColorSwatch*& swatch, const char* caption, const char* name) {
        auto* button = new QPushButton(QString::fromLatin1(caption));
        button->setObjectName(QString::fromLatin1(namePrefix) + QString::fromLatin1(name) + QStringLiteral("Btn"));
        swatch = new TColorSwatch;
        swatch->setObjectName(QString::fromLatin1(namePrefix) + QString::fromLatin1(name));
        swatch->setFixedSize(kSwatchSize, kSwatchSize);
        a->addWidget(button);
        a->addWidget(swatch);
        connect(
            button, &QPushButton::clicked, this, [this, s = swatch] { w_.runCommand([this, s] { chooseColor(s); }); });
    };
    colorButton(controls.lineColor, "Line color", "LineColor");
    colorButton(controls.shadowColor, "Shadow color", "ShadowColor");
    controls.mirror = new QCheckBox(QStringLiteral("Mirror position"));
    controls.mirror->setObjectName(QString::fromLatin1(namePrefix) + QStringLiteral("Mirror"));
    a->addWidget(controls.mirror);
    a->addStretch();
    // Spans every box column under the boxes.
    layout->addWidget(appearance, 2, 0, 1, int(controls.boxes.size()));
    return group;
}

QWidget* TPageSetupDlg::buildHeaderFooterTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    // Built first so that it stands above both blocks; its actions reach a box only through
    // lastBox_.
    buildToolBar();
    layout->addWidget(ToolBar1);
    layout->addWidget(buildBlock("Header", "Header", "Line under", header));
    layout->addWidget(buildBlock("Footer", "Footer", "Line above", footer));
    return tab;
}

void TPageSetupDlg::focusChanged(QWidget* now)
{
    // now is null when focus leaves the application. isAncestorOf also counts a widget inside a
    // box as being in it.
    bool inBox = false;
    for (const THFControls* c : { &header, &footer })
        for (QTextEdit* box : c->boxes)
            if (now && (now == box || box->isAncestorOf(now))) {
                inBox = true;
                lastBox_ = box;
            }
    for (QAction* a : boxCommands_)
        a->setEnabled(inBox);
}

void TPageSetupDlg::insertMacro(const char* macro)
{
    if (lastBox_)
        lastBox_->textCursor().insertText(QString::fromLatin1(macro));
}

// Applies the change to the whole line holding the caret. The font is taken from the line's first
// character, so toggling Bold on a line whose first character is bold unbolds every character of
// that line.
void TPageSetupDlg::changeCaretLineFont(const std::function<void(QFont&)>& change)
{
    if (!lastBox_)
        return;
    QTextCursor caret = lastBox_->textCursor();
    QFont font = lineFont(caret.block());
    change(font);
    QTextCharFormat format;
    // Merges only the font properties that this font marks as set, leaving the line's other
    // character properties as they are.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    QTextCursor line(caret.block());
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Only the characters: a changed block format leaves Qt's layout of the line unbuilt.
    line.mergeCharFormat(format);
    // Restores the caret. The merge below makes text typed there next use the new font as well.
    lastBox_->setTextCursor(caret);
    lastBox_->mergeCurrentCharFormat(format);
}

void TPageSetupDlg::chooseColor(TColorSwatch* swatch)
{
    // A cancelled dialog leaves the swatch's color unchanged.
    if (auto chosen = w_.dialogs().selectColor(swatch->color()))
        swatch->setColor(*chosen);
}

// ---------------------------------------------------------------- margins

bool TPageSetupDlg::readMargins(TSynEditPrintMargins& margins, bool report)
{
    // Without report, an unparsable field is skipped and keeps its previous value in margins. With
    // report, the first bad field shows an error and stops the loop; fields before it have already
    // been stored.
    for (int i = 0; i < TSynEditPrintMargins::kCount; ++i) {
        const auto v = parseNumber(marginEdits[std::size_t(i)]->text());
        if (!v) {
            if (!report)
                continue;
            w_.dialogs().showError("Invalid number!");
            return false;
        }
        margins.value(i) = *v;
    }
    return true;
}

void TPageSetupDlg::writeMargins()
{
    for (int i = 0; i < TSynEditPrintMargins::kCount; ++i)
        marginEdits[std::size_t(i)]->setText(QLocale::c().toString(margins_.value(i), 'g', kDigits));
}

void TPageSetupDlg::CBUnitsChange(int index)
{
    // A negative index means no selection, and an unchanged unit needs no rewrite.
    if (index < 0 || index == unitShown_)
        return;
    // Keeps whatever the fields hold, in the unit they were shown in, before margins_ is switched
    // to the new unit and the fields are rewritten.
    readMargins(margins_, false);
    margins_.setUnitSystem(static_cast<TUnitSystem>(index));
    unitShown_ = index;
    writeMargins();
}

// ---------------------------------------------------------------- header and footer

void TPageSetupDlg::fillBlock(const THeaderFooter& block, THFControls& c)
{
    // Each box is emptied and given the block's default font, and its minimum width is set from
    // that font.
    for (QTextEdit* box : c.boxes) {
        box->clear();
        box->document()->setDefaultFont(block.DefaultFont);
        // The caret, at the end of the line, needs room of its own.
        const int margins = int(2 * box->document()->documentMargin()) + 2 * box->frameWidth() + kCaretRoom;
        const qreal line = QFontMetricsF(block.DefaultFont).horizontalAdvance(QString::fromLatin1(kTypicalBoxLine));
        box->setMinimumWidth(int(std::ceil(line)) + margins);
        QTextCharFormat format;
        format.setFont(block.DefaultFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        // Text typed into an empty box takes the block's default font.
        box->setCurrentCharFormat(format);
    }
    c.line->setChecked(block.FrameTypes & ftLine);
    c.box->setChecked(block.FrameTypes & ftBox);
    c.shadow->setChecked(block.FrameTypes & ftShaded);
    c.lineColor->setColor(block.LineColor);
    c.shadowColor->setColor(block.ShadedColor);
    c.mirror->setChecked(block.MirrorPosition);
    // The first item in a box goes onto the box's existing empty line; later items each start a
    // new line. Items are placed in list order; their line numbers are not read here.
    std::array<bool, 3> started {};
    for (const THeaderFooterItem& item : block.Items) {
        const std::size_t i = std::size_t(item.Alignment);
        QTextCursor cursor(c.boxes[i]->document());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat format;
        format.setFont(item.Font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        if (started[i])
            cursor.insertBlock(QTextBlockFormat(), format);
        cursor.insertText(item.Text, format);
        started[i] = true;
    }
}

void TPageSetupDlg::readBlock(THeaderFooter& block, const THFControls& c) const
{
    // Each checked box sets its frame flag: Line and Shadow alone give ftLine | ftShaded.
    block.FrameTypes = (c.line->isChecked() ? ftLine : 0u) | (c.box->isChecked() ? ftBox : 0u)
        | (c.shadow->isChecked() ? ftShaded : 0u);
    block.LineColor = c.lineColor->color();
    block.ShadedColor = c.shadowColor->color();
    block.MirrorPosition = c.mirror->isChecked();
    // Clears the old items before new ones are added from the boxes' lines.
    block.Clear();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        // Empty lines are skipped but still counted, so lines "A", "" and "B" give items numbered
        // 1 and 3.
        int number = 1;
        for (QTextBlock line = c.boxes[i]->document()->begin(); line.isValid(); line = line.next(), ++number)
            if (!line.text().isEmpty())
                block.Add(line.text(), lineFont(line), kBoxAlignments[i], number);
    }
}

// ---------------------------------------------------------------- settings

void TPageSetupDlg::SetOptions(const TSynEditPrint& print)
{
    margins_ = print.Margins;
    // The unit the fields are written in, compared with the combo's index in CBUnitsChange.
    unitShown_ = static_cast<int>(margins_.UnitSystem);
    {
        // Without the blocker, setting the index would run CBUnitsChange, which would read the
        // fields' old text into margins_.
        const QSignalBlocker quiet(CBUnits);
        CBUnits->setCurrentIndex(unitShown_);
    }
    writeMargins();
    CBMirrorMargins->setChecked(print.Margins.MirrorMargins);
    CBLineNumbers->setChecked(print.LineNumbers);
    CBLineNumbersInMargin->setChecked(print.LineNumbersInMargin);
    CBSyntaxPrint->setChecked(print.SyntaxPrint);
    CBColors->setChecked(print.Colors);
    CBWrap->setChecked(print.Wrap);
    fillBlock(print.Header, header);
    fillBlock(print.Footer, footer);
    // The dialog always opens on the margins tab.
    PageControl1->setCurrentIndex(0);
    // The boxes may have grown for a larger font: the window grows with them.
    resize(size().expandedTo(minimumSizeHint()));
}

void TPageSetupDlg::GetOptions(TSynEditPrint& print)
{
    // Margins that are not taken keep their distance in the unit chosen.
    print.Margins.setUnitSystem(static_cast<TUnitSystem>(CBUnits->currentIndex()));
    // If a field is invalid, an error is shown, but the remaining options below are still taken.
    readMargins(print.Margins, true);
    print.Margins.MirrorMargins = CBMirrorMargins->isChecked();
    print.LineNumbers = CBLineNumbers->isChecked();
    print.LineNumbersInMargin = CBLineNumbersInMargin->isChecked();
    print.SyntaxPrint = CBSyntaxPrint->isChecked();
    print.Colors = CBColors->isChecked();
    print.Wrap = CBWrap->isChecked();
    readBlock(print.Header, header);
    readBlock(print.Footer, footer);
}

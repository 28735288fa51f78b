#include "editing/dlgSearchText.h"

#include "editing/EditingParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using editingparts::placed;
using editingparts::sansSerif;

// The designed placement of the window and its controls, in pixels.
constexpr QSize kClientSize(409, 222);
constexpr int kFontPixels = 16;
constexpr QPoint kSearchLabel(8, 12);
constexpr QRect kSearchText(100, 8, 301, 26);
constexpr QRect kOptions(8, 44, 185, 136);
constexpr QRect kDirection(200, 44, 201, 84);
constexpr QRect kOk(240, 189, 75, 25);
constexpr QRect kCancel(326, 189, 75, 25);
// Rows of check boxes and radio buttons inside their group.
constexpr int kFirstRow = 24;
constexpr int kRowStep = 28;
constexpr int kRowIndent = 10;
constexpr int kRowHeight = 22;

template <typename Button> Button* row(QGroupBox* group, const char* name, const char* text, int index)
{
    const QRect at(kRowIndent, kFirstRow + index * kRowStep, group->width() - 2 * kRowIndent, kRowHeight);
    auto* b = placed<Button>(group, name, at);
    b->setText(QString::fromUtf8(text));
    return b;
}

QGroupBox* group(QWidget* parent, const char* name, const char* title, const QRect& at)
{
    auto* g = placed<QGroupBox>(parent, name, at);
    g->setTitle(QString::fromLatin1(title));
    return g;
}

} // namespace

TTextSearchDialog::TTextSearchDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TextSearchDialog"));
    setWindowTitle(QStringLiteral("Search Text"));
    setFont(sansSerif(kFontPixels));
    setFixedSize(kClientSize);

    cbSearchText = placed<QComboBox>(this, "cbSearchText", kSearchText);
    cbSearchText->setEditable(true);
    // The history is kept by the program, which puts the text on top itself.
    cbSearchText->setInsertPolicy(QComboBox::NoInsert);
    Label1 = new QLabel(QStringLiteral("&Search for:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(kSearchLabel);
    Label1->setBuddy(cbSearchText);

    gbSearchOptions = group(this, "gbSearchOptions", "Options", kOptions);
    cbSearchCaseSensitive = row<QCheckBox>(gbSearchOptions, "cbSearchCaseSensitive", "C&ase sensitivity", 0);
    cbSearchWholeWords = row<QCheckBox>(gbSearchOptions, "cbSearchWholeWords", "&Whole words only", 1);
    cbSearchFromCursor = row<QCheckBox>(gbSearchOptions, "cbSearchFromCursor", "Search from &caret", 2);
    cbSearchSelectedOnly = row<QCheckBox>(gbSearchOptions, "cbSearchSelectedOnly", "&Selected text only", 3);

    rgSearchDirection = group(this, "rgSearchDirection", "Direction", kDirection);
    rbForward = row<QRadioButton>(rgSearchDirection, "rbForward", "&Forward", 0);
    rbBackward = row<QRadioButton>(rgSearchDirection, "rbBackward", "&Backward", 1);
    rbForward->setChecked(true);

    btnOK = placed<QPushButton>(this, "btnOK", kOk);
    btnOK->setText(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = placed<QPushButton>(this, "btnCancel", kCancel);
    btnCancel->setText(QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Label1->adjustSize();
}

bool TTextSearchDialog::searchBackwards() const
{
    return rbBackward->isChecked();
}

void TTextSearchDialog::setSearchBackwards(bool backwards)
{
    (backwards ? rbBackward : rbForward)->setChecked(true);
}

void TTextSearchDialog::moveOptionsDown(int pixels)
{
    for (QWidget* w : { static_cast<QWidget*>(gbSearchOptions), static_cast<QWidget*>(rgSearchDirection),
             static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel) })
        w->move(w->x(), w->y() + pixels);
    setFixedSize(width(), height() + pixels);
}

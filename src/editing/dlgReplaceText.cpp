#include "editing/dlgReplaceText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// The replacement row lies below the search row; the rest moves down by it.
constexpr int kRowOffset = 34;
constexpr QPoint kReplaceLabel(8, 12 + kRowOffset);
constexpr QRect kReplaceText(100, 8 + kRowOffset, 301, 26);

} // namespace

TTextReplaceDialog::TTextReplaceDialog(QWidget* parent)
    : TTextSearchDialog(parent)
{
    setObjectName(QStringLiteral("TextReplaceDialog"));
    setWindowTitle(QStringLiteral("Replace text"));
    moveOptionsDown(kRowOffset);

    cbReplaceText = new QComboBox(this);
    cbReplaceText->setObjectName(QStringLiteral("cbReplaceText"));
    cbReplaceText->setGeometry(kReplaceText);
    cbReplaceText->setEditable(true);
    cbReplaceText->setInsertPolicy(QComboBox::NoInsert);
    Label2 = new QLabel(QStringLiteral("&Replace with:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(kReplaceLabel);
    Label2->setBuddy(cbReplaceText);
    Label2->adjustSize();
    // Tab goes from one text to the other before the options.
    setTabOrder(cbSearchText, cbReplaceText);
    setTabOrder(cbReplaceText, cbSearchCaseSensitive);
}

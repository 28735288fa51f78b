/*
 * Builds a fixed-size question dialog with its controls at designed pixel positions: a question
 * icon, a wrapping label and four buttons in a row. Each button ends the dialog with its own
 * result code: Yes, No, YesToAll, or QDialog::Rejected for Cancel, so the caller reads the answer
 * from the dialog's result. setSearchText fills the label with the sought text before each
 * question.
 */
#include "editing/dlgConfirmReplace.h"

#include "editing/EditingParts.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// The designed placement of the window and its controls, in pixels.
constexpr QSize kClientSize(328, 98);
constexpr int kFontPixels = 11;
constexpr QRect kIcon(16, 16, 32, 32);
constexpr QRect kLabel(60, 12, 260, 44);
constexpr int kButtonTop = 66;
constexpr int kButtonLeft = 8;
// A step of 80 with buttons 75 wide leaves 5 pixels between them: the lefts are 8, 88, 168 and
// 248, and the last button ends at 323, inside the width of 328.
constexpr int kButtonStep = 80;
constexpr QSize kButtonSize(75, 23);

} // namespace

TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfirmReplaceDialog"));
    setWindowTitle(QStringLiteral("Confirm replace"));
    setFont(editingparts::sansSerif(kFontPixels));
    setFixedSize(kClientSize);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kIcon);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIcon.size()));
    lblConfirmation = new QLabel(this);
    lblConfirmation->setObjectName(QStringLiteral("lblConfirmation"));
    lblConfirmation->setGeometry(kLabel);
    lblConfirmation->setWordWrap(true);
    // Plain text shows a search text containing "<" or "&" literally instead of as markup.
    lblConfirmation->setTextFormat(Qt::PlainText);

    struct Button {
        // A reference to the member pointer lets the loop assign btnReplace and the other buttons
        // directly.
        QPushButton*& button;
        const char* name;
        const char* caption;
        int result;
    };
    const Button buttons[] = {
        { btnReplace, "btnReplace", "&Yes", Yes },
        { btnSkip, "btnSkip", "&No", No },
        { btnCancel, "btnCancel", "Cancel", QDialog::Rejected },
        { btnReplaceAll, "btnReplaceAll", "Yes to &all", YesToAll },
    };
    int left = kButtonLeft;
    for (const Button& b : buttons) {
        b.button = new QPushButton(QString::fromLatin1(b.caption), this);
        b.button->setObjectName(QString::fromLatin1(b.name));
        b.button->setGeometry(QRect(QPoint(left, kButtonTop), kButtonSize));
        // With auto-default off, focus moving between buttons does not change which one Enter
        // presses; only btnReplace is the default, so Enter answers Yes.
        b.button->setAutoDefault(false);
        // The result is captured by value, so each button ends the dialog with its own code.
        connect(b.button, &QPushButton::clicked, this, [this, r = b.result] { done(r); });
        left += kButtonStep;
    }
    btnReplace->setDefault(true);
}

void TConfirmReplaceDialog::setSearchText(const std::string& text)
{
    lblConfirmation->setText(QStringLiteral("Replace this occurence of \"%1\"?").arg(editingparts::shown(text)));
}

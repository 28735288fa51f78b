#include "foldersearch/FindReplaceU.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

// The designed placement of the window and its controls, in pixels.
constexpr QSize kWindowSize(426, 288);
constexpr QRect kFind(32, 40, 345, 24);
constexpr QRect kReplace(32, 104, 345, 24);
constexpr QRect kCase(32, 160, 97, 17);
constexpr QRect kOk(32, 200, 75, 25);
constexpr QRect kCancel(120, 200, 75, 25);
constexpr QPoint kFindLabel(32, 16);
constexpr QPoint kReplaceLabel(32, 80);

template <typename Control> Control* placed(QWidget* parent, const char* name, const QRect& at)
{
    auto* c = new Control(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(at);
    return c;
}

QLabel* label(QWidget* parent, const char* name, const char* text, QPoint at)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    l->adjustSize();
    return l;
}

} // namespace

TFindReplaceF::TFindReplaceF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindReplaceF"));
    setWindowTitle(QStringLiteral("Find and Replace"));
    setFixedSize(kWindowSize);

    Label1 = label(this, "Label1", "Find Text", kFindLabel);
    edFind = placed<QLineEdit>(this, "edFind", kFind);
    Label2 = label(this, "Label2", "Replace Text", kReplaceLabel);
    edReplace = placed<QLineEdit>(this, "edReplace", kReplace);
    ckCase = placed<QCheckBox>(this, "ckCase", kCase);
    ckCase->setText(QStringLiteral("Case Sensitive"));
    // The check box's text needs more room than the designed width in most
    // of today's fonts; it may grow, never shrink.
    ckCase->resize(std::max(kCase.width(), ckCase->sizeHint().width()), kCase.height());
    Label1->setBuddy(edFind);
    Label2->setBuddy(edReplace);

    BitBtn1 = placed<QPushButton>(this, "BitBtn1", kOk);
    BitBtn1->setText(QStringLiteral("OK"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setDefault(true);
    BitBtn2 = placed<QPushButton>(this, "BitBtn2", kCancel);
    BitBtn2->setText(QStringLiteral("Cancel"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

/*
 * Builds the "Objects" dialog: a list widget above an OK and Cancel button box, laid out
 * vertically. Callers fill the list with setNames before showing the dialog and read selectedName
 * once it is accepted. A double click on an item accepts the dialog just as OK does.
 */
#include "editing/SelectListF.h"

#include "base/PageParts.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDesignedWidth = 240;
constexpr int kDesignedHeight = 407;

} // namespace

TSelectListF::TSelectListF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectListF"));
    setWindowTitle(QStringLiteral("Objects"));
    resize(kDesignedWidth, kDesignedHeight);
    ListBox1 = pageparts::named<QListWidget>("ListBox1");
    // A double click ends the dialog with the accepted result, so the caller reads the choice
    // exactly as after OK.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("Panel1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addWidget(buttons);
}

void TSelectListF::setNames(const std::vector<std::string>& names)
{
    pageparts::setByteLines(*ListBox1, names);
}

std::string TSelectListF::selectedName() const
{
    const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
    // With nothing selected no item is read and the result is an empty string.
    return chosen.isEmpty() ? std::string() : pageparts::itemBytes(*chosen.front());
}

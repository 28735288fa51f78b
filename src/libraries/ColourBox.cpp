/*
 * Builds the colour page's swatch list and the colour picker button, and turns a chosen swatch or
 * a picked colour into text put in place of the editor's selection. Double-click, Enter and the
 * picker's signals each go through the workbench's runCommand. The Colorbox1 command reloads the
 * swatches from the user folder.
 */
#include "libraries/ColourBox.h"

#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "libraries/LibraryLists.h"
#include "platform/dialogs/ColorPickerButton.h"
#include "platform/editor/SourceEditor.h"

namespace {

const char* const kColorsFile = "user/usercolors.txt";

// Packs the colour with red in the low byte, green in the next byte and blue in the third:
// QColor(255, 128, 0) gives 0x0080FF.
vopStrings::TColor colorValue(const QColor& c)
{
    constexpr int kGreenShift = 8, kBlueShift = 16;
    return vopStrings::TColor(c.red()) | vopStrings::TColor(c.green()) << kGreenShift
        | vopStrings::TColor(c.blue()) << kBlueShift;
}

} // namespace

TColourBox::TColourBox(Workbench& workbench)
    : w_(workbench)
{
    colorbox = pageparts::named<TColorBox>("colorbox");
    TabSheet1 = pageparts::column("TabSheet1", { colorbox });
    colpick = new ColorPickerButton(w_.dialogs(), QStringLiteral("More"));
    colpick->setObjectName(QStringLiteral("colpick"));
    colpick->setToolTip(QStringLiteral("Colour"));

    // Double-click and Enter both end in colorboxDblClick, each wrapped in runCommand.
    connect(colorbox, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { colorboxDblClick(); }); });
    connect(colorbox, &TInsertList::enterPressed, this, [this] { w_.runCommand([this] { colorboxDblClick(); }); });
    connect(colpick, &ColorPickerButton::colorChanged, this,
        [this](const QColor& c) { w_.runCommand([this, c] { colpickChange(c); }); });
    connect(colpick, &ColorPickerButton::defaultSelected, this,
        [this] { w_.runCommand([this] { colpickDefaultSelect(); }); });
    w_.bindCommand(QStringLiteral("Colorbox1"), [this] { Colorbox1Click(); });
}

void TColourBox::loadColors()
{
    const std::string path = w_.userPath(kColorsFile);
    // A missing file leaves the swatches as they were.
    if (paths::IsFile(path))
        pageparts::setByteLines(*colorbox, vopStrings::LoadLines(path));
}

void TColourBox::insertText(const std::string& text)
{
    SourceEditor& editor = w_.editor();
    editor.replaceSelectionBytes(text);
    editor.setFocus();
}

void TColourBox::colorboxDblClick()
{
    const QListWidgetItem* item = colorbox->currentItem();
    // Nothing is inserted unless the current item is also selected.
    if (!item || !item->isSelected())
        return;
    // The entry's whole stored line is inserted as bytes, not only what its swatch shows.
    const QByteArray line = item->data(pageparts::kLineBytesRole).toByteArray();
    insertText(std::string(line.constData(), std::size_t(line.size())));
}

void TColourBox::Colorbox1Click()
{
    loadColors();
}

void TColourBox::colpickChange(const QColor& color)
{
    insertText(vopStrings::ColorToWebColor(colorValue(color)));
}

void TColourBox::colpickDefaultSelect()
{
    // Inserts the picker's present colour, as if it had just been picked.
    colpickChange(colpick->currentColor());
}

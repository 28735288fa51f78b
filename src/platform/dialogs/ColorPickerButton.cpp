/*
 * A tool button with a split menu whose drop-down is one widget action holding a swatch grid and a
 * custom-colour button. A swatch click closes the menu and goes through choose, which stores the
 * colour, redraws the face icon and emits colorChanged. The custom button asks the UserDialogs for
 * a colour and changes nothing if none comes back. A click on the face itself emits
 * defaultSelected and leaves the colour as it is. The UserDialogs reference is kept, so it must
 * outlive the button.
 */
#include "platform/dialogs/ColorPickerButton.h"

#include "platform/dialogs/UserDialogs.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr int kColumns = 8;
constexpr int kSwatch = 18; // pixels, a palette cell
constexpr int kSpacing = 8; // pixels around the palette and its custom entry
constexpr int kFaceSwatch = 16;

// The outline is drawn to size - 1 so that its one-pixel black border lies inside the pixmap on
// all four sides.
QIcon swatchIcon(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(Qt::black));
    p.setBrush(color);
    p.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

} // namespace

const QList<QColor>& ColorPickerButton::paletteColors()
{
    // Five rows of eight: greys, then the strong colours from dark to light.
    static const QList<QColor> colors = [] {
        const char* names[] = {
            "#000000", "#333333", "#666666", "#808080", "#999999", "#C0C0C0", "#E0E0E0", "#FFFFFF", //
            "#800000", "#FF0000", "#FF6600", "#FFCC00", "#FFFF00", "#99CC00", "#008000", "#00FF00", //
            "#008080", "#00FFFF", "#0066CC", "#0000FF", "#000080", "#660099", "#800080", "#FF00FF", //
            "#993300", "#CC6600", "#FF9966", "#FFCC99", "#FFFF99", "#CCFFCC", "#CCFFFF", "#99CCFF", //
            "#336699", "#3366FF", "#6666CC", "#9999FF", "#CC99FF", "#FF99CC", "#FFCCCC", "#F5F5DC", //
        };
        QList<QColor> list;
        for (const char* n : names)
            list << QColor(QString::fromLatin1(n));
        return list;
    }();
    return colors;
}

ColorPickerButton::ColorPickerButton(UserDialogs& dialogs, const QString& customText, QWidget* parent)
    : QToolButton(parent)
    , dialogs_(dialogs)
    , current_(Qt::blue)
{
    setAutoRaise(true);
    setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(this);
    auto* panel = new QWidget(menu);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    column->setSpacing(kSpacing);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const QList<QColor>& colors = paletteColors();
    // Cells fill the grid row by row: i = 13 goes to row 1, column 5.
    for (int i = 0; i < colors.size(); ++i) {
        auto* cell = new QToolButton(panel);
        cell->setObjectName(colors[i].name(QColor::HexRgb).toUpper());
        cell->setAutoRaise(true);
        cell->setIcon(swatchIcon(colors[i], kSwatch));
        cell->setIconSize(QSize(kSwatch, kSwatch));
        cell->setToolTip(colors[i].name(QColor::HexRgb).toUpper());
        // The colour is captured by value, so each cell keeps its own colour after the loop's list
        // reference is gone.
        connect(cell, &QToolButton::clicked, this, [this, menu, c = colors[i]] {
            menu->close();
            choose(c);
        });
        grid->addWidget(cell, i / kColumns, i % kColumns);
    }
    column->addLayout(grid);
    auto* more = new QPushButton(customText, panel);
    more->setObjectName(QStringLiteral("customColor"));
    more->setFlat(true);
    connect(more, &QPushButton::clicked, this, [this, menu] {
        menu->close();
        chooseCustom();
    });
    column->addWidget(more);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(panel);
    menu->addAction(holder);
    setMenu(menu);
    // Only a click on the face, not on the arrow, emits this; the current colour stays as it is.
    connect(this, &QToolButton::clicked, this, [this] { emit defaultSelected(); });
    updateFace();
}

void ColorPickerButton::setCurrentColor(const QColor& color)
{
    current_ = color;
    updateFace();
}

void ColorPickerButton::choose(const QColor& color)
{
    setCurrentColor(color);
    emit colorChanged(color);
}

void ColorPickerButton::chooseCustom()
{
    // A cancelled dialog gives no colour, so neither the current colour nor the face changes and
    // no signal is sent.
    if (std::optional<QColor> picked = dialogs_.selectColor(current_))
        choose(*picked);
}

void ColorPickerButton::updateFace()
{
    setIcon(swatchIcon(current_, kFaceSwatch));
}

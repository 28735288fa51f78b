#pragma once
// A tool bar button for picking a colour: its face shows the current colour and
// chooses it again; its drop-down holds a grid of the usual web colours and a
// custom entry that opens the desktop's colour dialog.
#include <QColor>
#include <QToolButton>

class QGridLayout;
class UserDialogs;

class ColorPickerButton : public QToolButton {
    Q_OBJECT
public:
    ColorPickerButton(UserDialogs& dialogs, const QString& customText, QWidget* parent = nullptr);

    QColor currentColor() const { return current_; }
    void setCurrentColor(const QColor& color);
    // The palette's colours, row by row.
    static const QList<QColor>& paletteColors();

signals:
    // A colour was chosen in the palette or in the desktop's dialog.
    void colorChanged(const QColor& color);
    // The face was clicked: the current colour is chosen again.
    void defaultSelected();

private:
    void choose(const QColor& color);
    void chooseCustom();
    void updateFace();

    UserDialogs& dialogs_;
    QColor current_;
};

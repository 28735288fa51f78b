#pragma once
// The colour page: swatches of the colours in user/usercolors.txt, and the
// tool bar's colour picker; both put a colour's text into the editor.
#include <QObject>

#include <string>
#include <vector>

class ColorPickerButton;
class QColor;
class QWidget;
class TColorBox;
class Workbench;

class TColourBox : public QObject {
    Q_OBJECT
public:
    explicit TColourBox(Workbench& workbench);

    // Replaces the swatches by the file's lines when the file exists.
    void loadColors();

    QWidget* TabSheet1 = nullptr;
    TColorBox* colorbox = nullptr;
    // Placed on the tool bar by the window.
    ColorPickerButton* colpick = nullptr;

    void colorboxDblClick();
    void Colorbox1Click();
    void colpickChange(const QColor& color);
    void colpickDefaultSelect();

private:
    // Puts the text in place of the editor's selection without bringing the
    // editor page forward.
    void insertText(const std::string& text);

    Workbench& w_;
};

#pragma once
// Drawing on the picture with a pen, a brush and a font, as scripts do. The
// state belongs to the picture rather than to one drawing: it stays set across
// calls, script runs and loads until it is changed.
#include "images/Bitmap24.h"

#include <QColor>
#include <QFont>

#include <string>

namespace images {

struct DrawingState {
    QColor penColor = Qt::black;
    int penWidth = 1;
    bool penSolid = true;
    QColor brushColor = Qt::white;
    bool brushSolid = true;
    std::string fontName = "MS Sans Serif";
    int fontSize = 8; // points
    QColor fontColor = Qt::black;
    bool bold = false, italic = false, underline = false;
};

class TPictureDrawing {
public:
    DrawingState state;

    // A font's face name keeps at most this many characters.
    static constexpr std::size_t kFaceNameLength = 31;

    // "#RRGGBB" to a colour; black for any other text.
    static QColor colourOf(const std::string& webColour);

    void setFontName(const std::string& name);
    QFont font() const;
    int textWidth(const std::string& text) const;
    int textHeight(const std::string& text) const;

    // Shapes cover the pixels from (x1, y1) up to, not including, (x2, y2);
    // anything outside the picture is left out.
    void line(Bitmap24& picture, int x1, int y1, int x2, int y2) const;
    void rectangle(Bitmap24& picture, int x1, int y1, int x2, int y2) const;
    void ellipse(Bitmap24& picture, int x1, int y1, int x2, int y2) const;
    void roundRect(Bitmap24& picture, int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) const;
    void bezier(Bitmap24& picture, const int (&xy)[8]) const;
    // The text's cell has its top-left corner at (x, y) and is filled with a
    // solid brush.
    void text(Bitmap24& picture, int x, int y, const std::string& text) const;
    // Turned counter-clockwise by `degrees` about (x, y), never with a
    // background, in a font whose cell is as high as the present font's
    // characters.
    void rotatedText(Bitmap24& picture, int x, int y, int degrees, const std::string& text) const;
};

} // namespace images

#pragma once
// What scripts may do with the picture of the Images page: load, save and
// resize it, measure it and draw on it with a pen, a brush and a font that
// stay set until a script changes them. The Images page offers it; the
// scripting object reaches it without knowing the page.
#include <string>

class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;

    // Loading and saving choose the format by the file's extension; other
    // extensions do nothing. Failures throw QuorvelError with the message.
    virtual void loadImageFile(const std::string& path) = 0;
    virtual void saveImageFile(const std::string& path) = 0;
    virtual void resizeImage(int size, bool byWidth) = 0;
    // The "GrayScale" command of the Graphics menu, undo copy included.
    virtual void drawGrayScale() = 0;

    virtual int imageWidth() const = 0;
    virtual int imageHeight() const = 0;
    virtual int textWidth(const std::string& text) const = 0;
    virtual int textHeight(const std::string& text) const = 0;

    // Colours are "#RRGGBB" texts; any other text gives black.
    virtual void setFontName(const std::string& name) = 0;
    virtual void setFontSize(int points) = 0;
    virtual void setFontColor(const std::string& colour) = 0;
    enum class FontStyle { Normal, Bold, Italic, Underline };
    // Normal clears every style; the others add theirs.
    virtual void addFontStyle(FontStyle style) = 0;
    virtual void setBrushColor(const std::string& colour) = 0;
    virtual void setBrushSolid(bool solid) = 0;
    virtual void setPenColor(const std::string& colour) = 0;
    virtual void setPenSolid(bool solid) = 0;
    virtual void setPenWidth(int pixels) = 0;

    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawText(int x, int y, const std::string& text) = 0;
    // The text turned counter-clockwise by `degrees` about its top-left corner.
    virtual void drawTextAngle(int x, int y, int degrees, const std::string& text) = 0;
    virtual void drawRectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void drawEllipse(int x1, int y1, int x2, int y2) = 0;
    // cornerWidth and cornerHeight: the ellipse that rounds each corner.
    virtual void drawRoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) = 0;
    virtual void drawBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
};

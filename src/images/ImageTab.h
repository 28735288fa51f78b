#pragma once
// The Images page: one picture, the commands of the Graphics menu that change
// it through the effects component, its load, save and resize, and the
// drawing that scripts do on it.
#include "base/PictureCanvas.h"
#include "images/Bitmap24.h"
#include "images/PictureDrawing.h"
#include "images/vopPaintFX.h"
#include "platform/codecs/Codecs.h"

#include <QObject>

#include <functional>
#include <string>

class QLabel;
class QMimeData;
class QScrollArea;
class QWidget;
class Workbench;

namespace images {
class TPictureView;
}

// The nine numbers the effects are run with; they last for the run of the
// program and start at these values.
struct EffectSettings {
    int seamlessDepth = 10;
    int buttonizeDepth = 10;
    int buttonizeWeight = 120;
    int mosaicSize = 3;
    int gaussianDepth = 0;
    int twistDepth = 40;
    int fishEyeDepth = 40;
    int posterizeDepth = 100;
    int solarizeDepth = 50;
};

class TImageTab : public QObject, public PictureCanvas {
    Q_OBJECT
public:
    explicit TImageTab(Workbench& workbench);
    ~TImageTab() override;

    // The page and its controls.
    QWidget* TabSheet3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Image1 = nullptr;

    // Shows a file in the Browser page and brings that page forward.
    std::function<void(const std::string& path)> showInBrowser;
    // A file was saved: the file list shows its folder, read again.
    std::function<void(const std::string& path)> showSavedFile;

    // The file the picture came from or was last saved to by the user.
    std::string imageFileName;
    images::Bitmap24 undoImage;
    images::Bitmap24 workImage;
    images::TvopPaintFX FX;
    EffectSettings settings;

    const images::Bitmap24& picture() const { return picture_; }
    const images::DrawingState& drawingState() const { return drawing_.state; }
    // The "Transparent GIF" option.
    bool transparentGif() const;

    void LoadImage(const std::string& path);
    void SaveImage(const std::string& path);
    void ResizeImage(int size, bool byWidth);
    void BeginEffect();
    void CommitEffect();

    bool Image1DragOver(const QMimeData* data) const;
    void Image1DragDrop(const QMimeData* data);

    void UndoLast1Click();
    void ShowInfo1Click();
    void ResizeWidth1Click();
    void ResizeHeight1Click();
    void TurnRight1Click();
    void OvalColor1Click();
    void PreviewTiled1Click();
    void PreviewTransparent1Click();
    void SaveImageAs1Click();

    // --- what scripts do with the picture ---
    void loadImageFile(const std::string& path) override;
    void saveImageFile(const std::string& path) override;
    void resizeImage(int size, bool byWidth) override;
    void drawGrayScale() override;
    int imageWidth() const override { return picture_.width(); }
    int imageHeight() const override { return picture_.height(); }
    int textWidth(const std::string& text) const override;
    int textHeight(const std::string& text) const override;
    void setFontName(const std::string& name) override;
    void setFontSize(int points) override;
    void setFontColor(const std::string& colour) override;
    void addFontStyle(FontStyle style) override;
    void setBrushColor(const std::string& colour) override;
    void setBrushSolid(bool solid) override;
    void setPenColor(const std::string& colour) override;
    void setPenSolid(bool solid) override;
    void setPenWidth(int pixels) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawText(int x, int y, const std::string& text) override;
    void drawTextAngle(int x, int y, int degrees, const std::string& text) override;
    void drawRectangle(int x1, int y1, int x2, int y2) override;
    void drawEllipse(int x1, int y1, int x2, int y2) override;
    void drawRoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void drawBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;

private:
    void buildPage();
    void bindCommands();
    void enablePictureCommands();
    // Runs an effect command: undo copy, the effect on workImage, back into the picture.
    void runEffect(const std::function<void()>& effect);
    void askResize(const char* prompt, bool byWidth);
    void askSetting(const char* prompt, int& setting, int low, int high, int fallback);
    void writePreview(const std::string& page);
    void pictureChanged();
    // Runs a drawing and shows its result at once.
    template <typename Draw> void draw(Draw drawing);

    Workbench& w_;
    images::Bitmap24 picture_;
    codecs::PixelFormat pictureFormat_ = codecs::PixelFormat::Other;
    images::TPictureDrawing drawing_;
    images::TPictureView* view_ = nullptr;
    QLabel* emptyHint_ = nullptr;
};

#include "images/ImageTab.h"

#include "base/DragData.h"
#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "images/ImageFile.h"
#include "platform/dialogs/UserDialogs.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>

namespace images {

// Accepts a drag that brings a picture the tab takes, ignores any other.
void answerDrag(TImageTab& tab, QDropEvent* event)
{
    if (tab.Image1DragOver(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void takeDrop(TImageTab& tab, Workbench& w, QDropEvent* event)
{
    if (!tab.Image1DragOver(event->mimeData()))
        return;
    event->acceptProposedAction();
    w.runCommand([&] { tab.Image1DragDrop(event->mimeData()); });
}

// Image1: shows the picture's own pixels, at its size, and takes dropped
// image files. It holds no copy of the picture.
class TPictureView : public QWidget {
public:
    TPictureView(TImageTab& tab, Workbench& w)
        : tab_(tab)
        , w_(w)
    {
        setAcceptDrops(true);
    }

    void showPicture()
    {
        const Bitmap24& picture = tab_.picture();
        setFixedSize(picture.width(), picture.height());
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const Bitmap24& picture = tab_.picture();
        if (picture.empty())
            return;
        const QImage pixels(
            picture.bits(), picture.width(), picture.height(), qsizetype(picture.stride()), QImage::Format_BGR888);
        QPainter(this).drawImage(event->rect(), pixels, event->rect());
    }
    void dragEnterEvent(QDragEnterEvent* event) override { answerDrag(tab_, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answerDrag(tab_, event); }
    void dropEvent(QDropEvent* event) override { takeDrop(tab_, w_, event); }

private:
    TImageTab& tab_;
    Workbench& w_;
};

// The rest of the tab around the picture takes drops too: before the first
// picture, the picture has no size to aim at.
class TDropAround : public QObject {
public:
    TDropAround(TImageTab& tab, Workbench& w, QObject* parent)
        : QObject(parent)
        , tab_(tab)
        , w_(w)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            answerDrag(tab_, static_cast<QDropEvent*>(event));
            return true;
        case QEvent::Drop:
            takeDrop(tab_, w_, static_cast<QDropEvent*>(event));
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TImageTab& tab_;
    Workbench& w_;
};

} // namespace images

using images::Bitmap24;
using images::Rgb;
using images::TvopPaintFX;

namespace {

constexpr Rgb kWhite { 255, 255, 255 };
// The menu's resize refuses sizes up to this.
constexpr int kLeastResize = 16;
constexpr int kTrianglesAmount = 50;
constexpr int kLightAmount = 25;
constexpr int kSaturationAmount = 225;
constexpr int kTracePasses = 1;
constexpr double kFishEyeScale = 255.0;

// An effect command: the effect reads `source` (the picture as it was) or
// `work` and leaves its result in `work`.
using Effect = void (*)(const TvopPaintFX&, const Bitmap24& source, Bitmap24& work, const EffectSettings&);

struct EffectCommand {
    const char* name;
    Effect effect;
};

template <int Kernel> void filterEffect(const TvopPaintFX& fx, const Bitmap24&, Bitmap24& work, const EffectSettings&)
{
    fx.ApplyFilter(Kernel, 0, work);
}

void buttonizeOval(const TvopPaintFX& fx, Bitmap24& work, const EffectSettings& s, const char* style)
{
    fx.ButtonizeOval(work, std::uint8_t(s.buttonizeDepth), style, s.buttonizeWeight);
    fx.MaskOval(work, kWhite);
}

using F = const TvopPaintFX&;
using S = const Bitmap24&;
using W = Bitmap24&;
using E = const EffectSettings&;

// The effects of the Graphics menu's submenus, by command.
const EffectCommand effectCommands[] = {
    { "ButtonizeOval1", [](F fx, S, W w, E s) { buttonizeOval(fx, w, s, "round"); } },
    { "ButtonizeOvalDouble1", [](F fx, S, W w, E s) { buttonizeOval(fx, w, s, "doubleround"); } },
    { "ButtonizeOvalRimmed1", [](F fx, S, W w, E s) { buttonizeOval(fx, w, s, "rimmed"); } },
    { "Rectangle1",
        [](F fx, S, W w, E s) { fx.ButtonizeRectangle(w, std::uint8_t(s.buttonizeDepth), s.buttonizeWeight); } },
    { "Seamless1", [](F fx, S, W w, E s) { fx.Seamless(w, std::uint8_t(s.seamlessDepth)); } },
    { "GrayScale1", [](F fx, S, W w, E) { fx.GrayScale(w); } },
    { "Invert1", [](F fx, S, W w, E) { fx.Invert(w); } },
    { "Posterize1", [](F fx, S src, W w, E s) { fx.Posterize(src, w, s.posterizeDepth); } },
    { "Solarize1", [](F fx, S src, W w, E s) { fx.Solarize(src, w, s.solarizeDepth); } },
    { "FishEye1", [](F fx, S src, W w, E s) { fx.FishEye(src, w, s.fishEyeDepth / kFishEyeScale); } },
    { "Mosaic1", [](F fx, S, W w, E s) { fx.Mosaic(w, s.mosaicSize); } },
    { "Triangles1", [](F fx, S, W w, E) { fx.Triangles(w, kTrianglesAmount); } },
    { "Twist1", [](F fx, S src, W w, E s) { fx.Twist(src, w, s.twistDepth); } },
    { "Emboss1", [](F fx, S, W w, E) { fx.Emboss(w); } },
    { "ColorEmboss1", filterEffect<5> },
    { "EdgeEnhance1", filterEffect<4> },
    { "FindEdges1", filterEffect<2> },
    { "HighPass1", filterEffect<1> },
    { "Laplace1", filterEffect<0> },
    { "Trace1", [](F fx, S, W w, E) { fx.Trace(w, kTracePasses); } },
    { "Down1", [](F fx, S, W w, E) { fx.FlipDown(w); } },
    { "Right1", [](F fx, S, W w, E) { fx.FlipRight(w); } },
    { "AntiAlias1", [](F fx, S, W w, E) { fx.AntiAlias(w); } },
    { "GaussianBlur1", [](F fx, S, W w, E s) { fx.GaussianBlur(w, s.gaussianDepth); } },
    { "Contrast1", [](F fx, S, W w, E) { fx.Contrast(w, kLightAmount); } },
    { "Darker1", [](F fx, S, W w, E) { fx.Darker(w, kLightAmount); } },
    { "Lighter1", [](F fx, S, W w, E) { fx.Lighter(w, kLightAmount); } },
    { "Saturation1", [](F fx, S, W w, E) { fx.Saturation(w, kSaturationAmount); } },
    { "Oval1", [](F fx, S, W w, E) { fx.MaskOval(w, kWhite); } },
    { "MirrorRight1", [](F fx, S, W w, E) { fx.MirrorRight(w); } },
    { "MirrorDown1", [](F fx, S, W w, E) { fx.MirrorDown(w); } },
    { "UpLeft1", [](F fx, S, W w, E) { fx.ShadowUpLeft(w); } },
    { "UpRight1", [](F fx, S, W w, E) { fx.ShadowUpRight(w); } },
    { "DownLeft1", [](F fx, S, W w, E) { fx.ShadowDownLeft(w); } },
    { "DownRight1", [](F fx, S, W w, E) { fx.ShadowDownRight(w); } },
    { "Soften1", filterEffect<6> },
    { "SoftenLess1", filterEffect<8> },
};

// The Settings submenu: each asks for one setting, which it keeps only within
// its range; a text that is no number counts as the fallback.
struct SettingCommand {
    const char* name;
    int EffectSettings::*setting;
    const char* prompt;
    int low, high, fallback;
};

const SettingCommand settingCommands[] = {
    { "SeamlessDepth1", &EffectSettings::seamlessDepth, "Enter Seamless depth (10-50):", 10, 50, 10 },
    { "ButtonizeDepth1", &EffectSettings::buttonizeDepth, "Enter Buttonize depth (3-50):", 3, 50, 10 },
    { "Buttonizeweight1", &EffectSettings::buttonizeWeight, "Enter Buttonize weight (10-255):", 10, 255, 120 },
    { "MosaicSize1", &EffectSettings::mosaicSize, "Enter Mosaic size (2..20):", 2, 20, 3 },
    { "GaussianDepth1", &EffectSettings::gaussianDepth, "Enter Gaussian blur depth (0-9):", 0, 9, 3 },
    { "TwistDepth1", &EffectSettings::twistDepth, "Enter Twist depth (1-255):", 1, 255, 40 },
    { "FishEyeDepth1", &EffectSettings::fishEyeDepth, "Enter Fisheye depth (10-255):", 10, 255, 40 },
    { "PosterizeDepth1", &EffectSettings::posterizeDepth, "Enter Posterize depth (10-255):", 10, 255, 100 },
    { "SolarizeDepth1", &EffectSettings::solarizeDepth, "Enter Solarize depth (2-255):", 2, 255, 50 },
};

// The picture kinds a drop loads.
bool isDroppablePicture(const std::string& path)
{
    const std::string ext = vopStrings::LowerCase(paths::ExtractFileExt(path));
    return ext == ".bmp" || ext == ".gif" || ext == ".jpg" || ext == ".png";
}

// The local file of a drop from the desktop; empty when it brings none.
std::string desktopFileOf(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
        return {};
    return QStringToPath(data->urls().front().toLocalFile());
}

constexpr int kHintMargin = 12;
constexpr const char* kSaveTitle = "Save Image As";
// The kinds a picture is saved as, told by the name's extension.
constexpr const char* kSaveFilter
    = "Pictures (*.jpg *.png *.gif *.bmp);;JPEG (*.jpg);;PNG (*.png);;GIF (*.gif);;BMP (*.bmp)";
constexpr const char* kEmptyTabHint
    = "No picture yet. Drag a picture (BMP, GIF, JPEG or PNG) here from the Files list or from the desktop; "
      "a script can load one with editor.loadImageFile.";

constexpr const char* kTiledPicture = "tiled.jpg";
constexpr const char* kTransparentPicture = "transparent.gif";
constexpr const char* kPreviewPage = "tiled.html";

} // namespace

TImageTab::TImageTab(Workbench& workbench)
    : QObject(&workbench.mainWindow())
    , w_(workbench)
{
    buildPage();
    bindCommands();
}

TImageTab::~TImageTab() = default;

void TImageTab::buildPage()
{
    view_ = new images::TPictureView(*this, w_);
    Image1 = view_;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(0, 0);
    ScrollBox1 = pageparts::named<QScrollArea>("ScrollBox1");
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->viewport()->setAcceptDrops(true);
    ScrollBox1->viewport()->installEventFilter(new images::TDropAround(*this, w_, ScrollBox1));
    // Until the first picture a hint says how one comes; it takes drops too.
    emptyHint_ = pageparts::named<QLabel>("ImageHint");
    emptyHint_->setAcceptDrops(true);
    emptyHint_->installEventFilter(new images::TDropAround(*this, w_, emptyHint_));
    emptyHint_->setText(QString::fromUtf8(kEmptyTabHint));
    emptyHint_->setWordWrap(true);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setMargin(kHintMargin);
    TabSheet3 = pageparts::column("TabSheet3", { emptyHint_, ScrollBox1 });
}

void TImageTab::bindCommands()
{
    for (const EffectCommand& c : effectCommands)
        w_.bindCommand(QString::fromLatin1(c.name),
            [this, effect = c.effect] { runEffect([this, effect] { effect(FX, picture_, workImage, settings); }); });
    for (const SettingCommand& c : settingCommands)
        w_.bindCommand(QString::fromLatin1(c.name),
            [this, &c] { askSetting(c.prompt, settings.*c.setting, c.low, c.high, c.fallback); });

    using Handler = void (TImageTab::*)();
    const std::pair<const char*, Handler> commands[] = {
        { "UndoLast1", &TImageTab::UndoLast1Click },
        { "ShowInfo1", &TImageTab::ShowInfo1Click },
        { "ResizeWidth1", &TImageTab::ResizeWidth1Click },
        { "ResizeHeight1", &TImageTab::ResizeHeight1Click },
        { "TurnRight1", &TImageTab::TurnRight1Click },
        { "OvalColor1", &TImageTab::OvalColor1Click },
        { "PreviewTiled1", &TImageTab::PreviewTiled1Click },
        { "PreviewTransparent1", &TImageTab::PreviewTransparent1Click },
        { "SaveImageAs1", &TImageTab::SaveImageAs1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
    // The option's check mark is its state; a click only flips it.
    w_.bindCommand(QStringLiteral("giftrans"), [] {});
    // Nothing to undo before the first effect.
    w_.action(QStringLiteral("UndoLast1"))->setEnabled(false);
    enablePictureCommands();
}

// The commands that work on the picture are greyed while there is none.
void TImageTab::enablePictureCommands()
{
    const bool picture = !picture_.empty();
    for (const EffectCommand& c : effectCommands)
        w_.action(QString::fromLatin1(c.name))->setEnabled(picture);
    for (const char* name : { "TurnRight1", "OvalColor1", "ShowInfo1", "SaveImageAs1" })
        w_.action(QString::fromLatin1(name))->setEnabled(picture);
}

bool TImageTab::transparentGif() const
{
    return w_.action(QStringLiteral("giftrans"))->isChecked();
}

void TImageTab::pictureChanged()
{
    view_->showPicture();
    enablePictureCommands();
    emptyHint_->setVisible(picture_.empty());
}

// --- load, save, resize ---

void TImageTab::LoadImage(const std::string& path)
{
    pageparts::BusyCursor busy;
    codecs::PixelFormat format = pictureFormat_;
    if (!images::LoadImage(path, picture_, &format))
        return;
    // The picture is held at 24 bits a pixel from now on.
    pictureFormat_ = codecs::PixelFormat::Bits24;
    pictureChanged();
}

void TImageTab::SaveImage(const std::string& path)
{
    pageparts::BusyCursor busy;
    images::SaveImage(path, picture_, transparentGif(), codecs::PixelFormat::Bits24);
}

void TImageTab::ResizeImage(int size, bool byWidth)
{
    pageparts::BusyCursor busy;
    images::ResizeImage(picture_, size, byWidth);
    pictureChanged();
}

// --- the effect protocol ---

void TImageTab::BeginEffect()
{
    w_.action(QStringLiteral("UndoLast1"))->setEnabled(true);
    undoImage = picture_;
    workImage = picture_;
}

void TImageTab::CommitEffect()
{
    picture_ = workImage;
    pictureChanged();
}

void TImageTab::runEffect(const std::function<void()>& effect)
{
    pageparts::BusyCursor busy;
    BeginEffect();
    effect();
    CommitEffect();
}

void TImageTab::UndoLast1Click()
{
    picture_ = undoImage;
    pictureChanged();
}

void TImageTab::ShowInfo1Click()
{
    w_.dialogs().showMessage(images::ImageInfoText(picture_.width(), picture_.height(), pictureFormat_));
}

void TImageTab::TurnRight1Click()
{
    pageparts::BusyCursor busy;
    Bitmap24 turned(picture_.height(), picture_.width());
    FX.TurnRight(picture_, turned);
    picture_ = std::move(turned);
    pictureChanged();
}

void TImageTab::OvalColor1Click()
{
    const auto colour = w_.dialogs().selectColor(Qt::white);
    if (!colour)
        return;
    const Rgb mask { std::uint8_t(colour->red()), std::uint8_t(colour->green()), std::uint8_t(colour->blue()) };
    runEffect([this, mask] { FX.MaskOval(workImage, mask); });
}

void TImageTab::askResize(const char* prompt, bool byWidth)
{
    const int present = byWidth ? picture_.width() : picture_.height();
    const auto answer = w_.dialogs().inputBox("Image Size", prompt, std::to_string(present));
    if (!answer)
        return;
    int size = 0;
    try {
        if (!images::ParseWholeNumber(*answer, size))
            throw QuorvelError("not a number");
        if (size > kLeastResize)
            ResizeImage(size, byWidth);
    } catch (const std::exception&) {
        w_.dialogs().showMessage(*answer + " is invalid");
    }
}

void TImageTab::ResizeWidth1Click()
{
    askResize("Enter width:", true);
}

void TImageTab::ResizeHeight1Click()
{
    askResize("Enter height:", false);
}

void TImageTab::askSetting(const char* prompt, int& setting, int low, int high, int fallback)
{
    const auto answer = w_.dialogs().inputBox("Effect Settings", prompt, std::to_string(setting));
    if (!answer)
        return;
    int value = fallback;
    if (!images::ParseWholeNumber(*answer, value))
        value = fallback;
    if (value >= low && value <= high)
        setting = value;
}

// --- previews and saving under a new name ---

void TImageTab::writePreview(const std::string& page)
{
    const std::string html = w_.userPath(kPreviewPage);
    vopStrings::WriteFileText(html, page);
    if (!showInBrowser)
        throw QuorvelAssertion("The Images page has no browser to preview in");
    showInBrowser(html);
}

void TImageTab::PreviewTiled1Click()
{
    images::SaveImage(w_.userPath(kTiledPicture), picture_);
    writePreview("<html><head><title>test tiling</title></head><body background=\"tiled.jpg\"></body></html>");
}

void TImageTab::PreviewTransparent1Click()
{
    // Transparent whatever the option says.
    images::SaveImage(w_.userPath(kTransparentPicture), picture_, true);
    writePreview("<html><head><title>test tiling</title></head><body bgcolor=\"black\"><img "
                 "src=\"transparent.gif\"></body></html>");
}

void TImageTab::SaveImageAs1Click()
{
    if (imageFileName.empty())
        throw QuorvelError("There is no image to save");
    FileDialogRequest request;
    request.title = kSaveTitle;
    request.filter = kSaveFilter;
    request.folder = paths::ExtractFileDir(imageFileName);
    request.fileName = imageFileName;
    const auto path = w_.dialogs().saveFileName(request);
    if (!path || !isDroppablePicture(*path))
        return;
    SaveImage(*path);
    if (showSavedFile)
        showSavedFile(*path);
    imageFileName = *path;
}

// --- drops ---

bool TImageTab::Image1DragOver(const QMimeData* data) const
{
    return DragData::SourceOf(data) == "filebox" || !desktopFileOf(data).empty();
}

void TImageTab::Image1DragDrop(const QMimeData* data)
{
    const std::string path = DragData::SourceOf(data) == "filebox" ? DragData::PathOf(data) : desktopFileOf(data);
    if (!isDroppablePicture(path))
        return;
    imageFileName = path;
    LoadImage(path);
}

// --- what scripts do ---

void TImageTab::loadImageFile(const std::string& path)
{
    LoadImage(path);
}

void TImageTab::saveImageFile(const std::string& path)
{
    SaveImage(path);
}

void TImageTab::resizeImage(int size, bool byWidth)
{
    ResizeImage(size, byWidth);
}

void TImageTab::drawGrayScale()
{
    runEffect([this] { FX.GrayScale(workImage); });
}

int TImageTab::textWidth(const std::string& text) const
{
    return drawing_.textWidth(text);
}

int TImageTab::textHeight(const std::string& text) const
{
    return drawing_.textHeight(text);
}

void TImageTab::setFontName(const std::string& name)
{
    drawing_.setFontName(name);
}

void TImageTab::setFontSize(int points)
{
    drawing_.state.fontSize = points;
}

void TImageTab::setFontColor(const std::string& colour)
{
    drawing_.state.fontColor = images::TPictureDrawing::colourOf(colour);
}

void TImageTab::addFontStyle(FontStyle style)
{
    images::DrawingState& s = drawing_.state;
    switch (style) {
    case FontStyle::Normal:
        s.bold = s.italic = s.underline = false;
        break;
    case FontStyle::Bold:
        s.bold = true;
        break;
    case FontStyle::Italic:
        s.italic = true;
        break;
    case FontStyle::Underline:
        s.underline = true;
        break;
    }
}

void TImageTab::setBrushColor(const std::string& colour)
{
    drawing_.state.brushColor = images::TPictureDrawing::colourOf(colour);
}

void TImageTab::setBrushSolid(bool solid)
{
    drawing_.state.brushSolid = solid;
}

void TImageTab::setPenColor(const std::string& colour)
{
    drawing_.state.penColor = images::TPictureDrawing::colourOf(colour);
}

void TImageTab::setPenSolid(bool solid)
{
    drawing_.state.penSolid = solid;
}

void TImageTab::setPenWidth(int pixels)
{
    // A negative width is no width: the pen stays as it was.
    if (pixels >= 0)
        drawing_.state.penWidth = pixels;
}

template <typename Draw> void TImageTab::draw(Draw drawing)
{
    drawing();
    // What is drawn shows at once; the page is not brought forward.
    Image1->update();
}

void TImageTab::drawLine(int x1, int y1, int x2, int y2)
{
    draw([&] { drawing_.line(picture_, x1, y1, x2, y2); });
}

void TImageTab::drawText(int x, int y, const std::string& text)
{
    draw([&] { drawing_.text(picture_, x, y, text); });
}

void TImageTab::drawTextAngle(int x, int y, int degrees, const std::string& text)
{
    draw([&] { drawing_.rotatedText(picture_, x, y, degrees, text); });
}

void TImageTab::drawRectangle(int x1, int y1, int x2, int y2)
{
    draw([&] { drawing_.rectangle(picture_, x1, y1, x2, y2); });
}

void TImageTab::drawEllipse(int x1, int y1, int x2, int y2)
{
    draw([&] { drawing_.ellipse(picture_, x1, y1, x2, y2); });
}

void TImageTab::drawRoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    draw([&] { drawing_.roundRect(picture_, x1, y1, x2, y2, cornerWidth, cornerHeight); });
}

void TImageTab::drawBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const int xy[8] = { x1, y1, x2, y2, x3, y3, x4, y4 };
    draw([&] { drawing_.bezier(picture_, xy); });
}

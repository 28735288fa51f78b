// The Images page through the main window: the Graphics menu's commands, their
// settings, undo, saving, previews, drops and the scripts' drawing members.
#include "PictureHelpers.h"
#include "base/DragData.h"
#include "images/ImageFile.h"
#include "images/ImageTab.h"
#include "images/vopPaintFX.h"
#include "platform/codecs/Codecs.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QTabWidget>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

using images::Bitmap24;
using images::Rgb;
using images::TvopPaintFX;

// The fixture runs against a started main window. command looks up a menu action by its object
// name, and run triggers it as a click would. The other helpers write pictures into the
// application folder and drop them as if dragged from the file list.
class ImageTab : public testsupport::MainWindowFixture {
protected:
    // start must run first, because tab and command both reach through window.
    void SetUp() override { start(); }

    TImageTab& tab() { return *window->imageTab; }
    QAction* command(const char* name) { return window->action(QString::fromLatin1(name)); }
    void run(const char* name) { command(name)->trigger(); }

    // Writes the picture as a file of the application folder and returns its path.
    std::string writePicture(const std::string& name, const Bitmap24& picture)
    {
        // SaveImage picks the format from the name's extension, so the name decides between BMP,
        // PNG, GIF and JPG.
        EXPECT_TRUE(images::SaveImage(app.file(name), picture));
        return app.file(name);
    }
    std::unique_ptr<QMimeData> fromFileList(const std::string& path)
    {
        // "filebox" marks the data as dragged from the file list. The same path made with
        // "scriptbox" is refused by Image1DragOver.
        return std::unique_ptr<QMimeData>(DragData::Make("filebox", path));
    }
    void drop(const std::string& path)
    {
        auto data = fromFileList(path);
        // A real drag passes Image1DragOver before it drops, so the drop happens only when that
        // accepts.
        ASSERT_TRUE(tab().Image1DragOver(data.get()));
        tab().Image1DragDrop(data.get());
    }
    // Drops a noisy picture of the given size and returns it.
    Bitmap24 dropNoise(int w = 23, int h = 17)
    {
        const Bitmap24 picture = testpictures::noise(w, h);
        // BMP is lossless, so the returned picture equals what the tab then shows.
        drop(writePicture("photo.bmp", picture));
        return picture;
    }
    void runScript(const std::string& text) { window->scripting->RunScriptText(text, false); }
};

// A GIF file whose graphic control extension (21 F9 04, then the flags) makes
// a colour transparent; which colour, the codec's tests check.
bool hasTransparency(const std::string& gif)
{
    // The flags byte follows the three bytes searched for, and its lowest bit is the
    // transparent-colour flag. The bounds check keeps a file that ends right after those three
    // bytes from being read past its end.
    const std::size_t at = gif.find("\x21\xF9\x04");
    return at != std::string::npos && at + 3 < gif.size() && (gif[at + 3] & 1);
}

// Pairs a menu command with a function that applies, to a copy of the original, the effect call
// the command must make.
struct EffectCase {
    const char* command;
    std::function<void(const TvopPaintFX&, Bitmap24&)> expected;
};

TEST_F(ImageTab, EachEffectCommandRunsItsEffectWithTheDesignedArguments)
{
    const Rgb white { 255, 255, 255 };
    // fromCopy adapts effects that read a source and write a separate destination. It passes a
    // copy of the bitmap as the source and the bitmap itself as the destination.
    auto fromCopy = [](auto f) {
        return [f](const TvopPaintFX& fx, Bitmap24& b) {
            const Bitmap24 copy = b;
            f(fx, copy, b);
        };
    };
    // The three oval buttonize commands share depth 10 and weight 120 and then mask outside the
    // oval with white. Only the style text differs.
    auto buttonize = [white](const char* style) {
        return [white, style](const TvopPaintFX& fx, Bitmap24& b) {
            fx.ButtonizeOval(b, 10, style, 120);
            fx.MaskOval(b, white);
        };
    };
    // The fixed numbers are the arguments each command must pass while the settings are untouched.
    const EffectCase cases[] = {
        { "ButtonizeOval1", buttonize("round") },
        { "ButtonizeOvalDouble1", buttonize("doubleround") },
        { "ButtonizeOvalRimmed1", buttonize("rimmed") },
        { "Rectangle1", [](auto& fx, auto& b) { fx.ButtonizeRectangle(b, 10, 120); } },
        { "Seamless1", [](auto& fx, auto& b) { fx.Seamless(b, 10); } },
        { "GrayScale1", [](auto& fx, auto& b) { fx.GrayScale(b); } },
        { "Invert1", [](auto& fx, auto& b) { fx.Invert(b); } },
        { "Posterize1", fromCopy([](auto& fx, auto& c, auto& b) { fx.Posterize(c, b, 100); }) },
        { "Solarize1", fromCopy([](auto& fx, auto& c, auto& b) { fx.Solarize(c, b, 50); }) },
        { "FishEye1", fromCopy([](auto& fx, auto& c, auto& b) { fx.FishEye(c, b, 40 / 255.0); }) },
        { "Mosaic1", [](auto& fx, auto& b) { fx.Mosaic(b, 3); } },
        { "Triangles1", [](auto& fx, auto& b) { fx.Triangles(b, 50); } },
        { "Twist1", fromCopy([](auto& fx, auto& c, auto& b) { fx.Twist(c, b, 40); }) },
        { "Emboss1", [](auto& fx, auto& b) { fx.Emboss(b); } },
        { "ColorEmboss1", [](auto& fx, auto& b) { fx.ApplyFilter(5, 0, b); } },
        { "EdgeEnhance1", [](auto& fx, auto& b) { fx.ApplyFilter(4, 0, b); } },
        { "FindEdges1", [](auto& fx, auto& b) { fx.ApplyFilter(2, 0, b); } },
        { "HighPass1", [](auto& fx, auto& b) { fx.ApplyFilter(1, 0, b); } },
        { "Laplace1", [](auto& fx, auto& b) { fx.ApplyFilter(0, 0, b); } },
        { "Trace1", [](auto& fx, auto& b) { fx.Trace(b, 1); } },
        { "Down1", [](auto& fx, auto& b) { fx.FlipDown(b); } },
        { "Right1", [](auto& fx, auto& b) { fx.FlipRight(b); } },
        { "AntiAlias1", [](auto& fx, auto& b) { fx.AntiAlias(b); } },
        { "GaussianBlur1", [](auto& fx, auto& b) { fx.GaussianBlur(b, 0); } },
        { "Contrast1", [](auto& fx, auto& b) { fx.Contrast(b, 25); } },
        { "Darker1", [](auto& fx, auto& b) { fx.Darker(b, 25); } },
        { "Lighter1", [](auto& fx, auto& b) { fx.Lighter(b, 25); } },
        { "Saturation1", [](auto& fx, auto& b) { fx.Saturation(b, 225); } },
        { "Oval1", [white](auto& fx, auto& b) { fx.MaskOval(b, white); } },
        { "MirrorRight1", [](auto& fx, auto& b) { fx.MirrorRight(b); } },
        { "MirrorDown1", [](auto& fx, auto& b) { fx.MirrorDown(b); } },
        { "UpLeft1", [](auto& fx, auto& b) { fx.ShadowUpLeft(b); } },
        { "UpRight1", [](auto& fx, auto& b) { fx.ShadowUpRight(b); } },
        { "DownLeft1", [](auto& fx, auto& b) { fx.ShadowDownLeft(b); } },
        { "DownRight1", [](auto& fx, auto& b) { fx.ShadowDownRight(b); } },
        { "Soften1", [](auto& fx, auto& b) { fx.ApplyFilter(6, 0, b); } },
        { "SoftenLess1", [](auto& fx, auto& b) { fx.ApplyFilter(8, 0, b); } },
    };
    const Bitmap24 original = dropNoise();
    const TvopPaintFX fx;
    for (const EffectCase& c : cases) {
        // UndoLast brings back the original before every case, so each effect starts from the same
        // picture. On the first pass there is nothing to undo, and the picture is already the
        // original.
        run("UndoLast1");
        ASSERT_EQ(tab().picture(), original) << c.command;
        ASSERT_TRUE(command(c.command)->isEnabled()) << c.command;
        run(c.command);
        Bitmap24 expected = original;
        c.expected(fx, expected);
        EXPECT_EQ(tab().picture(), expected) << c.command;
        // undoImage holds the picture from before the effect, which makes the next pass's UndoLast
        // restore the original.
        EXPECT_EQ(tab().undoImage, original) << c.command;
    }
    // No effect may open a dialog.
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST_F(ImageTab, SettingsKeepOnlyNumbersInRangeAndTheEffectsUseThem)
{
    // setting points at the EffectSettings member the command edits. An answer of nullopt stands
    // for a cancelled dialog.
    struct Case {
        const char* command;
        const char* prompt;
        std::optional<std::string> answer;
        int EffectSettings::*setting;
        int expected;
    };
    // An answer out of range or not a number sets the default, not the value held before:
    // ButtonizeDepth is set to 3, then "abc" gives 10. Only a cancelled dialog keeps the present
    // value, as MosaicSize keeps 5. Both ends of a range are taken, for example 0 and 9 for the
    // Gaussian depth.
    const Case cases[] = {
        { "GaussianDepth1", "Enter Gaussian blur depth (0-9):", "x", &EffectSettings::gaussianDepth, 3 },
        { "GaussianDepth1", "Enter Gaussian blur depth (0-9):", "10", &EffectSettings::gaussianDepth, 3 },
        { "GaussianDepth1", "Enter Gaussian blur depth (0-9):", "0", &EffectSettings::gaussianDepth, 0 },
        { "GaussianDepth1", "Enter Gaussian blur depth (0-9):", "9", &EffectSettings::gaussianDepth, 9 },
        { "SeamlessDepth1", "Enter Seamless depth (10-50):", "9", &EffectSettings::seamlessDepth, 10 },
        { "SeamlessDepth1", "Enter Seamless depth (10-50):", "50", &EffectSettings::seamlessDepth, 50 },
        { "ButtonizeDepth1", "Enter Buttonize depth (3-50):", "3", &EffectSettings::buttonizeDepth, 3 },
        { "ButtonizeDepth1", "Enter Buttonize depth (3-50):", "abc", &EffectSettings::buttonizeDepth, 10 },
        { "Buttonizeweight1", "Enter Buttonize weight (10-255):", "256", &EffectSettings::buttonizeWeight, 120 },
        { "MosaicSize1", "Enter Mosaic size (2..20):", "5", &EffectSettings::mosaicSize, 5 },
        { "MosaicSize1", "Enter Mosaic size (2..20):", std::nullopt, &EffectSettings::mosaicSize, 5 },
        { "TwistDepth1", "Enter Twist depth (1-255):", "0", &EffectSettings::twistDepth, 40 },
        { "FishEyeDepth1", "Enter Fisheye depth (10-255):", "255", &EffectSettings::fishEyeDepth, 255 },
        { "PosterizeDepth1", "Enter Posterize depth (10-255):", "", &EffectSettings::posterizeDepth, 100 },
        { "SolarizeDepth1", "Enter Solarize depth (2-255):", "2", &EffectSettings::solarizeDepth, 2 },
    };
    for (const Case& c : cases) {
        // The dialog must open showing the present value as text.
        const std::string before = std::to_string(tab().settings.*c.setting);
        dialogs.expectInput(c.prompt, c.answer);
        run(c.command);
        EXPECT_EQ(dialogs.lastInputValue(), before) << c.command << " opens with the present value";
        EXPECT_EQ(tab().settings.*c.setting, c.expected) << c.command << " " << c.answer.value_or("(cancel)");
    }

    const Bitmap24 original = dropNoise();
    run("Mosaic1");
    Bitmap24 expected = original;
    // The Mosaic command then uses the size 5 set above.
    TvopPaintFX().Mosaic(expected, 5);
    EXPECT_EQ(tab().picture(), expected);
}

TEST_F(ImageTab, UndoLastBringsBackThePictureFromBeforeTheLastEffect)
{
    // There is nothing to undo before the first effect.
    EXPECT_FALSE(command("UndoLast1")->isEnabled());
    const Bitmap24 original = dropNoise();
    run("Invert1");
    EXPECT_TRUE(command("UndoLast1")->isEnabled());
    run("UndoLast1");
    EXPECT_EQ(tab().picture(), original);

    run("Invert1");
    const Bitmap24 afterOne = tab().picture();
    run("Down1");
    run("UndoLast1");
    run("UndoLast1");
    // Only one picture is kept for undo, so a second UndoLast gives the same picture again and
    // never an older one.
    EXPECT_EQ(tab().picture(), afterOne) << "undoing twice is undoing once";

    // Turning keeps the undo copy: undo gives the unturned picture before the last effect.
    run("Right1");
    const Bitmap24 beforeTurn = tab().picture();
    // TurnRight is not recorded as an effect, so undo still holds the picture from before Right1.
    // The image widget takes the swapped size.
    run("TurnRight1");
    Bitmap24 turned(beforeTurn.height(), beforeTurn.width());
    TvopPaintFX().TurnRight(beforeTurn, turned);
    EXPECT_EQ(tab().picture(), turned);
    EXPECT_EQ(tab().Image1->size(), QSize(beforeTurn.height(), beforeTurn.width()));
    run("UndoLast1");
    EXPECT_EQ(tab().picture(), afterOne);
}

TEST_F(ImageTab, ResizeAsksForASizeAboveSixteen)
{
    const Bitmap24 original = dropNoise(40, 30);
    // 16 is not above sixteen, so the picture stays as it was. The dialog showed the present width
    // of 40.
    dialogs.expectInput("Enter width:", "16");
    run("ResizeWidth1");
    EXPECT_EQ(dialogs.lastInputValue(), "40");
    EXPECT_EQ(tab().picture(), original);

    dialogs.expectInput("Enter width:", "17");
    run("ResizeWidth1");
    // 17 / (40 / 30) = 12.75
    EXPECT_EQ(tab().picture().width(), 17);
    // The height follows the aspect ratio: 17 × 30 / 40 = 12.75, which becomes 13.
    EXPECT_EQ(tab().picture().height(), 13);
    Bitmap24 expected = original;
    // ResizeImage with width 17 and true must give exactly the picture the command made.
    images::ResizeImage(expected, 17, true);
    EXPECT_EQ(tab().picture(), expected);

    dialogs.expectInput("Enter height:", "26");
    run("ResizeHeight1");
    EXPECT_EQ(tab().picture().height(), 26);
    // The width follows from the 17 × 13 picture: 26 × 17 / 13 = 34.
    EXPECT_EQ(tab().picture().width(), 34);

    dialogs.expectInput("Enter height:", "2x");
    dialogs.expectMessage("2x is invalid");
    // Text that is not a number is reported as invalid. The cancel that follows leaves the height
    // at 26.
    run("ResizeHeight1");
    dialogs.expectInput("Enter height:", std::nullopt);
    run("ResizeHeight1");
    EXPECT_EQ(tab().picture().height(), 26);
    EXPECT_FALSE(command("UndoLast1")->isEnabled()) << "a resize is no effect";
}

TEST_F(ImageTab, ResizingNoPictureIsInvalid)
{
    dialogs.expectInput("Enter width:", "20");
    // With no picture, every width is reported invalid, even one above 16.
    dialogs.expectMessage("20 is invalid");
    run("ResizeWidth1");
}

// Qt gives a drop to the widget under the pointer, or the nearest parent of
// it that takes drops. Before the first picture the picture has no size, so
// the drop lands on the tab around it, which must take it too.
TEST_F(ImageTab, TheFirstPictureCanBeDroppedAnywhereOnTheTab)
{
    const Bitmap24 picture = testpictures::plain(6, 4, { 10, 200, 40 });
    const std::string path = writePicture("first.png", picture);
    // The window is sized and shown so the viewport has real geometry and a middle point to drop
    // on.
    window->resize(900, 600);
    window->show();
    auto* rbook = testsupport::control<QTabWidget>(*window, "Rbook");
    rbook->setCurrentWidget(tab().TabSheet3);
    QCoreApplication::processEvents();
    QWidget* viewport = tab().ScrollBox1->viewport();
    const QPoint middle = viewport->rect().center();
    // The picture widget is taken if it covers the middle, otherwise the viewport. The loop then
    // climbs to the nearest parent that takes drops, as Qt's own dispatch does.
    QWidget* target = viewport->childAt(middle) ? viewport->childAt(middle) : viewport;
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    ASSERT_NE(target, nullptr) << "nothing under the pointer takes a drop";
    auto data = fromFileList(path);
    // The event position must be in the target's coordinates, not the viewport's.
    const QPoint at = target->mapFrom(viewport, middle);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // If the enter event is not accepted, Qt would never deliver the drop.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_EQ(tab().imageFileName, path);
    EXPECT_EQ(tab().picture(), picture);
}

TEST_F(ImageTab, DropsLoadTheFourPictureKindsFromTheFileListAndTheDesktop)
{
    const Bitmap24 picture = testpictures::plain(6, 4, { 200, 40, 10 });
    for (const char* name : { "a.bmp", "b.gif", "c.PNG", "d.jpg" }) {
        drop(writePicture(name, picture));
        EXPECT_EQ(tab().imageFileName, app.file(name));
        EXPECT_EQ(tab().picture().width(), 6) << name;
        // JPEG is lossy; the others give the pixels back.
        const Rgb got = tab().picture().rgbAt(3, 2);
        // The tolerance of 3 allows for JPEG's loss. Pixel (3, 2) lies inside the 6 × 4 picture.
        EXPECT_NEAR(got.r, 200, 3) << name;
        EXPECT_NEAR(got.b, 10, 3) << name;
    }
    for (const char* name : { "e.jpeg", "f.ico", "g.wmf" }) {
        app.write(name, "whatever");
        // These extensions are not taken from the file list, even .ico and .wmf, which LoadImage
        // reads. The name stays d.jpg, the last good drop.
        drop(app.file(name));
        EXPECT_EQ(tab().imageFileName, app.file("d.jpg")) << name << " is not taken from the file list";
    }

    auto fromScripts = std::unique_ptr<QMimeData>(DragData::Make("scriptbox", app.file("a.bmp")));
    // The same file dragged from the scripts list is refused.
    EXPECT_FALSE(tab().Image1DragOver(fromScripts.get()));

    QMimeData desktop;
    // A desktop drag carries file URLs instead of the list's own data, and it is accepted as well.
    desktop.setUrls({ QUrl::fromLocalFile(QString::fromStdString(app.file("a.bmp"))) });
    ASSERT_TRUE(tab().Image1DragOver(&desktop));
    tab().Image1DragDrop(&desktop);
    EXPECT_EQ(tab().imageFileName, app.file("a.bmp"));
    EXPECT_EQ(tab().picture(), picture);
    EXPECT_EQ(tab().Image1->size(), QSize(6, 4));

    // A damaged file: the error is reported, the picture stays, the name is the dropped file's.
    app.write("broken.png", "\x89PNG\r\n\x1a\nrubbish");
    auto broken = fromFileList(app.file("broken.png"));
    dialogs.expectError("broken.png");
    // The drop runs inside runCommand, where the error dialog expected for broken.png is checked.
    window->runCommand([&] { tab().Image1DragDrop(broken.get()); });
    EXPECT_EQ(tab().picture(), picture);
    // The name becomes the dropped file's even though its load failed.
    EXPECT_EQ(tab().imageFileName, app.file("broken.png"));
}

TEST_F(ImageTab, SaveImageAsChoosesTheFormatByExtensionAndTheGifTransparencyByTheOption)
{
    EXPECT_FALSE(command("SaveImageAs1")->isEnabled()) << "no picture, nothing to save";

    Bitmap24 picture = testpictures::plain(8, 8, { 0, 0, 255 });
    picture.setRgb(0, 7, { 10, 200, 30 });
    drop(writePicture("pic.bmp", picture));

    struct Case {
        const char* name;
        const char* magic; // nullptr: nothing is written
    };
    // Each case names the output file and the signature its first bytes must hold. The .jpeg and
    // .txt names must write nothing.
    for (const Case& c : { Case { "out.PNG", "\x89PNG" }, Case { "out.jpg", "\xFF\xD8" }, Case { "out.gif", "GIF8" },
             Case { "out.bmp", "BM" }, Case { "out.jpeg", nullptr }, Case { "out.txt", nullptr } }) {
        const std::string proposed = tab().imageFileName;
        dialogs.expectSaveFile(app.file(c.name));
        run("SaveImageAs1");
        // The dialog opens on the current name, which only a successful save changes. After the
        // refused .jpeg and .txt it is still out.bmp.
        EXPECT_EQ(dialogs.lastFileRequest().fileName, proposed);
        if (!c.magic) {
            EXPECT_FALSE(app.exists(c.name)) << c.name;
            continue;
        }
        ASSERT_TRUE(app.exists(c.name)) << c.name;
        // rfind with position 0 matches only at the start, so the file must begin with the
        // signature.
        EXPECT_EQ(app.read(c.name).rfind(c.magic, 0), 0u) << c.name;
        EXPECT_EQ(tab().imageFileName, app.file(c.name));
    }

    EXPECT_FALSE(hasTransparency(app.read("out.gif"))) << "no transparency while the option is off";

    // giftrans switches on the option that gives saved GIFs a transparent colour.
    run("giftrans");
    ASSERT_TRUE(tab().transparentGif());
    dialogs.expectSaveFile(app.file("clear.gif"));
    run("SaveImageAs1");
    EXPECT_EQ(dialogs.lastFileRequest().fileName, app.file("out.bmp"));
    EXPECT_TRUE(hasTransparency(app.read("clear.gif")));

    // A cancelled save dialog writes nothing and keeps the name.
    dialogs.expectSaveFile(std::nullopt);
    run("SaveImageAs1");
    EXPECT_EQ(tab().imageFileName, app.file("clear.gif"));
}

TEST_F(ImageTab, PictureCommandsWaitForAPictureAndTheEmptyTabSaysHowOneComes)
{
    const char* const pictureCommands[]
        = { "Invert1", "Soften1", "UpLeft1", "TurnRight1", "OvalColor1", "ShowInfo1", "SaveImageAs1" };
    // The hint label is found by its object name, ImageHint.
    auto* hint = tab().TabSheet3->findChild<QLabel*>(QStringLiteral("ImageHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisibleTo(tab().TabSheet3));
    EXPECT_NE(hint->text().indexOf(QStringLiteral("Drag a picture")), -1) << hint->text().toStdString();
    for (const char* name : pictureCommands)
        EXPECT_FALSE(command(name)->isEnabled()) << name;
    // What asks a question or sets a number stays: it says why it cannot act.
    for (const char* name : { "ResizeWidth1", "MosaicSize1", "giftrans" })
        EXPECT_TRUE(command(name)->isEnabled()) << name;

    dropNoise();
    for (const char* name : pictureCommands)
        EXPECT_TRUE(command(name)->isEnabled()) << name;
    EXPECT_FALSE(hint->isVisibleTo(tab().TabSheet3));

    // The save dialog is named for what it does and offers the kinds it writes.
    dialogs.expectSaveFile(std::nullopt);
    run("SaveImageAs1");
    const FileDialogRequest& request = dialogs.lastFileRequest();
    EXPECT_EQ(request.title, "Save Image As");
    for (const char* kind : { "*.jpg", "*.png", "*.gif", "*.bmp" })
        EXPECT_NE(request.filter.find(kind), std::string::npos) << request.filter;
    // An "(*)" entry would offer all files, but only the four kinds are written.
    EXPECT_EQ(request.filter.find("(*)"), std::string::npos) << request.filter;
}

TEST_F(ImageTab, PreviewsAreWrittenBesideTheProgramAndShownInTheBrowser)
{
    Bitmap24 picture = testpictures::plain(8, 8, { 0, 0, 255 });
    picture.setRgb(0, 7, { 10, 200, 30 });
    drop(writePicture("pic.bmp", picture));

    // The tiled preview writes tiled.jpg and a page using it as a background into the application
    // folder, then switches to the browser tab.
    run("PreviewTiled1");
    EXPECT_EQ(app.read("tiled.jpg").rfind("\xFF\xD8", 0), 0u);
    EXPECT_EQ(app.read("tiled.html"),
        "<html><head><title>test tiling</title></head><body background=\"tiled.jpg\"></body></html>");
    EXPECT_EQ(window->Rbook->currentWidget(), window->browserTab->browsertab);

    // Switching back to the editor lets the later check show that the transparent preview also
    // opens the browser.
    window->ShowEditor();
    ASSERT_FALSE(tab().transparentGif());
    run("PreviewTransparent1");
    EXPECT_EQ(app.read("tiled.html"),
        "<html><head><title>test tiling</title></head><body bgcolor=\"black\"><img "
        "src=\"transparent.gif\"></body></html>");
    // The transparent preview always writes transparency, though the option is off.
    EXPECT_TRUE(hasTransparency(app.read("transparent.gif"))) << "whatever the option says";
    EXPECT_EQ(window->Rbook->currentWidget(), window->browserTab->browsertab);
}

TEST_F(ImageTab, ShowInfoAndOvalColor)
{
    dropNoise(23, 17);
    dialogs.expectMessage("image width=23 height=17\r\n24 bits/pixel");
    run("ShowInfo1");

    // nullopt stands for a cancelled colour dialog.
    dialogs.expectColor(std::nullopt);
    run("OvalColor1");
    EXPECT_FALSE(command("UndoLast1")->isEnabled()) << "a cancelled colour runs no effect";

    const Bitmap24 before = tab().picture();
    dialogs.expectColor(QColor(10, 20, 30));
    run("OvalColor1");
    Bitmap24 expected = before;
    // The chosen colour goes to MaskOval as the colour outside the oval.
    TvopPaintFX().MaskOval(expected, { 10, 20, 30 });
    EXPECT_EQ(tab().picture(), expected);
}

// --- the scripts' drawing members ---

class DrawingMembers : public ImageTab {
protected:
    void SetUp() override
    {
        ImageTab::SetUp();
        // white.bmp is 40 × 40 and all white, so any other pixel was drawn by the script.
        writePicture("white.bmp", testpictures::plain(40, 40, { 255, 255, 255 }));
    }
    // Runs the script after loading the white picture.
    void draw(const std::string& script)
    {
        // Each draw loads the white picture first, which wipes the last run's ink while the pen
        // and brush settings stay.
        runScript("editor.loadImageFile \"" + app.file("white.bmp") + "\"\n" + script);
    }
    Rgb at(int x, int y) { return tab().picture().rgbAt(x, y); }
    // The smallest rectangle holding every pixel that is not white.
    QRect inked()
    {
        // A default QRect is empty. Joining 1 × 1 rectangles grows it to the bounding box, and it
        // stays empty if every pixel is white.
        QRect box;
        for (int y = 0; y < tab().picture().height(); ++y)
            for (int x = 0; x < tab().picture().width(); ++x)
                if (!(at(x, y) == Rgb { 255, 255, 255 }))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(DrawingMembers, LinesAndShapesPaintThePenAndBrush)
{
    const Rgb red { 255, 0, 0 }, green { 0, 255, 0 }, white { 255, 255, 255 }, black {};
    draw("editor.drawPenColor \"#FF0000\"\neditor.drawLine 2, 5, 12, 5\n");
    EXPECT_EQ(at(2, 5), red);
    EXPECT_EQ(at(11, 5), red);
    EXPECT_EQ(at(2, 6), white);
    // The inked box reaches x 12, so both end points of the line are painted.
    EXPECT_EQ(inked(), QRect(QPoint(2, 5), QPoint(12, 5)));

    draw("editor.drawBrushColor \"#00FF00\"\neditor.drawPenClear\neditor.drawRectangle 3, 3, 8, 6\n");
    // drawRectangle 3, 3, 8, 6 fills x from 3 to 7 and y from 3 to 5.
    EXPECT_EQ(inked(), QRect(QPoint(3, 3), QPoint(7, 5))) << "the far edges are left out";
    EXPECT_EQ(at(5, 4), green);

    // The pen and brush stay set across runs and loads.
    draw("editor.drawPenSolid\neditor.drawRectangle 10, 10, 20, 20\n");
    // The red pen from the first run is still set, and drawPenSolid switches it back on after
    // drawPenClear.
    EXPECT_EQ(at(10, 10), red);
    EXPECT_EQ(at(19, 19), red);
    EXPECT_EQ(at(15, 15), green);
    EXPECT_EQ(inked(), QRect(QPoint(10, 10), QPoint(19, 19)));

    // Both colour texts are wrong, a name and a five-digit hex. The pen and the brush both come
    // out black, while the corner outside the ellipse stays white.
    draw("editor.drawPenColor \"red\"\neditor.drawBrushColor \"#12345\"\neditor.drawEllipse 0, 0, 40, 40\n");
    EXPECT_EQ(at(20, 0), black) << "a wrong colour text gives black";
    EXPECT_EQ(at(20, 20), black);
    EXPECT_EQ(at(0, 0), white);

    draw("editor.drawPenColor \"#0000FF\"\neditor.drawPenWidth 3\neditor.drawBrushClear\n"
         "editor.drawRoundRect 5, 5, 35, 35, 16, 16\n");
    EXPECT_EQ(at(20, 5), (Rgb { 0, 0, 255 }));
    EXPECT_EQ(at(5, 5), white) << "the corners are rounded";
    EXPECT_EQ(at(20, 30), white) << "a clear brush fills nothing";
    // The pen from the last run is still blue, so the curve's start point is blue.
    draw("editor.drawBezier 0, 39, 10, 0, 30, 0, 39, 39\n");
    EXPECT_EQ(at(0, 39), (Rgb { 0, 0, 255 }));
    EXPECT_EQ(at(20, 20), white) << "a curve is not filled";
}

TEST_F(DrawingMembers, TextsAreMeasuredAndDrawnInTheScriptsFont)
{
    // The script writes its measurements into the editor text, to be compared with what the tab
    // itself measures.
    draw(
        "editor.drawFontSize 12\nw = editor.getImageTextWidth(\"MMMM\")\nh = editor.getImageTextHeight(\"M\")\n"
        "e = editor.getImageTextWidth(\"\")\n"
        "editor.Text = w & \" \" & h & \" \" & e & \" \" & editor.getImageWidth() & \" \" & editor.getImageHeight()\n");
    EXPECT_EQ(inked(), QRect()) << "measuring draws nothing";
    const int w = tab().textWidth("MMMM"), h = tab().textHeight("M");
    EXPECT_GT(w, h);
    // The editor text ends with CR LF. The empty text measures 0, and the picture is 40 by 40.
    EXPECT_EQ(window->editor().textBytes(), std::to_string(w) + " " + std::to_string(h) + " 0 40 40\r\n");

    draw("editor.drawBrushColor \"#00FF00\"\neditor.drawFontColor \"#0000FF\"\neditor.drawText 2, 2, \"Hi\"\n");
    const QRect cell = inked();
    // With a solid green brush, the text's cell is filled from (2, 2).
    EXPECT_EQ(cell.topLeft(), QPoint(2, 2)) << "a solid brush fills the text's cell";
    EXPECT_EQ(at(2, 2), (Rgb { 0, 255, 0 }));

    draw("editor.drawBrushClear\neditor.drawTextAngle 10, 35, 90, \"Hello\"\n");
    const QRect turned = inked();
    ASSERT_FALSE(turned.isEmpty());
    EXPECT_GT(turned.height(), turned.width()) << "turned by 90 degrees the text runs upward";
    EXPECT_GE(turned.left(), 10);
    EXPECT_LE(turned.bottom(), 35);
    // Text turned 90 degrees runs upward from (10, 35), so its top is at most its width above y
    // 35, with one pixel to spare.
    EXPECT_GE(turned.top(), 35 - tab().textWidth("Hello") - 1);

    draw("editor.drawBrushSolid\neditor.drawTextAngle 5, 5, 0, \"Hi\"\n");
    // Angled text leaves (5, 5) white even at 0 degrees with a solid brush.
    EXPECT_EQ(at(5, 5), (Rgb { 255, 255, 255 })) << "turned text has no background, whatever the brush";
}

TEST_F(DrawingMembers, FontStylesFaceNamesAndFailures)
{
    runScript("editor.drawFontBold\neditor.drawFontItalic\n");
    EXPECT_TRUE(tab().drawingState().bold);
    EXPECT_TRUE(tab().drawingState().italic);
    runScript("editor.drawFontUnderline\neditor.drawFontNormal\n");
    // drawFontNormal clears bold, italic and underline together.
    EXPECT_FALSE(tab().drawingState().bold || tab().drawingState().italic || tab().drawingState().underline);

    runScript("editor.drawFontName \"" + std::string(40, 'F') + "\"\n");
    // A font name of 40 characters is cut to 31.
    EXPECT_EQ(tab().drawingState().fontName, std::string(31, 'F'));

    runScript("editor.drawFontSize 9\n");
    // A size that is not a number throws TScriptError, and the size stays 9.
    EXPECT_THROW(runScript("editor.drawFontSize \"big\"\n"), TScriptError);
    EXPECT_EQ(tab().drawingState().fontSize, 9) << "a failed conversion changes nothing";

    // Loading a damaged file reaches the script as an error with the message.
    app.write("bad.gif", "GIF89a");
    try {
        runScript("editor.loadImageFile \"" + app.file("bad.gif") + "\"\n");
        ADD_FAILURE() << "no error";
    } catch (const TScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.gif"), std::string::npos) << e.what();
    }

    // resizeImageWidth has no lower limit; loading by script names no file.
    runScript("editor.loadImageFile \"" + app.file("white.bmp") + "\"\neditor.resizeImageWidth 10\n");
    EXPECT_EQ(tab().picture().width(), 10);
    dialogs.expectError("There is no image to save");
    run("SaveImageAs1");

    EXPECT_FALSE(command("UndoLast1")->isEnabled());
    runScript("editor.drawGrayScale\n");
    EXPECT_TRUE(command("UndoLast1")->isEnabled()) << "drawGrayScale is the menu's effect";

    // saveImageFile also chooses by extension: the .png is written, while the .tif writes nothing
    // and raises no script error.
    runScript("editor.saveImageFile \"" + app.file("script.png") + "\"\neditor.saveImageFile \""
        + app.file("script.tif") + "\"\n");
    EXPECT_TRUE(app.exists("script.png"));
    EXPECT_FALSE(app.exists("script.tif"));
}

} // namespace

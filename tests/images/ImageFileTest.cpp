/*
 * Tests for LoadImage and SaveImage. The extension, in any letter case, picks the format, and
 * files with other extensions are neither written nor read. A damaged or missing file throws
 * QuorvelError naming the file and leaves the target bitmap as it was. A failed save leaves the
 * old file. Other tests cover icons and metafiles that replace the picture but show it where they
 * are transparent or unpainted, the info text, QImage conversion, and hostile files loaded in a
 * child process under a memory limit.
 */
#include "images/ImageFile.h"
#include "PictureHelpers.h"
#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <QImage>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

using images::Bitmap24;
using images::Rgb;

TEST(ImageFile, SavesAndLoadsByExtensionInAnyCase)
{
    testsupport::TempDir dir;
    const Bitmap24 picture = testpictures::noise(23, 11);
    // PNG and BMP are lossless, so the picture must come back exactly and as 24 bits per pixel.
    // The mixed-case names check that extensions are matched without regard to case.
    for (const char* name : { "a.png", "b.BMP", "c.Png" }) {
        ASSERT_TRUE(images::SaveImage(dir.file(name), picture)) << name;
        Bitmap24 back;
        // Starting from Other shows that LoadImage really sets the format.
        codecs::PixelFormat format = codecs::PixelFormat::Other;
        ASSERT_TRUE(images::LoadImage(dir.file(name), back, &format)) << name;
        EXPECT_EQ(back, picture) << name;
        EXPECT_EQ(format, codecs::PixelFormat::Bits24) << name;
    }
    // JPEG is lossy, so only the size is compared.
    ASSERT_TRUE(images::SaveImage(dir.file("d.JPG"), picture));
    Bitmap24 jpeg;
    ASSERT_TRUE(images::LoadImage(dir.file("d.JPG"), jpeg));
    EXPECT_EQ(jpeg.width(), 23);
    EXPECT_EQ(jpeg.height(), 11);
}

TEST(ImageFile, OtherExtensionsAreNeitherReadNorWritten)
{
    testsupport::TempDir dir;
    const Bitmap24 picture = testpictures::noise(4, 4);
    // ".jpeg" is not ".jpg", and "dotted.dir/file" has a dot only in its folder name. None of
    // these may create a file.
    for (const char* name : { "a.jpeg", "b.tif", "noextension", "dotted.dir/file" }) {
        EXPECT_FALSE(images::SaveImage(dir.file(name), picture)) << name;
        EXPECT_FALSE(dir.exists(name)) << name;
    }
    dir.write("c.jpeg", "whatever");
    Bitmap24 kept = picture;
    // For an unknown extension LoadImage returns false instead of throwing, and the bitmap keeps
    // its pixels.
    EXPECT_FALSE(images::LoadImage(dir.file("c.jpeg"), kept));
    EXPECT_EQ(kept, picture);
}

TEST(ImageFile, ADamagedFileFailsAndKeepsThePicture)
{
    testsupport::TempDir dir;
    const Bitmap24 picture = testpictures::noise(8, 8);
    images::SaveImage(dir.file("good.png"), picture);
    const std::string bytes = dir.read("good.png");
    // The first half of a valid PNG keeps a good signature but is cut short.
    dir.write("bad.png", bytes.substr(0, bytes.size() / 2));
    Bitmap24 kept = testpictures::plain(3, 3, { 1, 2, 3 });
    try {
        // The load must throw; reaching ADD_FAILURE means it returned normally.
        images::LoadImage(dir.file("bad.png"), kept);
        ADD_FAILURE() << "no error";
    } catch (const QuorvelError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.png"), std::string::npos) << e.what();
    }
    EXPECT_EQ(kept, testpictures::plain(3, 3, { 1, 2, 3 }));
    // A missing file throws too, even though the GIF extension is one LoadImage reads.
    EXPECT_THROW(images::LoadImage(dir.file("missing.gif"), kept), QuorvelError);
}

TEST(ImageFile, AFailedSaveLeavesTheOldFile)
{
    testsupport::TempDir dir;
    dir.write("old.png", "old contents");
    // An empty Bitmap24 cannot be written. The save throws and old.png keeps its bytes.
    EXPECT_THROW(images::SaveImage(dir.file("old.png"), Bitmap24()), QuorvelError);
    EXPECT_EQ(dir.read("old.png"), "old contents");
    // A folder that does not exist also throws, rather than returning false.
    EXPECT_THROW(images::SaveImage(dir.file("no/such/folder/x.bmp"), testpictures::noise(2, 2)), QuorvelError);
}

TEST(ImageFile, IconsAreDrawnOverThePicture)
{
    // A 2 × 1 icon of 32 bits: the left pixel opaque red, the right one transparent.
    const std::uint8_t dib[] = {
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 255, 255, 9, 9, 9, 0, // colours
        0, 0, 0, 0, // mask
    };
    std::string ico = { 0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 32, 0, char(sizeof dib), 0, 0, 0, 22, 0, 0, 0 };
    ico.append(reinterpret_cast<const char*>(dib), sizeof dib);
    testsupport::TempDir dir;
    dir.write("i.ico", ico);
    Bitmap24 picture = testpictures::plain(3, 3, { 0, 0, 200 });
    codecs::PixelFormat format;
    // The icon's 2 × 1 size replaces the 3 × 3 picture. Its transparent right pixel shows the
    // picture's old colour {0, 0, 200} at that spot.
    ASSERT_TRUE(images::LoadImage(dir.file("i.ico"), picture, &format));
    EXPECT_EQ(picture.width(), 2);
    EXPECT_EQ(picture.height(), 1);
    EXPECT_EQ(picture.rgbAt(0, 0), (Rgb { 255, 0, 0 }));
    EXPECT_EQ(picture.rgbAt(1, 0), (Rgb { 0, 0, 200 }));
    EXPECT_EQ(format, codecs::PixelFormat::Bits32);
}

TEST(ImageFile, ShowInfoText)
{
    EXPECT_EQ(
        images::ImageInfoText(640, 480, codecs::PixelFormat::Bits24), "image width=640 height=480\r\n24 bits/pixel");
    EXPECT_EQ(images::PixelFormatText(codecs::PixelFormat::Bits1), "1 bit/pixel");
    EXPECT_EQ(images::PixelFormatText(codecs::PixelFormat::Other), "unrecognized pixel depth");
}

TEST(ImageFile, QImageConversionKeepsPixelsAndLaysAlphaOverWhite)
{
    const Bitmap24 picture = testpictures::noise(5, 3);
    // A round trip through QImage keeps every pixel.
    EXPECT_EQ(images::fromQImage(images::toQImage(picture)), picture);
    QImage half(1, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // A fully transparent pixel comes out white, because alpha is laid over white.
    EXPECT_EQ(images::fromQImage(half).rgbAt(0, 0), (Rgb { 255, 255, 255 }));
}

// Both fixtures draw, on a frame of 200 × 100 pixels: a red rectangle with a
// black outline from (10, 10) to (90, 90), a blue ellipse in (110, 10) -
// (190, 90), a record no player knows, and a green line 3 wide along y = 95.
TEST(ImageFile, MetafilesAreDrawnOverThePictureAtTheirSize)
{
    const Rgb gray { 128, 128, 128 }, white { 255, 255, 255 };
    testsupport::TempDir dir;
    for (const char* name : { "shapes.wmf", "shapes.EMF" }) {
        // The fixtures are stored in lower case, so shapes.EMF is read from shapes.emf and written
        // back under its mixed-case name.
        std::ifstream in(std::string(CODECS_FIXTURES "/") + vopStrings::LowerCase(name), std::ios::binary);
        dir.write(name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        Bitmap24 picture = testpictures::plain(5, 5, gray);
        ASSERT_TRUE(images::LoadImage(dir.file(name), picture)) << name;
        // The picture takes the metafile's 200 × 100 size in place of its 5 × 5.
        ASSERT_EQ(picture.width(), 200) << name;
        ASSERT_EQ(picture.height(), 100) << name;
        EXPECT_EQ(picture.rgbAt(50, 50), (Rgb { 255, 0, 0 })) << name;
        EXPECT_EQ(picture.rgbAt(150, 50), (Rgb { 0, 0, 255 })) << name;
        EXPECT_EQ(picture.rgbAt(100, 95), (Rgb { 0, 255, 0 })) << name;
        // The corner at (2, 2) keeps the old gray. The spot between the shapes and the corner
        // inside the ellipse's box are expected white.
        EXPECT_EQ(picture.rgbAt(2, 2), gray) << name << ": unpainted parts keep the picture";
        EXPECT_EQ(picture.rgbAt(100, 50), white) << name;
        EXPECT_EQ(picture.rgbAt(112, 12), white) << name << ": outside the ellipse";
    }
}

TEST(ImageFile, DamagedMetafilesFailAndKeepThePicture)
{
    testsupport::TempDir dir;
    for (const char* name : { "shapes.wmf", "shapes.emf" }) {
        // substr(6) drops "shapes" and keeps ".wmf" or ".emf", so each damaged copy still has a
        // metafile extension.
        const std::string ext = std::string(name).substr(6);
        std::ifstream in(std::string(CODECS_FIXTURES "/") + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Three kinds of damage: only the first 40 bytes, the last 30 bytes cut off, and plain
        // text with no metafile at all.
        const std::string damaged[] = { bytes.substr(0, 40), bytes.substr(0, bytes.size() - 30), "not a metafile" };
        for (const std::string& d : damaged) {
            dir.write("bad" + ext, d);
            Bitmap24 kept = testpictures::plain(3, 3, { 1, 2, 3 });
            try {
                images::LoadImage(dir.file("bad" + ext), kept);
                ADD_FAILURE() << name << " cut to " << d.size() << " bytes gave no error";
            } catch (const QuorvelError& e) {
                EXPECT_NE(std::string(e.what()).find("bad" + ext), std::string::npos) << e.what();
            }
            EXPECT_EQ(kept, testpictures::plain(3, 3, { 1, 2, 3 }));
        }
    }
}

namespace {

// What the program's memory may grow by while a hostile file is loaded: far
// below what the files ask for.
constexpr rlim_t kMemoryToSpare = rlim_t(256) << 20;

// The message of loading `path` in a child process whose memory is limited.
std::string loadWithLittleMemory(const std::string& path)
{
    // The address-space limit is set inside the lambda passed to textFromChild, so it applies to
    // the child process running the load.
    return testsupport::textFromChild(
        [&] {
            long pages = 0;
            // The first number in /proc/self/statm is the program's total size in pages. Times the
            // page size, it gives the bytes already mapped.
            std::ifstream("/proc/self/statm") >> pages;
            // The soft limit is what is mapped now plus 256 MiB, and the hard limit stays
            // unlimited. For example, 50,000 pages of 4096 bytes is about 195 MiB, which gives a
            // limit of about 451 MiB.
            const rlimit limit { rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + kMemoryToSpare, RLIM_INFINITY };
            ::setrlimit(RLIMIT_AS, &limit);
            std::string message = "no error";
            try {
                Bitmap24 picture = testpictures::plain(3, 3, { 1, 2, 3 });
                // A QuorvelError's message is returned. Any other exception gives "another
                // failure", which matches none of the expected reasons.
                images::LoadImage(path, picture);
            } catch (const QuorvelError& e) {
                message = e.what();
            } catch (...) {
                message = "another failure";
            }
            return message;
        },
        "crashed");
}

} // namespace

// A few bytes that declare a huge chunk, picture or text are refused at once,
// with a message, before the memory they ask for is taken.
TEST(ImageFile, HostileFilesAreRefusedWithLittleMemory)
{
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        { "codecs/corpus/png/text-claims-2gb.png", "Damaged PNG file: the file is truncated" },
        { "codecs/corpus/png/huge-header-no-pixels.png", "the file is too short for 16384 x 16384 pixels" },
        { "metafiles/corpus/emf/text-32768-pixels-tall.emf", "The metafile's text is too large to draw" },
        { "metafiles/corpus/emf/picture-30000-pixels-square.emf",
            "The metafile's picture is too large: 30000 x 30000 pixels" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each file asks for far more than the spare 256 MiB. Even at 3 bytes a pixel, 30000 ×
        // 30000 pixels is 2.7 GB. The child's message must contain the expected reason.
        const std::string message = loadWithLittleMemory(std::string(FUZZ_CORPORA "/") + c.file);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

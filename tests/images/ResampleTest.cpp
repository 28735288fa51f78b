#include "PictureHelpers.h"
#include "base/QuorvelError.h"
#include "images/ImageFile.h"
#include "images/vopPaintFX.h"

#include <gtest/gtest.h>

using images::Bitmap24;
using images::TvopPaintFX;
using testpictures::blues;
using testpictures::gray;
using Rows = std::vector<std::vector<int>>;

namespace {

const images::ResampleFilter& filterNamed(const char* name)
{
    const images::ResampleFilter* f = TvopPaintFX::FindFilter(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

Bitmap24 resampled(const Bitmap24& source, int w, int h, const char* filter)
{
    Bitmap24 out(w, h);
    const images::ResampleFilter& f = filterNamed(filter);
    TvopPaintFX().Resample(source, out, f.support, f.filter);
    return out;
}

} // namespace

TEST(Resample, FilterTable)
{
    const char* names[] = { "Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell" };
    const float supports[] = { 0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f };
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(TvopPaintFX::FilterTable[i].name, names[i]);
        EXPECT_EQ(TvopPaintFX::FilterTable[i].support, supports[i]);
    }
    const auto& box = filterNamed("Box");
    EXPECT_EQ(box.filter(0.5f), 1.0f);
    EXPECT_EQ(box.filter(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(filterNamed("Mitchell").filter(0), 8.0f / 9.0f);
    EXPECT_FLOAT_EQ(filterNamed("B-Spline").filter(1), 1.0f / 6.0f);
    const float atOne = filterNamed("Lanczos3").filter(1);
    EXPECT_NE(atOne, 0.0f) << "the sine of pi in single precision is not 0";
    EXPECT_LT(std::fabs(atOne), 1e-6f);
}

TEST(Resample, SameSizeKeepsEveryPixel)
{
    const Bitmap24 source = testpictures::noise(17, 13);
    EXPECT_EQ(resampled(source, 17, 13, "Lanczos3"), source);
}

TEST(Resample, EdgesMirror)
{
    // Bell at scale 1: weights 0.125, 0.75, 0.125. The left pixel reads pixel 1
    // for j = −1; the right one reads pixel 2 again for j = 3.
    EXPECT_EQ(blues(resampled(gray({ { 0, 80, 160 } }), 3, 1, "Bell")), (Rows { { 20, 80, 150 } }));
    // Triangle from 2 to 3 pixels: the ends map onto each other.
    EXPECT_EQ(blues(resampled(gray({ { 0, 100 } }), 3, 1, "Triangle")), (Rows { { 0, 50, 100 } }));
}

TEST(Resample, OnePixelSourcesAndTargets)
{
    // A source one pixel wide spreads over the whole width; a target one pixel
    // wide takes the weighted mean of the whole row.
    const Bitmap24 dot = testpictures::plain(1, 1, { 200, 100, 50 });
    const Bitmap24 wide = resampled(dot, 9, 4, "Lanczos3");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            EXPECT_NEAR(wide.rgbAt(x, y).r, 200, 3);
            EXPECT_NEAR(wide.rgbAt(x, y).b, 50, 2);
        }
    const Bitmap24 narrow = resampled(testpictures::plain(40, 30, { 90, 90, 90 }), 1, 1, "Lanczos3");
    EXPECT_NEAR(narrow.rgbAt(0, 0).r, 90, 2);
}

TEST(Resample, RefusesEmptyPictures)
{
    Bitmap24 out = testpictures::noise(4, 4);
    const Bitmap24 before = out;
    const auto& f = filterNamed("Lanczos3");
    for (auto [w, h] : { std::pair { 0, 5 }, std::pair { 5, 0 } }) {
        try {
            TvopPaintFX().Resample(Bitmap24(w, h), out, f.support, f.filter);
            ADD_FAILURE() << "no error";
        } catch (const QuorvelError& e) {
            EXPECT_STREQ(e.what(), "Source bitmap too small");
        }
    }
    EXPECT_EQ(out, before);
    Bitmap24 none(0, 3);
    EXPECT_THROW(TvopPaintFX().Resample(before, none, f.support, f.filter), QuorvelError);
}

TEST(Resample, ResizeImageKeepsTheAspectRatio)
{
    Bitmap24 b = testpictures::noise(100, 50);
    images::ResizeImage(b, 17, true); // 17 / 2 = 8.5, to the even 8
    EXPECT_EQ(b.width(), 17);
    EXPECT_EQ(b.height(), 8);
    Bitmap24 c = testpictures::noise(100, 50);
    images::ResizeImage(c, 25, false);
    EXPECT_EQ(c.width(), 50);
    EXPECT_EQ(c.height(), 25);
    Bitmap24 thin = testpictures::noise(300, 2);
    images::ResizeImage(thin, 100, true);
    EXPECT_EQ(thin.height(), 1) << "0.67 rounds to 1";
}

// The message says what is wrong: the size given, or that there is no picture.
TEST(Resample, ResizeImageSaysWhichArgumentIsWrong)
{
    struct Case {
        int width, height; // of the picture; 0 for none
        int size;
        bool byWidth;
        const char* message;
    };
    const Case cases[] = {
        { 0, 0, -1, true, "The new width must be at least 1 pixel, not -1" },
        { 0, 0, 0, true, "The new width must be at least 1 pixel, not 0" },
        { 0, 0, 0, false, "The new height must be at least 1 pixel, not 0" },
        { 10, 10, -5, false, "The new height must be at least 1 pixel, not -5" },
        { 0, 0, 20, true, "No picture is loaded" },
        { 0, 0, 20, false, "No picture is loaded" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Bitmap24 picture = c.width ? testpictures::noise(c.width, c.height) : Bitmap24();
        const Bitmap24 before = picture;
        try {
            images::ResizeImage(picture, c.size, c.byWidth);
            ADD_FAILURE() << "no error";
        } catch (const QuorvelError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(picture, before);
    }
}

#include "PictureHelpers.h"
#include "images/vopPaintFX.h"

#include <gtest/gtest.h>

using images::Bitmap24;
using images::Rgb;
using images::TvopPaintFX;
using testpictures::blues;
using testpictures::gray;
using Rows = std::vector<std::vector<int>>;

TEST(Filters, KernelsOnAPlainPicture)
{
    const struct {
        int kernel;
        int expected;
    } cases[] = {
        { 6, 90 }, // Soften: 2 × 8 = 16, the divisor
        { 1, 90 }, // High Pass: 9 − 8 = 1
        { 0, 0 }, // Laplace: 8 − 8 = 0, the wrapped borders included
        { 8, 90 }, // Soften Less: 6 / 6
    };
    for (const auto& c : cases) {
        Bitmap24 b = testpictures::plain(5, 4, { 90, 90, 90 });
        TvopPaintFX().ApplyFilter(c.kernel, 0, b);
        EXPECT_EQ(b,
            testpictures::plain(5, 4, { std::uint8_t(c.expected), std::uint8_t(c.expected), std::uint8_t(c.expected) }))
            << "kernel " << c.kernel;
    }
}

TEST(Filters, BorderModesWrapRepeatOrKeep)
{
    // Soften Less (0 1 0 / 1 2 1 / 0 1 0, divisor 6) on one row 10 20 90: with
    // the wrap the left pixel sees 90 on its left and the row itself above and
    // below; with the repeat it sees itself.
    const struct {
        int mode;
        Rows expected;
    } cases[] = {
        { 0, { { 25, 30, 65 } } }, // (10+90+20+20+10)/6, (20+10+40+90+20)/6, (90+20+180+10+90)/6
        { 1, { { 11, 30, 78 } } }, { 2, { { 10, 20, 90 } } }, // too small for an inner pixel
    };
    for (const auto& c : cases) {
        Bitmap24 b = gray({ { 10, 20, 90 } });
        TvopPaintFX().ApplyFilter(8, c.mode, b);
        EXPECT_EQ(blues(b), c.expected) << "mode " << c.mode;
    }

    Bitmap24 keep = gray({ { 10, 20, 30 }, { 40, 50, 60 }, { 70, 80, 90 } });
    TvopPaintFX().ApplyFilter(8, 2, keep);
    EXPECT_EQ(blues(keep), (Rows { { 10, 20, 30 }, { 40, 50, 60 }, { 70, 80, 90 } }));
}

TEST(Filters, UnknownKernelOrModeChangesNothing)
{
    const Bitmap24 original = testpictures::noise(6, 5);
    for (auto [kernel, mode] : { std::pair { 9, 0 }, std::pair { -1, 0 }, std::pair { 6, 3 } }) {
        Bitmap24 b = original;
        TvopPaintFX().ApplyFilter(kernel, mode, b);
        EXPECT_EQ(b, original) << kernel << " " << mode;
    }
}

TEST(Filters, EmbossLeavesTheLastRowAndThreeColumns)
{
    Bitmap24 b = testpictures::plain(6, 3, { 100, 100, 100 });
    b.setRgb(4, 1, { 0, 0, 0 }); // read by (1, 0)
    TvopPaintFX().Emboss(b);
    EXPECT_EQ(blues(b),
        (Rows { { 127, 177, 127, 100, 100, 100 }, { 127, 127, 127, 100, 0, 100 }, { 100, 100, 100, 100, 100, 100 } }));
}

TEST(Filters, TraceBlackensOneSideOfEachEdge)
{
    // Red left half, blue right half: the first edge met remembers blue, and
    // from then on the red side of the edge is blackened, in every row but
    // the last.
    Bitmap24 b(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            b.setRgb(x, y, x < 3 ? Rgb { 255, 0, 0 } : Rgb { 0, 0, 255 });
    Bitmap24 expected = b;
    for (int y = 0; y < 3; ++y)
        expected.setRgb(2, y, { 0, 0, 0 });
    TvopPaintFX().Trace(b, 1);
    EXPECT_EQ(b, expected);
}

TEST(Filters, AntiAliasAveragesTheFourNeighboursInPlace)
{
    Bitmap24 b = gray({ { 0, 40, 0, 0 }, { 80, 0, 120, 0 }, { 0, 160, 200, 0 }, { 0, 0, 0, 0 } });
    TvopPaintFX().AntiAlias(b);
    // (1,1) = (40+160+80+120)/4 = 100; (2,1) = (0+200+100+0)/4 = 75 sees the new (1,1);
    // (1,2) = (100+0+0+200)/4 = 75; (2,2) = (75+0+75+0)/4 = 37.
    EXPECT_EQ(blues(b), (Rows { { 0, 40, 0, 0 }, { 80, 100, 75, 0 }, { 0, 75, 37, 0 }, { 0, 0, 0, 0 } }));
}

TEST(Filters, FourPointBlurReadsTheCornersOfASquareInPlace)
{
    // v(x, y) = 10x + 40y. (0,0) reads (0,0),(0,1),(1,0),(1,1) = 25; (1,0) reads the
    // new (0,0): (25+40+20+60)/4 = 36; at (2,0) the right column folds back to W − x = 1.
    Bitmap24 b = gray({ { 0, 10, 20 }, { 40, 50, 60 }, { 80, 90, 100 } });
    TvopPaintFX().FourPointBlur(b, 1);
    const Rows got = blues(b);
    EXPECT_EQ(got[0], (std::vector<int> { 25, 36, 43 }));

    Bitmap24 same = testpictures::noise(9, 7);
    Bitmap24 once = same;
    TvopPaintFX().GaussianBlur(same, 0);
    TvopPaintFX().FourPointBlur(once, 3);
    EXPECT_EQ(same, once) << "depth 0 is one pass with distance 3";
}

TEST(Filters, ButtonizeRectangleBevels)
{
    // Weight 255 lightens to white and darkens to black.
    Bitmap24 b = testpictures::plain(6, 6, { 100, 100, 100 });
    TvopPaintFX().ButtonizeRectangle(b, 1, 255);
    EXPECT_EQ(blues(b),
        (Rows { { 255, 255, 255, 255, 255, 0 }, { 255, 255, 255, 255, 0, 0 }, { 255, 255, 100, 100, 0, 0 },
            { 255, 255, 100, 100, 0, 0 }, { 255, 255, 0, 0, 0, 0 }, { 255, 0, 0, 0, 0, 0 } }));

    // Depth 10 on 20 rows: no middle rows (20 < 23). Row 10 is band row 10
    // from the top and band row 9 from the bottom, so its first pixel is
    // lightened twice (100, 160, 197) and its twelfth not at all.
    Bitmap24 low = testpictures::plain(30, 20, { 100, 100, 100 });
    TvopPaintFX().ButtonizeRectangle(low, 10, 100);
    EXPECT_EQ(low.rgbAt(0, 10).r, 197);
    EXPECT_EQ(low.rgbAt(0, 11).r, 160);
}

TEST(Filters, SeamlessMakesOppositeEdgesMatch)
{
    const Bitmap24 original = testpictures::noise(40, 30);
    Bitmap24 b = original;
    TvopPaintFX().Seamless(b, 10);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(b.rgbAt(x, 29), b.rgbAt(x, 0)) << x;
    EXPECT_EQ(b.rgbAt(39, 0), b.rgbAt(0, 0));
    EXPECT_EQ(b.rgbAt(39, 29), b.rgbAt(0, 29));
    // Row H − 11 takes weight 0 from the top; only its right end is blended.
    for (int x = 0; x < 29; ++x)
        EXPECT_EQ(b.rgbAt(x, 19), original.rgbAt(x, 19)) << x;
    // Half way (i = 5) each channel is the mean of the two rows, halves to even.
    const int top = original.pixel(20, 5)[0];
    const int bottom = original.pixel(20, 24)[0];
    const int sum = top + bottom;
    EXPECT_EQ(b.pixel(20, 24)[0], sum / 2 + ((sum % 2) && ((sum / 2) % 2) ? 1 : 0));
}

TEST(Filters, MaskOvalPaintsOutsideTheInscribedEllipse)
{
    Bitmap24 b = testpictures::plain(10, 10, { 50, 50, 50 });
    TvopPaintFX().MaskOval(b, { 255, 0, 0 });
    for (auto [x, y] : { std::pair { 0, 0 }, { 9, 0 }, { 0, 9 }, { 9, 9 }, { 0, 1 } })
        EXPECT_EQ(b.rgbAt(x, y), (Rgb { 255, 0, 0 })) << x << "," << y;
    for (auto [x, y] : { std::pair { 5, 5 }, { 5, 0 }, { 0, 5 }, { 9, 4 }, { 4, 9 }, { 2, 2 } })
        EXPECT_EQ(b.rgbAt(x, y), (Rgb { 50, 50, 50 })) << x << "," << y;
}

TEST(Filters, ButtonizeOvalRoundLightsTheUpperLeftEdge)
{
    Bitmap24 b = testpictures::plain(40, 30, { 100, 100, 100 });
    TvopPaintFX().ButtonizeOval(b, 10, "round", 120);
    // The outer ring has index 9: amount 9 × 120 / 10 = 108.
    EXPECT_EQ(b.rgbAt(20, 0).r, 165); // lightened: 100 + 108·155/255
    EXPECT_EQ(b.rgbAt(20, 29).r, 58); // darkened: 100 − 100·108/255
    EXPECT_EQ(b.rgbAt(20, 15).r, 100);

    // Rimmed turns the sides round and starts at index 0 outside.
    Bitmap24 rimmed = testpictures::plain(40, 30, { 100, 100, 100 });
    TvopPaintFX().ButtonizeOval(rimmed, 10, "rimmed", 120);
    EXPECT_EQ(rimmed.rgbAt(20, 0).r, 100);
    EXPECT_LT(rimmed.rgbAt(20, 8).r, 100);
    EXPECT_GT(rimmed.rgbAt(20, 21).r, 100);
}

/*
 * Tests the pixel-moving effects of TvopPaintFX: flips, mirrors, quarter turns, shadows, mosaic,
 * triangles, fish eye and twist. It also tests the PolarAngle helper and the row sharing of
 * EachRow and WorkersFor. Most tests build a small picture from rows of known values with gray,
 * run one effect and compare the whole result through the blue channel with blues. A wrong index
 * in an effect therefore shows as a misplaced row or column.
 */
#include "PictureHelpers.h"
#include "images/RowWork.h"
#include "images/vopPaintFX.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using images::Bitmap24;
using images::Rgb;
using images::TvopPaintFX;
using testpictures::blues;
using testpictures::gray;
using Rows = std::vector<std::vector<int>>;

TEST(Geometry, FlipsAndMirrors)
{
    const TvopPaintFX fx;
    Bitmap24 b = gray({ { 1, 2, 3 }, { 4, 5, 6 } });
    // FlipDown reverses the row order and FlipRight then reverses each row, so the two together
    // are a half turn: {1,2,3},{4,5,6} ends as {6,5,4},{3,2,1}.
    fx.FlipDown(b);
    EXPECT_EQ(blues(b), (Rows { { 4, 5, 6 }, { 1, 2, 3 } }));
    fx.FlipRight(b);
    EXPECT_EQ(blues(b), (Rows { { 6, 5, 4 }, { 3, 2, 1 } }));

    Bitmap24 even = gray({ { 'A', 'B', 'C', 'D' } });
    // MirrorRight copies the left half onto the right half in reverse. At width 4, columns 2 and 3
    // take columns 1 and 0, so C and D are lost.
    fx.MirrorRight(even);
    EXPECT_EQ(blues(even), (Rows { { 'A', 'B', 'B', 'A' } }));
    Bitmap24 odd = gray({ { 'A', 'B', 'C', 'D', 'E' } });
    // At odd width 5 the middle column C stays, and columns 3 and 4 take columns 1 and 0.
    fx.MirrorRight(odd);
    EXPECT_EQ(blues(odd), (Rows { { 'A', 'B', 'C', 'B', 'A' } }));

    Bitmap24 tall = gray({ { 1 }, { 2 }, { 3 }, { 4 } });
    // MirrorDown does the same with rows: rows 2 and 3 take rows 1 and 0.
    fx.MirrorDown(tall);
    EXPECT_EQ(blues(tall), (Rows { { 1 }, { 2 }, { 2 }, { 1 } }));
    Bitmap24 flat = gray({ { 1, 2, 3 } });
    // A single row is its own mirror, so it must come back unchanged.
    fx.MirrorDown(flat);
    EXPECT_EQ(blues(flat), (Rows { { 1, 2, 3 } }));
}

TEST(Geometry, TurnRightIsAQuarterTurnClockwise)
{
    const TvopPaintFX fx;
    const Bitmap24 source = gray({ { 1, 2, 3 }, { 4, 5, 6 } });
    Bitmap24 turned;
    // A picture 3 wide and 2 high turns into one 2 wide and 3 high. New row y reads source column
    // y from the bottom row up, so the first row is {4, 1}.
    fx.TurnRight(source, turned);
    EXPECT_EQ(blues(turned), (Rows { { 4, 1 }, { 5, 2 }, { 6, 3 } }));

    Bitmap24 same = gray({ { 1, 2, 3 }, { 4, 5, 6 } });
    // The same bitmap as source and destination must give the same result as a separate
    // destination.
    fx.TurnRight(same, same);
    EXPECT_EQ(blues(same), (Rows { { 4, 1 }, { 5, 2 }, { 6, 3 } })) << "turned onto itself";

    // 70 × 65 is not square, so the four turns pass through a 65 × 70 picture and back. A
    // misplaced pixel or a wrong size would break the equality.
    const Bitmap24 original = testpictures::noise(70, 65);
    Bitmap24 b = original;
    for (int i = 0; i < 4; ++i) {
        Bitmap24 next;
        fx.TurnRight(b, next);
        b = next;
    }
    EXPECT_EQ(b, original);
}

TEST(Geometry, ShadowCopiesTheDarkerPixelFourStepsAwayPlusOne)
{
    // Each case names a shadow member and the one pixel expected to change. The dark pixel at (10,
    // 10) lands four steps along the diagonal, for example at (6, 6) for up left.
    const struct {
        const char* what;
        void (TvopPaintFX::*op)(Bitmap24&) const;
        int x, y;
    } cases[] = {
        { "up left", &TvopPaintFX::ShadowUpLeft, 6, 6 },
        { "up right", &TvopPaintFX::ShadowUpRight, 14, 6 },
        { "down left", &TvopPaintFX::ShadowDownLeft, 6, 14 },
        { "down right", &TvopPaintFX::ShadowDownRight, 14, 14 },
    };
    for (const auto& c : cases) {
        Bitmap24 b = testpictures::plain(20, 20, { 200, 200, 200 });
        b.setRgb(10, 10, { 30, 20, 10 });
        Bitmap24 expected = b;
        // The copied colour is the dark one plus one on each channel, 30,20,10 becoming 31,21,11.
        // The plain 200 pixels stay as they are, since their source four steps away is not darker.
        expected.setRgb(c.x, c.y, { 31, 21, 11 });
        (TvopPaintFX().*c.op)(b);
        EXPECT_EQ(b, expected) << c.what;
    }
    // At width 4 no pixel has a source four steps to its right, so ShadowUpLeft must change
    // nothing.
    Bitmap24 narrow = testpictures::noise(4, 30);
    const Bitmap24 before = narrow;
    TvopPaintFX().ShadowUpLeft(narrow);
    EXPECT_EQ(narrow, before);
}

TEST(Geometry, ShadowOfAWhitePixelStaysWhite)
{
    Bitmap24 b = testpictures::plain(5, 5, { 255, 255, 255 });
    b.setRgb(4, 4, { 255, 255, 0 }); // blue 0 is darker, the other bytes are 255
    TvopPaintFX().ShadowUpLeft(b);
    // Pixel (0, 0) reads (4, 4). Adding one would overflow red and green at 255, and the expected
    // value shows they stay 255 while blue goes from 0 to 1.
    EXPECT_EQ(b.rgbAt(0, 0), (Rgb { 255, 255, 1 }));
}

TEST(Geometry, MosaicRepeatsEachBlocksTopLeftPixel)
{
    Bitmap24 b = gray({ { 0, 1, 2, 3, 4, 5, 6 }, { 10, 11, 12, 13, 14, 15, 16 }, { 20, 21, 22, 23, 24, 25, 26 },
        { 30, 31, 32, 33, 34, 35, 36 } });
    // Blocks of 3 start at x = 0, 3, 6 and y = 0, 3. The last column and the last row form blocks
    // one pixel wide or high, and they still repeat their own top-left pixel.
    TvopPaintFX().Mosaic(b, 3);
    EXPECT_EQ(blues(b),
        (Rows { { 0, 0, 0, 3, 3, 3, 6 }, { 0, 0, 0, 3, 3, 3, 6 }, { 0, 0, 0, 3, 3, 3, 6 },
            { 30, 30, 30, 33, 33, 33, 36 } }));
}

TEST(Geometry, TrianglesFollowTheTwoModuli)
{
    // Amount 4 is taken as 5: s = 5, h = 2. Row 0: t = 5, u = 4, so a new colour
    // is picked at x = 0, 1, 5, 9 (x mod 5 = 0 or x mod 4 = 1).
    Bitmap24 b = gray({ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } });
    TvopPaintFX().Triangles(b, 4);
    EXPECT_EQ(blues(b), (Rows { { 0, 1, 1, 1, 1, 5, 5, 5, 5, 9 } }));

    const Bitmap24 source = testpictures::noise(40, 12);
    Bitmap24 four = source;
    Bitmap24 five = source;
    TvopPaintFX().Triangles(four, 4);
    // Since amount 4 is raised to 5, the two amounts must give identical pictures on any input.
    TvopPaintFX().Triangles(five, 5);
    EXPECT_EQ(four, five);
}

TEST(Geometry, LensAndTwistKeepTheCentrePixel)
{
    const TvopPaintFX fx;
    const Bitmap24 even = testpictures::noise(10, 8);
    Bitmap24 out(10, 8);
    // At 10 × 8 the centre is (5, 4), width/2 and height/2. Depth 40/255 is the menu's fish eye
    // depth, and the centre pixel maps onto itself.
    fx.FishEye(even, out, 40 / 255.0);
    EXPECT_EQ(out.rgbAt(5, 4), even.rgbAt(5, 4));

    const Bitmap24 odd = testpictures::noise(11, 9);
    Bitmap24 twisted(11, 9);
    // At 11 × 9 the centre is again (5, 4). The last check makes sure the twist did move other
    // pixels, so keeping the centre is not a no-op.
    fx.Twist(odd, twisted, 40);
    EXPECT_EQ(twisted.rgbAt(5, 4), odd.rgbAt(5, 4));
    EXPECT_NE(twisted, odd);
}

TEST(Geometry, FishEyeOnTheRimShowsTheSourceInPlace)
{
    // R = 0.5 × 10 = 5, and the pixel (0, 4) is 5 from the centre (5, 4).
    const Bitmap24 source = testpictures::noise(10, 8);
    Bitmap24 out(10, 8);
    TvopPaintFX().FishEye(source, out, 0.5);
    EXPECT_EQ(out.rgbAt(0, 4), source.rgbAt(0, 4));
}

TEST(Geometry, FishEyeMagnifiesTheMiddleTwice)
{
    // Near the centre the source is read at half the distance: on a horizontal
    // ramp the destination two pixels right of the centre shows the source one
    // pixel right of it.
    Bitmap24 ramp(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ramp.setRgb(x, y, { std::uint8_t(6 * x), 0, 0 });
    Bitmap24 out(40, 40);
    // Amount 1.0 makes the radius R the full width of 40.
    TvopPaintFX().FishEye(ramp, out, 1.0);
    // r = 2, R = 40: q = (1 / 0.95 − 1) × 20 = 1.0526; the sample at 21.05 is
    // 0.947·126 + 0.053·132.
    EXPECT_EQ(out.rgbAt(22, 20).r, 126);
}

TEST(Geometry, PolarAngle)
{
    // PolarAngle returns values from −π/2 to 3π/2, not atan2's −π to π. The origin gives −π/2,
    // (−1, −1) gives 5π/4 and (1, −1) gives −π/4.
    EXPECT_EQ(TvopPaintFX::PolarAngle(0, 0), -static_cast<float>(M_PI / 2));
    EXPECT_EQ(TvopPaintFX::PolarAngle(0, 3), static_cast<float>(M_PI / 2));
    EXPECT_EQ(TvopPaintFX::PolarAngle(-1, 0), static_cast<float>(M_PI));
    EXPECT_FLOAT_EQ(TvopPaintFX::PolarAngle(-1, -1), static_cast<float>(M_PI * 5 / 4));
    EXPECT_FLOAT_EQ(TvopPaintFX::PolarAngle(1, -1), static_cast<float>(-M_PI / 4));
}

// Twist and Fish Eye share rows among threads: every row is done exactly
// once whatever the number of threads, and a small picture stays on one.
TEST(Geometry, RowsAreSharedAmongThreadsEachDoneOnce)
{
    for (int rows : { 0, 1, 7, 1000 }) {
        for (unsigned workers : { 1u, 2u, 3u, 8u }) {
            std::vector<std::atomic<int>> done(static_cast<std::size_t>(rows));
            // The counters are atomic because several workers may raise them at once. A count
            // other than 1 means a row was skipped or done twice, including with 8 workers for 0,
            // 1 or 7 rows.
            images::EachRow(rows, workers, [&](int y) { ++done[std::size_t(y)]; });
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(done[std::size_t(y)].load(), 1) << rows << " rows, " << workers << " threads, row " << y;
        }
    }
    // A 100 × 100 picture is small enough for one worker, and a single row is never shared. Large
    // pictures get at least one worker, with no fixed count.
    EXPECT_EQ(images::WorkersFor(100 * 100, 100), 1u);
    EXPECT_GE(images::WorkersFor(4000 * 3000, 3000), 1u);
    EXPECT_EQ(images::WorkersFor(std::size_t(1) << 20, 1), 1u);
}

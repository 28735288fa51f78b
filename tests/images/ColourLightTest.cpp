#include "PictureHelpers.h"
#include "images/vopPaintFX.h"

#include <gtest/gtest.h>

using images::Bitmap24;
using images::Rgb;
using images::TvopPaintFX;

namespace {

struct PixelCase {
    const char* what;
    Rgb before;
    Rgb after;
};

Rgb applyToPixel(Rgb c, void (TvopPaintFX::*op)(Bitmap24&, int) const, int amount)
{
    Bitmap24 b = testpictures::plain(1, 1, c);
    (TvopPaintFX().*op)(b, amount);
    return b.rgbAt(0, 0);
}

Rgb grayOf(Rgb c)
{
    Bitmap24 b = testpictures::plain(1, 1, c);
    TvopPaintFX().GrayScale(b);
    return b.rgbAt(0, 0);
}

} // namespace

TEST(ColourLight, GrayScaleWeighsBlueMostAndRoundsHalvesToEven)
{
    const struct {
        Rgb pixel;
        int gray;
    } cases[] = {
        { { 255, 0, 0 }, 28 }, // pure red: 28.05
        { { 0, 255, 0 }, 150 }, // 150.45
        { { 30, 200, 10 }, 124 }, // B 10, G 200, R 30
        { { 0, 0, 255 }, 76 }, // pure blue: 76.5 exactly, to the even 76
        { { 0, 0, 5 }, 2 }, // 1.5 to 2
        { { 77, 77, 77 }, 77 }, // gray keeps its value
    };
    for (const auto& c : cases)
        EXPECT_EQ(grayOf(c.pixel), (Rgb { std::uint8_t(c.gray), std::uint8_t(c.gray), std::uint8_t(c.gray) }))
            << int(c.pixel.r) << "," << int(c.pixel.g) << "," << int(c.pixel.b);
}

TEST(ColourLight, InvertTwiceGivesThePictureBack)
{
    const Bitmap24 original = testpictures::noise(7, 5);
    Bitmap24 b = original;
    TvopPaintFX().Invert(b);
    EXPECT_EQ(b.rgbAt(3, 2).r, 255 - original.rgbAt(3, 2).r);
    TvopPaintFX().Invert(b);
    EXPECT_EQ(b, original);
}

TEST(ColourLight, PosterizeSnapsToMultiplesOfTheDepth)
{
    const Bitmap24 source = testpictures::gray({ { 49, 50, 149, 150, 250, 251, 255 } });
    Bitmap24 out(7, 1);
    TvopPaintFX().Posterize(source, out, 100);
    // 0.5 and 2.5 round to even; 251..255 would be 300 and stay at 255.
    EXPECT_EQ(testpictures::blues(out), (std::vector<std::vector<int>> { { 0, 0, 100, 200, 200, 255, 255 } }));
    EXPECT_EQ(testpictures::blues(source)[0][0], 49) << "the source is only read";

    Bitmap24 copy(7, 1);
    TvopPaintFX().Posterize(source, copy, 0);
    EXPECT_EQ(copy, source) << "no levels: a plain copy";
}

TEST(ColourLight, SolarizeInvertsPixelsBrighterThanTheThreshold)
{
    Bitmap24 source(2, 1);
    source.setRgb(0, 0, { 50, 51, 49 }); // average 50: kept
    source.setRgb(1, 0, { 51, 52, 50 }); // average 51: inverted
    Bitmap24 out(2, 1);
    TvopPaintFX().Solarize(source, out, 50);
    EXPECT_EQ(out.rgbAt(0, 0), (Rgb { 50, 51, 49 }));
    EXPECT_EQ(out.rgbAt(1, 0), (Rgb { 204, 203, 205 }));
}

TEST(ColourLight, LightAndContrastFollowTheirFormulas)
{
    const struct {
        const char* what;
        void (TvopPaintFX::*op)(Bitmap24&, int) const;
        int amount;
        int before, after;
    } cases[] = {
        { "lighter 0", &TvopPaintFX::Lighter, 25, 0, 25 },
        { "lighter 255", &TvopPaintFX::Lighter, 25, 255, 255 },
        { "lighter 100", &TvopPaintFX::Lighter, 25, 100, 115 },
        { "darker 255", &TvopPaintFX::Darker, 25, 255, 230 },
        { "darker 0", &TvopPaintFX::Darker, 25, 0, 0 },
        { "contrast 0", &TvopPaintFX::Contrast, 25, 0, 0 },
        { "contrast 127", &TvopPaintFX::Contrast, 25, 127, 127 },
        { "contrast 128", &TvopPaintFX::Contrast, 25, 128, 128 },
        { "contrast 200", &TvopPaintFX::Contrast, 25, 200, 207 },
        { "contrast 255", &TvopPaintFX::Contrast, 25, 255, 255 },
        { "contrast 20", &TvopPaintFX::Contrast, 25, 20, 10 },
    };
    for (const auto& c : cases) {
        const std::uint8_t v = std::uint8_t(c.before);
        const Rgb got = applyToPixel({ v, v, v }, c.op, c.amount);
        EXPECT_EQ(got.r, c.after) << c.what;
        EXPECT_EQ(got.b, c.after) << c.what;
    }
}

TEST(ColourLight, SaturationMovesEachChannelTowardTheAverage)
{
    EXPECT_EQ(applyToPixel({ 255, 0, 0 }, &TvopPaintFX::Saturation, 225), (Rgb { 235, 10, 10 }));
    // Above 255 the colour moves away from gray and is clamped.
    EXPECT_EQ(applyToPixel({ 200, 100, 60 }, &TvopPaintFX::Saturation, 510), (Rgb { 255, 80, 0 }));
}

TEST(ColourLight, LargePicturesFollowTheSameFormulas)
{
    // Large enough for the vector loops, with a tail of pixels after the last block.
    const Bitmap24 original = testpictures::noise(37, 23, 5);
    const TvopPaintFX fx;
    auto eachChannel = [&](auto op, auto formula) {
        Bitmap24 b = original;
        op(b);
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const std::uint8_t* s = original.pixel(x, y);
                const int g = (s[0] + s[1] + s[2]) / 3;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(b.pixel(x, y)[c], formula(s, s[c], g)) << x << "," << y << "," << c;
            }
    };
    auto clamp = [](long long v) { return int(v > 255 ? 255 : (v < 0 ? 0 : v)); };
    eachChannel([&](Bitmap24& b) { fx.GrayScale(b); },
        [](const std::uint8_t* s, int, int) {
            return images::RoundHalfEven((30 * s[0] + 59 * s[1] + 11 * s[2]) / 100.0);
        });
    eachChannel([&](Bitmap24& b) { fx.Solarize(original, b, 120); },
        [](const std::uint8_t*, int c, int g) { return g > 120 ? 255 - c : c; });
    for (int amount : { 0, 25, 225, 255, 300, -40 }) {
        eachChannel([&](Bitmap24& b) { fx.Saturation(b, amount); },
            [&](const std::uint8_t*, int c, int g) { return clamp(g + ((c - g) * amount) / 255); });
        eachChannel([&](Bitmap24& b) { fx.Contrast(b, amount); },
            [&](const std::uint8_t*, int c, int) {
                const int d = (std::abs(127 - c) * amount) / 255;
                return c > 127 ? clamp(c + d) : clamp(c - d);
            });
        eachChannel([&](Bitmap24& b) { fx.Lighter(b, amount); },
            [&](const std::uint8_t*, int c, int) { return clamp(c + (amount * (255 - c)) / 255); });
        eachChannel([&](Bitmap24& b) { fx.Darker(b, amount); },
            [&](const std::uint8_t*, int c, int) { return clamp(c - (amount * c) / 255); });
    }
    for (int depth : { 1, 2, 7, 10, 100, 255, 400 }) {
        eachChannel([&](Bitmap24& b) { fx.Posterize(original, b, depth); },
            [&](const std::uint8_t*, int c, int) {
                return clamp(depth * (long long)images::RoundHalfEven(double(c) / depth));
            });
    }
}

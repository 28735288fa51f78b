// Every operation on pictures smaller than its reach, down to no pixels at
// all: nothing may be read or written outside the bitmap (run under the
// address sanitizer to see it), and an empty picture stays empty.
#include "PictureHelpers.h"
#include "images/vopPaintFX.h"

#include <functional>
#include <gtest/gtest.h>

using images::Bitmap24;
using images::TvopPaintFX;

namespace {

using Op = std::function<void(const TvopPaintFX&, Bitmap24&)>;

Op fromSource(std::function<void(const TvopPaintFX&, const Bitmap24&, Bitmap24&)> f)
{
    return [f](const TvopPaintFX& fx, Bitmap24& b) {
        const Bitmap24 source = b;
        f(fx, source, b);
    };
}

std::vector<std::pair<const char*, Op>> operations()
{
    using F = const TvopPaintFX&;
    using S = const Bitmap24&;
    return {
        { "GrayScale", [](F fx, Bitmap24& b) { fx.GrayScale(b); } },
        { "Invert", [](F fx, Bitmap24& b) { fx.Invert(b); } },
        { "Posterize", fromSource([](F fx, S s, Bitmap24& b) { fx.Posterize(s, b, 100); }) },
        { "Solarize", fromSource([](F fx, S s, Bitmap24& b) { fx.Solarize(s, b, 50); }) },
        { "Lighter", [](F fx, Bitmap24& b) { fx.Lighter(b, 25); } },
        { "Darker", [](F fx, Bitmap24& b) { fx.Darker(b, 25); } },
        { "Contrast", [](F fx, Bitmap24& b) { fx.Contrast(b, 25); } },
        { "Saturation", [](F fx, Bitmap24& b) { fx.Saturation(b, 225); } },
        { "FlipDown", [](F fx, Bitmap24& b) { fx.FlipDown(b); } },
        { "FlipRight", [](F fx, Bitmap24& b) { fx.FlipRight(b); } },
        { "TurnRight", fromSource([](F fx, S s, Bitmap24& b) { fx.TurnRight(s, b); }) },
        { "MirrorRight", [](F fx, Bitmap24& b) { fx.MirrorRight(b); } },
        { "MirrorDown", [](F fx, Bitmap24& b) { fx.MirrorDown(b); } },
        { "ShadowUpLeft", [](F fx, Bitmap24& b) { fx.ShadowUpLeft(b); } },
        { "ShadowDownRight", [](F fx, Bitmap24& b) { fx.ShadowDownRight(b); } },
        { "FishEye", fromSource([](F fx, S s, Bitmap24& b) { fx.FishEye(s, b, 40 / 255.0); }) },
        { "FishEyeWide", fromSource([](F fx, S s, Bitmap24& b) { fx.FishEye(s, b, 0.02); }) },
        { "Twist", fromSource([](F fx, S s, Bitmap24& b) { fx.Twist(s, b, 1); }) },
        { "Mosaic", [](F fx, Bitmap24& b) { fx.Mosaic(b, 20); } },
        { "Triangles", [](F fx, Bitmap24& b) { fx.Triangles(b, 50); } },
        { "Filter0", [](F fx, Bitmap24& b) { fx.ApplyFilter(0, 0, b); } },
        { "Filter6Repeat", [](F fx, Bitmap24& b) { fx.ApplyFilter(6, 1, b); } },
        { "Filter8Keep", [](F fx, Bitmap24& b) { fx.ApplyFilter(8, 2, b); } },
        { "Emboss", [](F fx, Bitmap24& b) { fx.Emboss(b); } },
        { "Trace", [](F fx, Bitmap24& b) { fx.Trace(b, 3); } },
        { "AntiAlias", [](F fx, Bitmap24& b) { fx.AntiAlias(b); } },
        { "AntiAliasArea", [](F fx, Bitmap24& b) { fx.AntiAliasArea(b, -5, 100, 100, -5); } },
        { "GaussianBlur", [](F fx, Bitmap24& b) { fx.GaussianBlur(b, 2); } },
        { "ButtonizeOval", [](F fx, Bitmap24& b) { fx.ButtonizeOval(b, 50, "round", 255); } },
        { "ButtonizeOvalDouble", [](F fx, Bitmap24& b) { fx.ButtonizeOval(b, 50, "doubleround", 255); } },
        { "ButtonizeOvalRimmed", [](F fx, Bitmap24& b) { fx.ButtonizeOval(b, 3, "rimmed", 10); } },
        { "ButtonizeRectangle", [](F fx, Bitmap24& b) { fx.ButtonizeRectangle(b, 50, 120); } },
        { "Seamless", [](F fx, Bitmap24& b) { fx.Seamless(b, 50); } },
        { "MaskOval",
            [](F fx, Bitmap24& b) {
                fx.MaskOval(b, { 255, 255, 255 });
            } },
    };
}

} // namespace

TEST(SmallPictures, NoOperationReachesOutside)
{
    const std::pair<int, int> sizes[] = { { 0, 0 }, { 0, 4 }, { 4, 0 }, { 1, 1 }, { 1, 7 }, { 7, 1 }, { 2, 2 },
        { 2, 9 }, { 3, 3 }, { 5, 4 }, { 6, 6 } };
    for (const auto& [name, op] : operations()) {
        for (auto [w, h] : sizes) {
            Bitmap24 b = testpictures::noise(w, h, unsigned(w * 31 + h));
            op(TvopPaintFX(), b);
            const bool turned = std::string(name) == "TurnRight";
            EXPECT_EQ(b.width(), turned ? h : w) << name;
            EXPECT_EQ(b.height(), turned ? w : h) << name;
        }
    }
}

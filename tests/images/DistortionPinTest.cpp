// Fish Eye and Twist pinned to the bytes they have always produced: any
// rewrite for speed must keep every rounding step, so each case's output is
// compared with a checksum taken from the straightforward implementation.
#include "PictureHelpers.h"
#include "images/vopPaintFX.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <span>

using images::Bitmap24;
using images::TvopPaintFX;

namespace {

std::uint64_t fnv1a64(const Bitmap24& b)
{
    constexpr std::uint64_t offsetBasis = 14695981039346656037ull;
    constexpr std::uint64_t prime = 1099511628211ull;
    std::uint64_t h = offsetBasis;
    for (std::size_t i = 0; i < b.byteCount(); ++i)
        h = (h ^ b.bits()[i]) * prime;
    return h;
}

// A source picture of noise, and a destination that may differ in size so
// that the sample wraps round the source's edges.
struct PinCase {
    int w, h;
    int destW, destH;
    int setting;
    std::uint64_t checksum;
};

using Distortion = std::function<void(const Bitmap24& source, Bitmap24& out, int setting)>;

void expectPinned(std::span<const PinCase> cases, const Distortion& run)
{
    for (const PinCase& c : cases) {
        const Bitmap24 source = testpictures::noise(c.w, c.h, unsigned(c.w * 1000 + c.h));
        Bitmap24 out(c.destW, c.destH);
        run(source, out, c.setting);
        EXPECT_EQ(fnv1a64(out), c.checksum)
            << c.w << " x " << c.h << " into " << c.destW << " x " << c.destH << ", setting " << c.setting;
    }
}

} // namespace

TEST(Distortion, FishEyeKeepsItsPinnedBytes)
{
    // setting: fishEyeDepth, the amount is setting / 255.
    const PinCase cases[] = {
        { 1, 1, 1, 1, 40, 726368275430453370ull },
        { 2, 3, 2, 3, 10, 7227305359115331435ull },
        { 7, 5, 7, 5, 40, 2172800042173588532ull },
        { 7, 5, 7, 5, 255, 2593331354793733995ull },
        { 64, 48, 64, 48, 10, 6259678998020555266ull },
        { 64, 48, 64, 48, 40, 3618465249764183057ull },
        { 64, 48, 64, 48, 255, 6388080744896320573ull },
        { 301, 203, 301, 203, 40, 14539609816357906434ull },
        { 300, 200, 300, 200, 255, 7474645482472028068ull },
        { 7, 5, 23, 17, 40, 6327986201861600955ull },
        { 640, 480, 640, 480, 40, 13121082820617346789ull },
    };
    expectPinned(cases, [](const Bitmap24& source, Bitmap24& out, int setting) {
        TvopPaintFX().FishEye(source, out, setting / 255.0);
    });
}

TEST(Distortion, TwistKeepsItsPinnedBytes)
{
    // setting: twistDepth.
    const PinCase cases[] = {
        { 1, 1, 1, 1, 40, 726368275430453370ull },
        { 2, 3, 2, 3, 1, 7348256045606368084ull },
        { 7, 5, 7, 5, 1, 13737080459327355440ull },
        { 7, 5, 7, 5, 40, 6845467688944269379ull },
        { 64, 48, 64, 48, 1, 13547204586524604606ull },
        { 64, 48, 64, 48, 40, 16040734563884765531ull },
        { 64, 48, 64, 48, 255, 13585117231740373172ull },
        { 301, 203, 301, 203, 40, 15857978189883256869ull },
        { 300, 200, 300, 200, 255, 5015977396042300786ull },
        { 7, 5, 23, 17, 40, 3411310698576455624ull },
        { 640, 480, 640, 480, 40, 8855684276389449354ull },
    };
    expectPinned(
        cases, [](const Bitmap24& source, Bitmap24& out, int setting) { TvopPaintFX().Twist(source, out, setting); });
}

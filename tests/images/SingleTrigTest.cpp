// The fast polar offset must round exactly as the C library's cos and sin do.
#include "images/SingleTrig.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using images::RoundsClearly;

namespace {

void expectLibraryRounding(float phi, float r, images::PolarOffset got)
{
    EXPECT_EQ(got.u, static_cast<float>(std::cos(static_cast<double>(phi)) * r)) << "phi " << phi << ", r " << r;
    EXPECT_EQ(got.v, static_cast<float>(std::sin(static_cast<double>(phi)) * r)) << "phi " << phi << ", r " << r;
}

// Pairs of angle and length, all computed in one call.
struct Pairs {
    std::vector<float> phi, r;
    void add(float angle, float length)
    {
        phi.push_back(angle);
        r.push_back(length);
    }
    void expectAllRoundAsTheLibrary() const
    {
        std::vector<float> u(phi.size());
        std::vector<float> v(phi.size());
        images::OffsetsAt(phi.data(), r.data(), phi.size(), u.data(), v.data());
        for (std::size_t i = 0; i < phi.size(); ++i) {
            expectLibraryRounding(phi[i], r[i], { u[i], v[i] });
        }
    }
};

// The float `steps` floats away from f, towards +infinity when steps > 0.
float nextFloats(float f, int steps)
{
    for (; steps > 0; --steps)
        f = std::nextafter(f, INFINITY);
    for (; steps < 0; ++steps)
        f = std::nextafter(f, -INFINITY);
    return f;
}

} // namespace

TEST(SingleTrig, OffsetsRoundAsTheLibraryDoes)
{
    // Every quadrant, the largest angles the fast path takes and beyond it,
    // angles right next to multiples of pi/2 (where the reduced angle is tiny),
    // and distances from a fraction of a pixel to a whole picture.
    const float angles[] = { 0.0f, 1e-30f, -1e-7f, 0.5f, 1.5707964f, 3.1415927f, -1.5707964f, 4.712389f, 100.25f,
        -2500.0f, 102943.0f, -102944.0f, 1e6f, -3.4e38f };
    const float distances[] = { 0.5f, 1.0f, 3.1622777f, 707.1068f, 2500.0f, 1e8f };
    Pairs pairs;
    for (float phi : angles)
        for (float r : distances)
            pairs.add(phi, r);
    for (int k = -2000; k <= 8; ++k) {
        const float nearest = static_cast<float>(k * M_PI / 2);
        for (int step = -3; step <= 3; ++step)
            pairs.add(nextFloats(nearest, step), 1234.5f);
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(-3000.0f, 7.0f);
    std::uniform_real_distribution<float> distance(0.5f, 2600.0f);
    for (int i = 0; i < 200000; ++i)
        pairs.add(angle(random), distance(random));
    pairs.expectAllRoundAsTheLibrary();
}

TEST(SingleTrig, RoundsClearlyOnlyAwayFromTheMidpoints)
{
    const double one = 1.0;
    const double halfUlpBelowOne = 0x1p-25; // the gap below 1 is 2^-24
    EXPECT_TRUE(RoundsClearly(one, 0x1p-44));
    EXPECT_FALSE(RoundsClearly(one - halfUlpBelowOne, 0x1p-44)) << "a midpoint";
    EXPECT_FALSE(RoundsClearly(one - halfUlpBelowOne * (1 - 0x1p-30), 0x1p-44)) << "within the tolerance of one";
    EXPECT_TRUE(RoundsClearly(one - halfUlpBelowOne / 2, 0x1p-44));
    EXPECT_FALSE(RoundsClearly(0.0, 0x1p-44));
    EXPECT_FALSE(RoundsClearly(1e300, 0x1p-44)) << "beyond single precision";
}

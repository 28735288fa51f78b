#pragma once
// Reduction of a 24-bit picture to a colour table of at most N colours and one
// index a pixel. A picture with N colours or fewer keeps them all exactly; a
// richer one gets a median-cut table, and each pixel the nearest entry.
#include "platform/codecs/Codecs.h"

#include <array>
#include <cstdint>
#include <vector>

namespace codecs {

struct IndexedImage {
    std::vector<std::array<std::uint8_t, 3>> palette; // blue, green, red
    std::vector<std::uint8_t> indices; // width × height, row 0 first
};

IndexedImage reduceColours(const BgrView& image, int maxColours);

} // namespace codecs

#pragma once
// Small pictures for the effect tests: built from gray levels or colours, and
// read back the same way.
#include "images/Bitmap24.h"

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace testpictures {

// A picture whose pixels are gray levels, rows top first.
inline images::Bitmap24 gray(std::initializer_list<std::initializer_list<int>> rows)
{
    const int h = int(rows.size());
    const int w = h ? int(rows.begin()->size()) : 0;
    images::Bitmap24 b(w, h);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (int v : row) {
            std::uint8_t* p = b.pixel(x++, y);
            p[0] = p[1] = p[2] = std::uint8_t(v);
        }
        ++y;
    }
    return b;
}

inline images::Bitmap24 plain(int w, int h, images::Rgb c)
{
    images::Bitmap24 b(w, h);
    b.fill(c);
    return b;
}

inline images::Bitmap24 noise(int w, int h, unsigned seed = 1)
{
    images::Bitmap24 b(w, h);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < b.byteCount(); ++i)
        b.bits()[i] = std::uint8_t(random());
    return b;
}

// The blue byte of each pixel, rows top first.
inline std::vector<std::vector<int>> blues(const images::Bitmap24& b)
{
    std::vector<std::vector<int>> rows(b.height(), std::vector<int>(b.width()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            rows[y][x] = b.pixel(x, y)[0];
    return rows;
}

} // namespace testpictures

#pragma once
// The inner loops of the colour and light operations, with vector versions
// for processors that have AVX2 (chosen at run time) and plain ones for the
// rest. Each gives exactly the result of the formula it names.
#include <cstddef>
#include <cstdint>

namespace images::kernels {

// Each pixel becomes Round((30·B + 59·G + 11·R) / 100), halves to even.
void grayPixels(std::uint8_t* bgr, std::size_t pixels);
// A pixel whose (B + G + R) div 3 exceeds the threshold (−1..255) is inverted.
void solarizePixels(const std::uint8_t* source, std::uint8_t* destination, std::size_t pixels, int threshold);
// Each channel c becomes ClampByte(g + ((c − g) × amount) div 255), g = (B + G + R) div 3; amount 0..255.
void saturatePixels(std::uint8_t* bgr, std::size_t pixels, int amount);
// Each byte c moves away from 127 by (|127 − c| × amount) div 255; amount 0..255.
void contrastBytes(std::uint8_t* bytes, std::size_t count, int amount);

} // namespace images::kernels

#pragma once
// Character numbers over a text seen as lines, every line break counting as two
// characters whatever the file holds. Pure arithmetic, so it is tested alone.
#include <cstdint>
#include <functional>

struct LineColumn {
    std::int64_t line = 0; // from 0
    std::int64_t column = 0; // from 1
};

// `lineLength(i)` is the length of line i without its break; lines run 0..lineCount-1.
// The number of a position: its column plus (length + 2) for every line above.
std::int64_t CharNumberOf(
    std::int64_t line, std::int64_t column, const std::function<std::int64_t(std::int64_t)>& lineLength);
// A number taken as an offset from 0: the first line of length L with
// number < S + L + 2 (S the sum over the lines passed) holds it, at column
// number - S + 1; beyond the last line it is column 1 of the line after the last.
LineColumn PositionOfCharNumber(
    std::int64_t number, std::int64_t lineCount, const std::function<std::int64_t(std::int64_t)>& lineLength);

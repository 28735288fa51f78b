#pragma once
// Effects whose every result row depends only on the source picture share
// the rows among the machine's cores; the pixels come out the same whatever
// the order.
#include <cstddef>
#include <functional>

namespace images {

// How many threads a picture of `pixels` pixels in `rows` rows is worth: one
// for a small picture, where starting threads costs more than it saves.
unsigned WorkersFor(std::size_t pixels, int rows);

// Runs `row` once for every row from 0 to rows - 1, on `workers` threads
// (fewer when the system will not start that many).
void EachRow(int rows, unsigned workers, const std::function<void(int)>& row);

} // namespace images

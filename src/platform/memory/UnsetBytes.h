#pragma once
// Room in a string that is written only once: a large text read from a file
// would otherwise be set to zeros first and then overwritten, which costs as
// much as reading it.
#include <cstddef>
#include <functional>
#include <string>

namespace largeblocks {

// What writes into the room: it gets the first byte and the room's size, and
// returns how many bytes it wrote from the start.
using FillBytes = std::function<std::size_t(char*, std::size_t)>;

// Makes `text` the `size` bytes or fewer that `fill` writes, without setting
// them first; the text's old bytes are dropped. Returns the new size. When
// `fill` throws, the text is left empty and the exception goes on.
std::size_t fillUnset(std::string& text, std::size_t size, const FillBytes& fill);

} // namespace largeblocks

#pragma once
// Finding a text in another, exactly or through the fixed case table, sixteen
// places at a time: the program searches whole pages and whole folder trees.
#include <cstddef>
#include <string_view>

namespace textcase {

// The 0-based position of the first occurrence of `sought` at or after `from`;
// npos when there is none or when `sought` is empty. With ignoreCase, bytes
// match when the case table maps them to the same capital.
std::size_t FindBytes(std::string_view sought, std::string_view text, std::size_t from, bool ignoreCase);
// The last occurrence that ends at or before `end` (at most the text's size),
// for a search towards the start of a text; npos as above.
std::size_t FindBytesBackward(std::string_view sought, std::string_view text, std::size_t end, bool ignoreCase);

} // namespace textcase

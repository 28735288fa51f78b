#pragma once
// Large blocks (a large document, its undo copy and style bytes in the editor,
// the output of a command over a folder tree) are better in huge pages: with
// pages of 4 KB, faulting such a block in costs more than filling it.
#include <cstddef>

namespace largeblocks {

inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
inline constexpr std::size_t kLargeBlock = 2 * kHugePage;

// The bytes to ask for a large block of `size` bytes: whole huge pages when
// that adds at most a 32nd, otherwise the size itself. A huge page is
// resident as a whole, so rounding a block of 10.1 MB up to 12 MB would cost a
// fifth more memory; its end then comes in small pages instead.
std::size_t roomFor(std::size_t size) noexcept;

// Asks for huge pages for the whole huge pages inside [data, data + size) of
// a block of at least kLargeBlock bytes, best before it is first touched.
void preferHugePages(void* data, std::size_t size) noexcept;

} // namespace largeblocks

#include "platform/memory/LargeBlocks.h"

#include <cstdint>

#include <sys/mman.h>

namespace largeblocks {

namespace {
constexpr std::size_t kMostPaddingShare = 32;
}

std::size_t roomFor(std::size_t size) noexcept
{
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    if (rounded < size) // the size of no block that can exist
        return size;
    return rounded - size <= size / kMostPaddingShare ? rounded : size;
}

void preferHugePages(void* data, std::size_t size) noexcept
{
    if (size < kLargeBlock)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const auto begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (start + size) & ~(kHugePage - 1);
    // Advice only: where the system has no huge pages to give, nothing changes.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace largeblocks

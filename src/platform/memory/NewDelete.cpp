// The program's global operator new and delete: blocks of
// largeblocks::kLargeBlock bytes or more are asked for in huge pages.
#include "platform/memory/LargeBlocks.h"

#include <cstdlib>
#include <new>

namespace {

// A large block starts on a huge page, so that all its whole huge pages can
// come in huge pages.
void* tryAllocate(std::size_t size) noexcept
{
    if (size < largeblocks::kLargeBlock)
        return std::malloc(size);
    const std::size_t room = largeblocks::roomFor(size);
    // Not aligned_alloc, which wants a size in whole alignments.
    void* p = nullptr;
    if (::posix_memalign(&p, largeblocks::kHugePage, room) != 0)
        return nullptr;
    largeblocks::preferHugePages(p, room); // before the block is first touched
    return p;
}

void* allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = tryAllocate(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#include "platform/memory/LargeBlocks.h"
#include "platform/memory/UnsetBytes.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
std::string flagsOfMappingAt(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// The resident kilobytes of the mappings that overlap [begin, end).
long residentKbOver(const void* begin, const void* end)
{
    const auto from = reinterpret_cast<std::uintptr_t>(begin), to = reinterpret_cast<std::uintptr_t>(end);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    long kb = 0;
    while (std::getline(smaps, line)) {
        std::uintptr_t low = 0, high = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> low >> dash >> high && dash == '-' && line.find(':') > line.find(' ')) {
            inside = low < to && from < high;
            continue;
        }
        long value = 0;
        std::string key;
        std::istringstream field(line);
        if (inside && field >> key >> value && key == "Rss:")
            kb += value;
    }
    return kb;
}

TEST(LargeBlocks, LargeBlocksStartOnAHugePageAndAskForHugePages)
{
    using largeblocks::kHugePage;
    using largeblocks::kLargeBlock;
    for (const std::size_t size : { kLargeBlock, kLargeBlock + 12345, 5 * kLargeBlock, 32 * kHugePage - 4096 }) {
        std::unique_ptr<char[]> block(new char[size]);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % kHugePage, 0u) << size;
        std::memset(block.get(), 1, size);
        EXPECT_EQ(block[size - 1], 1);
        EXPECT_NE(flagsOfMappingAt(block.get()).find(" hg"), std::string::npos) << size;
    }
}

// A huge page is resident as a whole: a block a little over a number of huge
// pages must not hold the whole next one. Where rounding up adds little, the
// end of the block comes in a huge page too.
TEST(LargeBlocks, ABlockHoldsLittleMoreMemoryThanItsSize)
{
    using largeblocks::kHugePage;
    using largeblocks::kLargeBlock;
    constexpr long kSlackKb = 64;
    // Where the system gives huge pages to all memory, it decides about the
    // end of a block too.
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    if (mode.find("[always]") != std::string::npos)
        GTEST_SKIP() << "huge pages for all memory";
    // Each block in a mapping of its own, never in memory an earlier test freed.
    ::mallopt(M_MMAP_THRESHOLD, int(kLargeBlock));
    for (const std::size_t size : { kLargeBlock + 12345, 5 * kHugePage + kHugePage / 2 }) {
        std::unique_ptr<char[]> block(new char[size]);
        std::memset(block.get(), 1, size);
        EXPECT_LE(residentKbOver(block.get(), block.get() + size), long(size / 1024) + kSlackKb) << size;
    }
    const std::size_t nearlyWhole = 32 * kHugePage - 4096;
    std::unique_ptr<char[]> block(new char[nearlyWhole]);
    EXPECT_NE(flagsOfMappingAt(block.get() + nearlyWhole - 1).find(" hg"), std::string::npos);
}

TEST(LargeBlocks, SmallBlocksArePlainOnes)
{
    using largeblocks::kLargeBlock;
    // Small blocks are plain ones; all of them go back by delete.
    for (const std::size_t size : { std::size_t(0), std::size_t(1), std::size_t(4096), kLargeBlock - 1 }) {
        auto* p = static_cast<char*>(::operator new(size));
        auto* q = new (std::nothrow) char[size + 1];
        ASSERT_NE(q, nullptr);
        q[size] = 0;
        ::operator delete(p);
        delete[] q;
    }
    EXPECT_THROW((void)::operator new(std::size_t(-1) / 2), std::bad_alloc);
    EXPECT_EQ(::operator new(std::size_t(-1) / 2, std::nothrow), nullptr);
}

// The text is what the filler wrote, however much room it had; the old text
// is gone even when the filler fails.
TEST(UnsetBytes, TheTextIsWhatTheFillerWrote)
{
    std::string text(100, 'o');
    for (const std::size_t written : { std::size_t(0), std::size_t(3), std::size_t(64) }) {
        const std::size_t size = largeblocks::fillUnset(text, 64, [written](char* to, std::size_t room) {
            EXPECT_EQ(room, 64u);
            std::memset(to, 'w', written);
            return written;
        });
        EXPECT_EQ(size, written);
        EXPECT_EQ(text, std::string(written, 'w'));
    }
    const auto failing = [](char* to, std::size_t) -> std::size_t {
        to[0] = 'x';
        throw std::runtime_error("read failed");
    };
    EXPECT_THROW(largeblocks::fillUnset(text, 64, failing), std::runtime_error);
    EXPECT_EQ(text, "");
}

} // namespace

#include "platform/text/ByteSearch.h"

#include "platform/text/CaseTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace textcase {

namespace {

using Bytes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 16;

// The bytes that match one byte of the text sought. Every letter of the case
// table has exactly one other case, so two bytes always do.
struct ByteClass {
    unsigned char a, b;
};

ByteClass classOf(unsigned char c, bool ignoreCase)
{
    if (!ignoreCase)
        return { c, c };
    const unsigned char up = UpCase(c);
    return { up, LowCase(up) };
}

bool sameByte(unsigned char x, unsigned char y, bool ignoreCase)
{
    return x == y || (ignoreCase && UpCase(x) == UpCase(y));
}

bool matchesAt(std::string_view sought, const unsigned char* at, bool ignoreCase)
{
    const auto* s = reinterpret_cast<const unsigned char*>(sought.data());
    if (!ignoreCase)
        return std::memcmp(s, at, sought.size()) == 0;
    for (std::size_t k = 0; k < sought.size(); ++k)
        if (!sameByte(s[k], at[k], true))
            return false;
    return true;
}

// Lanes of all ones where the block holds a byte of the class.
Bytes lanesOf(const unsigned char* p, ByteClass c)
{
    Bytes v;
    std::memcpy(&v, p, kLanes);
    return (v == c.a) | (v == c.b);
}

} // namespace

std::size_t FindBytes(std::string_view sought, std::string_view text, std::size_t from, bool ignoreCase)
{
    const std::size_t m = sought.size();
    const std::size_t n = text.size();
    if (m == 0 || m > n || from > n - m)
        return std::string_view::npos;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const auto* s = reinterpret_cast<const unsigned char*>(sought.data());
    // Candidates are places where both the first and the last byte of the
    // text sought fit; only those are compared whole.
    const ByteClass first = classOf(s[0], ignoreCase);
    const ByteClass last = classOf(s[m - 1], ignoreCase);
    std::size_t at = from;
    for (; at + m - 1 + kLanes <= n; at += kLanes) {
        const Bytes hits = lanesOf(data + at, first) & lanesOf(data + at + m - 1, last);
        std::uint64_t half[2];
        std::memcpy(half, &hits, sizeof half);
        for (std::size_t h = 0; h < 2; ++h)
            while (half[h] != 0) {
                const std::size_t lane = std::size_t(std::countr_zero(half[h])) / 8;
                const std::size_t candidate = at + h * 8 + lane;
                if (matchesAt(sought, data + candidate, ignoreCase))
                    return candidate;
                half[h] &= ~(std::uint64_t(0xFF) << (lane * 8));
            }
    }
    for (; at + m <= n; ++at)
        if (matchesAt(sought, data + at, ignoreCase))
            return at;
    return std::string_view::npos;
}

std::size_t FindBytesBackward(std::string_view sought, std::string_view text, std::size_t end, bool ignoreCase)
{
    const std::size_t m = sought.size();
    end = std::min(end, text.size());
    if (m == 0 || m > end)
        return std::string_view::npos;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const ByteClass first = classOf(static_cast<unsigned char>(sought[0]), ignoreCase);
    for (std::size_t at = end - m + 1; at-- > 0;)
        if ((data[at] == first.a || data[at] == first.b) && matchesAt(sought, data + at, ignoreCase))
            return at;
    return std::string_view::npos;
}

} // namespace textcase

/*
 * Byte-level UTF-8 helpers for the engine's text. A character is a valid UTF-8 sequence or,
 * failing that, one stray byte. Counting, offsets, decoding and case mapping all step by charLen,
 * so they agree on where each character begins and a malformed byte never swallows its neighbours.
 * The searches and append take a TimeoutPacer and advance it once per window of
 * kBytesBetweenChecks bytes, so a long text is checked for the time-out between windows rather
 * than only at the end.
 */
#include "platform/vbscript/Text.h"

#include <algorithm>
#include <cstring>

namespace vbs::text {

// i must be below s.size(). A lead byte 0x80–0xC1 or above 0xF4, a sequence cut off by the end of
// the text, or a byte that is not a continuation (10xxxxxx) each counts as a one-byte character;
// "\xC3" alone gives 1, "\xC3\xA9" gives 2.
size_t charLen(std::string_view s, size_t i)
{
    unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size())
        return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

uint32_t decodeAt(std::string_view s, size_t i)
{
    size_t n = charLen(s, i);
    unsigned char c = s[i];
    // A stray byte decodes to its own value, e.g. 0xFF to 255.
    if (n == 1)
        return c;
    // The lead byte keeps 5, 4 or 3 payload bits, and each continuation byte adds 6: C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

size_t countChars(std::string_view s, bool ascii)
{
    // ascii is the caller's promise that every byte is below 0x80, so bytes and characters are the
    // same count.
    if (ascii)
        return s.size();
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += charLen(s, i))
        ++n;
    return n;
}

// Byte offset at which character number chars begins, clamped to s.size() when the text has fewer
// characters.
size_t offsetOf(std::string_view s, size_t chars, bool ascii)
{
    if (ascii)
        return chars < s.size() ? chars : s.size();
    size_t i = 0;
    while (chars > 0 && i < s.size()) {
        i += charLen(s, i);
        --chars;
    }
    return i;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    // The code point's range picks 1 to 4 bytes: 0xE9 is written as C3 A9.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {
// Case pairs whose two forms have the same UTF-8 length, so that folding
// keeps byte offsets.
uint32_t toUpperCp(uint32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    // In Latin Extended-A most pairs are even upper and odd lower, but 0x139–0x148 and 0x179–0x17E
    // are odd upper and even lower; the excluded code points are returned unchanged.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}
uint32_t toLowerCp(uint32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper)
            return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// ASCII is mapped directly, stray bytes are copied unchanged, and any other character is decoded,
// mapped and re-encoded at the same length, so the output keeps the input's byte offsets.
template <class F> std::string mapCase(std::string_view s, F f)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += char(f(c));
            ++i;
            continue;
        }
        size_t n = charLen(s, i);
        if (n == 1) {
            out += char(c);
            ++i;
            continue;
        }
        appendUtf8(out, f(decodeAt(s, i)));
        i += n;
    }
    return out;
}
} // namespace

std::string upper(std::string_view s)
{
    return mapCase(s, toUpperCp);
}
std::string lower(std::string_view s)
{
    return mapCase(s, toLowerCp);
}

bool isAscii(std::string_view s)
{
    // An empty text counts as ASCII.
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

size_t find(std::string_view hay, std::string_view needle, size_t from, TimeoutPacer& pacer)
{
    // An empty needle is found at from whenever from is within hay; npos when the needle cannot
    // fit after from.
    if (from > hay.size() || needle.size() > hay.size() - from)
        return std::string_view::npos;
    if (needle.empty())
        return from;
    // memmem searches in linear time (std::string_view::find does not: a
    // long needle that almost matches everywhere makes it quadratic); the
    // text goes by in windows so the time-out is checked between them.
    constexpr size_t kWindow = TimeoutPacer::kBytesBetweenChecks;
    for (size_t at = from; hay.size() - at >= needle.size(); at += kWindow) {
        // Windows start kWindow bytes apart but span needle.size() - 1 bytes more, so a match
        // straddling a window border is still found in the window where it starts.
        const size_t span = std::min(hay.size() - at, kWindow + needle.size() - 1);
        const void* hit = memmem(hay.data() + at, span, needle.data(), needle.size());
        if (hit)
            return size_t(static_cast<const char*>(hit) - hay.data());
        // A short span reached the end of hay, so every starting place has been searched.
        if (span < kWindow + needle.size() - 1)
            break;
        pacer.advance(kWindow);
    }
    return std::string_view::npos;
}

size_t rfind(std::string_view hay, std::string_view needle, size_t last, TimeoutPacer& pacer)
{
    if (needle.size() > hay.size())
        return std::string_view::npos;
    // last is clamped to the last place where the needle fits; an empty needle is found there.
    last = std::min(last, hay.size() - needle.size());
    if (needle.empty())
        return last;
    // Each window of starting places, from the end, is searched reversed:
    // the first match of the reversed needle there is the last match.
    const std::string reversedNeedle(needle.rbegin(), needle.rend());
    constexpr size_t kWindow = TimeoutPacer::kBytesBetweenChecks;
    std::string window;
    for (size_t hi = last;;) {
        // The window covers starting places lo..hi, bytes lo through hi + needle.size() - 1,
        // copied reversed.
        const size_t lo = hi >= kWindow ? hi - (kWindow - 1) : 0;
        window.assign(hay.rbegin() + std::ptrdiff_t(hay.size() - (hi + needle.size())),
            hay.rbegin() + std::ptrdiff_t(hay.size() - lo));
        const void* hit = memmem(window.data(), window.size(), reversedNeedle.data(), reversedNeedle.size());
        if (hit)
            return hi - size_t(static_cast<const char*>(hit) - window.data());
        if (lo == 0)
            return std::string_view::npos;
        pacer.advance(kWindow);
        // The next window's starting places end just below this one's.
        hi = lo - 1;
    }
}

void append(std::string& out, std::string_view more, TimeoutPacer& pacer)
{
    constexpr size_t kBlock = TimeoutPacer::kBytesBetweenChecks;
    // Reserving once keeps the block-by-block appends from reallocating.
    out.reserve(out.size() + more.size());
    for (size_t at = 0; at < more.size(); at += kBlock) {
        const size_t n = std::min(kBlock, more.size() - at);
        out.append(more.data() + at, n);
        // The pacer is advanced per block, so a large append checks the time-out between blocks.
        pacer.advance(n);
    }
}

} // namespace vbs::text

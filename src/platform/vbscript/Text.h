// Character-wise access to UTF-8 strings. Bytes that do not form valid
// UTF-8 count as one character each, so that every byte string survives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vbscript/Engine.h"

namespace vbs::text {

// Length in bytes of the character starting at s[i].
size_t charLen(std::string_view s, size_t i);
// Code point of the character at s[i] (an invalid byte gives its own value).
uint32_t decodeAt(std::string_view s, size_t i);
size_t countChars(std::string_view s, bool ascii);
// Byte offset of character index `chars` (clamped to the end).
size_t offsetOf(std::string_view s, size_t chars, bool ascii);
void appendUtf8(std::string& out, uint32_t cp);
std::string upper(std::string_view s);
std::string lower(std::string_view s); // also the fold for text comparison
bool isAscii(std::string_view s);
// Byte offset of `needle` in `hay` from byte offset `from`, or npos. Time
// linear in the bytes searched whatever the needle, and the run's time-out
// checked on the way.
size_t find(std::string_view hay, std::string_view needle, size_t from, TimeoutPacer& pacer);
// Byte offset of the last `needle` in `hay` that starts at or before byte
// offset `last`, or npos; linear and paced like find.
size_t rfind(std::string_view hay, std::string_view needle, size_t last, TimeoutPacer& pacer);
// Appends `more` to `out` a block at a time, checking the time-out between.
void append(std::string& out, std::string_view more, TimeoutPacer& pacer);

} // namespace vbs::text

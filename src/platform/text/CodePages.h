#pragma once
// Reading and writing texts in the encodings files come in: UTF-8, UTF-16 and
// the legacy code pages. A text is decoded to UTF-8 and encoded back so that
// the bytes come out exactly as they went in: a byte sequence the code page
// does not define (or that would come back as another sequence) is decoded to
// a private-use character of its own, which encodes back to that byte.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codepage {

enum class Encoding : unsigned char {
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows1250,
    Windows1251,
    Windows1252,
    Iso8859_1,
    Iso8859_2,
    Iso8859_15,
    Koi8R,
    ShiftJis,
};

// The name shown to the user ("Windows-1252").
std::string_view NameOf(Encoding encoding);
// An encoding by its shown name or a usual alias ("cp1252", "latin1",
// "1252"), letter case ignored.
std::optional<Encoding> ByName(std::string_view name);
// The encodings a text can be read in again, in the order offered.
std::span<const Encoding> Choices();
// Whether the encoding is one of the legacy code pages.
bool IsLegacy(Encoding encoding);

bool IsUtf8(std::string_view bytes);
// The length of the valid UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t at);
// The encoding of a file's bytes: UTF-8 when they are valid UTF-8, UTF-16 when
// they start with its byte-order mark and are valid UTF-16, else `legacy`.
Encoding Detect(std::string_view bytes, Encoding legacy);

// The text as UTF-8. UTF-8 itself is taken as it is, invalid bytes included.
// UTF-16 is read only where Detect found it: a lone surrogate or an odd last
// byte there becomes U+FFFD.
std::string Decode(std::string_view bytes, Encoding encoding);

// A script file's text as UTF-8: decoded as Detect finds it, without the
// byte-order mark a script cannot begin with.
std::string DecodeSource(std::string_view bytes, Encoding legacy);

// A character that the encoding cannot hold.
struct Unencodable {
    std::size_t offset = 0; // its byte offset in the UTF-8 text
    char32_t character = 0;
};

// The UTF-8 text in the encoding; nothing when a character cannot be held,
// `failure` then telling which. Encoding a decoded text that was not changed
// gives the original bytes.
std::optional<std::string> Encode(std::string_view text, Encoding encoding, Unencodable* failure = nullptr);

// The whole text from one encoding to another, both by their iconv names;
// nothing when a character cannot be converted or a name is unknown.
std::optional<std::string> Convert(std::string_view text, const char* from, const char* to);

// The private-use character that stands for an undefined byte (0x80 to 0xFF);
// the byte a character stands for, or nothing.
char32_t EscapeOf(unsigned char byte);
std::optional<unsigned char> EscapedByte(char32_t character);
// The text with every such character replaced by its byte.
std::string WithEscapedBytes(std::string_view text);

} // namespace codepage

#pragma once
// Texts of a type library are stored in the ANSI code page of the library's
// locale; its readers get them as UTF-8.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace typelib {

// The ANSI code page of a locale identifier (1252 for the Western locales and
// for any locale without one of its own).
int AnsiCodePageOf(uint32_t lcid);

// Converts texts of one code page to UTF-8. A byte sequence the code page does
// not define becomes the characters U+0080 to U+00FF of its bytes, so nothing
// is lost and the result is always valid UTF-8.
class TextDecoder {
public:
    explicit TextDecoder(int codePage);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    std::string toUtf8(std::string_view bytes) const;

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

} // namespace typelib

// Decodes arbitrary bytes as a file would come in every encoding the program
// offers, and encodes the text back: the bytes must come out unchanged.
#include "platform/text/CodePages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (codepage::Encoding e : codepage::Choices()) {
        const std::string text = codepage::Decode(bytes, e);
        if (codepage::Encode(text, e) != bytes)
            std::abort();
    }
    const codepage::Encoding found = codepage::Detect(bytes, codepage::Encoding::ShiftJis);
    if (codepage::Encode(codepage::Decode(bytes, found), found) != bytes)
        std::abort();
    // A text that is not what any decoder gives (a script's bytes) must not crash.
    (void)codepage::Encode(bytes, codepage::Encoding::Utf16LE);
    (void)codepage::WithEscapedBytes(bytes);
    (void)codepage::DecodeSource(bytes, codepage::Encoding::Windows1252);
    return 0;
}

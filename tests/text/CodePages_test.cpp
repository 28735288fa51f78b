#include "platform/text/CodePages.h"

#include <gtest/gtest.h>

#include <string>

using codepage::Encoding;

namespace {

// Every byte value once, in order: whatever a page defines, its file must
// come back byte for byte.
std::string allBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

} // namespace

TEST(CodePages, Windows1252DecodesEuroAndCurlyQuotes)
{
    // "€" and the curly quotes and dashes of 0x91 to 0x97.
    EXPECT_EQ(codepage::Decode("\x80 \x93x\x94 \x96\x97", Encoding::Windows1252), "€ “x” –—");
    EXPECT_EQ(codepage::Encode("€ “x” –—", Encoding::Windows1252), "\x80 \x93x\x94 \x96\x97");
}

TEST(CodePages, LegacyPagesDecodeTheirOwnLetters)
{
    const struct {
        Encoding encoding;
        std::string bytes, text;
    } cases[] = {
        { Encoding::Windows1250, "\x8A\xE8", "Šč" },
        { Encoding::Windows1251, "\xCF\xF0\xE8", "При" },
        { Encoding::Iso8859_1, "\xE9\x80", "é\xC2\x80" },
        { Encoding::Iso8859_2, "\xB1\xE6", "ąć" },
        { Encoding::Iso8859_15, "\xA4\xBD", "€œ" },
        { Encoding::Koi8R, "\xF0\xD2\xC9", "При" },
        { Encoding::ShiftJis, "\x93\xFA\x96\x7B\\~", "日本\\~" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(codepage::NameOf(c.encoding)));
        EXPECT_EQ(codepage::Decode(c.bytes, c.encoding), c.text);
        EXPECT_EQ(codepage::Encode(c.text, c.encoding), c.bytes);
    }
}

TEST(CodePages, EveryByteRoundTripsInEveryEncodingOffered)
{
    // Undefined bytes (0x81 in Windows-1252, a Shift-JIS lead byte without its
    // second byte, byte pairs that share a character) come back unchanged.
    const std::string bytes = allBytes() + "\xED\x40\xFA\x5C\x82";
    for (Encoding e : codepage::Choices()) {
        SCOPED_TRACE(std::string(codepage::NameOf(e)));
        const std::string text = codepage::Decode(bytes, e);
        EXPECT_EQ(codepage::Encode(text, e), bytes);
        if (e != Encoding::Utf8) {
            EXPECT_TRUE(codepage::IsUtf8(text));
        }
    }
}

TEST(CodePages, AnUndefinedByteIsAPrivateCharacterOfItsOwn)
{
    const std::string text = codepage::Decode("a\x81z", Encoding::Windows1252);
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(codepage::EscapedByte(codepage::EscapeOf(0x81)), 0x81);
    EXPECT_FALSE(codepage::EscapedByte(U'€'));
}

TEST(CodePages, ACharacterThePageCannotHoldIsNamedWithItsPlace)
{
    codepage::Unencodable bad;
    EXPECT_FALSE(codepage::Encode("ab\xE2\x82\xAC Ω", Encoding::Windows1252, &bad));
    EXPECT_EQ(bad.character, U'Ω');
    EXPECT_EQ(bad.offset, 6u);
    EXPECT_FALSE(codepage::Encode("Ω", Encoding::Iso8859_1));
}

TEST(CodePages, DetectsUtf8Utf16AndFallsBackToTheLegacyPage)
{
    const struct {
        std::string bytes;
        Encoding expected;
    } cases[] = {
        { "plain", Encoding::Utf8 }, { "\xEF\xBB\xBF\xE2\x82\xAC", Encoding::Utf8 }, { "caf\xE9", Encoding::Koi8R },
        { std::string("\xFF\xFEh\0i\0", 6), Encoding::Utf16LE },
        { std::string("\xFE\xFF\0h\0i", 6), Encoding::Utf16BE },
        { std::string("\xFF\xFEh\0i", 5), Encoding::Koi8R }, // an odd byte: not UTF-16
        { std::string("\xFF\xFE\x00\xD8x\0", 6), Encoding::Koi8R }, // a lone surrogate
        { "\xC0\x80", Encoding::Koi8R }, // an overlong form is no UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::Detect(c.bytes, Encoding::Koi8R), c.expected) << c.bytes;
}

TEST(CodePages, Utf16RoundTripsWithItsMarkAndPairs)
{
    const std::string le("\xFF\xFE\x3D\xD8\x00\xDEh\0", 8); // mark, U+1F600, "h"
    const std::string text = codepage::Decode(le, Encoding::Utf16LE);
    EXPECT_EQ(text, "\xEF\xBB\xBF\xF0\x9F\x98\x80h");
    EXPECT_EQ(codepage::Encode(text, Encoding::Utf16LE), le);
    codepage::Unencodable bad;
    EXPECT_FALSE(codepage::Encode("a\xFF", Encoding::Utf16BE, &bad));
    EXPECT_EQ(bad.offset, 1u);
}

TEST(CodePages, NamesAndAliasesFindTheirEncoding)
{
    EXPECT_EQ(codepage::ByName("windows-1252"), Encoding::Windows1252);
    EXPECT_EQ(codepage::ByName("CP1251"), Encoding::Windows1251);
    EXPECT_EQ(codepage::ByName("latin1"), Encoding::Iso8859_1);
    EXPECT_EQ(codepage::ByName("Shift_JIS"), Encoding::ShiftJis);
    EXPECT_FALSE(codepage::ByName("ebcdic"));
    EXPECT_FALSE(codepage::ByName(""));
    for (Encoding e : codepage::Choices())
        EXPECT_EQ(codepage::ByName(codepage::NameOf(e)), e);
}

TEST(CodePages, EscapedBytesCanBeWrittenBackAsBytes)
{
    const std::string text = codepage::Decode("\x81\x80", Encoding::Windows1252);
    EXPECT_EQ(codepage::WithEscapedBytes(text), "\x81\xE2\x82\xAC");
    EXPECT_EQ(codepage::WithEscapedBytes("plain \xFF"), "plain \xFF");
}

#include "platform/typelib/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace typelib {

namespace {

constexpr int kWesternCodePage = 1252;
constexpr uint32_t kPrimaryLanguageMask = 0x3FF;
constexpr uint32_t kLanguageIdMask = 0xFFFF;

struct LocaleCodePage {
    uint32_t language;
    int codePage;
};

// Primary languages whose ANSI code page is not the Western one.
constexpr LocaleCodePage kByPrimaryLanguage[] = {
    { 0x01, 1256 }, // Arabic
    { 0x02, 1251 }, // Bulgarian
    { 0x04, 936 }, // Chinese (the simplified script)
    { 0x05, 1250 }, // Czech
    { 0x08, 1253 }, // Greek
    { 0x0D, 1255 }, // Hebrew
    { 0x0E, 1250 }, // Hungarian
    { 0x11, 932 }, // Japanese
    { 0x12, 949 }, // Korean
    { 0x15, 1250 }, // Polish
    { 0x18, 1250 }, // Romanian
    { 0x19, 1251 }, // Russian
    { 0x1A, 1250 }, // Croatian, Serbian and Bosnian in the Latin script
    { 0x1B, 1250 }, // Slovak
    { 0x1C, 1250 }, // Albanian
    { 0x1E, 874 }, // Thai
    { 0x1F, 1254 }, // Turkish
    { 0x20, 1256 }, // Urdu
    { 0x22, 1251 }, // Ukrainian
    { 0x23, 1251 }, // Belarusian
    { 0x24, 1250 }, // Slovenian
    { 0x25, 1257 }, // Estonian
    { 0x26, 1257 }, // Latvian
    { 0x27, 1257 }, // Lithuanian
    { 0x28, 1251 }, // Tajik
    { 0x29, 1256 }, // Persian
    { 0x2A, 1258 }, // Vietnamese
    { 0x2C, 1254 }, // Azerbaijani in the Latin script
    { 0x2F, 1251 }, // Macedonian
    { 0x3F, 1251 }, // Kazakh
    { 0x40, 1251 }, // Kyrgyz
    { 0x43, 1254 }, // Uzbek in the Latin script
    { 0x44, 1251 }, // Tatar
    { 0x50, 1251 }, // Mongolian
    { 0x6D, 1251 }, // Bashkir
    { 0x80, 1256 }, // Uyghur
    { 0x85, 1251 }, // Yakut
    { 0x8C, 1256 }, // Dari
};

// Locales whose script differs from the one of their primary language.
constexpr LocaleCodePage kByLocale[] = {
    { 0x0404, 950 }, // Chinese, Taiwan
    { 0x0C04, 950 }, // Chinese, Hong Kong
    { 0x1404, 950 }, // Chinese, Macao
    { 0x0C1A, 1251 }, // Serbian, Cyrillic
    { 0x1C1A, 1251 }, // Serbian, Cyrillic, Bosnia and Herzegovina
    { 0x201A, 1251 }, // Bosnian, Cyrillic
    { 0x082C, 1251 }, // Azerbaijani, Cyrillic
    { 0x0843, 1251 }, // Uzbek, Cyrillic
};

template <size_t N> int lookUp(const LocaleCodePage (&table)[N], uint32_t language)
{
    auto hit = std::find_if(
        std::begin(table), std::end(table), [&](const LocaleCodePage& e) { return e.language == language; });
    return hit == std::end(table) ? 0 : hit->codePage;
}

void appendLatin1(std::string& out, unsigned char byte)
{
    if (byte < 0x80) {
        out += char(byte);
        return;
    }
    out += char(0xC0 | byte >> 6);
    out += char(0x80 | (byte & 0x3F));
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

} // namespace

int AnsiCodePageOf(uint32_t lcid)
{
    if (int cp = lookUp(kByLocale, lcid & kLanguageIdMask))
        return cp;
    if (int cp = lookUp(kByPrimaryLanguage, lcid & kPrimaryLanguageMask))
        return cp;
    return kWesternCodePage;
}

struct TextDecoder::Converter {
    iconv_t cd = iconv_t(-1);
};

TextDecoder::TextDecoder(int codePage)
    : converter_(std::make_unique<Converter>())
{
    converter_->cd = iconv_open("UTF-8", ("CP" + std::to_string(codePage)).c_str());
}

TextDecoder::~TextDecoder()
{
    if (converter_->cd != iconv_t(-1))
        iconv_close(converter_->cd);
}

std::string TextDecoder::toUtf8(std::string_view bytes) const
{
    if (isAscii(bytes))
        return std::string(bytes);
    std::string out;
    const iconv_t cd = converter_->cd;
    if (cd == iconv_t(-1)) {
        for (char c : bytes)
            appendLatin1(out, (unsigned char)c);
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Every byte becomes at most four bytes of UTF-8.
    std::string buffer(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* to = buffer.data();
        size_t toLeft = buffer.size();
        const size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer.data(), buffer.size() - toLeft);
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        // An undefined or cut-off sequence: its first byte stands for itself.
        appendLatin1(out, (unsigned char)*in);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A code page that combines characters may still hold the last one.
    char* to = buffer.data();
    size_t toLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &to, &toLeft);
    out.append(buffer.data(), buffer.size() - toLeft);
    return out;
}

} // namespace typelib

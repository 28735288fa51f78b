#include "platform/text/CodePages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace codepage {

namespace {

// Undefined bytes become U+F780 to U+F7FF: private-use characters no legacy
// page decodes to, so they cannot be mistaken for a character of the file.
constexpr char32_t kEscapeBase = 0xF700;
constexpr unsigned char kFirstHigh = 0x80;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

struct Info {
    Encoding encoding;
    std::string_view name;
    const char* iconvName; // null for UTF-8 and UTF-16, which are ours
    int longestCharacter; // in bytes, for the legacy pages
    // Other names it is known by, separated by '|'.
    std::string_view aliases;
};

constexpr Info kEncodings[] = {
    { Encoding::Utf8, "UTF-8", nullptr, 0, "utf8" },
    { Encoding::Utf16LE, "UTF-16 LE", nullptr, 0, "utf-16le|utf16le|utf-16|utf16" },
    { Encoding::Utf16BE, "UTF-16 BE", nullptr, 0, "utf-16be|utf16be" },
    { Encoding::Windows1250, "Windows-1250", "CP1250", 1, "cp1250|1250" },
    { Encoding::Windows1251, "Windows-1251", "CP1251", 1, "cp1251|1251" },
    { Encoding::Windows1252, "Windows-1252", "CP1252", 1, "cp1252|1252|ansi" },
    { Encoding::Iso8859_1, "ISO-8859-1", "ISO-8859-1", 1, "iso8859-1|latin1|latin-1" },
    { Encoding::Iso8859_2, "ISO-8859-2", "ISO-8859-2", 1, "iso8859-2|latin2|latin-2" },
    { Encoding::Iso8859_15, "ISO-8859-15", "ISO-8859-15", 1, "iso8859-15|latin9|latin-9" },
    { Encoding::Koi8R, "KOI8-R", "KOI8-R", 1, "koi8r|koi8" },
    // Windows' Shift-JIS: the backslash and the tilde stay ASCII.
    { Encoding::ShiftJis, "Shift-JIS", "CP932", 2, "shift_jis|shiftjis|sjis|cp932|windows-31j|932" },
};
constexpr std::size_t kEncodingCount = std::size(kEncodings);

constexpr Encoding kChoices[] = { Encoding::Utf8, Encoding::Windows1250, Encoding::Windows1251, Encoding::Windows1252,
    Encoding::Iso8859_1, Encoding::Iso8859_2, Encoding::Iso8859_15, Encoding::Koi8R, Encoding::ShiftJis };

const Info& infoOf(Encoding e)
{
    return kEncodings[std::size_t(e)];
}

bool sameLetters(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool knownAs(const Info& info, std::string_view name)
{
    if (sameLetters(info.name, name))
        return true;
    std::string_view rest = info.aliases;
    while (!rest.empty()) {
        const std::size_t bar = std::min(rest.find('|'), rest.size());
        if (sameLetters(rest.substr(0, bar), name))
            return true;
        rest.remove_prefix(std::min(bar + 1, rest.size()));
    }
    return false;
}

// --- UTF-8

// The character at text[i] and its length; a byte that starts no valid
// sequence gives length 0.
struct Utf8Char {
    char32_t code;
    std::size_t length;
};

Utf8Char utf8At(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < kFirstHigh)
        return { lead, 1 };
    std::size_t n = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        least = kFirstSupplementary;
    } else {
        return { lead, 0 };
    }
    if (i + n > text.size())
        return { lead, 0 };
    char32_t code = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            return { lead, 0 };
        code = (code << 6) | (c & 0x3F);
    }
    const bool surrogate = code >= kFirstSurrogate && code <= kLastSurrogate;
    if (code < least || code > kLastCodePoint || surrogate)
        return { lead, 0 };
    return { code, n };
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < kFirstSupplementary) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The length of the run of ASCII bytes at `from`, eight at a time: most of a
// source file is ASCII, and a file of hundreds of megabytes is checked whole.
std::size_t asciiRun(std::string_view text, std::size_t from)
{
    std::size_t i = from;
    for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & kHighBits)
            break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < kFirstHigh)
        ++i;
    return i - from;
}

// --- iconv

class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != iconv_t(-1); }

    // The whole input converted, or nothing when any of it cannot be.
    std::optional<std::string> convert(std::string_view in)
    {
        if (!ok())
            return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        constexpr std::size_t kMostBytesPerChar = 8;
        std::string out(in.size() * kMostBytesPerChar + kMostBytesPerChar, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == std::size_t(-1) || srcLeft != 0)
            return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == std::size_t(-1))
            return std::nullopt;
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t cd_;
};

// One character of a legacy page, found and checked through iconv: its bytes
// must decode to one character that encodes back to the same bytes.
std::optional<std::string> roundTripChar(Converter& toUtf8, Converter& fromUtf8, std::string_view bytes)
{
    auto utf8 = toUtf8.convert(bytes);
    if (!utf8 || utf8->empty() || utf8At(*utf8, 0).length != utf8->size())
        return std::nullopt;
    auto back = fromUtf8.convert(*utf8);
    if (!back || *back != bytes)
        return std::nullopt;
    return utf8;
}

std::string escapeUtf8(unsigned char byte)
{
    std::string out;
    appendUtf8(out, EscapeOf(byte));
    return out;
}

// A page whose characters are single bytes: both directions are tables.
struct SingleBytePage {
    std::array<std::string, 128> high; // the UTF-8 of bytes 0x80 to 0xFF
    std::unordered_map<char32_t, unsigned char> bytes;

    explicit SingleBytePage(const char* name)
    {
        Converter toUtf8("UTF-8", name), fromUtf8(name, "UTF-8");
        for (unsigned b = kFirstHigh; b <= 0xFF; ++b) {
            const char byte = char(b);
            auto utf8 = roundTripChar(toUtf8, fromUtf8, std::string_view(&byte, 1));
            high[b - kFirstHigh] = utf8 ? *utf8 : escapeUtf8(static_cast<unsigned char>(b));
            if (utf8)
                bytes.emplace(utf8At(*utf8, 0).code, static_cast<unsigned char>(b));
        }
    }
};

// A page of one- and two-byte characters, learnt a character at a time as
// texts meet them. Several byte pairs of Shift-JIS decode to one character;
// all but the one it encodes back to are kept as undefined bytes.
struct MultiBytePage {
    std::mutex lock; // iconv and the tables are used by one thread at a time
    Converter toUtf8, fromUtf8;
    int longest;
    std::unordered_map<std::string, std::optional<std::string>> decoded;
    std::unordered_map<char32_t, std::optional<std::string>> encoded;

    MultiBytePage(const char* name, int longestCharacter)
        : toUtf8("UTF-8", name)
        , fromUtf8(name, "UTF-8")
        , longest(longestCharacter)
    {
    }

    const std::optional<std::string>& decode(std::string_view bytes)
    {
        auto it = decoded.find(std::string(bytes));
        if (it == decoded.end())
            it = decoded.emplace(std::string(bytes), roundTripChar(toUtf8, fromUtf8, bytes)).first;
        return it->second;
    }

    const std::optional<std::string>& encode(char32_t code)
    {
        auto it = encoded.find(code);
        if (it == encoded.end()) {
            std::string utf8;
            appendUtf8(utf8, code);
            it = encoded.emplace(code, fromUtf8.convert(utf8)).first;
        }
        return it->second;
    }
};

std::mutex tablesLock;

const SingleBytePage& singleBytePage(Encoding e)
{
    static std::array<std::unique_ptr<SingleBytePage>, kEncodingCount> pages;
    std::lock_guard guard(tablesLock);
    auto& page = pages[std::size_t(e)];
    if (!page)
        page = std::make_unique<SingleBytePage>(infoOf(e).iconvName);
    return *page;
}

MultiBytePage& multiBytePage(Encoding e)
{
    static std::array<std::unique_ptr<MultiBytePage>, kEncodingCount> pages;
    std::lock_guard guard(tablesLock);
    auto& page = pages[std::size_t(e)];
    if (!page)
        page = std::make_unique<MultiBytePage>(infoOf(e).iconvName, infoOf(e).longestCharacter);
    return *page;
}

// Copies the ASCII run at `i` to `out` and moves past it.
void copyAscii(std::string_view text, std::size_t& i, std::string& out)
{
    const std::size_t run = asciiRun(text, i);
    out.append(text.substr(i, run));
    i += run;
}

std::string decodeSingleByte(std::string_view bytes, Encoding e)
{
    const SingleBytePage& page = singleBytePage(e);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size();) {
        copyAscii(bytes, i, out);
        if (i < bytes.size())
            out += page.high[static_cast<unsigned char>(bytes[i++]) - kFirstHigh];
    }
    return out;
}

std::string decodeMultiByte(std::string_view bytes, Encoding e)
{
    MultiBytePage& page = multiBytePage(e);
    std::lock_guard guard(page.lock);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        copyAscii(bytes, i, out);
        if (i >= bytes.size())
            break;
        std::size_t length = 1;
        const std::string* utf8 = nullptr;
        for (; !utf8 && length <= std::size_t(page.longest) && i + length <= bytes.size(); ++length)
            if (const auto& found = page.decode(bytes.substr(i, length)))
                utf8 = &*found;
        if (utf8) {
            out += *utf8;
            i += length - 1;
        } else {
            appendUtf8(out, EscapeOf(static_cast<unsigned char>(bytes[i++])));
        }
    }
    return out;
}

char32_t utf16Unit(std::string_view bytes, std::size_t i, bool bigEndian)
{
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
}

// Decodes UTF-16 to `out`; false when a unit is a lone surrogate or a byte is
// left over (U+FFFD then stands for it).
bool decodeUtf16(std::string_view bytes, bool bigEndian, std::string& out)
{
    bool valid = bytes.size() % 2 == 0;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t u = 0; u < units; ++u) {
        char32_t code = utf16Unit(bytes, 2 * u, bigEndian);
        if (code >= kFirstSurrogate && code <= kLastSurrogate) {
            const char32_t low = u + 1 < units ? utf16Unit(bytes, 2 * u + 2, bigEndian) : 0;
            if (code < kFirstLowSurrogate && low >= kFirstLowSurrogate && low <= kLastSurrogate) {
                code = kFirstSupplementary + ((code - kFirstSurrogate) << 10) + (low - kFirstLowSurrogate);
                ++u;
            } else {
                code = kReplacement;
                valid = false;
            }
        }
        appendUtf8(out, code);
    }
    if (bytes.size() % 2)
        appendUtf8(out, kReplacement);
    return valid;
}

std::string utf16Of(char32_t code, bool bigEndian)
{
    std::string out;
    auto unit = [&](char32_t u) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (code < kFirstSupplementary) {
        unit(code);
        return out;
    }
    code -= kFirstSupplementary;
    unit(kFirstSurrogate + (code >> 10));
    unit(kFirstLowSurrogate + (code & 0x3FF));
    return out;
}

} // namespace

std::string_view NameOf(Encoding encoding)
{
    return infoOf(encoding).name;
}

std::optional<Encoding> ByName(std::string_view name)
{
    for (const Info& info : kEncodings)
        if (knownAs(info, name))
            return info.encoding;
    return std::nullopt;
}

std::span<const Encoding> Choices()
{
    return kChoices;
}

bool IsLegacy(Encoding encoding)
{
    return infoOf(encoding).iconvName != nullptr;
}

char32_t EscapeOf(unsigned char byte)
{
    return kEscapeBase + byte;
}

std::optional<unsigned char> EscapedByte(char32_t character)
{
    if (character < kEscapeBase + kFirstHigh || character > kEscapeBase + 0xFF)
        return std::nullopt;
    return static_cast<unsigned char>(character - kEscapeBase);
}

std::string WithEscapedBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        copyAscii(text, i, out);
        if (i >= text.size())
            break;
        const Utf8Char c = utf8At(text, i);
        const std::size_t length = std::max<std::size_t>(c.length, 1);
        if (const auto byte = c.length ? EscapedByte(c.code) : std::nullopt)
            out += char(*byte);
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    return utf8At(text, at).length;
}

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        i += asciiRun(bytes, i);
        if (i >= bytes.size())
            break;
        const std::size_t length = utf8At(bytes, i).length;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

Encoding Detect(std::string_view bytes, Encoding legacy)
{
    if (IsUtf8(bytes))
        return Encoding::Utf8;
    std::string ignored;
    if (bytes.starts_with("\xFF\xFE") && decodeUtf16(bytes, false, ignored))
        return Encoding::Utf16LE;
    if (bytes.starts_with("\xFE\xFF") && decodeUtf16(bytes, true, ignored))
        return Encoding::Utf16BE;
    return legacy;
}

std::string Decode(std::string_view bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return std::string(bytes);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        std::string out;
        out.reserve(bytes.size());
        decodeUtf16(bytes, encoding == Encoding::Utf16BE, out);
        return out;
    }
    default:
        return infoOf(encoding).longestCharacter == 1 ? decodeSingleByte(bytes, encoding)
                                                      : decodeMultiByte(bytes, encoding);
    }
}

std::string DecodeSource(std::string_view bytes, Encoding legacy)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::string text = Decode(bytes, Detect(bytes, legacy));
    if (text.starts_with(kMark))
        text.erase(0, kMark.size());
    return text;
}

std::optional<std::string> Convert(std::string_view text, const char* from, const char* to)
{
    Converter converter(to, from);
    return converter.convert(text);
}

std::optional<std::string> Encode(std::string_view text, Encoding encoding, Unencodable* failure)
{
    if (encoding == Encoding::Utf8)
        return std::string(text);
    const bool utf16 = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
    const SingleBytePage* single
        = !utf16 && infoOf(encoding).longestCharacter == 1 ? &singleBytePage(encoding) : nullptr;
    MultiBytePage* multi = !utf16 && !single ? &multiBytePage(encoding) : nullptr;
    std::unique_lock<std::mutex> guard;
    if (multi)
        guard = std::unique_lock(multi->lock);

    // Puts the bytes of one character of a legacy page; false when it has none.
    auto putLegacy = [&](char32_t code, std::string& out) {
        if (const auto escaped = EscapedByte(code)) {
            out += char(*escaped);
            return true;
        }
        if (multi) {
            const auto& bytes = multi->encode(code);
            if (bytes)
                out += *bytes;
            return bytes.has_value();
        }
        const auto it = single->bytes.find(code);
        if (it != single->bytes.end())
            out += char(it->second);
        return it != single->bytes.end();
    };

    std::string out;
    out.reserve(utf16 ? 2 * text.size() : text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (!utf16) {
            copyAscii(text, i, out);
            if (i >= text.size())
                break;
        }
        const Utf8Char c = utf8At(text, i);
        bool held = true;
        if (c.length == 0) {
            // A byte that is no UTF-8 (put there by a script) stays itself
            // in a legacy page; UTF-16 has no room for it.
            held = !utf16;
            if (held)
                out += text[i];
        } else if (utf16) {
            out += utf16Of(c.code, encoding == Encoding::Utf16BE);
        } else {
            held = putLegacy(c.code, out);
        }
        if (!held) {
            if (failure)
                *failure = { i, c.code };
            return std::nullopt;
        }
        i += std::max<std::size_t>(c.length, 1);
    }
    return out;
}

} // namespace codepage

#include "platform/text/CaseTable.h"

#include <array>

namespace textcase {

namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper {};
    std::array<unsigned char, 256> lower {};
    CaseTables()
    {
        for (int i = 0; i < 256; ++i)
            upper[i] = lower[i] = static_cast<unsigned char>(i);
        auto pair = [this](int small, int capital) {
            upper[small] = static_cast<unsigned char>(capital);
            lower[capital] = static_cast<unsigned char>(small);
        };
        for (int c = 'a'; c <= 'z'; ++c)
            pair(c, c - 32);
        const int cyrillic[][2] = { { 0x83, 0x81 }, { 0x90, 0x80 }, { 0x9A, 0x8A }, { 0x9C, 0x8C }, { 0x9D, 0x8D },
            { 0x9E, 0x8E }, { 0x9F, 0x8F }, { 0xA2, 0xA1 }, { 0xB3, 0xB2 }, { 0xB4, 0xA5 }, { 0xB8, 0xA8 },
            { 0xBA, 0xAA }, { 0xBC, 0xA3 }, { 0xBE, 0xBD }, { 0xBF, 0xAF } };
        for (const auto& p : cyrillic)
            pair(p[0], p[1]);
        for (int c = 0xE0; c <= 0xFF; ++c)
            pair(c, c - 0x20);
    }
};

const CaseTables& tables()
{
    static const CaseTables t;
    return t;
}

} // namespace

unsigned char UpCase(unsigned char c)
{
    return tables().upper[c];
}
unsigned char LowCase(unsigned char c)
{
    return tables().lower[c];
}

std::string UpperCase(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(UpCase(static_cast<unsigned char>(c)));
    return r;
}

std::string LowerCase(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(LowCase(static_cast<unsigned char>(c)));
    return r;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpCase(static_cast<unsigned char>(a[i])) != UpCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n')
            ++j;
        lines.emplace_back(text.substr(i, j - i));
        if (j < n)
            j += (text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ? 2 : 1;
        i = j;
    }
    return lines;
}

} // namespace textcase

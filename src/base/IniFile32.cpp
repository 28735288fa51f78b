#include "base/IniFile32.h"

#include "base/QuorvelError.h"
#include "base/vopStrings.h"

#include <limits>

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool isHeader(const std::string& line)
{
    if (line.empty())
        return false;
    std::string t = trim(line);
    return !t.empty() && t.front() == '[' && t.back() == ']';
}

std::string keyOf(const std::string& line)
{
    auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
}

std::string valueOf(const std::string& line)
{
    auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TIniFile32::TIniFile32(std::string fileName)
    : fileName_(std::move(fileName))
{
    lines_ = vopStrings::LoadLines(fileName_);
}

long TIniFile32::findSection(const std::string& section) const
{
    const std::string header = "[" + section + "]";
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (vopStrings::SameText(lines_[i], header))
            return static_cast<long>(i);
    return -1;
}

void TIniFile32::rewrite()
{
    if (deferWrites_) {
        stale_ = true;
        return;
    }
    vopStrings::SaveLines(fileName_, lines_);
}

std::string TIniFile32::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    long s = findSection(section);
    if (s < 0)
        return def;
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        if (isHeader(line))
            break;
        if (keyOf(line) == key) {
            std::string v = valueOf(line);
            return v.empty() ? def : v;
        }
    }
    return def;
}

bool TIniFile32::ParseInteger(const std::string& input, std::int32_t& value)
{
    std::string text = input;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return false;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        ++i;
        if (i == text.size())
            return false;
        std::uint64_t v = 0;
        for (; i < text.size(); ++i) {
            int d = hexDigit(text[i]);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<unsigned>(d);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t TIniFile32::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const
{
    std::int32_t v = 0;
    return ParseInteger(ReadString(section, key, ""), v) ? v : def;
}

bool TIniFile32::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile32::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    long s = findSection(section);
    if (s < 0) {
        lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        if (!key.empty())
            lines_.push_back(key + "=" + value);
    } else {
        std::size_t i = static_cast<std::size_t>(s) + 1;
        while (i < lines_.size() && !isHeader(lines_[i]) && keyOf(lines_[i]) != key)
            ++i;
        if (!key.empty()) {
            if (i < lines_.size() && !isHeader(lines_[i]))
                lines_[i] = key + "=" + value;
            else
                lines_.insert(lines_.begin() + static_cast<long>(i), key + "=" + value);
        }
    }
    rewrite();
}

void TIniFile32::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile32::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile32::ReadSections(std::vector<std::string>* target) const
{
    if (!target)
        throw QuorvelAssertion("Param Strings must be assigned");
    target->clear();
    for (const auto& line : lines_)
        if (isHeader(line)) {
            std::string t = trim(line);
            target->push_back(trim(t.substr(1, t.size() - 2)));
        }
}

void TIniFile32::ReadSectionValues(const std::string& section, std::vector<std::string>* target) const
{
    if (!target)
        throw QuorvelAssertion("Param Strings must be assigned");
    target->clear();
    long s = findSection(section);
    if (s < 0)
        return;
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines_.size() && !isHeader(lines_[i]); ++i) {
        std::string k = keyOf(lines_[i]);
        if (!k.empty())
            target->push_back(k + "=" + valueOf(lines_[i]));
    }
}

void TIniFile32::WriteSectionValues(const std::string& section, const std::vector<std::string>& source)
{
    for (const auto& entry : source) {
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            WriteString(section, entry.substr(0, eq), entry.substr(eq + 1));
    }
}

void TIniFile32::EraseSection(const std::string& section)
{
    long s = findSection(section);
    if (s < 0)
        return;
    auto at = lines_.begin() + s;
    at = lines_.erase(at);
    while (at != lines_.end() && !isHeader(*at))
        at = lines_.erase(at);
    if (s > 0)
        lines_.insert(lines_.begin() + s, std::string());
    rewrite();
}

void TIniFile32::ReplaceSection(const std::string& section, const std::vector<std::string>& source)
{
    deferWrites_ = true;
    stale_ = false;
    EraseSection(section);
    // The section comes back at the end after one empty line: the empty lines
    // it leaves there would otherwise grow by one with every replacement.
    if (!source.empty() && findSection(section) < 0)
        while (!lines_.empty() && lines_.back().empty()) {
            lines_.pop_back();
            stale_ = true;
        }
    WriteSectionValues(section, source);
    deferWrites_ = false;
    if (stale_)
        rewrite();
}

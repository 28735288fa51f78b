// Small HTML scanners, colour texts, name=value lines and zip blocks.
#include "base/vopStrings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vopStrings {

namespace {

// The bit that tells an ASCII letter's small form from its capital.
constexpr unsigned char kCaseBit = 0x20;

bool isBlankOrControl(unsigned char c)
{
    return c <= ' ';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlankOrControl(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isBlankOrControl(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// 0-based position of the next "<a " (any case) at or after `from`, or npos.
// Pages are full of other tags: sixteen places are tried at once, so the scan
// does not stop at every "<".
std::size_t findAnchorTag(std::string_view html, std::size_t from)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const auto* data = reinterpret_cast<const unsigned char*>(html.data());
    const std::size_t n = html.size();
    std::size_t at = from;
    for (; at + 18 <= n; at += 16) {
        Bytes lt, letter, blank;
        std::memcpy(&lt, data + at, 16);
        std::memcpy(&letter, data + at + 1, 16);
        std::memcpy(&blank, data + at + 2, 16);
        // Lanes of all ones where "<", "a" or "A", and " " follow each other.
        const auto hits = (lt == '<') & ((letter | 0x20) == 'a') & (blank == ' ');
        std::uint64_t low, high;
        std::memcpy(&low, &hits, 8);
        std::memcpy(&high, reinterpret_cast<const char*>(&hits) + 8, 8);
        if (low != 0)
            return at + std::size_t(std::countr_zero(low)) / 8;
        if (high != 0)
            return at + 8 + std::size_t(std::countr_zero(high)) / 8;
    }
    for (; at + 3 <= n; ++at)
        if (data[at] == '<' && (data[at + 1] | 0x20) == 'a' && data[at + 2] == ' ')
            return at;
    return std::string_view::npos;
}

// Parts of a page that are not its markup and keep every letter: comments and
// server code, from their opening to their closing sequence.
struct Verbatim {
    std::string_view opening, closing;
};
constexpr Verbatim kVerbatim[] = { { "<!--", "-->" }, { "<%", "%>" }, { "<?", "?>" } };
// Elements whose contents are script or style code: "a<b" in them is no tag.
constexpr std::string_view kCodeElements[] = { "script", "style" };

// Where the text from the "<" at `at` on is to be left alone up to, or npos
// when a tag starts there.
std::size_t verbatimEnd(std::string_view text, std::size_t at)
{
    for (const Verbatim& v : kVerbatim)
        if (text.substr(at).starts_with(v.opening)) {
            const std::size_t close = text.find(v.closing, at + v.opening.size());
            return close == std::string_view::npos ? text.size() : close + v.closing.size();
        }
    return std::string_view::npos;
}

// For the tag from `open` to the ">" at `close`: where the code contents of a
// script or style element end (at its closing tag), or npos for any other tag.
std::size_t codeContentsEnd(std::string_view text, std::size_t open, std::size_t close)
{
    std::size_t nameEnd = open + 1;
    while (nameEnd < close && !isBlankOrControl(static_cast<unsigned char>(text[nameEnd])) && text[nameEnd] != '/')
        ++nameEnd;
    const std::string_view name = text.substr(open + 1, nameEnd - open - 1);
    if (text[close - 1] == '/'
        || std::none_of(std::begin(kCodeElements), std::end(kCodeElements),
            [&](std::string_view element) { return SameText(name, element); }))
        return std::string_view::npos;
    const std::size_t end = FindFromNoCase("</" + std::string(name), text, close + 2);
    return end == 0 ? text.size() : end - 1;
}

template <unsigned char (*Map)(unsigned char)> std::string mapTagNames(std::string_view text)
{
    std::string out(text);
    bool inTag = false, inName = false;
    std::size_t open = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c == '<') {
            if (const std::size_t end = verbatimEnd(text, i); end != std::string_view::npos) {
                inTag = inName = false;
                i = end - 1;
                continue;
            }
            inTag = inName = true;
            open = i;
        } else if (c == '>') {
            const bool tagEnds = inTag;
            inTag = inName = false;
            if (const std::size_t end = tagEnds ? codeContentsEnd(text, open, i) : std::string_view::npos;
                end != std::string_view::npos)
                i = end - 1;
        } else if (c == ' ' && inTag) {
            inName = false;
        } else if (inTag && inName) {
            out[i] = static_cast<char>(Map(c));
        }
    }
    return out;
}

struct ZipBlock {
    std::size_t start; // 0-based position of the opening tag's "<"
    std::string_view opening, closing, contents;
    std::size_t closingAt; // 0-based position of the closing tag
};

// The next block at or after the 1-based position `from`; false at the end of
// the scan (no "<zip", no ">" after it, or no closing tag).
bool nextZipBlock(std::string_view text, std::size_t from, ZipBlock& block, std::string& closingTag)
{
    const std::size_t open = FindFromNoCase("<zip", text, from);
    if (open == 0)
        return false;
    const std::size_t gt = FindFrom(">", text, open);
    if (gt == 0)
        return false;
    block.start = open - 1;
    block.opening = text.substr(open - 1, gt - open + 1);
    closingTag = ZipClosingTag(block.opening);
    const std::size_t close = FindFromNoCase(closingTag, text, gt);
    if (close == 0)
        return false;
    block.closing = text.substr(close - 1, closingTag.size());
    block.closingAt = close - 1;
    block.contents = close - 1 >= gt ? text.substr(gt, close - 1 - gt) : std::string_view();
    return true;
}

} // namespace

namespace {

bool isAsciiLetter(unsigned char c)
{
    return (c | kCaseBit) >= 'a' && (c | kCaseBit) <= 'z';
}

// 0-based position of the first `name` in `tag`, any case, or npos. Names of
// ASCII letters (all that attributes have) are compared by their case bit
// alone: a byte matches a letter in either case only when it is that letter,
// as the case table has it, and a tag is too short for the general search to
// pay for itself.
std::size_t findNameNoCase(std::string_view name, std::string_view tag)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return isAsciiLetter(c); })) {
        const std::size_t at = FindFromNoCase(name, tag, 1);
        return at == 0 ? std::string_view::npos : at - 1;
    }
    const auto lower = [](char c) { return static_cast<unsigned char>(c) | kCaseBit; };
    const unsigned char first = lower(name[0]);
    for (std::size_t at = 0; at + name.size() <= tag.size(); ++at) {
        if (lower(tag[at]) != first)
            continue;
        std::size_t k = 1;
        while (k < name.size() && lower(tag[at + k]) == lower(name[k]))
            ++k;
        if (k == name.size())
            return at;
    }
    return std::string_view::npos;
}

// TagAttribute's value, as a part of `tag`.
std::string_view tagAttributeView(std::string_view name, std::string_view tag)
{
    const std::size_t at = findNameNoCase(name, tag);
    if (at == std::string_view::npos)
        return {};
    const std::size_t eq = tag.find('=', at + name.size());
    if (eq == std::string_view::npos)
        return {};
    std::string_view rest = trimmed(tag.substr(eq + 1));
    if (rest.empty())
        return {};
    if (rest.front() == '"' || rest.front() == '\'') {
        const std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos)
            return {};
        return rest.substr(1, close - 1);
    }
    // An unquoted value ends at the first blank, or at a line break or tab:
    // attributes are often written one a line.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (isBlankOrControl(static_cast<unsigned char>(rest[i])))
            return rest.substr(0, i);
    if (rest.back() == '>')
        return rest.substr(0, rest.size() - 1);
    return {};
}

// Appends the values, one a line, to `out`; returns how many.
std::size_t appendTagAttributes(std::string_view html, std::string_view attribute, std::string& out)
{
    std::size_t values = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t lt = findAnchorTag(html, from);
        if (lt == std::string_view::npos)
            break;
        const std::size_t gt = html.find('>', lt);
        if (gt == std::string_view::npos)
            break;
        const std::string_view value = tagAttributeView(attribute, html.substr(lt, gt - lt + 1));
        if (!value.empty()) {
            if (values++ > 0)
                out += "\r\n";
            out += value;
        }
        from = gt + 1;
    }
    return values;
}

} // namespace

std::string TagAttribute(std::string_view name, std::string_view tag)
{
    return std::string(tagAttributeView(name, tag));
}

std::string ListTagAttributes(std::string_view html, std::string_view attribute)
{
    std::string result;
    appendTagAttributes(html, attribute, result);
    return result;
}

std::string ListTagAttributesOfFiles(const std::vector<std::string>& files, std::string_view attribute,
    const std::function<void(std::size_t, const std::string&)>& progress)
{
    std::string output, text;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (progress)
            progress(files.size() - i, files[i]);
        ReadFileInto(files[i], text, Opening::Listed);
        output += '[';
        output += files[i];
        output += "]\r\n";
        appendTagAttributes(text, attribute, output);
        output += "\r\n\r\n";
        // Most trees hold pages alike: room for the rest at the first one's rate
        // of links, their paths and an eighth more, within reason, so that the
        // output is not moved as it grows.
        if (i == 0) {
            std::size_t paths = 0;
            for (const std::string& file : files)
                paths += file.size();
            const std::size_t links = output.size() - files[0].size();
            const std::size_t expected = links * files.size() + paths;
            output.reserve(std::min<std::size_t>(expected + expected / 8, 64u << 20));
        }
    }
    return output;
}

std::string ListAnchorNames(const std::string& path)
{
    return ListTagAttributes(ReadFileText(path), "name");
}

std::string ListLinkTargets(const std::string& path)
{
    return ListTagAttributes(ReadFileText(path), "href");
}

std::string FirstTagName(std::string_view text)
{
    const std::size_t lt = text.find('<');
    if (lt == std::string_view::npos)
        return {};
    const std::size_t gt = text.find('>', lt);
    if (gt == std::string_view::npos)
        return {};
    std::string_view inside = text.substr(lt + 1, gt - lt - 1);
    return std::string(inside.substr(0, inside.find(' ')));
}

std::string UpperTagNames(std::string_view text)
{
    return mapTagNames<UpCase>(text);
}

std::string LowerTagNames(std::string_view text)
{
    return mapTagNames<LowCase>(text);
}

TColor WebColorToColor(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#')
        return 0;
    TColor rgb = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data() + 1, end, rgb, 16);
    if (ec != std::errc() || stop != end)
        return 0;
    // The text is red, green, blue; the value holds red in its lowest byte.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::string ColorToWebColor(TColor value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06X", static_cast<unsigned>(value));
    std::string result = "#";
    result.append(digits + 4, 2);
    result.append(digits + 2, 2);
    result.append(digits, 2);
    return result;
}

std::vector<std::string> SplitCommaText(std::string_view s)
{
    std::vector<std::string> items;
    auto blank = [&](std::size_t i) { return i < s.size() && static_cast<unsigned char>(s[i]) <= 32; };
    std::size_t i = 0;
    while (blank(i))
        ++i;
    while (i < s.size()) {
        std::string item;
        if (s[i] == '"') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
        } else {
            while (i < s.size() && static_cast<unsigned char>(s[i]) > 32 && s[i] != ',')
                item += s[i++];
        }
        items.push_back(std::move(item));
        while (blank(i))
            ++i;
        if (i < s.size() && s[i] == ',') {
            ++i;
            while (blank(i))
                ++i;
        }
    }
    return items;
}

std::string NamePart(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return std::string(eq == std::string_view::npos ? line : line.substr(0, eq));
}

std::string ValuePart(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return std::string(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

std::string ZipClosingTag(std::string_view openingTag)
{
    std::string closing = "</";
    if (!openingTag.empty())
        closing.append(openingTag.substr(1));
    return closing;
}

std::string ExtractZipBlocks(std::string_view text)
{
    std::string result;
    std::size_t from = 1;
    ZipBlock b;
    std::string closing;
    while (nextZipBlock(text, from, b, closing)) {
        result.append(text.substr(b.start, b.closingAt + b.closing.size() - b.start));
        result += "\r\n";
        from = b.closingAt + 1;
    }
    return result;
}

std::string MergeZipBlocks(std::string_view target, std::string_view zipper)
{
    std::string result(target);
    std::size_t from = 1;
    ZipBlock b;
    std::string closing;
    while (nextZipBlock(zipper, from, b, closing)) {
        const std::size_t open = FindFromNoCase(b.opening, result, 1);
        if (open != 0) {
            const std::size_t afterOpen = open - 1 + b.opening.size();
            const std::size_t close = FindFromNoCase(closing, result, afterOpen + 1);
            if (close != 0) {
                std::string merged;
                merged.reserve(result.size() + b.contents.size());
                merged.append(result, 0, afterOpen);
                merged.append(b.contents);
                merged.append(result, close - 1);
                result = std::move(merged);
            }
        }
        from = b.closingAt + 1;
    }
    return result;
}

std::string NextZipTag(std::string_view text)
{
    long long highest = 1;
    std::string result = "<zip1>";
    std::size_t from = 1;
    for (;;) {
        const std::size_t open = FindFromNoCase("<zip", text, from);
        if (open == 0)
            break;
        const std::size_t gt = FindFrom(">", text, open);
        if (gt == 0)
            break;
        // Between "<zip" and ">": a decimal number, or anything else counting as 1.
        std::string_view digits = text.substr(open + 3, gt - open - 4);
        long long number = 1;
        int parsed = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty())
            number = parsed;
        if (number >= highest) {
            highest = number;
            result = "<zip" + std::to_string(number + 1) + ">";
        }
        from = gt;
    }
    return result;
}

} // namespace vopStrings

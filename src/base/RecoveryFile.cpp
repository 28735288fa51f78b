#include "base/RecoveryFile.h"

#include "base/vopStrings.h"

#include <QByteArray>

#include <charconv>
#include <sstream>

namespace recovery {

namespace {

constexpr std::string_view kMagic = "Quorvel recovery 1\n";
constexpr std::string_view kBytesKey = "bytes";

// Paths may hold any byte but NUL, line breaks included.
std::string encoded(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size())).toPercentEncoding("/").toStdString();
}

std::string decoded(const std::string& s)
{
    return QByteArray::fromPercentEncoding(QByteArray(s.data(), qsizetype(s.size()))).toStdString();
}

template <typename Number> bool parse(std::string_view text, Number& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string Header(const RecoveryState& s, std::size_t length)
{
    std::ostringstream out;
    out << kMagic;
    out << "file " << encoded(s.fileName) << '\n';
    out << "selection " << s.selStart << ' ' << s.selEnd << '\n';
    out << "topline " << s.topLine << '\n';
    out << "bookmarks";
    for (const auto& [column, line] : s.bookmarks)
        out << ' ' << column << ',' << line;
    out << '\n';
    out << "highlighter " << encoded(s.highlighterFor) << '\n';
    out << "encoding " << encoded(s.encoding) << '\n';
    out << "changed " << s.changedAt << '\n';
    out << kBytesKey << ' ' << length << '\n';
    return out.str();
}

namespace {

bool readBookmarks(const std::string& value, RecoveryState& s)
{
    std::istringstream in(value);
    for (auto& [column, line] : s.bookmarks) {
        char comma = 0;
        if (!(in >> column >> comma >> line) || comma != ',')
            return false;
    }
    return true;
}

bool readSelection(const std::string& value, RecoveryState& s)
{
    std::istringstream in(value);
    return bool(in >> s.selStart >> s.selEnd);
}

// One header line into the state; false when its value is not readable.
bool readField(const std::string& key, const std::string& value, RecoveryState& s)
{
    if (key == "file")
        s.fileName = decoded(value);
    else if (key == "highlighter")
        s.highlighterFor = decoded(value);
    else if (key == "encoding")
        s.encoding = decoded(value);
    else if (key == "selection")
        return readSelection(value, s);
    else if (key == "topline")
        return parse(value, s.topLine);
    else if (key == "bookmarks")
        return readBookmarks(value, s);
    else if (key == "changed")
        return parse(value, s.changedAt);
    return true; // a field of a later version
}

} // namespace

std::optional<RecoveredDocument> Read(const std::string& file)
{
    std::string content;
    try {
        content = vopStrings::ReadFileText(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (content.compare(0, kMagic.size(), kMagic) != 0)
        return std::nullopt;
    RecoveredDocument doc;
    doc.recoveryFile = file;
    std::size_t at = kMagic.size();
    while (at < content.size()) {
        const std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            return std::nullopt;
        const std::string line = content.substr(at, end - at);
        at = end + 1;
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (key == kBytesKey) {
            std::size_t length = 0;
            // A file cut short holds less than it says: it is no recovery file.
            if (!parse(value, length) || content.size() - at != length)
                return std::nullopt;
            doc.bytes = content.substr(at);
            return doc;
        }
        if (!readField(key, value, doc.state))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace recovery

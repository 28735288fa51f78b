#include "base/Session.h"

#include "base/Documents.h"
#include "base/Paths.h"
#include "base/vopStrings.h"

#include <charconv>

namespace {

constexpr std::string_view kHead = "Quorvel session 1";
constexpr char kField = '\t';
constexpr char kBookmarkSeparator = ',';
constexpr char kLineColumn = ':';
constexpr std::size_t kFixedFields = 5;

std::optional<int> number(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Splits off the text up to the next `separator`; the rest follows it.
std::string_view take(std::string_view& rest, char separator)
{
    const std::size_t at = rest.find(separator);
    const std::string_view field = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return field;
}

std::string formatBookmarks(const SessionDocument& d)
{
    std::string out;
    for (std::size_t i = 0; i < d.bookmarks.size(); ++i) {
        if (i)
            out += kBookmarkSeparator;
        const auto [column, line] = d.bookmarks[i];
        if (line > 0)
            out += std::to_string(line) + kLineColumn + std::to_string(column);
    }
    return out;
}

bool parseBookmarks(std::string_view text, SessionDocument& d)
{
    for (auto& mark : d.bookmarks) {
        std::string_view one = take(text, kBookmarkSeparator);
        mark = { -1, 0 };
        if (one.empty())
            continue;
        const auto line = number(take(one, kLineColumn));
        const auto column = number(one);
        if (!line || !column)
            return false;
        mark = { *column, *line };
    }
    return text.empty();
}

std::optional<SessionDocument> parseDocument(std::string_view line)
{
    SessionDocument d;
    std::string_view fields[kFixedFields];
    for (auto& f : fields) {
        if (line.find(kField) == std::string_view::npos)
            return std::nullopt;
        f = take(line, kField);
    }
    const auto selStart = number(fields[0]), selEnd = number(fields[1]), topLine = number(fields[2]);
    if (!selStart || !selEnd || !topLine || line.empty() || !parseBookmarks(fields[3], d))
        return std::nullopt;
    d.selStart = *selStart;
    d.selEnd = *selEnd;
    d.topLine = *topLine;
    d.highlighter = std::string(fields[4]);
    d.path = std::string(line);
    return d;
}

} // namespace

std::string FormatSession(const Session& session)
{
    std::string out = std::string(kHead) + '\n' + std::to_string(session.current) + '\n';
    for (const SessionDocument& d : session.documents) {
        // A highlighter name that would break the line is left to the file's own.
        const bool plain = d.highlighter.find_first_of("\t\n") == std::string::npos;
        out += std::to_string(d.selStart) + kField + std::to_string(d.selEnd) + kField + std::to_string(d.topLine)
            + kField + formatBookmarks(d) + kField + (plain ? d.highlighter : std::string()) + kField + d.path + '\n';
    }
    return out;
}

std::optional<Session> ParseSession(std::string_view bytes)
{
    if (take(bytes, '\n') != kHead)
        return std::nullopt;
    Session session;
    const std::string_view current = take(bytes, '\n');
    if (current == "-1")
        session.current = -1;
    else if (const auto n = number(current))
        session.current = *n;
    else
        return std::nullopt;
    while (!bytes.empty()) {
        if (bytes.find('\n') == std::string_view::npos)
            return std::nullopt; // cut short
        const auto d = parseDocument(take(bytes, '\n'));
        if (!d)
            return std::nullopt;
        session.documents.push_back(*d);
    }
    if (session.current >= int(session.documents.size()))
        return std::nullopt;
    return session;
}

TSessionFile::TSessionFile(TDocuments& documents, SourceEditor& editor, std::string path)
    : docs_(documents)
    , editor_(editor)
    , path_(std::move(path))
{
}

SessionDocument TSessionFile::describe(int index) const
{
    const TDocuments::Entry& entry = docs_.documents()[std::size_t(index)];
    SessionDocument d;
    d.path = entry.path;
    d.selStart = entry.record->selStart;
    d.selEnd = entry.record->selEnd;
    d.topLine = entry.record->topLine;
    for (int i = 0; i < int(d.bookmarks.size()); ++i)
        d.bookmarks[std::size_t(i)] = editor_.documentBookmark(entry.record->text, i);
    const std::string chosen = highlighterFor ? highlighterFor(entry.path) : std::string();
    if (!chosen.empty() && chosen != entry.path)
        d.highlighter = paths::ExtractFileExt(chosen);
    return d;
}

void TSessionFile::Save()
{
    docs_.StoreCurrentDocument();
    Session session;
    const int current = docs_.currentIndex();
    // An unnamed text has no file to open again; recovery keeps it.
    for (int i = 0; i < int(docs_.documents().size()); ++i) {
        if (docs_.documents()[std::size_t(i)].path.empty())
            continue;
        if (i == current)
            session.current = int(session.documents.size());
        session.documents.push_back(describe(i));
    }
    vopStrings::WriteFileText(path_, FormatSession(session));
}

void TSessionFile::reopen(const SessionDocument& d)
{
    const int open = docs_.IndexOf(d.path);
    if (open >= 0)
        docs_.WindowItemClick(open);
    else
        docs_.OpenDocument(d.path);
    if (!d.highlighter.empty() && applyHighlighter)
        applyHighlighter("session" + d.highlighter);
    const int lines = editor_.lineCountOfText();
    for (int i = 0; i < int(d.bookmarks.size()); ++i) {
        const auto [column, line] = d.bookmarks[std::size_t(i)];
        if (line > 0 && line <= lines)
            editor_.setBookmark(i, column, line);
    }
    if (d.selStart > 0) {
        editor_.setSelStartNumber(d.selStart - 1);
        if (d.selEnd > 0)
            editor_.setSelEndNumber(d.selEnd - 1);
    }
    editor_.setTopLine(d.topLine);
}

void TSessionFile::Restore()
{
    if (!paths::IsFile(path_))
        return;
    std::optional<Session> session;
    try {
        session = ParseSession(vopStrings::ReadFileText(path_));
    } catch (const std::exception&) {
        return; // unreadable: as if there were none
    }
    if (!session)
        return;
    const SessionDocument* current = nullptr;
    int placed = 0;
    for (int i = 0; i < int(session->documents.size()); ++i) {
        const SessionDocument& d = session->documents[std::size_t(i)];
        if (!paths::IsFile(d.path))
            continue;
        try {
            reopen(d);
        } catch (const std::exception&) {
            continue; // a file that cannot be read now stays closed
        }
        docs_.MoveDocument(docs_.IndexOf(d.path), placed++);
        if (i == session->current)
            current = &d;
    }
    if (!current)
        return;
    // Showing a document gives it its extension's highlighter again.
    docs_.WindowItemClick(docs_.IndexOf(current->path));
    if (!current->highlighter.empty() && applyHighlighter)
        applyHighlighter("session" + current->highlighter);
}

#pragma once
// The documents open at exit, kept in "user/session.txt" so that the next
// start opens them again: one line a document (its selection, first visible
// line, bookmarks and chosen highlighter, then its path, which may hold any
// byte but a line feed), after a head line and the number of the current one.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SourceEditor;
class TDocuments;

struct SessionDocument {
    std::string path;
    int selStart = 0, selEnd = 0; // character numbers from 1; 0: none
    int topLine = 1;
    std::array<std::pair<int, int>, 10> bookmarks; // (column, line); line 0: not set
    // The extension (".asp") whose highlighter the user chose; empty: the file's own.
    std::string highlighter;
};

struct Session {
    std::vector<SessionDocument> documents;
    int current = -1;
};

std::string FormatSession(const Session& session);
// Nothing when the bytes are not a session this program wrote.
std::optional<Session> ParseSession(std::string_view bytes);

// Between the session file and the open documents.
class TSessionFile {
public:
    TSessionFile(TDocuments& documents, SourceEditor& editor, std::string path);

    // The file name whose extension chose a document's highlighter.
    std::function<std::string(const std::string& path)> highlighterFor;
    // Gives the shown document the highlighter of this file name's extension.
    std::function<void(const std::string& fileName)> applyHighlighter;

    // Writes the documents open now (the file is replaced whole, or not at all).
    void Save();
    // Opens the documents of the file that still exist, in its order, beside
    // those open already, and shows the one that was current. A missing or
    // damaged file, and a document that cannot be read, are passed over.
    void Restore();

private:
    SessionDocument describe(int index) const;
    void reopen(const SessionDocument& d);

    TDocuments& docs_;
    SourceEditor& editor_;
    std::string path_;
};

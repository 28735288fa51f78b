#pragma once
// A recovery file: the unsaved text of one document, with what it takes to
// show it again as it was (its file, selection, first visible line, bookmarks
// and highlighter). A few header lines, then the document's bytes unchanged.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

struct RecoveryState {
    std::string fileName; // empty: the unnamed text
    std::int32_t selStart = 0; // character numbers from 1; 0: none
    std::int32_t selEnd = 0;
    std::int32_t topLine = 0;
    std::array<std::pair<int, int>, 10> bookmarks; // (column, line); line 0: not set
    std::string highlighterFor; // the file name whose extension chose the highlighter
    // The encoding its file is saved in (the bytes kept are the editor's UTF-8
    // text); empty in files of earlier versions, whose bytes are the file's.
    std::string encoding;
    std::int64_t changedAt = 0; // seconds since the epoch

    RecoveryState() { bookmarks.fill({ -1, 0 }); }
};

struct RecoveredDocument {
    std::string recoveryFile;
    RecoveryState state;
    std::string bytes;
};

namespace recovery {

inline constexpr const char* kExtension = ".qrec";

// The header of a recovery file for a text of `length` bytes; the bytes follow it.
std::string Header(const RecoveryState& state, std::size_t length);
// The document a recovery file holds; nothing when the file is not a complete
// recovery file (cut short, or not one at all).
std::optional<RecoveredDocument> Read(const std::string& file);

} // namespace recovery

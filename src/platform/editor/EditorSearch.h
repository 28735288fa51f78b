#pragma once
// The editor's search operation: finds a text in the document's bytes,
// selects it, replaces it, or walks through every occurrence, asking about
// each one when told to. Letters match through the fixed case table; a whole
// word is bounded by characters that are not the editor's word characters.
#include <functional>
#include <string_view>

class SourceEditor;

namespace editorsearch {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool backwards = false;
    // The whole text (or selection) rather than from the caret on.
    bool entireScope = false;
    // Only inside the selection, when there is one.
    bool selectedOnly = false;
    bool replace = false;
    // Go on to every further occurrence.
    bool replaceAll = false;
    // Ask before each replacement.
    bool prompt = false;
};

enum class ReplaceAction { Replace, Skip, ReplaceAll, Cancel };

// Asked about each occurrence of a prompted replace, which is then the
// selection (not yet scrolled into view): its line and column count from 1.
using ReplaceQuestion
    = std::function<ReplaceAction(std::string_view sought, std::string_view replacement, int line, int column)>;

// Searches (and replaces) as the options say; returns the number of
// occurrences handled, 0 when none was found. A found occurrence becomes the
// selection. Replacements made without asking, alone or after "all", are one
// undoable step together. Texts may hold line breaks of any kind.
int SearchReplace(SourceEditor& editor, std::string_view sought, std::string_view replacement,
    const SearchOptions& options, const ReplaceQuestion& ask = {});
// The same, telling also how many occurrences were replaced.
int SearchReplace(SourceEditor& editor, std::string_view sought, std::string_view replacement,
    const SearchOptions& options, const ReplaceQuestion& ask, int& replaced);

} // namespace editorsearch

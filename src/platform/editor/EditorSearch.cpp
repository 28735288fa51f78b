#include "platform/editor/EditorSearch.h"

#include "platform/editor/EditorComfort.h"
#include "platform/editor/SourceEditor.h"
#include "platform/text/ByteSearch.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace editorsearch {

namespace {

using SB = QsciScintillaBase;
constexpr std::size_t npos = std::string_view::npos;
// Scintilla's word characters fit in a buffer of every byte value.
constexpr std::size_t kByteValues = 256;

// Finds the text sought in the document's bytes as the options say.
class Finder {
public:
    Finder(const SourceEditor& editor, std::string_view sought, const SearchOptions& options)
        : sought_(sought)
        , ignoreCase_(!options.matchCase)
        , wholeWord_(options.wholeWord)
    {
        if (wholeWord_)
            readWordCharacters(editor);
    }

    // The first occurrence starting at or after `from` and ending at or before `to`.
    std::size_t next(std::string_view text, std::size_t from, std::size_t to) const
    {
        const std::string_view scope = text.substr(0, to);
        for (std::size_t at = textcase::FindBytes(sought_, scope, from, ignoreCase_); at != npos;
             at = textcase::FindBytes(sought_, scope, at + 1, ignoreCase_))
            if (isWhole(text, at))
                return at;
        return npos;
    }

    // The last occurrence starting at or after `from` and ending at or before `to`.
    std::size_t previous(std::string_view text, std::size_t from, std::size_t to) const
    {
        std::size_t end = to;
        for (std::size_t at; (at = textcase::FindBytesBackward(sought_, text, end, ignoreCase_)) != npos && at >= from;
             end = at + sought_.size() - 1)
            if (isWhole(text, at))
                return at;
        return npos;
    }

private:
    void readWordCharacters(const SourceEditor& editor)
    {
        std::array<char, kByteValues + 1> buffer {};
        const auto n = std::size_t(editor.SendScintilla(SB::SCI_GETWORDCHARS, 0UL, buffer.data()));
        for (std::size_t i = 0; i < n && i < kByteValues; ++i)
            word_[static_cast<unsigned char>(buffer[i])] = true;
    }

    bool isWordByte(char c) const { return word_[static_cast<unsigned char>(c)]; }

    bool isWhole(std::string_view text, std::size_t at) const
    {
        if (!wholeWord_)
            return true;
        const std::size_t end = at + sought_.size();
        return (at == 0 || !isWordByte(text[at - 1])) && (end == text.size() || !isWordByte(text[end]));
    }

    std::string_view sought_;
    bool ignoreCase_;
    bool wholeWord_;
    std::array<bool, kByteValues> word_ {};
};

// Where a search looks (byte positions) and where it starts.
struct Scope {
    std::size_t from = 0, to = 0;
    std::size_t start = 0;
};

Scope scopeOf(const SourceEditor& editor, const SearchOptions& options, std::size_t length)
{
    const auto selStart = std::size_t(editor.SendScintilla(SB::SCI_GETSELECTIONSTART));
    const auto selEnd = std::size_t(editor.SendScintilla(SB::SCI_GETSELECTIONEND));
    Scope s { 0, length, 0 };
    if (options.selectedOnly && selEnd > selStart) {
        // The selection is the text searched, from end to end.
        s.from = selStart;
        s.to = selEnd;
        s.start = options.backwards ? s.to : s.from;
    } else if (options.entireScope) {
        s.start = options.backwards ? s.to : s.from;
    } else {
        // From the caret's side of the selection, so that a found occurrence
        // is not found again by the next search.
        s.start = options.backwards ? selStart : selEnd;
    }
    return s;
}

// One search run over the editor.
class Run {
public:
    Run(SourceEditor& editor, std::string_view sought, std::string_view replacement, const SearchOptions& options,
        const ReplaceQuestion& ask)
        : editor_(editor)
        , sought_(editor.documentForm(sought))
        , replacement_(editor.documentForm(replacement))
        , options_(options)
        , ask_(ask)
        , finder_(editor, sought_, options)
    {
    }

    int go()
    {
        const std::string_view text = editor_.documentView();
        scope_ = scopeOf(editor_, options_, text.size());
        if (!options_.replace)
            return findOne(text);
        if (!options_.replaceAll)
            return replaceOne(text);
        return replaceEvery();
    }

    int replaced() const { return replaced_; }

private:
    std::size_t nextFrom(std::string_view text, std::size_t start) const
    {
        return options_.backwards ? finder_.previous(text, scope_.from, start) : finder_.next(text, start, scope_.to);
    }

    // A found occurrence is selected with the caret on the side the search
    // goes on from.
    void select(std::size_t at, std::size_t length, bool scroll)
    {
        const long from = long(at), to = long(at + length);
        const long anchor = options_.backwards ? to : from;
        const long caret = options_.backwards ? from : to;
        EditorComfort::reveal(editor_, from, to);
        if (scroll) {
            editor_.SendScintilla(SB::SCI_SETSEL, anchor, caret);
            return;
        }
        editor_.SendScintilla(SB::SCI_SETANCHOR, anchor);
        editor_.SendScintilla(SB::SCI_SETCURRENTPOS, caret);
    }

    int findOne(std::string_view text)
    {
        const std::size_t at = nextFrom(text, scope_.start);
        if (at == npos)
            return 0;
        select(at, sought_.size(), true);
        return 1;
    }

    ReplaceAction question(std::size_t at)
    {
        if (!options_.prompt || !ask_)
            return ReplaceAction::ReplaceAll;
        select(at, sought_.size(), false);
        const long line = editor_.SendScintilla(SB::SCI_LINEFROMPOSITION, long(at));
        const long column = long(at) - editor_.SendScintilla(SB::SCI_POSITIONFROMLINE, line);
        return ask_(sought_, replacement_, int(line) + 1, int(column) + 1);
    }

    // Replaces one occurrence on its own; the caret goes past it in the
    // direction of the search.
    void replaceAt(std::size_t at)
    {
        editor_.SendScintilla(SB::SCI_SETTARGETRANGE, long(at), long(at + sought_.size()));
        editor_.SendScintilla(
            SB::SCI_REPLACETARGET, static_cast<unsigned long>(replacement_.size()), replacement_.data());
        ++replaced_;
        const std::size_t after = options_.backwards ? at : at + replacement_.size();
        editor_.SendScintilla(SB::SCI_GOTOPOS, long(after));
    }

    int replaceOne(std::string_view text)
    {
        const std::size_t at = nextFrom(text, scope_.start);
        if (at == npos)
            return 0;
        const ReplaceAction action = question(at);
        if (action == ReplaceAction::Replace || action == ReplaceAction::ReplaceAll)
            replaceAt(at);
        return 1;
    }

    int replaceEvery()
    {
        int handled = 0;
        std::size_t start = scope_.start;
        for (;;) {
            const std::string_view text = editor_.documentView();
            const std::size_t at = nextFrom(text, start);
            if (at == npos)
                return handled;
            ++handled;
            switch (question(at)) {
            case ReplaceAction::Cancel:
                return handled;
            case ReplaceAction::Skip:
                start = options_.backwards ? at : at + sought_.size();
                break;
            case ReplaceAction::Replace:
                replaceAt(at);
                start = options_.backwards ? at : at + replacement_.size();
                if (!options_.backwards)
                    scope_.to = scope_.to + replacement_.size() - sought_.size();
                break;
            case ReplaceAction::ReplaceAll:
                return handled - 1 + replaceRest(text, at);
            }
        }
    }

    // Every occurrence from `first` on, in the direction of the search.
    std::vector<std::size_t> occurrences(std::string_view text, std::size_t first) const
    {
        std::vector<std::size_t> found { first };
        if (options_.backwards) {
            for (std::size_t at = first; (at = finder_.previous(text, scope_.from, at)) != npos;)
                found.push_back(at);
            std::reverse(found.begin(), found.end());
        } else {
            for (std::size_t at = first; (at = finder_.next(text, at + sought_.size(), scope_.to)) != npos;)
                found.push_back(at);
        }
        return found;
    }

    // The occurrences from `first` on are replaced in one pass over the text
    // and handed to the editor as one change, from the first to the last.
    int replaceRest(std::string_view text, std::size_t first)
    {
        const std::vector<std::size_t> found = occurrences(text, first);
        const std::size_t from = found.front();
        const std::size_t to = found.back() + sought_.size();
        std::string replaced;
        replaced.reserve(to - from + found.size() * replacement_.size());
        std::size_t copied = from;
        for (std::size_t at : found) {
            replaced.append(text.substr(copied, at - copied));
            replaced.append(replacement_);
            copied = at + sought_.size();
        }
        editor_.replaceRangeBytes(long(from), long(to), replaced);
        replaced_ += int(found.size());
        const std::size_t after = options_.backwards ? from : from + replaced.size();
        editor_.SendScintilla(SB::SCI_GOTOPOS, long(after));
        return int(found.size());
    }

    SourceEditor& editor_;
    const std::string sought_;
    const std::string replacement_;
    const SearchOptions options_;
    const ReplaceQuestion& ask_;
    Finder finder_;
    Scope scope_;
    int replaced_ = 0;
};

} // namespace

int SearchReplace(SourceEditor& editor, std::string_view sought, std::string_view replacement,
    const SearchOptions& options, const ReplaceQuestion& ask)
{
    int replaced = 0;
    return SearchReplace(editor, sought, replacement, options, ask, replaced);
}

int SearchReplace(SourceEditor& editor, std::string_view sought, std::string_view replacement,
    const SearchOptions& options, const ReplaceQuestion& ask, int& replaced)
{
    replaced = 0;
    if (sought.empty())
        return 0;
    Run run(editor, sought, replacement, options, ask);
    const int handled = run.go();
    replaced = run.replaced();
    return handled;
}

} // namespace editorsearch

#pragma once
// Template completion: a keyword typed in front of the caret and the
// completion key replace the keyword by a template of one or more lines, as if
// the template had been typed, and leave the caret where the template marks it.
#include <QKeySequence>

#include <string>
#include <string_view>
#include <vector>

class SourceEditor;

class TSynAutoComplete {
public:
    // Binds itself to the editor's keys for as long as the editor lives; the
    // component must live as long as the editor.
    explicit TSynAutoComplete(SourceEditor& editor);

    // The template list: a keyword alone on its line, then its template lines,
    // each starting with "=". A template ends at the first line that is empty
    // or does not start with "=". In a template the last "|" marks the caret.
    std::vector<std::string> AutoCompleteList;
    // Characters that end the token in front of the caret, besides blanks and
    // control characters.
    std::string EndOfTokenChr = "()[].";
    QKeySequence ShortCut { Qt::SHIFT | Qt::Key_Space };

    // The text in front of the caret back to a blank, a control character or
    // one of EndOfTokenChr; empty when the caret stands beyond its line's end.
    std::string GetCurrentInput() const;
    // Expands the token in front of the caret when it is a keyword of the list
    // (letter case ignored); false when it is none.
    bool Execute();

private:
    bool isCompletionKey(int key, Qt::KeyboardModifiers modifiers) const;
    // The position of the keyword line for `token`, or the list's size.
    std::size_t keywordLine(std::string_view token) const;
    void deleteBack(std::size_t count);
    void removeCopiedIndentation(std::string_view previousTemplate);
    void type(std::string_view text);

    SourceEditor& editor_;
};

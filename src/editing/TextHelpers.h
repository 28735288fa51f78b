#pragma once
// The HTML and text helpers of the "&Insert" and "&Edit" menus, the indent
// buttons, the quote setting and the keys the editor hands them first.
#include <QObject>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QKeyEvent;
class Workbench;

class TTextHelpers : public QObject {
    Q_OBJECT
public:
    explicit TTextHelpers(Workbench& workbench);

    // "&Single Quotes": the quote character of the two quote commands.
    bool singleQuotes() const;

    void Date1Click();
    void Time1Click();
    void Filename1Click();
    void ClosingTag1Click();
    void Quotes1Click();
    void Quotes2Click();
    void Copy1Click();
    void btnLeftClick();
    void btnIndentClick();
    void btnOutdentClick();
    void UppercaseHTMLtags1Click();
    void LowercaseHTMltags1Click();
    void oggleQuotes1Click();
    void Select1Click();
    void SortLines1Click();
    void SingleQuotes1Click();
    // Tab and Shift+Tab, Ctrl with the keypad's plus and 6; true when consumed.
    bool editorKeyDown(const QKeyEvent& key);

private:
    void insertQuoted(const std::string& before);
    // The lines from the selection's start to its end, both included (the
    // caret's line without a selection), as the line numbers from 0.
    std::pair<int, int> selectedLineRange() const;
    void changeSelectedLines(std::vector<std::string> (*change)(const std::vector<std::string>&));
    void replaceLines(int first, const std::vector<std::string>& lines);
    std::string caretLineText() const;
    void replaceTagNames(std::string (*change)(std::string_view));
    void insertWordConcatenation();
    void copyCharacterAbove();
    // The index (from 0) and length in bytes of the character of the line
    // above the caret that covers the column.
    std::pair<int, int> characterAbove(int column) const;

    Workbench& w_;
};

#pragma once
// Search and replace in the editor: the search state kept between searches,
// the find and replace dialogs, the replace question, the search for the
// selected text and the jump to a character position; and the commands that
// search by regular expression.
#include <QObject>

#include <memory>
#include <string>
#include <string_view>

class QRect;
class TConfirmReplaceDialog;
class TRegexTools;
class TTextSearchDialog;
class Workbench;

namespace editorsearch {
enum class ReplaceAction;
}

// The earlier texts of a search combo box, most recent first, one a line.
namespace searchhistory {
// How many texts a history keeps.
constexpr int kEntries = 10;
// The history after a search for `text`: the text first, and an entry equal
// to it without regard to case no longer in the list.
std::string Remember(const std::string& history, const std::string& text);
} // namespace searchhistory

class TSearchTools : public QObject {
    Q_OBJECT
public:
    explicit TSearchTools(Workbench& workbench);
    ~TSearchTools() override;

    // --- the search state of the run; the texts are the workbench's ---
    std::string searchHistory;
    std::string replaceHistory;
    bool searchBackwards = false;
    bool searchCaseSensitive = false;
    bool searchWholeWords = false;
    bool searchFromCaret = false;
    bool searchSelectionOnly = false;
    // False: a search covers the whole text; true: it starts at the caret.
    bool continueFromCaret = false;
    // Asks about each occurrence of a replace run; freed at the end of every run.
    std::unique_ptr<TConfirmReplaceDialog> ConfirmReplaceDialog;
    std::unique_ptr<TRegexTools> regexTools;

    void ShowSearchDialog(bool replace);
    void RunSearch(bool replace, bool backwards);
    // After a found file of a folder search is opened: the first occurrence of
    // the search text from the caret on, in any case, as part of any word.
    void FindInOpenedFile();

    void Find1Click();
    void Replace1Click();
    void FindNext1Click();
    void FindPrevious1Click();
    void NextSelected1Click();
    void PreviousSelected1Click();
    void CharavterPosition1Click();

    // Where "Confirm replace" goes: beside the occurrence, above its line when
    // the line is in the lower third of the window, else below it.
    static QPoint ConfirmPlacement(const QRect& window, const QSize& dialog, int x, int lineTop, int lineBottom);

private:
    editorsearch::ReplaceAction editorReplaceText(
        std::string_view sought, std::string_view replacement, int line, int column);
    void fillDialog(TTextSearchDialog& dialog, bool replace) const;
    void takeDialog(TTextSearchDialog& dialog, bool replace);
    void searchSelected(bool backwards);

    Workbench& w_;
};

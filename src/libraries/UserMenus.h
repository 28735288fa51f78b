#pragma once
// The "&User" menu, built from user/usermenu.txt, and the two favourites menus
// of the tool bar: favourite files (user/helpfiles.txt) and favourite folders
// (user/userdirs.txt).
#include <QKeySequence>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QUrl;
class TDropToolButton;
class TKeyEditorF;
class Workbench;

namespace libraries {

// What one line of the user menu file says.
struct UserMenuLine {
    enum class Kind { Top, Up, Submenu, Entry };
    Kind kind = Kind::Entry;
    std::string caption;
    std::string shortcut; // the text between "[" and "]"; empty when none
};
UserMenuLine ParseUserMenuLine(const std::string& line);
// A key name with Ctrl+, Shift+ and Alt+ before it ("Ctrl+Shift+T", "F11");
// an empty sequence when the text names no single key.
QKeySequence ShortcutFromText(const std::string& text);

// A user menu value made ready to insert: "~~" as line breaks, the selection
// in place of "/\", and the caret where "|" stood.
struct UserInsertion {
    std::string text;
    std::optional<std::size_t> caret; // offset into text
};
UserInsertion ExpandUserText(const std::string& line, const std::string& selection);

} // namespace libraries

// Fills a menu from lines of the user menu grammar and raises onUserInsert
// with the whole line of a clicked entry.
class TvopSynUserMenu : public QObject {
    Q_OBJECT
public:
    using TUserInsert = std::function<void(TvopSynUserMenu& sender, const std::string& aText)>;

    const std::vector<std::string>& Items() const { return items_; }
    // Copies the lines and rebuilds the menu.
    void setItems(const std::vector<std::string>& lines);
    // Builds UserMenu again from Items; no lines leave it as it is.
    void RebuildMenu();

    QMenu* UserMenu = nullptr;
    TUserInsert onUserInsert;

private:
    void addEntry(QMenu& menu, const libraries::UserMenuLine& parsed, std::size_t number);

    std::vector<std::string> items_;
};

// What the user menus need of other subsystems; the window wires them.
struct UserMenuLinks {
    // Runs a script's text as Run Script does.
    std::function<void(const std::string& text, bool returnFocus)> runScriptText;
    // The file panel's folder list goes to a folder.
    std::function<void(const std::string& folder)> showFolder;
    // Shows a help page.
    std::function<void(const std::string& path)> showHelp;
};

class TUserMenus : public QObject {
    Q_OBJECT
public:
    explicit TUserMenus(Workbench& workbench);
    ~TUserMenus() override;

    // Opens a file with the desktop's program for it; tests replace it.
    static std::function<bool(const QUrl&)> openUrl;

    UserMenuLinks links;
    TvopSynUserMenu vopSynUserMenu1;
    std::vector<std::string> favouriteFiles;
    std::vector<std::string> favouriteFolders;
    // The tool bar's favourites buttons; the window places them.
    TDropToolButton* ToolButton5 = nullptr;
    TDropToolButton* btnfolders = nullptr;
    TKeyEditorF* KeyEditorF = nullptr;

    // The program's help page.
    std::string helpFile() const;

    void LoadUserMenu();
    void vopSynUserMenu1UserInsert(const std::string& line);
    void InsertUserText(const std::string& line);
    void BuildFavouriteFilesMenu();
    void BuildFavouriteFoldersMenu();
    void openFavouriteFile(std::size_t index);
    void openFavouriteFolder(std::size_t index);
    void ToolButton5DragDrop(const std::string& path);
    void btnfoldersDragDrop(const std::string& folder);

    void RefreshUserMenu1Click();
    void Contents1Click();
    void btnfoldersClick();
    void Edit2Click();
    void Edit3Click();

private:
    void buildButtons();
    // The application folder as "%" stands for it: without its final "/".
    std::string appFolderMark() const;
    void editList(std::vector<std::string>& list, const char* caption);
    void buildFavouritesMenu(
        const char* menuName, const std::vector<std::string>& list, void (TUserMenus::*open)(std::size_t));

    Workbench& w_;
};

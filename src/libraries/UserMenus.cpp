/*
 * Builds the user menu from the lines of user/usermenu.txt, builds the two favourites menus, and
 * carries out what their entries ask for. Each user menu line is parsed into a kind. A chosen
 * entry either runs a script from the user scripts folder or expands into text put in place of the
 * editor's selection, where "|" marks the caret and "/\" marks where the selection goes. Favourite
 * files and folders are kept as "caption=path" lines; they grow when paths are dropped on their
 * tool buttons, can be edited as text in the key editor, and are rebuilt into menus after each
 * change. Commands and menu clicks all run through the workbench's runCommand.
 */
#include "libraries/UserMenus.h"

#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "libraries/CodeLibrary.h"
#include "libraries/KeyEditorU.h"
#include "libraries/LibraryLists.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <filesystem>

namespace {

const char* const kUserMenuFile = "user/usermenu.txt";
const std::string kScriptMark = "=%%";
const std::string kCaretMark = "|";
const std::string kWrapMark = "/\\";
const char kAppFolderMark = '%';

QString shown(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Removes every `mark`; the place of the first one, in the text as it is then,
// or nothing. `caret` (a place in the text) moves with what is removed before it.
std::optional<std::size_t> takeMarks(std::string& text, const std::string& mark, std::optional<std::size_t>& caret)
{
    std::optional<std::size_t> first;
    // The search resumes at the place just erased, since the text after it has moved up.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        if (!first)
            first = at;
        // A caret past the mark moves back by the mark's length, but never before the mark's
        // start: caret 9 with "/\" at 3 becomes 7.
        if (caret && *caret > at)
            *caret -= std::min(mark.size(), *caret - at);
        text.erase(at, mark.size());
    }
    return first;
}

// Key names that the desktop calls otherwise.
std::string qtKeyNames(std::string text)
{
    // Only the key after the last "+" is renamed: "Ctrl+BkSp" becomes "Ctrl+Backspace", and
    // "Enter" becomes "Return".
    const std::pair<const char*, const char*> aliases[] = { { "BkSp", "Backspace" }, { "Enter", "Return" } };
    const std::size_t plus = text.rfind('+');
    const std::size_t keyAt = plus == std::string::npos ? 0 : plus + 1;
    for (const auto& [ours, qt] : aliases)
        if (vopStrings::SameText(text.substr(keyAt), ours))
            return text.substr(0, keyAt) + qt;
    return text;
}

} // namespace

namespace libraries {

UserMenuLine ParseUserMenuLine(const std::string& line)
{
    UserMenuLine parsed;
    // "<<" is tested before "<", since every "<<" line also starts with "<".
    if (line.rfind("<<", 0) == 0) {
        parsed.kind = UserMenuLine::Kind::Top;
    } else if (line.rfind('<', 0) == 0) {
        parsed.kind = UserMenuLine::Kind::Up;
    } else if (line.rfind('>', 0) == 0) {
        parsed.kind = UserMenuLine::Kind::Submenu;
        parsed.caption = line.substr(1);
    } else {
        const std::size_t eq = line.find('=');
        // A line without "=" gets an empty caption and no shortcut.
        const std::string head = eq == std::string::npos ? std::string() : line.substr(0, eq);
        const std::size_t open = head.find('[');
        parsed.caption = head.substr(0, open);
        if (open != std::string::npos) {
            const std::size_t close = head.find(']', open);
            // "Bold[Ctrl+B]=<b>|</b>" gives caption "Bold" and shortcut "Ctrl+B"; with no "]", the
            // shortcut runs to the end of the head.
            parsed.shortcut = head.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        }
    }
    return parsed;
}

QKeySequence ShortcutFromText(const std::string& text)
{
    const QKeySequence keys = QKeySequence::fromString(shown(qtKeyNames(text)), QKeySequence::PortableText);
    // Only a single recognised chord counts; two chords such as "Ctrl+K, Ctrl+L", or empty text,
    // give an empty sequence, which sets no shortcut.
    if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown || keys[0].key() == 0)
        return {};
    return keys;
}

UserInsertion ExpandUserText(const std::string& line, const std::string& selection)
{
    std::string value = DecodeLines(vopStrings::ValuePart(line));
    std::optional<std::size_t> none;
    // The caret mark is taken first and every "|" is removed; only the first one's place is kept.
    std::optional<std::size_t> caret = takeMarks(value, kCaretMark, none);
    // Removing the wrap marks moves the caret back by any that stood before it.
    const std::optional<std::size_t> wrap = takeMarks(value, kWrapMark, caret);
    if (!wrap)
        return { value, caret };
    // The caret keeps its place in the text around the selection.
    if (caret && *caret > *wrap)
        *caret += selection.size();
    // "<b>/\</b>|" with selection "hi": the caret at 9 becomes 7 once the wrap mark goes, then 9
    // again, at the end of "<b>hi</b>".
    value.insert(*wrap, selection);
    return { value, caret };
}

} // namespace libraries

// --- TvopSynUserMenu ---

void TvopSynUserMenu::setItems(const std::vector<std::string>& lines)
{
    // The lines are kept so that a triggered entry can look up its text by number later.
    items_ = lines;
    RebuildMenu();
}

void TvopSynUserMenu::RebuildMenu()
{
    using libraries::UserMenuLine;
    // With no lines, or no menu, the existing menu is left as it was.
    if (items_.empty() || !UserMenu)
        return;
    UserMenu->clear();
    // Submenus from an earlier build are direct children of the user menu; they are scheduled for
    // deletion so they do not pile up.
    for (QMenu* old : UserMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // current is the menu the following lines fill; "<<", "<" and ">" lines move it.
    QMenu* current = UserMenu;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const UserMenuLine parsed = libraries::ParseUserMenuLine(items_[i]);
        switch (parsed.kind) {
        case UserMenuLine::Kind::Top:
            current = UserMenu;
            break;
        case UserMenuLine::Kind::Up:
            // Above the user menu is the menu bar, which is not the user's to fill.
            if (current != UserMenu)
                current = qobject_cast<QMenu*>(current->parent());
            break;
        case UserMenuLine::Kind::Submenu:
            current = current->addMenu(shown(parsed.caption));
            break;
        case UserMenuLine::Kind::Entry:
            // An empty line adds nothing but still uses up its number.
            if (!items_[i].empty())
                addEntry(*current, parsed, i + 1);
            break;
        }
    }
}

void TvopSynUserMenu::addEntry(QMenu& menu, const libraries::UserMenuLine& parsed, std::size_t number)
{
    // A caption of "-" makes a separator.
    if (parsed.caption == "-") {
        menu.addSeparator();
        return;
    }
    QAction* a = menu.addAction(shown(parsed.caption));
    a->setShortcut(libraries::ShortcutFromText(parsed.shortcut));
    connect(a, &QAction::triggered, this, [this, number] {
        // The number is checked against the lines held now, and nothing happens without an
        // onUserInsert.
        if (number > 0 && number <= items_.size() && onUserInsert)
            onUserInsert(*this, items_[number - 1]);
    });
}

// --- TUserMenus ---

std::function<bool(const QUrl&)> TUserMenus::openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

TUserMenus::TUserMenus(Workbench& workbench)
    : w_(workbench)
{
    vopSynUserMenu1.UserMenu = w_.menu(QStringLiteral("User1"));
    vopSynUserMenu1.onUserInsert = [this](TvopSynUserMenu&, const std::string& line) {
        // Each chosen user menu line is handled through runCommand.
        w_.runCommand([this, &line] { vopSynUserMenu1UserInsert(line); });
    };
    KeyEditorF = new TKeyEditorF(&w_.mainWindow());
    // The Qt::Window flag gives the key editor its own window while the main window still owns it.
    KeyEditorF->setWindowFlag(Qt::Window);
    buildButtons();

    // ToolButton5 and Contents1 both open the help page.
    const std::pair<const char*, void (TUserMenus::*)()> commands[] = {
        { "RefreshUserMenu1", &TUserMenus::RefreshUserMenu1Click },
        { "Contents1", &TUserMenus::Contents1Click },
        { "ToolButton5", &TUserMenus::Contents1Click },
        { "btnfolders", &TUserMenus::btnfoldersClick },
        { "Edit2", &TUserMenus::Edit2Click },
        { "Edit3", &TUserMenus::Edit3Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

TUserMenus::~TUserMenus() = default;

void TUserMenus::buildButtons()
{
    struct Button {
        // A reference, so the loop below stores each new button in its member.
        TDropToolButton*& button;
        const char* name;
        const char* acceptedSource;
        const char* dropDown;
        const char* popup;
        void (TUserMenus::*drop)(const std::string&);
    };
    // Each row holds the member, its object and action name, the drag source it takes, its
    // drop-down menu, its context popup and its drop handler.
    const Button buttons[] = {
        { ToolButton5, "ToolButton5", "filebox", "helppopmenu", "helppop", &TUserMenus::ToolButton5DragDrop },
        { btnfolders, "btnfolders", "DirectoryListBox1", "dirspopmenu", "userdirpop", &TUserMenus::btnfoldersDragDrop },
    };
    for (const Button& b : buttons) {
        b.button = new TDropToolButton(b.acceptedSource);
        b.button->setObjectName(QString::fromLatin1(b.name));
        // In MenuButtonPopup mode a click runs the named action, and the arrow opens the
        // favourites menu.
        b.button->setPopupMode(QToolButton::MenuButtonPopup);
        b.button->setDefaultAction(w_.action(QString::fromLatin1(b.name)));
        b.button->setMenu(w_.menu(QString::fromLatin1(b.dropDown)));
        w_.attachPopup(b.button, QString::fromLatin1(b.popup));
        connect(b.button, &TDropToolButton::pathDropped, this,
            [this, drop = b.drop](const std::string& path) { w_.runCommand([&] { (this->*drop)(path); }); });
    }
}

std::string TUserMenus::helpFile() const
{
    return w_.userPath("Quorvel.html");
}

void TUserMenus::LoadUserMenu()
{
    const std::string path = w_.userPath(kUserMenuFile);
    // A missing file leaves the user menu as it was.
    if (paths::IsFile(path))
        vopSynUserMenu1.setItems(vopStrings::LoadLines(path));
}

void TUserMenus::RefreshUserMenu1Click()
{
    LoadUserMenu();
}

void TUserMenus::vopSynUserMenu1UserInsert(const std::string& line)
{
    // A line that holds "=%%" runs a script instead of inserting text: "Tidy=%%tidy.txt" runs
    // scripts/tidy.txt from the user folder.
    const std::size_t mark = line.find(kScriptMark);
    if (mark == std::string::npos) {
        InsertUserText(line);
        return;
    }
    const std::string path = w_.userPath("scripts/" + line.substr(mark + kScriptMark.size()));
    if (!paths::IsFile(path))
        throw QuorvelError("script file " + path + " does not exist.");
    if (!links.runScriptText)
        throw QuorvelAssertion("Scripts cannot be run here");
    links.runScriptText(vopStrings::ReadFileText(path), true);
}

void TUserMenus::InsertUserText(const std::string& line)
{
    SourceEditor& editor = w_.editor();
    const libraries::UserInsertion insertion = libraries::ExpandUserText(line, editor.selectedBytes());
    // Character numbers count a line break as two, as the inserted text has it.
    const int start = editor.selStartNumber() - 1;
    editor.replaceSelectionBytes(insertion.text);
    // Without a "|" mark, the caret stays wherever the replacement left it.
    if (insertion.caret)
        editor.setSelStartNumber(start + int(*insertion.caret));
    editor.setFocus();
}

void TUserMenus::buildFavouritesMenu(
    const char* menuName, const std::vector<std::string>& list, void (TUserMenus::*open)(std::size_t))
{
    QMenu* menu = w_.menu(QString::fromLatin1(menuName));
    menu->clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        QAction* a = menu->addAction(shown(vopStrings::NamePart(list[i])));
        // Each action holds its list index; openFavouriteFile and openFavouriteFolder check it
        // against the list as it is when clicked.
        connect(a, &QAction::triggered, this, [this, open, i] { w_.runCommand([&] { (this->*open)(i); }); });
    }
}

void TUserMenus::BuildFavouriteFilesMenu()
{
    buildFavouritesMenu("helppopmenu", favouriteFiles, &TUserMenus::openFavouriteFile);
}

void TUserMenus::BuildFavouriteFoldersMenu()
{
    buildFavouritesMenu("dirspopmenu", favouriteFolders, &TUserMenus::openFavouriteFolder);
}

void TUserMenus::openFavouriteFile(std::size_t index)
{
    if (index >= favouriteFiles.size())
        return;
    // Only the part after "=" is used as the path.
    const std::string path = vopStrings::ValuePart(favouriteFiles[index]);
    // A favourite that is gone is passed over without a word.
    if (paths::IsFile(path))
        openUrl(QUrl::fromLocalFile(PathToQString(path)));
}

std::string TUserMenus::appFolderMark() const
{
    const std::string& folder = w_.appFolder();
    // Drops one trailing "/", except from "/" alone: "/opt/app/" gives "/opt/app".
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

void TUserMenus::openFavouriteFolder(std::size_t index)
{
    if (index >= favouriteFolders.size())
        return;
    std::string path = vopStrings::ValuePart(favouriteFolders[index]);
    // "%" at the start stands for the application folder, wherever it has moved.
    if (!path.empty() && path.front() == kAppFolderMark)
        path = appFolderMark() + path.substr(1);
    // The error_code form makes a failed check read as "not a folder" instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        throw QuorvelError("Folder " + path + " does not exist");
    if (links.showFolder)
        links.showFolder(path);
}

void TUserMenus::ToolButton5DragDrop(const std::string& path)
{
    if (path.empty())
        return;
    const std::string name = paths::ExtractFileName(path);
    // The caption is the file name less the extension that ExtractFileExt gives: "/x/notes.pdf"
    // with extension ".pdf" gives "notes=/x/notes.pdf".
    favouriteFiles.push_back(name.substr(0, name.size() - paths::ExtractFileExt(name).size()) + "=" + path);
    BuildFavouriteFilesMenu();
}

void TUserMenus::btnfoldersDragDrop(const std::string& folder)
{
    if (folder.empty())
        return;
    // The last path part is the caption; with no "/", the whole string is.
    const std::string caption = folder.substr(folder.rfind('/') + 1);
    // Folders inside the application folder are kept relative to it.
    const std::string app = appFolderMark();
    std::string path = folder;
    // "/opt/app/src" with application folder "/opt/app" is kept as "%/src", but "/opt/application"
    // is not, since the prefix must end at a "/"; a root application folder matches only "/"
    // itself, which becomes "%".
    if (path == app || (path.rfind(app + "/", 0) == 0 && app != "/"))
        path = kAppFolderMark + path.substr(app.size());
    favouriteFolders.push_back(caption + "=" + path);
    BuildFavouriteFoldersMenu();
}

void TUserMenus::Contents1Click()
{
    const std::string path = helpFile();
    // A missing help page is reported as an error before any link is tried.
    if (!paths::IsFile(path))
        throw QuorvelError("Cannot open help file " + path);
    if (links.showHelp)
        links.showHelp(path);
}

void TUserMenus::btnfoldersClick()
{
    // Shows the application folder without its trailing "/".
    if (links.showFolder)
        links.showFolder(appFolderMark());
}

void TUserMenus::editList(std::vector<std::string>& list, const char* caption)
{
    KeyEditorF->setWindowTitle(QString::fromLatin1(caption));
    KeyEditorF->setLines(list);
    // A cancelled dialog leaves the list unchanged.
    if (!w_.dialogs().showModal(*KeyEditorF))
        return;
    // Only the lines that hold a "=" are kept.
    list = KeyEditorF->keptLines();
}

void TUserMenus::Edit2Click()
{
    editList(favouriteFiles, "Edit User Help Menu");
    // The menu is rebuilt whether or not the dialog was accepted.
    BuildFavouriteFilesMenu();
}

void TUserMenus::Edit3Click()
{
    editList(favouriteFolders, "Edit User Dirs Menu");
    BuildFavouriteFoldersMenu();
}

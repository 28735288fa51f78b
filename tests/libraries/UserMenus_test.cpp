#include "base/DragData.h"
#include "libraries/KeyEditorU.h"
#include "libraries/LibrariesFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QUrl>

#include <filesystem>

namespace {

using UserMenus = testsupport::LibrariesFixture;
using libraries::UserMenuLine;

TEST(UserMenuGrammar, LinesSayWhereEntriesGo)
{
    using K = UserMenuLine::Kind;
    struct Case {
        const char* line;
        K kind;
        const char* caption;
        const char* shortcut;
    };
    const Case cases[] = {
        { "<<", K::Top, "", "" },
        { "<< rest ignored", K::Top, "", "" },
        { "<", K::Up, "", "" },
        { ">Tags", K::Submenu, "Tags", "" },
        { "&Bold[Ctrl+B]=<b>/\\</b>", K::Entry, "&Bold", "Ctrl+B" },
        { "Link[F11=<a href=|>", K::Entry, "Link", "F11" },
        { "Plain=a[b]=c", K::Entry, "Plain", "" },
        { "no equals sign", K::Entry, "", "" },
        { "-=", K::Entry, "-", "" },
    };
    for (const Case& c : cases) {
        const UserMenuLine parsed = libraries::ParseUserMenuLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        EXPECT_EQ(parsed.caption, c.caption) << c.line;
        EXPECT_EQ(parsed.shortcut, c.shortcut) << c.line;
    }
}

TEST(UserMenuGrammar, ShortcutsAreKeyNamesWithModifiers)
{
    const std::pair<const char*, QKeySequence> cases[] = {
        { "Ctrl+B", QKeySequence(Qt::CTRL | Qt::Key_B) },
        { "ctrl+shift+t", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T) },
        { "F11", QKeySequence(Qt::Key_F11) },
        { "Alt+BkSp", QKeySequence(Qt::ALT | Qt::Key_Backspace) },
        { "Shift+Enter", QKeySequence(Qt::SHIFT | Qt::Key_Return) },
        { "", QKeySequence() },
        { "Bogus", QKeySequence() },
        { "Ctrl+", QKeySequence() },
        { "Ctrl+Nonsense", QKeySequence() },
        { "Ctrl+A, Ctrl+B", QKeySequence() },
    };
    for (const auto& [text, keys] : cases)
        EXPECT_EQ(libraries::ShortcutFromText(text), keys) << text;
}

TEST(UserMenuGrammar, ValuesPlaceTheSelectionAndTheCaret)
{
    struct Case {
        const char* line;
        const char* selection;
        const char* text;
        std::optional<std::size_t> caret;
    };
    const Case cases[] = {
        { "&Bold[Ctrl+B]=<b>/\\</b>", "word", "<b>word</b>", std::nullopt },
        { "&Bold[Ctrl+B]=<b>/\\</b>", "", "<b></b>", std::nullopt },
        { "Link=<a href=|></a>", "", "<a href=></a>", 8 },
        { "Rows=<tr>~~<td>|</td>~~</tr>", "", "<tr>\r\n<td></td>\r\n</tr>", 10 },
        { "Wrap=<i>/\\</i>|", "ab", "<i>ab</i>", 9 },
        { "Both=<a href=\"|\">/\\</a>", "go", "<a href=\"\">go</a>", 9 },
        { "Marks=a|b|c/\\d/\\e", "S", "abcSde", 1 },
        { "whole line without equals", "", "whole line without equals", std::nullopt },
    };
    for (const Case& c : cases) {
        const libraries::UserInsertion got = libraries::ExpandUserText(c.line, c.selection);
        EXPECT_EQ(got.text, c.text) << c.line;
        EXPECT_EQ(got.caret, c.caret) << c.line;
    }
}

// The menu as text: captions with their shortcuts, submenus in brackets.
QString outline(const QMenu& menu)
{
    QStringList items;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            items << "-";
        else if (a->menu())
            items << a->text() + "[" + outline(*a->menu()) + "]";
        else
            items << a->text() + (a->shortcut().isEmpty() ? QString() : " " + a->shortcut().toString());
    }
    return items.join("|");
}

QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    throw std::logic_error("no entry " + text.toStdString());
}

const char* const kUserMenu = "&Bold[Ctrl+B]=<b>/\\</b>\r\n"
                              ">Tags\r\n"
                              "Div=<div class=\"|\"></div>\r\n"
                              ">Deeper\r\n"
                              "Deep=x\r\n"
                              "<<\r\n"
                              "-=\r\n"
                              "<\r\n"
                              "Top=y\r\n"
                              ">Entities\r\n"
                              "Amp=&amp;\r\n"
                              "<\r\n"
                              "Bad[Ctrl+Nonsense]=q\r\n"
                              "Hello=%%hello.vbs\r\n";

TEST_F(UserMenus, TheFileBuildsNestedSubmenusAndEntriesInsert)
{
    app.write("user/usermenu.txt", kUserMenu);
    TQuorvelF& w = start();
    QMenu& user = *w.menu("User1");
    const QString built = "&Bold Ctrl+B|Tags[Div|Deeper[Deep]]|-|Top|Entities[Amp]|Bad|Hello";
    EXPECT_EQ(outline(user), built);

    editorHolds("word", true);
    entry(user, "&Bold")->trigger();
    EXPECT_EQ(editorBytes(), "<b>word</b>");
    editorHolds("", false);
    entry(user, "&Bold")->trigger();
    EXPECT_EQ(editorBytes(), "<b></b>");

    editorHolds("x", false);
    editor().setCursorPosition(0, 1);
    entry(*entry(user, "Tags")->menu(), "Div")->trigger();
    EXPECT_EQ(editorBytes(), "x<div class=\"\"></div>");
    int line = 0, index = 0;
    editor().getCursorPosition(&line, &index);
    EXPECT_EQ(index, 13);
    EXPECT_FALSE(editor().hasSelectedText());

    // An empty or missing file leaves the menu as it was.
    app.write("user/usermenu.txt", "");
    trigger("RefreshUserMenu1");
    EXPECT_EQ(outline(user), built);
    ::unlink(app.file("user/usermenu.txt").c_str());
    trigger("RefreshUserMenu1");
    EXPECT_EQ(outline(user), built);
    app.write("user/usermenu.txt", "Only=1\r\n");
    trigger("RefreshUserMenu1");
    EXPECT_EQ(outline(user), "Only");
}

TEST_F(UserMenus, AScriptEntryRunsItsScriptOrNamesTheMissingFile)
{
    app.write("user/usermenu.txt", kUserMenu);
    TQuorvelF& w = start();
    QAction* hello = entry(*w.menu("User1"), "Hello");
    dialogs.expectError("script file " + app.file("scripts/hello.vbs") + " does not exist.");
    hello->trigger();
    app.write("scripts/hello.vbs", "editor.SelText = \"hi\"\r\n");
    editorHolds("", false);
    hello->trigger();
    EXPECT_EQ(editorBytes(), "hi");
}

// A drop of the program's own drag, as the button gets it.
bool drop(QWidget& target, const std::string& source, const std::string& path)
{
    std::unique_ptr<QMimeData> data(DragData::Make(source, path));
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &dropped);
    return dropped.isAccepted();
}

QStringList captions(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << a->text();
    return out;
}

class Favourites : public UserMenus {
protected:
    Favourites()
    {
        TUserMenus::openUrl = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
    }
    ~Favourites() override { TUserMenus::openUrl = saved_; }
    QStringList opened;
    std::string appNoSlash = app.path().substr(0, app.path().size() - 1);

private:
    std::function<bool(const QUrl&)> saved_ = TUserMenus::openUrl;
};

TEST_F(Favourites, FilesOpenWithTheDesktopAndAreAddedFromTheFileList)
{
    app.write("page.htm", "");
    app.write("plain.txt", "");
    app.write("user/helpfiles.txt",
        "page=" + app.file("page.htm") + "\r\n" + app.file("plain.txt") + "\r\ngone=" + app.file("missing.htm")
            + "\r\n");
    TQuorvelF& w = start();
    QMenu& menu = *w.menu("helppopmenu");
    EXPECT_EQ(captions(menu), (QStringList { "page", QString::fromStdString(app.file("plain.txt")), "gone" }));
    for (QAction* a : menu.actions())
        a->trigger();
    EXPECT_EQ(opened,
        (QStringList { QString::fromStdString(app.file("page.htm")), QString::fromStdString(app.file("plain.txt")) }));

    TUserMenus& user = libs().userMenus;
    EXPECT_FALSE(drop(*user.ToolButton5, "scriptbox", app.file("other.vbs")));
    EXPECT_TRUE(drop(*user.ToolButton5, "filebox", app.file("work/index.htm")));
    EXPECT_EQ(user.favouriteFiles.back(), "index=" + app.file("work/index.htm"));
    EXPECT_EQ(captions(menu).back(), "index");
    stop();
    EXPECT_EQ(app.read("user/helpfiles.txt"),
        "page=" + app.file("page.htm") + "\r\n" + app.file("plain.txt") + "\r\ngone=" + app.file("missing.htm")
            + "\r\nindex=" + app.file("work/index.htm") + "\r\n");
}

// A list that changed is written in its own line-break style.
TEST_F(Favourites, AChangedListKeepsItsLineBreaks)
{
    const std::string cases[][2] = {
        { "a=/a.htm\nb=/b.htm\n", "a=/a.htm\nb=/b.htm\nindex=%\n" },
        { "a=/a.htm\rb=/b.htm", "a=/a.htm\rb=/b.htm\rindex=%" },
        { "a=/a.htm\r\nb=/b.htm\n", "a=/a.htm\r\nb=/b.htm\r\nindex=%\r\n" },
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        app.write("user/helpfiles.txt", before);
        start();
        ASSERT_TRUE(drop(*libs().userMenus.ToolButton5, "filebox", app.file("work/index.htm")));
        stop();
        std::string expected = after;
        expected.replace(expected.find('%'), 1, app.file("work/index.htm"));
        EXPECT_EQ(app.read("user/helpfiles.txt"), expected);
    }
}

TEST_F(Favourites, FoldersInsideTheApplicationFolderAreKeptRelativeToIt)
{
    app.mkdir("scripts");
    app.mkdir("odd%name");
    const std::string sibling = appNoSlash + "-sibling";
    std::filesystem::create_directory(sibling);
    TQuorvelF& w = start();
    TUserMenus& user = libs().userMenus;
    EXPECT_FALSE(drop(*user.btnfolders, "filebox", app.file("scripts")));
    EXPECT_TRUE(drop(*user.btnfolders, "DirectoryListBox1", app.file("scripts")));
    EXPECT_TRUE(drop(*user.btnfolders, "DirectoryListBox1", sibling));
    EXPECT_TRUE(drop(*user.btnfolders, "DirectoryListBox1", app.file("odd%name")));
    user.favouriteFolders.push_back("%");
    user.favouriteFolders.push_back(app.file("scripts"));
    user.favouriteFolders.push_back("gone=" + app.file("gone"));
    user.BuildFavouriteFoldersMenu();
    const std::string siblingName = sibling.substr(sibling.rfind('/') + 1);
    EXPECT_EQ(user.favouriteFolders,
        (std::vector<std::string> { "scripts=%/scripts", siblingName + "=" + sibling, "odd%name=%/odd%name", "%",
            app.file("scripts"), "gone=" + app.file("gone") }));

    const std::string shown[] = { app.file("scripts"), sibling, app.file("odd%name"), appNoSlash, app.file("scripts") };
    QMenu& menu = *w.menu("dirspopmenu");
    ASSERT_EQ(menu.actions().size(), 6);
    for (int i = 0; i < 5; ++i) {
        w.filePanel->DirectoryListBox1->setDirectory("/");
        menu.actions()[i]->trigger();
        EXPECT_EQ(w.filePanel->DirectoryListBox1->Directory(), shown[i]) << i;
    }
    dialogs.expectError("Folder " + app.file("gone") + " does not exist");
    menu.actions()[5]->trigger();
    EXPECT_EQ(w.filePanel->DirectoryListBox1->Directory(), app.file("scripts"));

    trigger("btnfolders");
    EXPECT_EQ(w.filePanel->DirectoryListBox1->Directory(), appNoSlash);
    std::filesystem::remove(sibling);
}

TEST_F(Favourites, TheKeyEditorDropsLinesWithoutAPath)
{
    app.write("user/helpfiles.txt", "a=/a.htm\r\n");
    app.write("user/userdirs.txt", "d=/tmp\r\n");
    TQuorvelF& w = start();
    dialogs.expectModal(
        "Edit User Help Menu",
        [](QDialog& d) {
            auto& keys = dynamic_cast<TKeyEditorF&>(d);
            EXPECT_EQ(keys.editor->textBytes(), "a=/a.htm\r\n");
            keys.editor->setTextBytes("a=/a.htm\nno path here\n\nb=/b.htm\n");
            keys.vopSlimButton1->click();
            EXPECT_EQ(keys.result(), QDialog::Accepted);
        },
        true);
    trigger("Edit2");
    EXPECT_EQ(libs().userMenus.favouriteFiles, (std::vector<std::string> { "a=/a.htm", "b=/b.htm" }));
    EXPECT_EQ(captions(*w.menu("helppopmenu")), (QStringList { "a", "b" }));

    dialogs.expectModal(
        "Edit User Dirs Menu", [](QDialog& d) { dynamic_cast<TKeyEditorF&>(d).editor->setTextBytes("x=/x"); }, false);
    trigger("Edit3");
    EXPECT_EQ(libs().userMenus.favouriteFolders, std::vector<std::string> { "d=/tmp" });
}

TEST_F(Favourites, HelpIsThePagePlacedInTheApplicationFolder)
{
    start();
    std::vector<std::string> shown;
    libs().userMenus.links.showHelp = [&](const std::string& page) { shown.push_back(page); };
    dialogs.expectError("Cannot open help file " + app.file("Quorvel.html"));
    trigger("Contents1");
    app.write("Quorvel.html", "<h1>Quorvel 6</h1>");
    trigger("Contents1");
    trigger("ToolButton5");
    EXPECT_EQ(shown, (std::vector<std::string> { app.file("Quorvel.html"), app.file("Quorvel.html") }));
}

} // namespace

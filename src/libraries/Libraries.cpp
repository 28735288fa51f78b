/*
 * Ties the code library, the colour box and the user menus to one workbench. It loads the user
 * lists at start and saves three of them at exit.
 */
#include "libraries/Libraries.h"

#include "base/Workbench.h"

namespace {

const char* const kFoldersFile = "user/userdirs.txt";
const char* const kFilesFile = "user/helpfiles.txt";
const char* const kCopyFile = "user/copybox.txt";

} // namespace

TLibraries::TLibraries(Workbench& workbench)
    : code(workbench)
    , colours(workbench)
    , userMenus(workbench)
    , w_(workbench)
    , lists_(workbench)
{
}

void TLibraries::FormCreate()
{
    // The code library, the user menu and the colours load inside runCommand; the favourites and
    // the copy box load directly.
    w_.runCommand([this] { code.loadLibrary(); });
    // Each favourites list is set before its menu is built from it.
    userMenus.favouriteFolders = lists_.load(kFoldersFile);
    userMenus.BuildFavouriteFoldersMenu();
    code.setCopyLines(lists_.load(kCopyFile));
    userMenus.favouriteFiles = lists_.load(kFilesFile);
    userMenus.BuildFavouriteFilesMenu();
    w_.runCommand([this] { userMenus.LoadUserMenu(); });
    w_.runCommand([this] { colours.loadColors(); });
}

void TLibraries::FormDestroy()
{
    lists_.save(kFoldersFile, userMenus.favouriteFolders);
    lists_.save(kFilesFile, userMenus.favouriteFiles);
    lists_.save(kCopyFile, code.copyLines());
}

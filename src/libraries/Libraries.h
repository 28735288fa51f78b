#pragma once
// The user libraries: the code fragments with the copy box, the colour box and
// picker, the user menu and the favourites. Read from the user folder at
// start; the copy box and the favourites are written back at exit.
#include "base/UserLists.h"
#include "libraries/CodeLibrary.h"
#include "libraries/ColourBox.h"
#include "libraries/UserMenus.h"

class Workbench;

class TLibraries {
public:
    explicit TLibraries(Workbench& workbench);

    // Start-up: the library, the favourites, the copy box, the user menu and the colours.
    void FormCreate();
    // Exit: the favourite folders, the favourite files and the copy box, each
    // reported on its own when it cannot be written.
    void FormDestroy();

    TCodeLibrary code;
    TColourBox colours;
    TUserMenus userMenus;

private:
    Workbench& w_;
    TUserListFiles lists_;
};

#pragma once
#include <string>

// Where the program keeps its settings and user data, ending in "/".
//  - QUORVEL_APPDIR, when set, wins;
//  - the executable's folder, when it is a complete application folder (it has
//    a "user" folder) that we may write to: the build tree or a portable copy;
//  - otherwise $XDG_DATA_HOME/quorvel6/ (~/.local/share/quorvel6/), filled on
//    first use from the installed defaults in <prefix>/share/quorvel6/.
std::string DetermineAppFolder(const std::string& executablePath);

// Copies the default data tree into a new application folder; files already
// there are kept.
void SeedAppFolder(const std::string& defaults, const std::string& appFolder);

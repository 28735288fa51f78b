#include "base/UserLists.h"

#include "base/Workbench.h"
#include "base/vopStrings.h"

TUserListFiles::TUserListFiles(Workbench& workbench)
    : w_(workbench)
{
}

std::vector<std::string> TUserListFiles::load(const std::string& relative)
{
    std::vector<std::string> lines;
    unread_.insert(relative);
    w_.runCommand([&] {
        lines = vopStrings::LoadLines(w_.userPath(relative));
        unread_.erase(relative);
    });
    return lines;
}

void TUserListFiles::save(const std::string& relative, const std::vector<std::string>& lines)
{
    if (!unread_.contains(relative))
        w_.runCommand([&] { vopStrings::SaveLines(w_.userPath(relative), lines); });
}

#include "base/UserLists.h"

#include "base/Workbench.h"
#include "base/vopStrings.h"

#include <unistd.h>

namespace {

constexpr std::string_view kNewFileBreak = "\r\n";

// The first line break of the text; a text without one takes a new file's.
std::string lineBreakOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return std::string(kNewFileBreak);
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return "\r\n";
    return std::string(1, text[at]);
}

} // namespace

TUserListFiles::TUserListFiles(Workbench& workbench)
    : w_(workbench)
{
}

std::vector<std::string> TUserListFiles::load(const std::string& relative)
{
    Loaded file;
    file.lineBreak = kNewFileBreak;
    unread_.insert(relative);
    w_.runCommand([&] {
        const std::string path = w_.userPath(relative);
        file.existed = ::access(path.c_str(), F_OK) == 0;
        if (file.existed) {
            const std::string text = vopStrings::ReadFileText(path);
            file.lines = vopStrings::SplitLines(text);
            file.lineBreak = lineBreakOf(text);
            file.finalBreak = text.empty() || text.back() == '\r' || text.back() == '\n';
        }
        unread_.erase(relative);
    });
    loaded_[relative] = file;
    return file.lines;
}

void TUserListFiles::save(const std::string& relative, const std::vector<std::string>& lines)
{
    if (unread_.contains(relative))
        return;
    Loaded& file = loaded_[relative];
    if (file.existed && file.lines == lines)
        return;
    if (file.lineBreak.empty())
        file.lineBreak = kNewFileBreak;
    w_.runCommand([&] {
        vopStrings::WriteFileText(w_.userPath(relative), vopStrings::JoinLines(lines, file.lineBreak, file.finalBreak));
        file.lines = lines;
        file.existed = true;
    });
}

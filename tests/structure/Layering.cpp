#include "Layering.h"

#include <fstream>
#include <regex>

namespace layering {

namespace {

enum Floor { Platform, Base, Subsystem, Shell };

Floor floorOf(const std::string& folder)
{
    if (folder == "platform")
        return Platform;
    if (folder == "base")
        return Base;
    if (folder == "shell")
        return Shell;
    return Subsystem;
}

// May a file in `from` include a header of `to` (both top folders under the root)?
bool allowed(const std::string& from, const std::string& to)
{
    if (from == to)
        return true;
    const Floor f = floorOf(from), t = floorOf(to);
    if (f == Shell)
        return true;
    return t < f && t != Subsystem;
}

std::vector<std::string> includesOf(const std::filesystem::path& file)
{
    static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, quoted))
            found.push_back(m[1]);
    return found;
}

} // namespace

std::vector<std::string> violations(const std::filesystem::path& sourceRoot)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const auto relative = entry.path().lexically_relative(sourceRoot);
        const std::string from = relative.begin()->string();
        for (const std::string& header : includesOf(entry.path())) {
            const auto slash = header.find('/');
            if (slash == std::string::npos)
                continue; // beside the file
            const std::string to = header.substr(0, slash);
            if (!allowed(from, to))
                out.push_back(relative.generic_string() + ": " + header);
        }
    }
    return out;
}

} // namespace layering

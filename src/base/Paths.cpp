#include "base/Paths.h"

#include <sys/stat.h>

namespace paths {

namespace {

std::size_t afterLastDelimiter(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

std::string ExtractFileDrive(std::string_view)
{
    return {};
}

std::string ExtractFilePath(std::string_view path)
{
    return std::string(path.substr(0, afterLastDelimiter(path)));
}

std::string ExtractFileDir(std::string_view path)
{
    std::size_t end = afterLastDelimiter(path);
    if (end > 1 && path[end - 2] != '/')
        --end;
    return std::string(path.substr(0, end));
}

std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(afterLastDelimiter(path)));
}

std::string ExtractFileExt(std::string_view path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < afterLastDelimiter(path))
        return {};
    return std::string(path.substr(dot));
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsFile(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace paths

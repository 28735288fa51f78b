#include "scripting/PathParts.h"

namespace pathparts {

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

} // namespace pathparts

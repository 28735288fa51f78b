#pragma once
// Paths as the program takes them apart. "/" is the only delimiter and there
// are no drives, so the drive part of a path is always empty. A "file path" is
// a folder with its final delimiter; a "file dir" is the folder without it.
#include <string>
#include <string_view>

class QString;

namespace paths {

std::string ExtractFileDrive(std::string_view path);
// Everything up to and including the last delimiter: the folder with its "/".
std::string ExtractFilePath(std::string_view path);
// The folder without its final delimiter, unless that delimiter follows
// another one or is the whole path ("/" stays "/").
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);
// From the last full stop after the last delimiter, the stop included.
std::string ExtractFileExt(std::string_view path);
// The folder and the name joined with exactly one "/".
std::string JoinPath(const std::string& folder, const std::string& name);
// An existing regular file (or a link to one).
bool IsFile(const std::string& path);

// Paths are bytes; Qt shows them in the file system's encoding.
QString PathToQString(const std::string& path);
std::string QStringToPath(const QString& path);

} // namespace paths

using paths::PathToQString;
using paths::QStringToPath;

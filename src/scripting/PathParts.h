#pragma once
// The parts of a path as scripts take it apart. "/" is the only delimiter and
// there are no drives, so the drive part of a path is always empty.
#include <string>
#include <string_view>

namespace pathparts {

std::string ExtractFileDrive(std::string_view path);
// Everything up to and including the last delimiter.
std::string ExtractFilePath(std::string_view path);
// ExtractFilePath without its final delimiter, unless that delimiter follows
// another one or is the whole path ("/" stays "/").
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);
// From the last full stop after the last delimiter, the stop included.
std::string ExtractFileExt(std::string_view path);

} // namespace pathparts

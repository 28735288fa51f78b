#pragma once
// The include rules of the floors: src/platform includes only src/platform;
// src/base adds itself; a subsystem adds its own folder; src/shell composes
// them all. A quoted include names its folder first ("base/Paths.h").
#include <filesystem>
#include <string>
#include <vector>

namespace layering {

// Every include under `sourceRoot` that reaches a folder its file may not
// use, as "file: folder/header".
std::vector<std::string> violations(const std::filesystem::path& sourceRoot);

} // namespace layering

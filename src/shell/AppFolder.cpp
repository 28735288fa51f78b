/*
 * Decides where the program keeps its data and fills a new folder from the installed defaults. An
 * explicit environment setting wins, and a writable executable folder that has a "user" subfolder
 * comes next. Otherwise a per-user data folder is used, seeded from the installed share folder
 * only the first time it is created. Filesystem errors are collected in error codes and never
 * thrown.
 */
#include "shell/AppFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string p)
{
    if (p.empty() || p.back() != '/')
        p += '/';
    return p;
}

std::string userDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, so the path built here is always absolute.
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the folder falls back under /tmp.
    return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

} // namespace

void SeedAppFolder(const std::string& defaults, const std::string& appFolder)
{
    std::error_code ec;
    fs::create_directories(appFolder, ec);
    if (defaults.empty() || !fs::is_directory(defaults, ec))
        return;
    // skip_existing keeps files the user already has; copy errors are swallowed in ec.
    fs::copy(defaults, appFolder, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
}

std::string DetermineAppFolder(const std::string& executablePath)
{
    if (const char* forced = std::getenv("QUORVEL_APPDIR"); forced && *forced) {
        std::error_code ec;
        fs::create_directories(forced, ec);
        return withSlash(fs::absolute(forced, ec).lexically_normal().string());
    }
    std::error_code ec;
    fs::path exeDir = fs::absolute(executablePath, ec).parent_path();
    // The executable's folder is used only when it has a "user" subfolder and can be written to.
    if (fs::is_directory(exeDir / "user", ec) && ::access(exeDir.c_str(), W_OK) == 0)
        return withSlash(exeDir.string());

    const std::string folder = withSlash(userDataHome() + "/quorvel6");
    // Seeding happens only when the folder does not exist yet, so later changes to the installed
    // defaults are not copied over.
    if (!fs::exists(folder, ec)) {
        fs::path installed = exeDir.parent_path() / "share" / "quorvel6";
        SeedAppFolder(installed.string(), folder);
    }
    // The "user" subfolder is created even when seeding failed or had nothing to copy.
    fs::create_directories(fs::path(folder) / "user", ec);
    return folder;
}

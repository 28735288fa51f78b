#include "filetools/ZipperCommands.h"

#include "base/Paths.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"

#include <sys/stat.h>

namespace zipper {

namespace {

bool fileExists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

std::string ZipperFileName(const std::string& page)
{
    return page + "zip";
}

std::string EnglishPageName(const std::string& page)
{
    return paths::ExtractFilePath(page) + "eng_" + paths::ExtractFileName(page);
}

std::string EnglishZipperName(const std::string& page)
{
    return EnglishPageName(page) + "zip";
}

bool TZipperCommands::hasExtension(const std::string& page)
{
    if (!vopStrings::ExtractFileExt(page).empty())
        return true;
    dialogs_.showMessage("Selected file does not have an extension");
    return false;
}

std::string TZipperCommands::ExtractZIPs(const std::string& file) const
{
    return vopStrings::ExtractZipBlocks(vopStrings::ReadFileText(file));
}

bool TZipperCommands::CreateZIPPER(const std::string& page)
{
    if (!hasExtension(page))
        return false;
    const std::string blocks = vopStrings::ExtractZipBlocks(vopStrings::ReadFileText(page));
    const std::string zipperFile = ZipperFileName(page);
    if (fileExists(zipperFile)
        && dialogs_.confirm("Do you want to overwrite the existing " + zipperFile + "?") == DialogAnswer::No)
        return false;
    vopStrings::WriteFileText(zipperFile, blocks);
    return true;
}

bool TZipperCommands::UpdateFromZipper(const std::string& page)
{
    if (!hasExtension(page))
        return false;
    const std::string zipperFile = ZipperFileName(page);
    if (!fileExists(zipperFile)) {
        dialogs_.showMessage("The zipper file " + zipperFile + " does not exist");
        return false;
    }
    const std::string zips = vopStrings::ReadFileText(zipperFile);
    const std::string text = vopStrings::ReadFileText(page);
    vopStrings::WriteFileText(page, vopStrings::MergeZipBlocks(text, zips));
    return true;
}

bool TZipperCommands::CreateEngVersion(const std::string& page)
{
    if (!hasExtension(page))
        return false;
    const std::string englishZipper = EnglishZipperName(page);
    if (!fileExists(englishZipper)) {
        dialogs_.showMessage("The english zipper file " + englishZipper + " does not exist");
        return false;
    }
    const std::string zips = vopStrings::ReadFileText(englishZipper);
    const std::string merged = vopStrings::MergeZipBlocks(vopStrings::ReadFileText(page), zips);
    const std::string englishPage = EnglishPageName(page);
    if (fileExists(englishPage) && dialogs_.confirm("Overwrite existing " + englishPage + "?") == DialogAnswer::No)
        return false;
    vopStrings::WriteFileText(englishPage, merged);
    return true;
}

} // namespace zipper

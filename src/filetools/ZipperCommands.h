#pragma once
// The file-list commands that collect a page's zip blocks into a zipper file and
// merge them back, into the page or into an English copy. No widgets: the file
// panel passes the selected file and re-reads its folder when one was written.
#include <string>

class UserDialogs;

namespace zipper {

// "/site/index.htm" gives "/site/index.htmzip".
std::string ZipperFileName(const std::string& page);
// "/site/eng_index.htmzip" and "/site/eng_index.htm".
std::string EnglishZipperName(const std::string& page);
std::string EnglishPageName(const std::string& page);

class TZipperCommands {
public:
    explicit TZipperCommands(UserDialogs& dialogs)
        : dialogs_(dialogs)
    {
    }

    // The zip blocks of the file, for the editor.
    std::string ExtractZIPs(const std::string& file) const;
    // Each returns true when it wrote a file. Read and write failures throw
    // QuorvelError before anything is written (writes replace files whole).
    bool CreateZIPPER(const std::string& page);
    bool UpdateFromZipper(const std::string& page);
    bool CreateEngVersion(const std::string& page);

private:
    bool hasExtension(const std::string& page);
    UserDialogs& dialogs_;
};

} // namespace zipper

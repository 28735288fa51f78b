#pragma once
// The user's lists in the user folder (favourites, the copy box, extensions...):
// read at start, written at exit, as their bytes. A list whose file exists but
// could not be read is never written back, since that would lose what it holds.
#include <set>
#include <string>
#include <vector>

class Workbench;

class TUserListFiles {
public:
    explicit TUserListFiles(Workbench& workbench);

    // The lines of the file (relative to the application folder); a missing
    // file gives none. One that cannot be read is reported and gives none.
    std::vector<std::string> load(const std::string& relative);
    // Writes the lines, CR LF after each; a failure is reported.
    void save(const std::string& relative, const std::vector<std::string>& lines);

private:
    Workbench& w_;
    std::set<std::string> unread_;
};

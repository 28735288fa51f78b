#pragma once
// The user's lists in the user folder (favourites, the copy box, extensions...):
// read at start, written at exit, as their bytes. A list whose file exists but
// could not be read is never written back, since that would lose what it holds;
// one whose lines did not change is not written at all, so that a file kept
// under version control stays as it is.
#include <map>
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
    // Writes the lines when they differ from those loaded or the file was
    // missing, with the file's own line break after each (CR LF for a new
    // file); a failure is reported.
    void save(const std::string& relative, const std::vector<std::string>& lines);

private:
    struct Loaded {
        std::vector<std::string> lines;
        std::string lineBreak;
        bool finalBreak = true;
        bool existed = false;
    };
    Workbench& w_;
    std::set<std::string> unread_;
    std::map<std::string, Loaded> loaded_;
};

#pragma once
// One search or replacement over a folder tree, run beside the user-interface
// thread: one thread walks the tree, others read and search the files it
// meets, in the order of the walk. The window asks for the progress as often
// as it likes and never waits for the run.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace foldersearch {

// Every occurrence of `sought` replaced, left to right; the search goes on after
// the text just put in, so a replacement is never searched again. Without
// caseSensitive, bytes match through the fixed case table.
// `count`, when given, receives the number of replacements.
std::string ReplaceAllOccurrences(std::string_view text, std::string_view sought, std::string_view replacement,
    bool caseSensitive, std::size_t* count = nullptr);

// The same replacement told as a change of one span: from the first
// occurrence to the end of the last, and what takes its place.
struct ReplacedSpan {
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t count = 0; // occurrences replaced; none: nothing to change
    std::string bytes;
};
ReplacedSpan ReplaceOccurrences(
    std::string_view text, std::string_view sought, std::string_view replacement, bool caseSensitive);

// The files open in the editor now, kept up to date by the window while runs
// read it: a file opened during a run is never written behind its document.
class OpenPaths {
public:
    void assign(std::vector<std::string> paths);
    // Waits for the writes under way: the file is read after them or never written.
    void add(const std::string& path);
    // Runs `write` unless the path is open; the list cannot change meanwhile,
    // while other writes go on.
    bool writeUnlessOpen(const std::string& path, const std::function<void()>& write) const;

private:
    mutable std::shared_mutex mutex_;
    std::vector<std::string> paths_;
};

struct FolderJob {
    std::string root; // where the walk starts
    std::string extensions; // the files that take part (the extension list's rule)
    std::string searchText;
    std::string replaceText;
    bool replace = false; // rewrite the files that hold the text
    bool caseSensitive = false; // for the replacement only: a file takes part whatever the case
    // Files open in the editor: the walk passes them over, their documents
    // are the window's to change.
    std::vector<std::string> openFiles;
    // Checked again just before each write; none: only openFiles count.
    std::shared_ptr<const OpenPaths> openNow;
};

struct FolderProgress {
    std::size_t filesFound = 0; // files of the listed extensions met by the walk so far
    std::size_t filesDone = 0;
    bool walkDone = false;
    std::string currentPath; // the file last taken in hand
    // Files that hold the text (rewritten, for a replacement) since the last
    // look, in the order of the walk.
    std::vector<std::string> found;
    // Files that hold the text but were opened in the editor before they were
    // written: left as they are on disk, for their documents to change.
    std::vector<std::string> leftToDocuments;
};

struct FolderOutcome {
    bool cancelled = false;
    std::size_t filesFound = 0;
    std::size_t filesDone = 0;
    std::size_t rewritten = 0;
    std::size_t replacements = 0;
    std::size_t filesChanged = 0; // rewritten with at least one replacement
    // A search skips the files it cannot read and names them here.
    std::vector<std::string> unreadable;
    // A replacement stops at a file it cannot read or write: the file and why.
    std::string failedPath;
    std::string failure;
};

class TFolderRun {
public:
    explicit TFolderRun(FolderJob job, unsigned scanners = defaultScanners());
    // Cancels a run still going and waits for the files in hand.
    ~TFolderRun();
    TFolderRun(const TFolderRun&) = delete;
    TFolderRun& operator=(const TFolderRun&) = delete;

    // Stops the run after the files in hand: each file is either rewritten
    // whole or left untouched.
    void cancel();
    bool finished() const { return running_.load() == 0; }
    void wait();
    // What happened since the last look.
    FolderProgress takeProgress();
    // Complete once finished().
    FolderOutcome outcome() const;

    static unsigned defaultScanners();

private:
    enum class State : unsigned char { Pending, Missed, Found, Skipped, LeftToDocument };
    void walkTree();
    void walkFiles();
    void scanFiles();
    State scanOne(const std::string& path, std::string& buffer);
    void fail(const std::string& path, const std::string& why);
    bool isOpen(const std::string& path) const;

    const FolderJob job_;
    std::atomic<bool> stop_ { false };
    std::atomic<unsigned> running_ { 0 };

    mutable std::mutex mutex_;
    std::condition_variable more_; // a file was met or the walk ended
    std::vector<std::string> files_;
    std::vector<State> states_;
    std::size_t next_ = 0; // the next file to take
    std::size_t flushed_ = 0; // files before this one were reported
    std::size_t done_ = 0;
    bool walkDone_ = false;
    bool cancelled_ = false;
    std::string current_;
    std::vector<std::string> unreadable_;
    std::string failedPath_, failure_;
    std::size_t replacements_ = 0;
    std::size_t filesChanged_ = 0;

    std::vector<std::thread> threads_;
};

} // namespace foldersearch

#include "foldersearch/FolderRun.h"

#include "base/vopStrings.h"
#include "platform/text/ByteSearch.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace foldersearch {

namespace {

// Calls `found` with the position of each occurrence, left to right, each
// search going on after the occurrence.
template <typename Found>
void forEachOccurrence(std::string_view text, std::string_view sought, bool caseSensitive, Found found)
{
    for (std::size_t from = 0;;) {
        const std::size_t at = textcase::FindBytes(sought, text, from, !caseSensitive);
        if (at == std::string_view::npos)
            return;
        found(at);
        from = at + sought.size();
    }
}

} // namespace

std::string ReplaceAllOccurrences(std::string_view text, std::string_view sought, std::string_view replacement,
    bool caseSensitive, std::size_t* count)
{
    std::string out;
    std::size_t from = 0, n = 0;
    forEachOccurrence(text, sought, caseSensitive, [&](std::size_t at) {
        if (out.empty())
            out.reserve(text.size() + replacement.size());
        out.append(text.substr(from, at - from)).append(replacement);
        from = at + sought.size();
        ++n;
    });
    out.append(text.substr(from));
    if (count)
        *count = n;
    return out;
}

ReplacedSpan ReplaceOccurrences(
    std::string_view text, std::string_view sought, std::string_view replacement, bool caseSensitive)
{
    ReplacedSpan span;
    forEachOccurrence(text, sought, caseSensitive, [&](std::size_t at) {
        if (span.count++ == 0)
            span.from = at;
        else
            span.bytes.append(text.substr(span.to, at - span.to));
        span.bytes.append(replacement);
        span.to = at + sought.size();
    });
    return span;
}

namespace {

// The run's threads yield the processor to the window's whenever both want
// it, so that the window answers at once even on a busy machine.
constexpr int kBackgroundNiceness = 10;

void runInBackground()
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNiceness);
}

} // namespace

unsigned TFolderRun::defaultScanners()
{
    // Reading and searching take the time; the walk waits on the disk mostly.
    constexpr unsigned kMostScanners = 4;
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostScanners);
}

TFolderRun::TFolderRun(FolderJob job, unsigned scanners)
    : job_(std::move(job))
{
    scanners = std::max(scanners, 1u);
    running_ = scanners + 1;
    threads_.emplace_back([this] {
        runInBackground();
        walkTree();
    });
    for (unsigned i = 0; i < scanners; ++i)
        threads_.emplace_back([this] {
            runInBackground();
            scanFiles();
        });
}

TFolderRun::~TFolderRun()
{
    cancel();
    wait();
}

void OpenPaths::assign(std::vector<std::string> paths)
{
    std::lock_guard lock(mutex_);
    paths_ = std::move(paths);
}

void OpenPaths::add(const std::string& path)
{
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
}

bool OpenPaths::writeUnlessOpen(const std::string& path, const std::function<void()>& write) const
{
    std::shared_lock lock(mutex_);
    if (std::find(paths_.begin(), paths_.end(), path) != paths_.end())
        return false;
    write();
    return true;
}

void TFolderRun::cancel()
{
    if (finished())
        return;
    {
        // Under the lock, so that no scanner misses it between its look and its wait.
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        stop_ = true;
    }
    more_.notify_all();
}

void TFolderRun::wait()
{
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
}

void TFolderRun::walkTree()
{
    try {
        walkFiles();
    } catch (const std::exception& e) {
        // Out of memory on a huge tree: what was met is still searched.
        fail(job_.root, e.what());
    }
    {
        std::lock_guard lock(mutex_);
        walkDone_ = true;
    }
    more_.notify_all();
    --running_;
}

void TFolderRun::walkFiles()
{
    const vopStrings::ExtensionFilter filter(job_.extensions);
    vopStrings::ForEachFile(job_.root, [this, &filter](const std::string& path) {
        if (stop_)
            return false;
        if (filter.keeps(path) && !isOpen(path)) {
            {
                std::lock_guard lock(mutex_);
                files_.push_back(path);
                states_.push_back(State::Pending);
            }
            more_.notify_one();
        }
        return true;
    });
}

bool TFolderRun::isOpen(const std::string& path) const
{
    return std::any_of(
        job_.openFiles.begin(), job_.openFiles.end(), [&path](const std::string& open) { return open == path; });
}

void TFolderRun::scanFiles()
{
    std::string buffer; // used again for file after file
    for (;;) {
        std::size_t index;
        std::string path;
        {
            std::unique_lock lock(mutex_);
            more_.wait(lock, [this] { return stop_ || next_ < files_.size() || walkDone_; });
            if (stop_ || next_ >= files_.size())
                break;
            index = next_++;
            path = files_[index];
            current_ = path;
        }
        const State state = scanOne(path, buffer);
        std::lock_guard lock(mutex_);
        states_[index] = state;
        ++done_;
    }
    --running_;
}

TFolderRun::State TFolderRun::scanOne(const std::string& path, std::string& buffer)
{
    // An empty text is in no file: there is nothing to read.
    if (job_.searchText.empty())
        return State::Missed;
    try {
        vopStrings::ReadFileInto(path, buffer);
    } catch (const std::exception& e) {
        if (job_.replace) {
            fail(path, e.what());
        } else {
            std::lock_guard lock(mutex_);
            unreadable_.push_back(path);
        }
        return State::Skipped;
    }
    if (vopStrings::FindFromNoCase(job_.searchText, buffer, 1) == 0)
        return State::Missed;
    if (!job_.replace)
        return State::Found;
    // A file that holds the text in another case only is written back as it
    // was when the replacement must match case: it counts as rewritten.
    std::size_t count = 0;
    try {
        const std::string replaced
            = ReplaceAllOccurrences(buffer, job_.searchText, job_.replaceText, job_.caseSensitive, &count);
        const auto write = [&] { vopStrings::WriteFileText(path, replaced); };
        if (job_.openNow && !job_.openNow->writeUnlessOpen(path, write))
            return State::LeftToDocument;
        if (!job_.openNow)
            write();
    } catch (const std::exception& e) {
        fail(path, e.what());
        return State::Skipped;
    }
    std::lock_guard lock(mutex_);
    replacements_ += count;
    filesChanged_ += count > 0 ? 1 : 0;
    return State::Found;
}

void TFolderRun::fail(const std::string& path, const std::string& why)
{
    {
        std::lock_guard lock(mutex_);
        if (failure_.empty()) {
            failedPath_ = path;
            failure_ = why;
        }
        stop_ = true;
    }
    more_.notify_all();
}

FolderProgress TFolderRun::takeProgress()
{
    FolderProgress p;
    std::lock_guard lock(mutex_);
    // Files are reported in the order of the walk: a file done early waits
    // for the ones before it.
    const auto report = [&] {
        if (states_[flushed_] == State::Found)
            p.found.push_back(files_[flushed_]);
        else if (states_[flushed_] == State::LeftToDocument)
            p.leftToDocuments.push_back(files_[flushed_]);
        ++flushed_;
    };
    while (flushed_ < states_.size() && states_[flushed_] != State::Pending)
        report();
    // A stopped run leaves files untaken; the ones done behind them count too.
    if (finished()) {
        while (flushed_ < states_.size())
            report();
    }
    p.filesFound = files_.size();
    p.filesDone = done_;
    p.walkDone = walkDone_;
    p.currentPath = current_;
    return p;
}

FolderOutcome TFolderRun::outcome() const
{
    std::lock_guard lock(mutex_);
    FolderOutcome o;
    o.cancelled = cancelled_;
    o.filesFound = files_.size();
    o.filesDone = done_;
    o.rewritten = job_.replace ? std::size_t(std::count(states_.begin(), states_.end(), State::Found)) : 0;
    o.replacements = replacements_;
    o.filesChanged = filesChanged_;
    o.unreadable = unreadable_;
    std::sort(o.unreadable.begin(), o.unreadable.end());
    o.failedPath = failedPath_;
    o.failure = failure_;
    return o;
}

} // namespace foldersearch

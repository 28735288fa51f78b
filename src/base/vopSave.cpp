// Writing a whole file so that the user never loses it: the new text is first
// made complete in a temporary file, which then either takes the file's place
// (when that keeps everything that makes the file the user's) or is copied
// into the file in place. A failure names the file and the system's reason.
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/vopStrings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vopStrings {

namespace {

// ".~qv" and six random letters and digits: short enough to fit beside a name
// of any length, hidden from the file list. The temporary file has a name only
// for the moment before it takes the file's place, or where the file system
// cannot make unnamed files; a name of this form that a killed save left is
// never removed, since nothing proves that it is not someone else's file.
constexpr std::string_view kTempPrefix = ".~qv";
constexpr std::string_view kTempRandom = "XXXXXX";
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;
// A temporary file that had to be kept because the file is half written gets
// a visible name.
constexpr std::string_view kKeptPrefix = "quorvel-unsaved-";
// The kernel's own limit of links followed in one path.
constexpr int kMaxLinkHops = 40;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kTempFileMode = 0600;
constexpr mode_t kPermissionBits = 07777;
constexpr std::size_t kErrorTextSize = 256;

class FileHandle {
public:
    explicit FileHandle(int fd = -1)
        : fd_(fd)
    {
    }
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // False when the last write-back of the file failed.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// The system's own words for an error number; strerror_r, since folder
// searches save from several threads.
std::string errorText(int error)
{
    char buffer[kErrorTextSize];
    return ::strerror_r(error, buffer, sizeof buffer);
}

QuorvelError cannotSave(const std::string& path, int error, const std::string& more = {})
{
    return QuorvelError("Cannot save " + path + ": " + errorText(error) + more);
}

// The error of the call that just failed; errno itself, unless that call
// left none.
int lastError()
{
    return errno != 0 ? errno : EIO;
}

bool writeAll(int fd, std::string_view text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The process's umask, read without changing it: folder searches save from
// several threads, and setting the mask even for a moment would race them.
// Kernels without the status line fall back to setting and restoring it.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The name a save writes: the path itself or, through a chain of symbolic
// links, the name the last one points to, which need not exist yet.
std::string followLinks(const std::string& path)
{
    std::string name = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st { };
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.c_str(), to.data(), to.size());
        if (n <= 0)
            throw cannotSave(path, n < 0 ? lastError() : ENOENT);
        to.resize(std::size_t(n));
        name = to.front() == '/' ? to : paths::ExtractFilePath(name) + to;
    }
    throw cannotSave(path, ELOOP);
}

std::string folderOf(const std::string& file)
{
    const std::string folder = paths::ExtractFileDir(file);
    return folder.empty() ? std::string(".") : folder;
}

std::string randomLetters(std::size_t count)
{
    thread_local std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<std::size_t> pick(0, kNameLetters.size() - 1);
    std::string letters(count, ' ');
    for (char& c : letters)
        c = kNameLetters[pick(generator)];
    return letters;
}

// Gives the unnamed open file a name; 0 or the error.
int linkUnnamed(int fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // Without /proc a process that may open files by handle can still do it.
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : lastError();
}

struct TempFile {
    std::string folder;
    std::string path; // empty while the file has no name
    FileHandle handle;
};

// An unnamed file in `folder` where the file system makes them, so that a save
// killed half-way leaves nothing; a named one elsewhere. 0 or the error.
int makeTempIn(const std::string& folder, dev_t device, TempFile& temp)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0)
        return lastError();
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_dev != device)
        return EXDEV;
    temp.folder = folder;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kTempFileMode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        temp.path = paths::JoinPath(folder, std::string(kTempPrefix) + std::string(kTempRandom));
        fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
    }
    if (fd < 0)
        return lastError();
    temp.handle = FileHandle(fd);
    return 0;
}

// A temporary file on the file system of `folder`: in it, or where the folder
// does not allow one, in its parent or the temporary folder when they are on
// the same file system. The folder's own error when none of them can hold a
// new file.
std::optional<TempFile> makeTemp(const std::string& folder, int& error)
{
    struct stat st { };
    error = ::stat(folder.c_str(), &st) != 0 ? lastError() : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error != 0)
        return std::nullopt;
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string places[] = { folder, folder + "/..", tmpdir && *tmpdir ? tmpdir : "/tmp" };
    for (const std::string& place : places) {
        TempFile temp;
        const int placeError = makeTempIn(place, st.st_dev, temp);
        if (placeError == 0)
            return temp;
        if (&place == &places[0])
            error = placeError;
    }
    return std::nullopt;
}

// Gives an unnamed temporary file its hidden name beside the others; 0 or the error.
int nameTemp(TempFile& temp)
{
    for (int attempt = 0; temp.path.empty() && attempt < kNameAttempts; ++attempt) {
        const std::string name
            = paths::JoinPath(temp.folder, std::string(kTempPrefix) + randomLetters(kTempRandom.size()));
        const int error = linkUnnamed(temp.handle.get(), name);
        if (error == 0)
            temp.path = name;
        else if (error != EEXIST)
            return error;
    }
    return temp.path.empty() ? EEXIST : 0;
}

// Extended attributes (access control lists among them) of `from`, given to
// the open file. False when one cannot be read or set.
bool copyAttributes(const std::string& from, int to)
{
    const ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
    if (size <= 0)
        return size == 0 || errno == ENOTSUP;
    std::string names(std::size_t(size), '\0');
    const ssize_t got = ::llistxattr(from.c_str(), names.data(), names.size());
    if (got < 0)
        return false;
    names.resize(std::size_t(got));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t length = ::lgetxattr(from.c_str(), name, nullptr, 0);
        if (length < 0)
            return false;
        std::string value(std::size_t(length), '\0');
        const ssize_t read = ::lgetxattr(from.c_str(), name, value.data(), value.size());
        if (read < 0 || ::fsetxattr(to, name, value.data(), std::size_t(read), 0) != 0)
            return false;
    }
    return true;
}

// Gives the temporary file what the old file had: owner, group, mode and
// attributes. False when something cannot be kept by replacing the old file
// with it: another name of the same file, an owner this user cannot give.
bool takesOverFrom(const std::string& target, const struct stat* old, int fd)
{
    if (!old)
        return ::fchmod(fd, kNewFileMode & ~currentUmask()) == 0;
    // The owner first: changing it clears set-user-id bits the mode brings back.
    return old->st_nlink == 1 && ::fchown(fd, old->st_uid, old->st_gid) == 0
        && ::fchmod(fd, old->st_mode & kPermissionBits) == 0 && copyAttributes(target, fd);
}

// Makes a new or renamed entry of the folder survive a power cut, as the file's
// own bytes already do. File systems that keep no folder data of their own
// cannot be synced and need not be.
int syncFolder(const std::string& file)
{
    FileHandle folder(::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return lastError();
    if (::fsync(folder.get()) == 0 || errno == EINVAL || errno == EROFS)
        return 0;
    return lastError();
}

// Keeps the complete new text after the file was left half written; its name
// goes into the error.
std::string keepTemp(const std::string& temp)
{
    const std::string kept
        = paths::ExtractFilePath(temp) + std::string(kKeptPrefix) + temp.substr(temp.size() - kTempRandom.size());
    if (::link(temp.c_str(), kept.c_str()) != 0)
        return temp;
    ::unlink(temp.c_str());
    return kept;
}

// Writes the text over the file's own bytes, when the file cannot be replaced.
// The space is claimed first, so that a disk too full fails before the file
// is touched; a write that fails after that keeps the temporary file.
void copyInPlace(const std::string& path, const std::string& target, const TempFile& temp, std::string_view text)
{
    FileHandle out(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode));
    const bool spaceClaimed = out.valid()
        && (text.empty() || ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(text.size())) == 0
            || errno == EOPNOTSUPP || errno == ENOSYS);
    if (!spaceClaimed) {
        const int error = lastError();
        ::unlink(temp.path.c_str());
        throw cannotSave(path, error);
    }
    int error = writeAll(out.get(), text) && ::ftruncate(out.get(), off_t(text.size())) == 0 ? 0 : lastError();
    if (::fsync(out.get()) != 0 && error == 0)
        error = lastError();
    if (!out.close() && error == 0)
        error = lastError();
    if (error == 0)
        error = syncFolder(target);
    if (error != 0)
        throw cannotSave(path, error, "; the new text is kept in " + keepTemp(temp.path));
    ::unlink(temp.path.c_str());
}

// Devices and pipes are written to, never replaced; a pipe nobody reads is an
// error rather than a wait for ever.
void writeToDevice(const std::string& path, const std::string& target, std::string_view text)
{
    FileHandle out(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!out.valid() || ::fcntl(out.get(), F_SETFL, 0) != 0 || !writeAll(out.get(), text) || !out.close())
        throw cannotSave(path, lastError());
}

// The complete text in a temporary file that has a name; false when the file
// cannot replace the old one and must be copied into it.
bool writeTemp(
    const std::string& path, const std::string& target, const struct stat* old, TempFile& temp, std::string_view text)
{
    int error = writeAll(temp.handle.get(), text) && ::fsync(temp.handle.get()) == 0 ? 0 : lastError();
    const bool replaces = error == 0 && takesOverFrom(target, old, temp.handle.get());
    if (error == 0)
        error = nameTemp(temp);
    if (!temp.handle.close() && error == 0)
        error = lastError();
    if (error != 0) {
        if (!temp.path.empty())
            ::unlink(temp.path.c_str());
        throw cannotSave(path, error);
    }
    return replaces;
}

} // namespace

void WriteFileText(const std::string& path, std::string_view text)
{
    const std::string target = followLinks(path);
    struct stat old { };
    errno = 0;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (!existed && errno != ENOENT)
        throw cannotSave(path, lastError());
    if (existed && S_ISDIR(old.st_mode))
        throw cannotSave(path, EISDIR);
    if (existed && ::access(target.c_str(), W_OK) != 0)
        throw cannotSave(path, lastError());
    if (existed && !S_ISREG(old.st_mode))
        return writeToDevice(path, target, text);

    int error = 0;
    std::optional<TempFile> temp = makeTemp(folderOf(target), error);
    if (!temp)
        throw cannotSave(path, error);
    if (writeTemp(path, target, existed ? &old : nullptr, *temp, text)
        && ::rename(temp->path.c_str(), target.c_str()) == 0) {
        if (const int syncError = syncFolder(target))
            throw cannotSave(path, syncError);
        return;
    }
    copyInPlace(path, target, *temp, text);
}

} // namespace vopStrings

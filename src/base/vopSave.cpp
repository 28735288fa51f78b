// Writing a whole file so that the user never loses it: the new text is first
// made complete in a temporary file, which then either takes the file's place
// (when that keeps everything that makes the file the user's) or is copied
// into the file in place.
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/vopStrings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vopStrings {

namespace {

// ".~qv" and mkstemp's six random letters and digits: short enough to fit
// beside a name of any length, hidden from the file list.
constexpr std::string_view kTempPrefix = ".~qv";
constexpr std::string_view kTempRandom = "XXXXXX";
// A temporary file that had to be kept because the file is half written gets
// a visible name, and never counts as a leftover.
constexpr std::string_view kKeptPrefix = "quorvel-unsaved-";
// A leftover this old belongs to no save still running.
constexpr time_t kLeftoverAge = 24 * 60 * 60;
// The kernel's own limit of links followed in one path.
constexpr int kMaxLinkHops = 40;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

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

QuorvelError cannotCreate(const std::string& path)
{
    return QuorvelError("Cannot create file " + path);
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
            throw cannotCreate(path);
        to.resize(std::size_t(n));
        name = to.front() == '/' ? to : paths::ExtractFilePath(name) + to;
    }
    throw cannotCreate(path);
}

std::string folderOf(const std::string& file)
{
    const std::string folder = paths::ExtractFileDir(file);
    return folder.empty() ? std::string(".") : folder;
}

bool isLeftoverName(std::string_view name)
{
    if (name.size() != kTempPrefix.size() + kTempRandom.size() || name.substr(0, kTempPrefix.size()) != kTempPrefix)
        return false;
    for (char c : name.substr(kTempPrefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Temporary files of saves that were killed, left in the folder for more than
// a day. Links and folders of that name are not ours and stay.
void removeOldLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* d = ::readdir(dir)) {
        struct stat st { };
        if (isLeftoverName(d->d_name) && ::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && now - st.st_mtime > kLeftoverAge)
            ::unlinkat(fd, d->d_name, 0);
    }
    ::closedir(dir);
}

struct TempFile {
    std::string path;
    FileHandle handle;
};

std::optional<TempFile> makeTempIn(const std::string& folder, dev_t device)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device)
        return std::nullopt;
    TempFile temp;
    temp.path = paths::JoinPath(folder, std::string(kTempPrefix) + std::string(kTempRandom));
    const int fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    temp.handle = FileHandle(fd);
    return temp;
}

// A temporary file on the file system of `folder`: in it, or where the folder
// does not allow one, in its parent or the temporary folder when they are on
// the same file system. None when none of them can hold a new file.
std::optional<TempFile> makeTemp(const std::string& folder)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string places[] = { folder, folder + "/..", tmpdir && *tmpdir ? tmpdir : "/tmp" };
    for (const std::string& place : places)
        if (auto temp = makeTempIn(place, st.st_dev))
            return temp;
    return std::nullopt;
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
void copyInPlace(const std::string& path, const std::string& target, TempFile& temp, std::string_view text)
{
    FileHandle out(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode));
    const bool spaceClaimed = out.valid()
        && (text.empty() || ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(text.size())) == 0
            || errno == EOPNOTSUPP || errno == ENOSYS);
    if (!spaceClaimed) {
        ::unlink(temp.path.c_str());
        throw cannotCreate(path);
    }
    bool ok = writeAll(out.get(), text) && ::ftruncate(out.get(), off_t(text.size())) == 0;
    ok = ::fsync(out.get()) == 0 && ok;
    ok = out.close() && ok;
    if (!ok)
        throw QuorvelError("Cannot create file " + path + "; the new text is kept in " + keepTemp(temp.path));
    ::unlink(temp.path.c_str());
}

// Devices and pipes are written to, never replaced; a pipe nobody reads is an
// error rather than a wait for ever.
void writeToDevice(const std::string& path, const std::string& target, std::string_view text)
{
    FileHandle out(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!out.valid() || ::fcntl(out.get(), F_SETFL, 0) != 0 || !writeAll(out.get(), text) || !out.close())
        throw cannotCreate(path);
}

} // namespace

void WriteFileText(const std::string& path, std::string_view text)
{
    const std::string target = followLinks(path);
    struct stat old { };
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && (S_ISDIR(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        throw cannotCreate(path);
    if (existed && !S_ISREG(old.st_mode))
        return writeToDevice(path, target, text);

    const std::string folder = folderOf(target);
    removeOldLeftovers(folder);
    std::optional<TempFile> temp = makeTemp(folder);
    if (!temp)
        throw cannotCreate(path);
    bool ok = writeAll(temp->handle.get(), text) && ::fsync(temp->handle.get()) == 0;
    const bool replaces = ok && takesOverFrom(target, existed ? &old : nullptr, temp->handle.get());
    ok = temp->handle.close() && ok;
    if (!ok) {
        ::unlink(temp->path.c_str());
        throw cannotCreate(path);
    }
    if (replaces && ::rename(temp->path.c_str(), target.c_str()) == 0)
        return;
    copyInPlace(path, target, *temp, text);
}

} // namespace vopStrings

// Saving a file: a failed save leaves the old bytes, a save keeps what makes
// the file the user's (owner, group, mode, attributes, every name it has), and
// a save killed half-way leaves nothing the user sees.
#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using vopStrings::ReadFileText;
using vopStrings::WriteFileText;

namespace {

constexpr std::size_t kLongNameBytes = 246; // room for no more than a few bytes of suffix
constexpr uid_t kSomeUser = 4321;
constexpr gid_t kSomeGroup = 4321;
constexpr uid_t kSaver = 1234;
constexpr gid_t kSaverGroup = 1234;
constexpr time_t kTwoDays = 2 * 24 * 60 * 60;

struct stat statOf(const std::string& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* d = ::readdir(dir))
            if (std::string(d->d_name) != "." && std::string(d->d_name) != "..")
                names.emplace_back(d->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> leftoversIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : namesIn(folder))
        if (name.find(".~qv") != std::string::npos)
            found.push_back(name);
    return found;
}

void setAge(const std::string& path, time_t seconds)
{
    const timespec times[2] = { { ::time(nullptr) - seconds, 0 }, { ::time(nullptr) - seconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A small file system of the test's own, so that it can be filled up; only
// root may mount one.
class ScratchFileSystem {
public:
    explicit ScratchFileSystem(const std::string& options)
    {
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~ScratchFileSystem()
    {
        if (mounted_)
            ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& path() const { return dir_.path(); }

    // Writes `name` until the file system refuses more.
    void fillSpace(const std::string& name) const
    {
        const int fd = ::open(file(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) { }
        ::close(fd);
    }
    // Creates empty files until no inode is left.
    void fillInodes() const
    {
        for (int i = 0;; ++i) {
            const int fd = ::open(file("i" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return;
            ::close(fd);
        }
    }

private:
    testsupport::TempDir dir_;
    bool mounted_ = false;
};

struct FullDiskCase {
    const char* name;
    const char* mountOptions;
    std::size_t oldSize;
    bool hardLink; // the file has a second name, "other"
    bool fillInodes;
    std::size_t spaceLeft; // bytes left free after filling the disk; npos: not filled
    std::size_t newSize;
    bool saves;
};

const FullDiskCase kFullDiskCases[] = {
    { "long name, full disk", "size=256k", 100, false, false, 0, 64 * 1024, false },
    { "long name, no inode left", "size=1m,nr_inodes=64", 100, false, true, std::string::npos, 4, false },
    { "long name with room", "size=1m", 100, false, false, std::string::npos, 64 * 1024, true },
    { "hard link, room for the new text but not twice", "size=256k", 8 * 1024, true, false, 48 * 1024, 40 * 1024,
        false },
    { "hard link with room", "size=1m", 8 * 1024, true, false, std::string::npos, 40 * 1024, true },
};

TEST(FileSave, FullFileSystemsKeepTheOldBytes)
{
    for (const FullDiskCase& c : kFullDiskCases) {
        SCOPED_TRACE(c.name);
        ScratchFileSystem fs(c.mountOptions);
        if (!fs.mounted())
            GTEST_SKIP() << "needs root to mount a small tmpfs that can be filled";
        const std::string target = fs.file(std::string(kLongNameBytes - 4, 'n') + ".htm");
        const std::string oldText(c.oldSize, 'o'), newText(c.newSize, 'N');
        ASSERT_NO_THROW(WriteFileText(target, oldText));
        if (c.hardLink) {
            ASSERT_EQ(::link(target.c_str(), fs.file("other").c_str()), 0);
        }
        if (c.spaceLeft != std::string::npos) {
            // Held back while the disk fills, then given free.
            const int reserve = ::open(fs.file("reserve").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (c.spaceLeft > 0) {
                ASSERT_EQ(::posix_fallocate(reserve, 0, off_t(c.spaceLeft)), 0);
            }
            ::close(reserve);
            fs.fillSpace("filler");
            ::unlink(fs.file("reserve").c_str());
        }
        if (c.fillInodes)
            fs.fillInodes();

        if (c.saves) {
            ASSERT_NO_THROW(WriteFileText(target, newText));
        } else {
            try {
                WriteFileText(target, newText);
                ADD_FAILURE() << "the save should fail";
            } catch (const QuorvelError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot save " + target + ": No space left on device");
            }
        }
        const std::string& expected = c.saves ? newText : oldText;
        EXPECT_TRUE(ReadFileText(target) == expected) << "the file holds " << ReadFileText(target).size() << " bytes";
        if (c.hardLink) {
            EXPECT_TRUE(ReadFileText(fs.file("other")) == expected);
        }
        EXPECT_EQ(leftoversIn(fs.path()), std::vector<std::string>());
    }
}

// What stands in the way of a save, made in the test's folder; the save is
// given `saved`.
struct FailedSaveCase {
    const char* name;
    const char* saved;
    std::vector<std::pair<const char*, const char*>> links; // name, what it points to
    const char* reason;
};

TEST(FileSave, AFailedSaveSaysWhyAndLeavesEverythingAsItWas)
{
    const FailedSaveCase cases[] = {
        { "missing folder", "missing/page.htm", {}, "No such file or directory" },
        { "a folder in the way", "sub", {}, "Is a directory" },
        { "a path under a file", "old.txt/page.htm", {}, "Not a directory" },
        { "a link loop", "a.htm", { { "a.htm", "b.htm" }, { "b.htm", "a.htm" } }, "Too many levels of symbolic links" },
        { "a folder link loop", "loop/page.htm", { { "loop", "loop" } }, "Too many levels of symbolic links" },
        { "a link into a file", "into.htm", { { "into.htm", "old.txt/page.htm" } }, "Not a directory" },
    };
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        dir.write("old.txt", "old");
        dir.mkdir("sub");
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(::symlink(to, dir.file(name).c_str()), 0);
        const std::vector<std::string> before = namesIn(dir.path());
        try {
            WriteFileText(dir.file(c.saved), "new");
            ADD_FAILURE() << "the save should fail";
        } catch (const QuorvelError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot save " + dir.file(c.saved) + ": " + c.reason);
        }
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(dir.read("old.txt"), "old");
    }
}

TEST(FileSave, AFullDeviceSaysSo)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    try {
        WriteFileText("/dev/full", "text");
        ADD_FAILURE() << "the save should fail";
    } catch (const QuorvelError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save /dev/full: No space left on device");
    }
}

TEST(FileSave, AReadOnlyFileSystemSaysSo)
{
    ScratchFileSystem fs("size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "needs root to mount a file system";
    ASSERT_NO_THROW(WriteFileText(fs.file("page.htm"), "old"));
    ASSERT_EQ(::mount(nullptr, fs.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    for (const char* name : { "page.htm", "new.htm" }) {
        try {
            WriteFileText(fs.file(name), "new");
            ADD_FAILURE() << name << ": the save should fail";
        } catch (const QuorvelError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot save " + fs.file(name) + ": Read-only file system");
        }
    }
    EXPECT_EQ(ReadFileText(fs.file("page.htm")), "old");
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links; // name, what it points to
    const char* saved; // the name the save is given
    const char* written; // the file that must hold the new text
};

TEST(FileSave, SymbolicLinksWriteTheFileTheyName)
{
    const LinkCase cases[] = {
        { "to a file", { { "link.txt", "real.txt" } }, "link.txt", "real.txt" },
        { "a chain", { { "first", "second" }, { "second", "sub/real.txt" } }, "first", "sub/real.txt" },
        { "dangling", { { "link.txt", "new.txt" } }, "link.txt", "new.txt" },
        { "dangling into a folder", { { "link.txt", "sub/new.txt" } }, "link.txt", "sub/new.txt" },
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        dir.write("real.txt", "old");
        dir.write("sub/real.txt", "old");
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(::symlink(to, dir.file(name).c_str()), 0);
        WriteFileText(dir.file(c.saved), "new");
        EXPECT_EQ(dir.read(c.written), "new");
        for (const auto& [name, to] : c.links)
            EXPECT_TRUE(S_ISLNK(statOf(dir.file(name)).st_mode)) << name << " is no longer a link";
    }
}

TEST(FileSave, HardLinkedFilesKeepEveryName)
{
    testsupport::TempDir dir;
    dir.write("a.txt", "old");
    ASSERT_EQ(::link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
    const ino_t inode = statOf(dir.file("a.txt")).st_ino;
    WriteFileText(dir.file("a.txt"), "new text");
    EXPECT_EQ(dir.read("b.txt"), "new text");
    EXPECT_EQ(statOf(dir.file("a.txt")).st_ino, inode);
    EXPECT_EQ(statOf(dir.file("a.txt")).st_nlink, 2u);
    EXPECT_EQ(leftoversIn(dir.path()), std::vector<std::string>());
}

// Saves in a child process under another user and group; 0 when the save
// did not throw.
int saveAs(uid_t user, gid_t group, const std::string& path, const std::string& text)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(3);
        try {
            WriteFileText(path, text);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileSave, AnotherOwnersFileKeepsOwnerGroupModeAndAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    testsupport::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);

    // Root saves a user's private file: it stays the user's.
    dir.write("private.txt", "old");
    ASSERT_EQ(::chown(dir.file("private.txt").c_str(), kSomeUser, kSomeGroup), 0);
    ASSERT_EQ(::chmod(dir.file("private.txt").c_str(), 0600), 0);
    const bool attributes = ::setxattr(dir.file("private.txt").c_str(), "user.origin", "web", 3, 0) == 0;
    WriteFileText(dir.file("private.txt"), "new");
    struct stat st = statOf(dir.file("private.txt"));
    EXPECT_EQ(dir.read("private.txt"), "new");
    EXPECT_EQ(st.st_uid, kSomeUser);
    EXPECT_EQ(st.st_gid, kSomeGroup);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (attributes) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(dir.file("private.txt").c_str(), "user.origin", value, sizeof value), 3);
        EXPECT_STREQ(value, "web");
    }

    // A member of the group saves a file it may write but cannot own: the
    // owner stays, since the saver cannot give a new file to someone else.
    dir.write("shared.txt", "old");
    ASSERT_EQ(::chown(dir.file("shared.txt").c_str(), kSomeUser, kSaverGroup), 0);
    ASSERT_EQ(::chmod(dir.file("shared.txt").c_str(), 0664), 0);
    ASSERT_EQ(saveAs(kSaver, kSaverGroup, dir.file("shared.txt"), "new"), 0);
    st = statOf(dir.file("shared.txt"));
    EXPECT_EQ(dir.read("shared.txt"), "new");
    EXPECT_EQ(st.st_uid, kSomeUser);
    EXPECT_EQ(st.st_gid, kSaverGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(leftoversIn(dir.path()), std::vector<std::string>());

    // A file the saver may write in a folder where it may not create one: the
    // new text is made complete beside the folder and copied in.
    testsupport::TempDir locked;
    locked.write("open.txt", "old");
    ASSERT_EQ(::chmod(locked.file("open.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(locked.path().c_str(), 0755), 0);
    ASSERT_EQ(saveAs(kSaver, kSaverGroup, locked.file("open.txt"), "new"), 0);
    EXPECT_EQ(locked.read("open.txt"), "new");
    EXPECT_EQ(statOf(locked.file("open.txt")).st_uid, 0u);
}

// Starts a process that saves two large texts in turn into `path` for ever and
// kills it after `delay` microseconds, most likely while a save is under way.
void killDuringSaves(const std::string& path, const std::string& a, const std::string& b, useconds_t delay)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            for (;;) {
                WriteFileText(path, a);
                WriteFileText(path, b);
            }
        } catch (...) {
            ::_exit(1);
        }
    }
    ASSERT_GT(child, 0);
    ::usleep(delay);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(FileSave, ASaveKilledHalfWayLeavesTheFileWholeAndNothingTheUserSees)
{
    constexpr useconds_t kDelays[] = { 1000, 5000, 20000, 60000 };
    testsupport::TempDir dir;
    const std::string a(8 << 20, 'a'), b(8 << 20, 'b');
    const std::string target = dir.file("page.htm");
    dir.write("page.htm", "old");
    for (useconds_t delay : kDelays) {
        killDuringSaves(target, a, b, delay);
        const std::string text = ReadFileText(target);
        EXPECT_TRUE(text == "old" || text == a || text == b) << "a torn file of " << text.size() << " bytes";
    }
    // Where the file system cannot make unnamed files a killed save leaves its
    // temporary file: hidden, so that the file list never shows it; short, so
    // that it fits beside a long name.
    for (const std::string& name : leftoversIn(dir.path())) {
        EXPECT_EQ(name.rfind(".~qv", 0), 0u) << name;
        EXPECT_LE(name.size(), 16u) << name;
    }
}

TEST(FileSave, FilesNamedLikeTemporaryFilesAreNeverRemoved)
{
    // Nothing proves that an old file of that name is a leftover of this
    // program rather than someone's file.
    testsupport::TempDir dir;
    for (const char* name : { ".~qvAbC123", ".~qvnotes.txt" }) {
        dir.write(name, "mine");
        setAge(dir.file(name), kTwoDays);
    }
    WriteFileText(dir.file("page.htm"), "new");
    WriteFileText(dir.file("page.htm"), "newer");
    EXPECT_EQ(dir.read("page.htm"), "newer");
    EXPECT_EQ(dir.read(".~qvAbC123"), "mine");
    EXPECT_EQ(dir.read(".~qvnotes.txt"), "mine");
    EXPECT_EQ(leftoversIn(dir.path()), (std::vector<std::string> { ".~qvAbC123", ".~qvnotes.txt" }));
}

} // namespace

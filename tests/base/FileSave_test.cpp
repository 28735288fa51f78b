// Saving a file: a failed save leaves the old bytes, a save keeps what makes
// the file the user's (owner, group, mode, attributes, every name it has), and
// a save killed half-way leaves nothing the user sees.
#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
                EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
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
// kills it while a save is under way (its temporary file is there).
void killDuringASave(const std::string& folder, const std::string& path, const std::string& a, const std::string& b)
{
    const std::vector<std::string> before = leftoversIn(folder);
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
    // Bounded only so that a broken save cannot hang the suite.
    for (int i = 0; i < 100000 && leftoversIn(folder).size() == before.size(); ++i)
        ::usleep(100);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(FileSave, ASaveKilledHalfWayLeavesTheFileWholeAndItsLeftoverHidden)
{
    testsupport::TempDir dir;
    const std::string a(8 << 20, 'a'), b(8 << 20, 'b');
    const std::string target = dir.file("page.htm");
    dir.write("page.htm", "old");
    // A leftover is the one thing a killed save may leave; try again in the
    // rare case the kill fell between two saves.
    for (int attempt = 0; attempt < 5 && leftoversIn(dir.path()).empty(); ++attempt)
        killDuringASave(dir.path(), target, a, b);
    const std::string text = ReadFileText(target);
    EXPECT_TRUE(text == "old" || text == a || text == b) << "a torn file of " << text.size() << " bytes";
    const std::vector<std::string> stale = leftoversIn(dir.path());
    ASSERT_EQ(stale.size(), 1u);
    // Hidden, so that the file list never shows it; short, so that it fits
    // beside a long name.
    EXPECT_EQ(stale[0].rfind(".~qv", 0), 0u) << stale[0];
    EXPECT_LE(stale[0].size(), 16u) << stale[0];

    // A day later the next save into the folder removes it; a leftover of a
    // save that may still be running, and a user's own file, stay.
    killDuringASave(dir.path(), target, a, b);
    std::vector<std::string> fresh = leftoversIn(dir.path());
    std::erase(fresh, stale[0]);
    setAge(dir.file(stale[0]), kTwoDays);
    dir.write(".~qvnotes.txt", "mine");
    setAge(dir.file(".~qvnotes.txt"), kTwoDays);
    WriteFileText(target, "new");
    EXPECT_EQ(dir.read("page.htm"), "new");
    EXPECT_FALSE(dir.exists(stale[0]));
    for (const std::string& name : fresh)
        EXPECT_TRUE(dir.exists(name)) << name;
    EXPECT_TRUE(dir.exists(".~qvnotes.txt"));
}

} // namespace

#include "base/vopStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vopStrings;

namespace {

using Paths = std::vector<std::string>;

mode_t modeOf(const std::string& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A small site: files and a sub-folder between them, hidden entries, links to a
// file, to a folder and back to the root, and a pipe.
struct Site {
    testsupport::TempDir dir;
    std::string root;
    Site()
    {
        dir.write("site/b.htm", "b");
        dir.write("site/a/x.htm", "x");
        dir.write("site/a/.hid.htm", "h");
        dir.write("site/.hidden/y.htm", "y");
        dir.write("site/c", "c");
        dir.write("outside.htm", "o");
        root = dir.file("site");
        EXPECT_EQ(::symlink("../outside.htm", (root + "/linkfile.htm").c_str()), 0);
        EXPECT_EQ(::symlink("a", (root + "/linkdir").c_str()), 0);
        EXPECT_EQ(::symlink(".", (root + "/a/loop").c_str()), 0);
        EXPECT_EQ(::symlink("none", (root + "/dangling").c_str()), 0);
        EXPECT_EQ(::mkfifo((root + "/pipe").c_str(), 0644), 0);
    }
};

TEST(FolderWalk, ListsFilesSortedWithSubFoldersInPlace)
{
    Site s;
    Paths list { "kept" };
    CollectFiles(s.root, list);
    EXPECT_EQ(
        list, (Paths { "kept", s.root + "/a/x.htm", s.root + "/b.htm", s.root + "/c", s.root + "/linkfile.htm" }));

    // One "/" between folder and name, also when the folder ends with one.
    Paths again;
    CollectFiles(s.root + "/a/", again);
    EXPECT_EQ(again, (Paths { s.root + "/a/x.htm" }));
}

TEST(FolderWalk, FoldersThatCannotBeListedContributeNothing)
{
    Paths list;
    CollectFiles("/nonexistent/quorvel", list);
    EXPECT_TRUE(list.empty());
    CollectFiles("", list);
    EXPECT_TRUE(list.empty()) << "no folder named, none walked";
    testsupport::TempDir plain;
    plain.write("file.htm", "f");
    CollectFiles(plain.file("file.htm"), list);
    EXPECT_TRUE(list.empty()) << "a file is no folder";

    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists every folder";
    testsupport::TempDir dir;
    dir.write("open/a.htm", "a");
    dir.write("shut/b.htm", "b");
    ::chmod(dir.file("shut").c_str(), 0);
    Paths some;
    CollectFiles(dir.file(""), some);
    EXPECT_EQ(some, (Paths { dir.file("open/a.htm") }));
}

TEST(FolderWalk, ReadOnlyTreeChangesOnlyWriteBitsOfFilesInTheTree)
{
    Site s;
    ::chmod((s.root + "/b.htm").c_str(), 0664);
    ::chmod((s.root + "/c").c_str(), 0751);
    ::chmod((s.root + "/a/.hid.htm").c_str(), 0666);
    ::chmod(s.dir.file("outside.htm").c_str(), 0644);

    SetReadOnlyTree(s.root, true);
    EXPECT_EQ(modeOf(s.root + "/b.htm"), 0444u);
    EXPECT_EQ(modeOf(s.root + "/c"), 0551u);
    EXPECT_EQ(modeOf(s.root + "/a/.hid.htm"), 0444u);
    EXPECT_EQ(modeOf(s.dir.file("outside.htm")), 0644u) << "a link leads out of the tree";
    EXPECT_EQ(modeOf(s.root + "/a") & 0200, 0200u) << "folders keep their permissions";

    SetReadOnlyTree(s.root, false);
    EXPECT_EQ(modeOf(s.root + "/b.htm"), 0644u);
    EXPECT_EQ(modeOf(s.root + "/c"), 0751u);
    EXPECT_EQ(modeOf(s.root + "/a/.hid.htm"), 0644u);
}

TEST(FolderWalk, KeepExtensionsComparesWholeItems)
{
    const Paths files { "/s/a.HTM", "/s/b.html", "/s/c.htm.bak", "/s/d", "/s/e.x/f", "/s/.htm" };
    struct Case {
        const char* extensions;
        Paths kept;
    };
    const Case cases[] = {
        { "htm,html", { "/s/a.HTM", "/s/b.html", "/s/.htm" } },
        { "htm,", { "/s/a.HTM", "/s/d", "/s/e.x/f", "/s/.htm" } },
        { "htm, html", { "/s/a.HTM", "/s/.htm" } },
        { "HTML", { "/s/b.html" } },
        { "bak", { "/s/c.htm.bak" } },
        { "", files },
    };
    for (const Case& c : cases) {
        Paths list = files;
        KeepExtensions(c.extensions, list);
        EXPECT_EQ(list, c.kept) << c.extensions;
    }
}

} // namespace

#include "base/Paths.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    const char* filePath; // the folder with its "/"
    const char* fileDir; // the folder without it
    const char* name;
    const char* ext;
};

TEST(Paths, FolderNameAndExtensionOfEveryShape)
{
    const PathCase cases[] = {
        { "/home/a/page.htm", "/home/a/", "/home/a", "page.htm", ".htm" },
        { "/page.htm", "/", "/", "page.htm", ".htm" },
        { "/", "/", "/", "", "" },
        { "page", "", "", "page", "" },
        { "a.d/noext", "a.d/", "a.d", "noext", "" },
        { "x//y.tar.gz", "x//", "x//", "y.tar.gz", ".gz" },
        { "/srv/site/", "/srv/site/", "/srv/site", "", "" },
        { ".hidden", "", "", ".hidden", ".hidden" },
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths::ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(paths::ExtractFileDir(c.path), c.fileDir);
        EXPECT_EQ(paths::ExtractFileName(c.path), c.name);
        EXPECT_EQ(paths::ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(paths::ExtractFileDrive(c.path), "");
    }
}

TEST(Paths, JoinUsesOneDelimiter)
{
    EXPECT_EQ(paths::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(paths::JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(paths::JoinPath("/", "b"), "/b");
}

} // namespace

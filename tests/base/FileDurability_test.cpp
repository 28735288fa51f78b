// A save reports success only once the new text survives a power cut: the
// file's bytes and the folder entry that names it are both on the disk. The
// calls that make them so are watched by standing in for them here.
#include "base/vopStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Event {
    enum Kind { SyncFile, SyncFolder, Rename } kind;
    ino_t inode; // the synced folder's
};

bool watching = false;
std::vector<Event> events;

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    struct stat st { };
    if (watching && ::fstat(fd, &st) == 0)
        events.push_back({ S_ISDIR(st.st_mode) ? Event::SyncFolder : Event::SyncFile, st.st_ino });
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    if (watching)
        events.push_back({ Event::Rename, 0 });
    return next(from, to);
}

namespace {

// The events of one save.
std::vector<Event> watchSave(const std::string& path, const std::string& text)
{
    events.clear();
    watching = true;
    vopStrings::WriteFileText(path, text);
    watching = false;
    return events;
}

bool folderSyncedAfterLastChange(const std::vector<Event>& seen, ino_t folder)
{
    bool synced = false;
    for (const Event& e : seen) {
        if (e.kind == Event::Rename)
            synced = false;
        else if (e.kind == Event::SyncFolder && e.inode == folder)
            synced = true;
    }
    return synced;
}

struct DurabilityCase {
    const char* name;
    bool exists;
    bool hardLink; // a second name: the file is written in place
};

TEST(FileDurability, TheFolderIsSyncedAfterTheNewFileTakesItsPlace)
{
    const DurabilityCase cases[] = {
        { "new file", false, false },
        { "replaced file", true, false },
        { "file written in place", true, true },
    };
    for (const DurabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (c.exists)
            dir.write("page.htm", "old");
        if (c.hardLink) {
            ASSERT_EQ(::link(dir.file("page.htm").c_str(), dir.file("other.htm").c_str()), 0);
        }
        struct stat folder { };
        ASSERT_EQ(::stat(dir.path().c_str(), &folder), 0);
        const std::vector<Event> seen = watchSave(dir.file("page.htm"), "new");
        EXPECT_EQ(dir.read("page.htm"), "new");
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().kind, Event::SyncFile) << "the bytes are on the disk before anything else";
        EXPECT_TRUE(folderSyncedAfterLastChange(seen, folder.st_ino));
    }
}

} // namespace

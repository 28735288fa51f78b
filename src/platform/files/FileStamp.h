#pragma once
// What tells a file's versions apart without reading it: its size, its time
// of last change (to the nanosecond) and its inode, which a save that renames
// a new file over the old one changes.
#include <cstdint>
#include <string>

struct FileStamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t inode = 0;

    static FileStamp of(const std::string& path);
    bool operator==(const FileStamp&) const = default;
};

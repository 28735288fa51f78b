#include "platform/files/FileStamp.h"

#include <sys/stat.h>

FileStamp FileStamp::of(const std::string& path)
{
    FileStamp stamp;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = std::uint64_t(st.st_size);
    stamp.modifiedSeconds = st.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = st.st_mtim.tv_nsec;
    stamp.inode = std::uint64_t(st.st_ino);
    return stamp;
}

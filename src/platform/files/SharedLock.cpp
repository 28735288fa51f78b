#include "platform/files/SharedLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr mode_t kLockFileMode = 0600;

int lockRetrying(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

SharedLock::SharedLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode))
{
}

SharedLock::~SharedLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SharedLock::tryExclusive()
{
    return fd_ >= 0 && lockRetrying(fd_, LOCK_EX | LOCK_NB) == 0;
}

bool SharedLock::shared()
{
    return fd_ >= 0 && lockRetrying(fd_, LOCK_SH) == 0;
}

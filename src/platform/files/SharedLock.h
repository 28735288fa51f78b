#pragma once
// An advisory lock on a file (flock) that every running instance holds shared;
// one instance may hold it alone, and so learn that no other one is running.
// The kernel lets go of it when the process ends, however it ends.
#include <string>

class SharedLock {
public:
    // Opens (or creates) the lock file; holds nothing yet.
    explicit SharedLock(const std::string& path);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Takes the lock alone when nobody else holds it; false otherwise.
    bool tryExclusive();
    // Holds the lock together with the others (from alone too, which lets
    // the others in again).
    bool shared();

private:
    int fd_ = -1;
};

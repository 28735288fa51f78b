#pragma once
// An advisory lock on a file (flock), held shared or alone; one that can be
// held alone tells that no other process holds it. The kernel lets go of it
// when the object goes or the process ends, however it ends.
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
    // the others in again); waits while another holds it alone.
    bool shared();

private:
    int fd_ = -1;
};

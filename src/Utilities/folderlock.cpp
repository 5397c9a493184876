#include "Utilities/folderlock.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kFolderBusy = "Another Cantorel run is using this folder";

namespace {

// Both kinds of advisory lock, so that a holder using either flock() or
// fcntl() record locks is seen. Open-file-description locks, unlike classic
// fcntl() locks, are not dropped when another descriptor of the file closes
// and conflict between two opens in one process too.
bool lockBoth(int fd, bool* busy) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *busy = errno == EWOULDBLOCK || errno == EAGAIN;
        return false;
    }
    struct flock range;
    std::memset(&range, 0, sizeof range);
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &range) != 0) {
        *busy = errno == EAGAIN || errno == EACCES;
        return false;
    }
    return true;
}

// Whether `fd` is still the file at `path`: a run that finishes removes the
// lock file, and one that opened it just before must not lock the removed
// file while a third run locks the new one.
bool stillThere(int fd, const std::string& path) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) : path_(folder + "/.cantorel.lock") {
    for (;;) {
        const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            error_ = Error(path_ + ": " + std::strerror(errno), path_);
            return;
        }
        bool busy = false;
        if (!lockBoth(fd, &busy)) {
            const int err = errno;
            close(fd);
            busy_ = busy;
            error_ = Error(busy ? kFolderBusy : path_ + ": " + std::strerror(err), path_);
            return;
        }
        if (stillThere(fd, path_)) {
            fd_ = fd;
            return;
        }
        close(fd);
    }
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    // Removed while still locked: a run that opens it from now on makes a
    // new file, and one that opened the old file sees it gone.
    unlink(path_.c_str());
    close(fd_);
}

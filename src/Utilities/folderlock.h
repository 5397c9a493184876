#pragma once
// One run at a time in a working folder. Builds, song exports and fetches
// share the scratch and trace files of the folder ("input.txt", "out1.txt",
// "search.html", ...), so each run holds an exclusive lock on the file
// ".cantorel.lock" there for as long as it works. The lock is advisory and
// belongs to the open file: it goes when the object goes, and also when the
// process dies, so a crashed run never leaves the folder locked.
#include <string>
#include "Text/error.h"

// What a run that finds the folder locked tells the user.
extern const char* const kFolderBusy;

class FolderLock {
public:
    // Tries once, without waiting, to lock ".cantorel.lock" in `folder`.
    explicit FolderLock(const std::string& folder = ".");
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Another run holds the lock (as opposed to a lock file that cannot be
    // made at all, see error()).
    bool busy() const { return busy_; }
    // Why the lock is not held: kFolderBusy, or the reason the lock file
    // could not be opened.
    const Error& error() const { return error_; }

private:
    std::string path_;
    int fd_ = -1;
    bool busy_ = false;
    Error error_;
};

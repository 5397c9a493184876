#pragma once
// The window's unsaved work kept on disk while it runs: the songbook, the
// project file it came from and the text of the title, author and song
// fields, written a moment after each change while something is unsaved and
// removed once it is saved or let go. A window that dies (a crash, a kill)
// leaves its copy behind, and the next start offers it. Each running window
// holds a lock beside its copy, so a copy whose window still runs is never
// offered. GUI-free.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>
#include "Settings/Songbook.h"
#include "Text/error.h"

namespace session {

// Everything a window would lose.
struct Work {
    Songbook book;
    std::string projectPath;           // the project file, or empty
    std::string title, author, sheet;  // the fields, as typed
    int loaded = -1;                   // the song being edited, or -1
    std::time_t when = 0;              // when the copy was written
};

// The bytes of a copy, and the copy again from them (an error when they are
// not one). Values that a project file cannot hold are kept with their line
// breaks as blanks, as in recovery files.
std::string Bytes(const Work& work);
Error Parse(std::string_view bytes, Work* work);

// The copy of one window, in `folder` (recovery::Folder() by default).
class Copy {
public:
    explicit Copy(std::string folder = std::string());
    ~Copy();
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // Writes the copy (made whole or not at all), first taking the lock
    // that says its window runs.
    Error Write(const Work& work);
    // Removes the copy (nothing when there is none); the lock stays.
    void Remove();
    // The copy's file once written ("unsaved-PID-TIME-N.cantorel").
    const std::string& path() const { return path_; }

private:
    std::string folder_, path_, lockPath_;
    int lock_ = -1;
    bool written_ = false;  // the copy is on disk
};

// A copy that no running window holds.
struct Left {
    std::string path;
    Work work;
};

// The copies in `folder` whose window no longer runs, newest first; copies
// that cannot be read are left out (and left alone).
std::vector<Left> LeftBehind(const std::string& folder);

// Removes a copy left behind and its lock file.
void Discard(const std::string& path);

}  // namespace session

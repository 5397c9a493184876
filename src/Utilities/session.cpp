/*
 * Turns a window's unsaved work into a magic line followed by length-prefixed keyed fields, with
 * the songbook embedded as project-file bytes, and parses it back. Copy owns one window's copy.
 * Its first Write picks a name from the process id, the time and a process-wide counter, then
 * takes an exclusive flock on a lock file beside the copy, held until the Copy is destroyed.
 * LeftBehind treats a copy as abandoned when its lock file is missing or can be locked, and
 * returns only copies that parse; Discard deletes one with its lock.
 */
#include "Utilities/session.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Text/text.h"
#include "Utilities/project.h"
#include "Utilities/recovery.h"

namespace session {

namespace {

// Parse compares sizeof kMagic - 1 bytes, so the trailing newline must match too.
const char kMagic[] = "CANTOREL_UNSAVED 1\n";
const char kPrefix[] = "unsaved-";
const char kExtension[] = ".cantorel";

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Replaces the ".cantorel" ending with ".lock", so "unsaved-7-9-1.cantorel" gives
// "unsaved-7-9-1.lock"; callers pass only names with that ending.
std::string LockFor(const std::string& path) {
    return path.substr(0, path.size() - (sizeof kExtension - 1)) + ".lock";
}

// "KEY LENGTH\nBYTES\n"
void Put(std::string& out, const char* key, std::string_view value) {
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

// Reads one "KEY LENGTH\nBYTES\n" at *pos.
bool Take(std::string_view bytes, size_t* pos, const char* key, std::string* value) {
    // The key must start exactly at *pos, so fields are read only in the order Put wrote them.
    const std::string head = std::string(key) + ' ';
    if (bytes.substr(*pos, head.size()) != head) return false;
    const size_t lineEnd = bytes.find('\n', *pos);
    if (lineEnd == std::string_view::npos) return false;
    const std::string_view number = bytes.substr(*pos + head.size(), lineEnd - *pos - head.size());
    // Capping the count at 12 digits keeps stoull from overflowing and start + length below size_t
    // limits.
    if (number.empty() || number.size() > 12 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const size_t length = std::stoull(std::string(number));
    const size_t start = lineEnd + 1;
    // The byte after the value must be the newline Put wrote; on failure neither *value nor *pos
    // changes.
    if (start + length + 1 > bytes.size() || bytes[start + length] != '\n') return false;
    *value = std::string(bytes.substr(start, length));
    *pos = start + length + 1;
    return true;
}

}  // namespace

std::string Bytes(const Work& work) {
    Songbook writable = work.book;
    // The book changes only when CheckSavable reports an error, so the embedded project always
    // reads back with LoadProjectBytes; the title, author and sheet fields keep their line breaks
    // because they are stored length-prefixed.
    if (CheckSavable(writable)) recovery::MakeWritable(writable);
    std::string out = kMagic;
    Put(out, "PATH", work.projectPath);
    Put(out, "TITLE", work.title);
    Put(out, "AUTHOR", work.author);
    Put(out, "SHEET", work.sheet);
    Put(out, "LOADED", std::to_string(work.loaded));
    Put(out, "WHEN", std::to_string(static_cast<long long>(work.when)));
    Put(out, "PROJECT", ProjectBytes(writable));
    return out;
}

Error Parse(std::string_view bytes, Work* work) {
    const Error bad("not a copy of unsaved work");
    if (bytes.substr(0, sizeof kMagic - 1) != kMagic) return bad;
    size_t pos = sizeof kMagic - 1;
    std::string loaded, when, project;
    // Fields read before a failing one are already stored in *work.
    if (!Take(bytes, &pos, "PATH", &work->projectPath) ||
        !Take(bytes, &pos, "TITLE", &work->title) || !Take(bytes, &pos, "AUTHOR", &work->author) ||
        !Take(bytes, &pos, "SHEET", &work->sheet) || !Take(bytes, &pos, "LOADED", &loaded) ||
        !Take(bytes, &pos, "WHEN", &when) || !Take(bytes, &pos, "PROJECT", &project))
        return bad;
    work->loaded = std::atoi(loaded.c_str());
    work->when = static_cast<std::time_t>(std::atoll(when.c_str()));
    // The book is reset first, since LoadProjectBytes keeps songs read before a format error and
    // returns that error with its line.
    work->book = Songbook();
    if (const Error e = LoadProjectBytes(project, work->book)) return e;
    // An index outside the loaded songs means none: loaded 5 with 3 songs becomes -1.
    if (work->loaded < -1 || work->loaded >= static_cast<int>(work->book.songs.size()))
        work->loaded = -1;
    return Error();
}

Copy::Copy(std::string folder) : folder_(folder.empty() ? recovery::Folder() : std::move(folder)) {}

Copy::~Copy() {
    // A copy on disk stays, to be offered at the next start; without one,
    // its lock goes too.
    if (!written_ && !lockPath_.empty()) unlink(lockPath_.c_str());
    // Closing the descriptor releases the flock, which lets LeftBehind offer the copy.
    if (lock_ >= 0) close(lock_);
}

Error Copy::Write(const Work& work) {
    struct stat st;
    // lstat does not follow a link, so a folder that is a symlink is refused before MakeFolders
    // runs.
    if (lstat(folder_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return Error("the folder " + folder_ +
                         " is a link; copies are written only into a "
                         "folder of their own",
                     folder_);
    if (const int err = MakeFolders(folder_, 0700))
        return Error("cannot make the folder " + folder_ + ": " + SystemError(err), folder_);
    // The name is chosen once per Copy, so later writes replace the same file.
    if (path_.empty()) {
        // Unique among the windows of every process, this one's included.
        static std::atomic<unsigned> made{0};
        const std::string base = folder_ + "/" + kPrefix + std::to_string(getpid()) + "-" +
                                 std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                                 std::to_string(++made);
        path_ = base + kExtension;
        lockPath_ = base + ".lock";
    }
    // A failed lock closes the file and leaves lock_ at -1, so the next Write tries again.
    if (lock_ < 0) {
        lock_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock_ < 0) return Error("cannot make " + lockPath_ + ": " + SystemError(errno));
        if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            close(lock_);
            lock_ = -1;
            return Error("cannot lock " + lockPath_ + ": " + SystemError(err));
        }
    }
    if (Error e = ReplaceFile(path_, Bytes(work), Links::Replace)) return e;
    // Set only after the copy is fully in place, so Remove and the destructor can tell whether a
    // file is on disk.
    written_ = true;
    return Error();
}

void Copy::Remove() {
    // Clearing written_ lets the destructor also delete the lock file.
    if (!written_) return;
    unlink(path_.c_str());
    written_ = false;
}

std::vector<Left> LeftBehind(const std::string& folder) {
    std::vector<Left> left;
    struct stat st;
    // A missing folder, a link or a non-directory gives an empty list.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return left;
    DIR* d = opendir(folder.c_str());
    if (!d) return left;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind(kPrefix, 0) == 0 && EndsWith(name, kExtension)) names.push_back(name);
    }
    closedir(d);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // A lock that can be taken belongs to no running window.
        const int fd = open(LockFor(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // A copy whose lock file cannot be opened counts as free, like one whose lock can be
        // taken.
        if (fd >= 0) {
            const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
            close(fd);
            if (!free) continue;
        }
        std::string bytes;
        // Unreadable or unparsable copies are skipped and left on disk.
        if (ReadRegularFile(path, &bytes)) continue;
        Left one{path, Work()};
        if (Parse(bytes, &one.work)) continue;
        left.push_back(std::move(one));
    }
    // Sorted by the time stored inside each copy, not by the file's time.
    std::sort(left.begin(), left.end(),
              [](const Left& a, const Left& b) { return a.work.when > b.work.when; });
    return left;
}

void Discard(const std::string& path) {
    unlink(path.c_str());
    // Only a path ending in ".cantorel" has a lock name, because LockFor strips exactly that
    // ending.
    if (EndsWith(path, kExtension)) unlink(LockFor(path).c_str());
}

}  // namespace session

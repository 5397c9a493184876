#include "Utilities/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Text/text.h"
#include "Utilities/project.h"

namespace recovery {

namespace {

// "YYYY-MM-DD_HH-MM-SS.ctp": 19 characters of time and the extension.
const size_t kNameLength = 23;

bool IsRecoveryName(const std::string& name) {
    static const char shape[] = "dddd-dd-dd_dd-dd-dd.ctp";
    if (name.size() != kNameLength) return false;
    for (size_t i = 0; i < kNameLength; ++i) {
        const char c = name[i];
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return false;
    }
    return true;
}

std::string NameFor(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S.ctp", &local);
    return name;
}

// Every line break (CR LF, CR or LF) made the one character `with`.
std::string EachLineBreakAs(const std::string& text, char with) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += text[i] == '\r' || text[i] == '\n' ? with : text[i];
    }
    return out;
}

std::string OneLine(const std::string& value) { return EachLineBreakAs(value, ' '); }

// The text with LF line ends and a blank after every line that is exactly
// "SONG_END".
std::string WithoutEndMarkers(const std::string& text) {
    const std::string lf = EachLineBreakAs(text, '\n');
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = lf.find('\n', start);
        const std::string_view line = std::string_view(lf).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        out += line;
        if (line == "SONG_END") out += ' ';
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Removes all but the `keep` newest recovery files of `folder`, never the
// file named `spare`; files with other names are left alone, and so is a
// folder that is a link (nothing is deleted through one).
void PruneBut(const std::string& folder, std::size_t keep, const std::string& spare) {
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = readdir(d))
        if (IsRecoveryName(e->d_name)) names.push_back(e->d_name);
    // The names are times, so the oldest sort first.
    std::sort(names.begin(), names.end());
    size_t left = names.size();
    for (const std::string& name : names) {
        if (left <= keep) break;
        if (name == spare) continue;
        if (unlinkat(dfd, name.c_str(), 0) == 0 || errno == ENOENT) --left;
    }
    closedir(d);
}

// Why `folder` may not take recovery files: it is a link. Empty otherwise.
std::string LinkedFolder(const std::string& folder) {
    struct stat st;
    if (lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "the folder " + folder +
               " is a link; recovery files are written only into a "
               "folder of their own";
    return std::string();
}

}  // namespace

std::string Folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base =
        state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    return base + "/cantorel/recovered";
}

void MakeWritable(Songbook& book) {
    book.settings.name = OneLine(book.settings.name);
    for (Song& song : book.songs) {
        song.title = OneLine(song.title);
        song.author = OneLine(song.author);
        song.sheet = WithoutEndMarkers(song.sheet);
        SongHeader& h = song.header;
        for (std::string* field :
             {&h.title, &h.key, &h.copyright, &h.authors, &h.scriptures, &h.licensing})
            *field = OneLine(*field);
    }
}

Error Save(const Songbook& book, const std::string& folder, std::time_t when, std::string* saved) {
    if (const std::string why = LinkedFolder(folder); !why.empty()) return Error(why, folder);
    if (const int err = MakeFolders(folder, 0700))
        return Error("cannot make the folder " + folder + ": " + std::strerror(err), folder);
    if (const std::string why = LinkedFolder(folder); !why.empty()) return Error(why, folder);

    Songbook writable = book;
    if (CheckSavable(writable)) MakeWritable(writable);

    // Claim a free name; a name taken within the same second moves on to the
    // next second.
    std::string path;
    for (int tries = 0;; ++tries, ++when) {
        path = folder + "/" + NameFor(when);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            break;
        }
        if (errno != EEXIST || tries >= 1000)
            return Error("cannot create " + path + ": " + std::strerror(errno), path);
    }
    if (Error e = SaveProject(path, writable)) {
        unlink(path.c_str());
        e.file = path;
        return e;
    }
    // The file just written is the newest unless the clock went back; it
    // stays either way.
    PruneBut(folder, kKept, path.substr(folder.size() + 1));
    if (saved) *saved = path;
    return Error();
}

Error SaveNow(const Songbook& book) {
    if (const Error e = Save(book, Folder(), std::time(nullptr))) {
        std::fprintf(stderr, "cantorel: no recovery copy of the songbook was written: %s\n",
                     e.message.c_str());
        return e;
    }
    return Error();
}

}  // namespace recovery

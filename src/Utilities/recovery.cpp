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

bool changed = false;
unsigned long changes = 0;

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

wxString OneLine(wxString value) {
    value.Replace(wxT("\r\n"), wxT(" "));
    value.Replace(wxT("\r"), wxT(" "));
    value.Replace(wxT("\n"), wxT(" "));
    return value;
}

// The text with LF line ends and a blank after every line that is exactly
// "SONG_END".
wxString WithoutEndMarkers(wxString text) {
    text.Replace(wxT("\r\n"), wxT("\n"));
    text.Replace(wxT("\r"), wxT("\n"));
    wxString out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const wxString line =
            text.substr(start, end == wxString::npos ? wxString::npos : end - start);
        out += line;
        if (line == wxT("SONG_END")) out += ' ';
        if (end == wxString::npos) break;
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

void MarkChanged() {
    changed = true;
    ++changes;
}
void MarkUnchanged() { changed = false; }
bool Changed() { return changed; }
unsigned long ChangeCount() { return changes; }

void MakeWritable(SongbookOptions& opts, SongList& songs) {
    opts.setName(OneLine(opts.getName()));
    for (std::shared_ptr<Song>& song : songs) {
        if (!song) continue;
        const wxString title = OneLine(song->getTitle()), author = OneLine(song->getAuthor());
        const wxString text = WithoutEndMarkers(song->getText());
        std::shared_ptr<SongOptions> options = song->getOptionsRef();
        bool same =
            title == song->getTitle() && author == song->getAuthor() && text == song->getText();
        if (options) {
            SongOptions o = *options;
            o.setTitle(OneLine(o.getTitle()));
            o.setKey(OneLine(o.getKey()));
            o.setCopyright(OneLine(o.getCopyright()));
            o.setAuthors(OneLine(o.getAuthors()));
            o.setScriptures(OneLine(o.getScriptures()));
            o.setLicensing(OneLine(o.getLicensing()));
            if (o.getTitle() != options->getTitle() || o.getKey() != options->getKey() ||
                o.getCopyright() != options->getCopyright() ||
                o.getAuthors() != options->getAuthors() ||
                o.getScriptures() != options->getScriptures() ||
                o.getLicensing() != options->getLicensing()) {
                options = std::make_shared<SongOptions>(o);
                same = false;
            }
        }
        if (!same) song = std::make_shared<Song>(title, author, text, options);
    }
}

Error Save(const SongbookOptions& opts, const SongList& songs, const std::string& folder,
           std::time_t when, std::string* saved) {
    if (const std::string why = LinkedFolder(folder); !why.empty()) return Error(why, folder);
    if (const int err = MakeFolders(folder, 0700))
        return Error("cannot make the folder " + folder + ": " + std::strerror(err), folder);
    if (const std::string why = LinkedFolder(folder); !why.empty()) return Error(why, folder);

    SongbookOptions o = opts;
    SongList s = songs;
    if (CheckSavable(o, s)) MakeWritable(o, s);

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
    if (Error e = SaveProject(wxString::FromUTF8(path.c_str()), o, s)) {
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

Error SaveIfChanged(const SongbookOptions& opts, const SongList& songs) {
    if (!Changed()) return Error();
    if (const Error e = Save(opts, songs, Folder(), std::time(nullptr))) {
        std::fprintf(stderr, "cantorel: no recovery copy of the songbook was written: %s\n",
                     e.message.c_str());
        return e;
    }
    MarkUnchanged();
    return Error();
}

}  // namespace recovery

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>
#include "Text/text.h"
#include "Utilities/chordpro.h"
#include "Utilities/folderlock.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "cli/commands.h"

namespace {

// The file name without its folder and its last extension.
std::string Stem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return Utf8Text(name);
}

// The folder of a path ("." when it names none).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a file holds nothing but blanks and line ends.
bool IsBlankText(const std::wstring& text) {
    for (wchar_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c)) && c != 0xFEFF && c != 0xA0) return false;
    return true;
}

}  // namespace

// import BOOK.ctp FILE...: one song per FILE (more for ChordPro files with
// "{new_song}"), appended to BOOK.ctp, which is created when missing. The
// project's folder is locked for the whole run, so that two imports into
// one project never both read the old file and lose each other's songs.
int cmd_import(int argc, char** argv) {
    if (argc < 2) return usage();
    for (int i = 0; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') return usage();
    const std::string book = argv[0];
    // A file may move thousands of chords, each said on a line of its own:
    // written a block at a time, not one write per line.
    static char errBuffer[1 << 16];
    std::setvbuf(stderr, errBuffer, _IOFBF, sizeof errBuffer);

    FolderLock lock(FolderOf(book));
    if (!lock.held()) {
        if (lock.busy())
            std::fprintf(stderr, "cantorel-cli: %s\n", lock.error().message.c_str());
        else
            std::fprintf(stderr,
                         "cantorel-cli: Could not save the project to %s: its folder cannot be "
                         "locked (%s)\n",
                         book.c_str(), lock.error().message.c_str());
        return 1;
    }

    Songbook project;
    BookSettings& opts = project.settings;
    opts = FreshBookSettings();
    // Lines without chords are ordinary lyrics in ChordPro, and chord names
    // from elsewhere are often extended ones.
    opts.textLines = true;
    opts.extended = true;
    // Sheets from elsewhere are laid out as written (a ChordPro chord inside
    // a word stays there).
    opts.layout = true;
    std::vector<Song>& songs = project.songs;
    struct stat st;
    if (lstat(book.c_str(), &st) == 0 || errno != ENOENT) {
        std::string bytes;
        if (Error e = ReadRegularFile(book, &bytes)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file: %s\n",
                         book.c_str(), e.message.c_str());
            return 1;
        }
        if (Error e = LoadProjectBytes(bytes, project)) {
            std::fprintf(stderr, "cantorel-cli: %s: line %d: %s\n", book.c_str(), e.line,
                         e.message.c_str());
            return 1;
        }
    }

    size_t added = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        std::string content;
        if (Error e = ReadRegularFile(file, &content)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot read the file: %s\n", file.c_str(),
                         e.message.c_str());
            return 1;
        }
        if (FindByteOrderMark(content) == ByteOrderMark::None && LooksLikeWideText(content)) {
            std::fprintf(stderr,
                         "cantorel-cli: %s: the file looks like UTF-16 or UTF-32 text without a "
                         "byte-order mark; nothing was imported. Save it as UTF-8 (or with a "
                         "byte-order mark) and try again.\n",
                         file.c_str());
            return 1;
        }
        const std::wstring text = DecodeFileText(content);
        std::string().swap(content);
        if (IsBlankText(text)) {
            std::fprintf(stderr, "cantorel-cli: %s: the file is empty; skipped\n", file.c_str());
            continue;
        }
        const ImportedSongs got = ImportSongText(text, Stem(file), opts.extended, opts.layout);
        for (const SheetNote& note : got.notes)
            std::fprintf(stderr, "cantorel-cli: %s:%d: %s\n", file.c_str(), note.line,
                         note.text.c_str());
        if (got.refusal) {
            std::fprintf(stderr, "cantorel-cli: %s:%d: %s\n", file.c_str(), got.refusal.line,
                         got.refusal.message.c_str());
            return 1;
        }
        songs.insert(songs.end(), got.songs.begin(), got.songs.end());
        added += got.songs.size();
    }

    // Nothing new: the project stays as it was (and is not made empty).
    if (added > 0) {
        if (Error e = CheckSavable(project)) {
            std::fprintf(stderr, "cantorel-cli: %s\n", e.message.c_str());
            return 1;
        }
        // A link of the project's name is replaced, never written through.
        if (Error e = ReplaceFile(book, ProjectBytes(project), Links::Replace)) {
            std::fprintf(stderr,
                         "cantorel-cli: Could not save the project to %s: %s. Any earlier file "
                         "there is unchanged.\n",
                         book.c_str(), e.message.c_str());
            return 1;
        }
    }
    std::printf("%zu song(s) imported into %s\n", added, book.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// export BOOK.ctp DIR [--force]: one ChordPro file per song in DIR (created
// when missing), named as the song files of a build. Files already in DIR
// are replaced only with --force; each file is written whole and renamed
// into place, so a link of its name is replaced, never written through.
int cmd_export(int argc, char** argv) {
    std::vector<std::string> pos;
    bool force = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--force")
            force = true;
        else if (a.size() > 1 && a[0] == '-')
            return usage();
        else
            pos.push_back(a);
    }
    if (pos.size() != 2) return usage();
    const std::string book = pos[0], dir = pos[1];

    std::string bytes;
    if (Error e = ReadRegularFile(book, &bytes)) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file: %s\n", book.c_str(),
                     e.message.c_str());
        return 1;
    }
    Songbook project;
    const BookSettings& opts = project.settings;
    const std::vector<Song>& songs = project.songs;
    if (Error e = LoadProjectBytes(bytes, project)) {
        std::fprintf(stderr, "cantorel-cli: %s: line %d: %s\n", book.c_str(), e.line,
                     e.message.c_str());
        return 1;
    }
    std::string().swap(bytes);

    std::vector<std::string> paths;
    SongFileNames names;
    for (const Song& song : songs)
        paths.push_back(dir + "/" + ChordProFileName(names.Next(song.author, song.title)));

    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot write the file: %s\n",
                         paths.empty() ? dir.c_str() : paths[0].c_str(), std::strerror(ENOTDIR));
            return 1;
        }
        std::string taken;
        size_t count = 0;
        for (const std::string& path : paths) {
            struct stat one;
            if (lstat(path.c_str(), &one) == 0) {
                taken +=
                    std::string(count ? ", " : "") + "\"" + path.substr(path.rfind('/') + 1) + "\"";
                ++count;
            }
        }
        if (count && !force) {
            std::fprintf(stderr,
                         "cantorel-cli: %s already holds %zu file(s) that export would replace: "
                         "%s. Nothing was written; --force replaces them.\n",
                         dir.c_str(), count, taken.c_str());
            return 1;
        }
    } else if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot create the folder: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    size_t k = 0;
    for (const Song& song : songs) {
        const std::string& path = paths[k++];
        if (Error e = ReplaceFile(path, ExportChordPro(song, opts), Links::Replace)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot write the file: %s\n", path.c_str(),
                         e.message.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Utilities/chordpro.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Utilities/utils.h"
#include "cli/commands.h"

namespace {

wxString PathText(const std::string& path) {
    wxString p = wxString::FromUTF8(path.c_str());
    if (p.empty() && !path.empty()) p = wxString(path.c_str(), wxConvFile);
    return p;
}

// The file name without its folder and its last extension.
wxString Stem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return FromFileBytes(name);
}

}  // namespace

// import BOOK.ctp FILE...: one song per FILE (more for ChordPro files with
// "{new_song}"), appended to BOOK.ctp, which is created when missing.
int cmd_import(int argc, char** argv) {
    if (argc < 2) return usage();
    for (int i = 0; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') return usage();
    const std::string book = argv[0];

    SongbookOptions opts = FreshSongbookOptions();
    // Lines without chords are ordinary lyrics in ChordPro, and chord names
    // from elsewhere are often extended ones.
    opts.setOnlyW(1);
    opts.setExtendedChords(true);
    SongList songs;
    struct stat st;
    if (stat(book.c_str(), &st) == 0 || errno != ENOENT) {
        std::string bytes;
        if (Error e = ReadWholeFile(book, &bytes)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file: %s\n",
                         book.c_str(), e.message.c_str());
            return 1;
        }
        if (Error e = LoadProjectBytes(bytes, opts, songs)) {
            std::fprintf(stderr, "cantorel-cli: %s: line %d: %s\n", book.c_str(), e.line,
                         e.message.c_str());
            return 1;
        }
    }

    size_t added = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        std::string content;
        if (Error e = ReadWholeFile(file, &content)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot read the file: %s\n", file.c_str(),
                         e.message.c_str());
            return 1;
        }
        const ImportedSongs got =
            ImportSongText(DecodeText(content), Stem(file), opts.getExtendedChords());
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

    if (Error e = SaveProject(PathText(book), opts, songs)) {
        std::fprintf(stderr, "cantorel-cli: %s\n", e.message.c_str());
        return 1;
    }
    std::printf("%zu song(s) imported into %s\n", added, book.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// export BOOK.ctp DIR: one ChordPro file per song in DIR (created when
// missing), named as the song files of a build.
int cmd_export(int argc, char** argv) {
    if (argc != 2) return usage();
    for (int i = 0; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0') return usage();
    const std::string book = argv[0], dir = argv[1];

    std::string bytes;
    if (Error e = ReadWholeFile(book, &bytes)) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file: %s\n", book.c_str(),
                     e.message.c_str());
        return 1;
    }
    SongbookOptions opts;
    SongList songs;
    if (Error e = LoadProjectBytes(bytes, opts, songs)) {
        std::fprintf(stderr, "cantorel-cli: %s: line %d: %s\n", book.c_str(), e.line,
                     e.message.c_str());
        return 1;
    }
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot create the folder: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    SongFileNames names;
    for (const auto& song : songs) {
        const std::string path =
            dir + "/" + ToUtf8(ChordProFileName(names.Next(song->getAuthor(), song->getTitle())));
        if (Error e = WriteWholeFile(path, ExportChordPro(*song, opts))) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot write the file: %s\n", path.c_str(),
                         e.message.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

#pragma once
// Songs and songbook options for the build tests.
#include <cstdio>
#include <optional>
#include <vector>
#include <string>
#include <sys/wait.h>
#include "Settings/Songbook.h"
#include "Utilities/project.h"
#include "TempDir.h"

// printf into a std::string.
template <typename... Args>
std::string Fmt(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// A song whose header title and authors are its own; `figures` its own
// figures switch (none: the songbook decides), the rest left to the
// songbook.
inline Song MakeSong(const std::string& author, const std::string& title, const std::string& text,
                     std::optional<bool> figures = std::nullopt) {
    Song s;
    s.title = title;
    s.author = author;
    s.sheet = text;
    s.header.title = title;
    s.header.authors = author;
    s.figures = figures;
    return s;
}

// The settings that books of the fixtures are written with: lone chord lines
// on, everything else off, the letters.
inline BookSettings PlainBook() {
    BookSettings b;
    b.chordLines = true;
    b.name = "songbook.tex";
    return b;
}

// A plain book (PlainBook) with the given name and figures.
inline BookSettings Book(const std::string& name = "songbook.tex", bool figures = false) {
    BookSettings b = PlainBook();
    b.name = name;
    b.figures = figures;
    return b;
}

// A book like the build benchmark's: `count` songs "Bench Band - Song k" of
// 24 lines (chord lines over lyric lines, a lone chord line, sharps), every
// 4th with chord figures, every 3rd transposed up a tone.
inline std::vector<Song> BenchSongs(int count) {
    static const char* const progressions[][4] = {{"Am", "F", "C", "G"},  {"Em", "C", "G", "D"},
                                                  {"F#m", "D", "A", "E"}, {"Dm", "Bb", "F", "C"},
                                                  {"C#m", "A", "E", "B"}, {"G", "Em", "C", "D7"}};
    std::vector<Song> songs;
    for (int s = 1; s <= count; ++s) {
        const char* const* c = progressions[s % 6];
        std::string text = std::string(c[0]) + "  " + c[1] + "  " + c[2] + "  " + c[3] + "\n\n";
        for (int v = 1; v <= 5; ++v) {
            text += std::string(c[0]) + "              " + c[1] + "            " + c[2] + "\n";
            text += "Walking down the river road, verse " + std::to_string(v) + " of song " +
                    std::to_string(s) + "\n";
            text += std::string(c[3]) + "                      " + c[0] + "\n";
            text += "singing with the morning light and all the town\n\n";
        }
        Song song = MakeSong("Bench Band", "Song " + std::to_string(s), text);
        song.header.key = "Am";
        song.header.copyright = "Public domain";
        if (s % 4 == 0) song.figures = true;
        if (s % 3 == 0) song.transposition = 2;
        songs.push_back(std::move(song));
    }
    return songs;
}

// A songbook of these settings and songs.
#ifndef CANTOREL_BOOK_OF
#define CANTOREL_BOOK_OF
inline Songbook BookOf(const BookSettings& settings, std::vector<Song> songs) {
    return Songbook{settings, std::move(songs)};
}
#endif

// Reading into separate settings and songs (as LoadProjectBytes does into
// a songbook).
inline Error LoadInto(std::string_view bytes, BookSettings& settings, std::vector<Song>& songs) {
    Songbook book{settings, songs};
    const Error e = LoadProjectBytes(bytes, book);
    settings = book.settings;
    songs = book.songs;
    return e;
}
inline Error LoadFileInto(const std::string& path, BookSettings& settings,
                          std::vector<Song>& songs) {
    Songbook book{settings, songs};
    const Error e = LoadProject(path, book);
    settings = book.settings;
    songs = book.songs;
    return e;
}
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Runs cantorel-cli in the current folder; `prefix` goes before the program
// (for example an environment change).
inline CliRun RunCli(const std::string& args, const std::string& prefix = "") {
    CliRun r;
    const std::string cmd =
        prefix + "'" + std::string(CANTOREL_CLI) + "' " + args + " >cli.out 2>cli.err";
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile("cli.out");
    r.err = ReadFile("cli.err");
    return r;
}

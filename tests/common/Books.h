#pragma once
// Songs and songbook settings for the build tests.
#include <optional>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>
#include "Settings/Songbook.h"
#include "TempDir.h"

// A song whose header title and authors are its own; `figures` its own
// chord figures switch (none: the songbook decides), the rest left to the
// songbook.
inline Song MakeSong(const std::string& author, const std::string& title, const std::string& text,
                     std::optional<bool> figures = std::nullopt) {
    Song song;
    song.title = title;
    song.author = author;
    song.sheet = text;
    song.header.title = title;
    song.header.authors = author;
    song.figures = figures;
    return song;
}

// The songbook settings of a fresh start, with the given name and figures.
inline BookSettings Book(const std::string& name = "songbook.tex", bool figures = false) {
    BookSettings b = FreshBookSettings();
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

#pragma once
// Songs and songbook options for the build tests.
#include <memory>
#include <string>
#include <sys/wait.h>
#include "Settings/Songbook.h"
#include "TempDir.h"

// A song whose header title and authors are its own; `ch` its own figures
// switch (-1: the songbook decides), the rest left to the songbook.
inline std::shared_ptr<Song> MakeSong(const wxString& author, const wxString& title,
                                      const wxString& text, int ch = -1) {
    auto o = std::make_shared<SongOptions>(title, wxT(""), wxT(""), author, wxT(""), wxT(""), -1,
                                           -1, ch, -1);
    return std::make_shared<Song>(title, author, text, o);
}

// The songbook options of a fresh start, with the given name and figures.
inline SongbookOptions Book(const wxString& name = wxT("songbook.tex"), int ch = 0) {
    SongbookOptions b;
    b.setCh(ch);
    b.setOnlyC(1);
    b.setOnlyW(0);
    b.setName(name);
    b.setTransposition(0);
    return b;
}

// A book like the build benchmark's: `count` songs "Bench Band - Song k" of
// 24 lines (chord lines over lyric lines, a lone chord line, sharps), every
// 4th with chord figures, every 3rd transposed up a tone.
inline SongList BenchSongs(int count) {
    static const char* const progressions[][4] = {{"Am", "F", "C", "G"},  {"Em", "C", "G", "D"},
                                                  {"F#m", "D", "A", "E"}, {"Dm", "Bb", "F", "C"},
                                                  {"C#m", "A", "E", "B"}, {"G", "Em", "C", "D7"}};
    SongList songs;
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
        const wxString title = wxString::Format("Song %d", s);
        auto o = std::make_shared<SongOptions>(title, wxT("Am"), wxT("Public domain"),
                                               wxT("Bench Band"), wxT(""), wxT(""), -1, -1,
                                               s % 4 == 0 ? 1 : -1, s % 3 == 0 ? 2 : -1);
        songs.push_back(
            std::make_shared<Song>(title, wxT("Bench Band"), wxString::FromUTF8(text.c_str()), o));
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

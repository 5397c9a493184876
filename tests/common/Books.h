#pragma once
// Songs and songbook options for the build tests.
#include <memory>
#include <string>
#include <sys/wait.h>
#include "Settings/Song.h"
#include "Settings/SongbookOptions.h"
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

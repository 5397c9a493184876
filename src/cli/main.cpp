// cantorel-cli: the songbook generation of Cantorel without a window.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <wx/init.h>
#include "cli/commands.h"

int usage() {
    std::fputs(
        "usage: cantorel-cli song SHEET OUT [--header TEXT] [--transpose N] [--figures]\n"
        "                         [--chord-lines] [--text-lines] [--verbose]\n"
        "       cantorel-cli fingering CHORD...\n"
        "       cantorel-cli build PROJECT.ctp [--no-pdf]\n"
        "       cantorel-cli import PROJECT.ctp FILE...\n"
        "       cantorel-cli export PROJECT.ctp DIR [--force]\n"

        "\n"
        "  song       translate the chord sheet SHEET into the LaTeX song file OUT\n"
        "  fingering  print the guitar fingering of each CHORD (from chords.txt)\n"
        "  build      write every song file and the master document of a project,\n"
        "             then run pdflatex (not with --no-pdf)\n"
        "  import     add each ChordPro or chord-sheet FILE to the project as a song\n"
        "             (the project is created when missing)\n"
        "  export     write each song of the project as a ChordPro file into DIR\n"
        "             (files already there are replaced only with --force)\n"

        "All files are read and written in the current directory.\n",
        stderr);
    return 2;
}

namespace {

int run(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "song") return cmd_song(argc - 2, argv + 2);
    if (cmd == "fingering") return cmd_fingering(argc - 2, argv + 2);
    if (cmd == "build") return cmd_build(argc - 2, argv + 2);
    if (cmd == "import") return cmd_import(argc - 2, argv + 2);
    if (cmd == "export") return cmd_export(argc - 2, argv + 2);
    if (cmd == "-h" || cmd == "--help") {
        usage();
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit then fails with EFBIG and is
    // reported like any other write error, instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fputs("cantorel-cli: cannot initialise wxWidgets\n", stderr);
        return 1;
    }
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Whatever the run held is released on the way here (the folder
        // lock included).
        std::fputs("cantorel-cli: out of memory\n", stderr);
        return 1;
    }
}

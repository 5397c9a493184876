#include <cstdio>
#include <string>
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Utilities/utils.h"
#include "chords/trace.h"
#include "cli/commands.h"

namespace {

void printLine(const wxString& line) {
    const std::string bytes = ToUtf8(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

// build PROJECT.ctp [--no-pdf]: what "Generate Songbook" does, in the current
// directory, with the progress lines on standard output.
int cmd_build(int argc, char** argv) {
    std::string project;
    bool runPdf = true;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-pdf")
            runPdf = false;
        else if ((a.size() > 1 && a[0] == '-') || !project.empty())
            return usage();
        else
            project = a;
    }
    if (project.empty()) return usage();

    SongbookOptions book;
    book.setName("songbook.tex");
    book.setOnlyC(1);
    SongList songs;
    int line = 0;
    switch (ReadProject(wxString::FromUTF8(project.c_str()), book, songs, &line)) {
    case ProjectRead::Ok:
        break;
    case ProjectRead::FormatError:
        std::fprintf(stderr, "cantorel-cli: %s: line %d: Format errror\n", project.c_str(), line);
        return 1;
    case ProjectRead::CannotRead:
        std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file\n", project.c_str());
        return 1;
    }

    trace_out = nullptr;
    const BuildResult result = BuildSongbook(book, songs, runPdf, printLine);
    if (result.ok()) return 0;
    std::fprintf(stderr, "cantorel-cli: %s\n", ToUtf8(result.message).c_str());
    return 1;
}

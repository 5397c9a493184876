#include <cstdio>
#include <memory>
#include <string>
#include "Utilities/folderlock.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Utilities/utils.h"
#include "cli/commands.h"

namespace {

void printLine(const wxString& line) {
    const std::string bytes = ToUtf8(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fail(const wxString& message) {
    std::fprintf(stderr, "cantorel-cli: %s\n", ToUtf8(message).c_str());
    return 1;
}

}  // namespace

// build PROJECT.ctp [--no-pdf] [--note-names NAMES] [--layout]: what "Generate
// Songbook" does, in the current directory, with the progress lines on standard output.
int cmd_build(int argc, char** argv) {
    std::string project;
    bool runPdf = true;
    bool notesGiven = false;
    NoteNames notes = NoteNames::Letters;
    bool layout = false;
    bool diagramsGiven = false;
    Diagrams diagrams = Diagrams::Specified;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-pdf") {
            runPdf = false;
        } else if (a == "--note-names") {
            if (i + 1 >= argc || !ParseNoteNames(argv[++i], &notes)) return usage();
            notesGiven = true;
        } else if (a == "--layout") {
            layout = true;
        } else if (a == "--diagrams" && i + 1 < argc) {
            if (!DiagramsFromWord(argv[++i], &diagrams)) return usage();
            diagramsGiven = true;
        } else if ((a.size() > 1 && a[0] == '-') || !project.empty()) {
            return usage();
        } else {
            project = a;
        }
    }
    if (project.empty()) return usage();

    // The file is read once. Its songs are gone through twice, one at a
    // time, so that a book of any size builds in the same memory: first to
    // check them (a format error builds nothing) and to count them, then to
    // build them.
    std::string bytes;
    if (Error e = ReadRegularFile(project, &bytes)) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file\n", project.c_str());
        return 1;
    }
    SongbookOptions book;
    size_t count = 0;
    bool figures = false;
    std::unique_ptr<MasterNameCheck> check;  // made once the header is read
    {
        ProjectReader reader(bytes);
        if (reader.ReadOptions(book)) {
            if (layout) book.setLayout(true);
            check = std::make_unique<MasterNameCheck>(MasterDocumentName(book.getName()),
                                                      wxString::FromUTF8(project.c_str()));
            while (auto song = reader.NextSong()) {
                ++count;
                figures = figures || OwnFigures(*song);
                check->AddSong(*song);
            }
        }
        if (const Error& e = reader.error()) {
            std::fprintf(stderr, "cantorel-cli: %s: line %d: %s\n", project.c_str(), e.line,
                         e.message.c_str());
            return 1;
        }
    }
    // The options given on the command line win over the project's.
    if (notesGiven) book.setNoteNames(notes);
    if (layout) book.setLayout(true);
    if (diagramsGiven) book.setDiagrams(diagrams);
    const wxString refusal = check ? check->Refusal() : wxString();
    if (!refusal.empty()) return Fail(refusal);
    check.reset();
    FolderLock lock;
    if (!lock.held()) return Fail(wxString::FromUTF8(lock.error().message.c_str()));

    SongbookWriter writer(book, count, figures || book.getCh() == 1, printLine);
    if (writer.Begin()) {
        ProjectReader songs(bytes);
        SongbookOptions again;  // as read above (and changed by the options)
        songs.ReadOptions(again);
        while (auto song = songs.NextSong())
            if (!writer.Add(*song)) break;
    }
    BuildResult result = writer.Finish();
    if (result.ok() && runPdf) result = RunLatex(result.master, result.engine, printLine);
    if (result.ok()) return 0;
    return Fail(result.message());
}

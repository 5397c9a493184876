#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include "Text/text.h"
#include "Utilities/folderlock.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "chords/spelling.h"
#include "cli/commands.h"

namespace {

void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "cantorel-cli: %s\n", message.c_str());
    return 1;
}

// SIGINT, SIGTERM and SIGHUP ask the build to stop: the engine runs in a
// process group of its own, so the signal does not reach it, and the build
// ends that whole group, removes its run folder and keeps the previous PDF
// before the tool ends by the same signal.
static_assert(StopFlag::is_always_lock_free, "the stop flag is raised by a signal handler");
StopFlag stopAsked{false};
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void askToStop(int signal) {
    stopSignal = signal;
    stopAsked.store(true);
}

// A signal that the tool was started with ignored (SIGHUP under nohup,
// SIGINT in a shell's background job) stays ignored.
void stopOnSignals() {
    struct sigaction action = {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// Ends the tool by the signal that stopped the build, as the signal would
// have ended it, so that a shell or a caller sees why it ended.
[[noreturn]] void endBy(int signal) {
    std::fflush(nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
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
    Diagrams diagrams = Diagrams::FirstFit;
    std::optional<Spelling> spelling;
    std::optional<PrintNotes> printNotes;
    std::optional<bool> capoSounding;
    std::string toKey;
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
        } else if (a == "--spelling") {
            Spelling s;
            if (i + 1 >= argc || !ParseSpelling(argv[++i], &s)) return usage();
            spelling = s;
        } else if (a == "--print-notes") {
            PrintNotes p;
            if (i + 1 >= argc || !ParsePrintNotes(argv[++i], &p)) return usage();
            printNotes = p;
        } else if (a == "--to-key" && i + 1 < argc) {
            toKey = argv[++i];
            if (!spelling::KeyOf(toKey).known()) return usage();
        } else if (a == "--capo-chords") {
            bool sounding = false;
            if (i + 1 >= argc || !ParseCapoChords(argv[++i], &sounding)) return usage();
            capoSounding = sounding;
        } else if ((a.size() > 1 && a[0] == '-') || !project.empty()) {
            return usage();
        } else {
            project = a;
        }
    }
    if (project.empty()) return usage();

    // The file is read once. Its songs are gone through one at a time, so
    // that a book of any size builds in the same memory: first to check the
    // file (a format error builds nothing), then as the window's build goes
    // through a book's songs.
    std::string bytes;
    if (Error e = ReadRegularFile(project, &bytes)) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot read the project file\n", project.c_str());
        return 1;
    }
    BookSettings book;
    {
        ProjectReader reader(bytes);
        if (reader.ReadSettings(book)) {
            Song song;
            while (reader.NextSong(song)) {
            }
        }
        if (const Error& e = reader.error()) {
            std::fprintf(stderr, "cantorel-cli: %s: line %d: %s\n", project.c_str(), e.line,
                         e.message.c_str());
            return 1;
        }
    }
    // The options given on the command line win over the project's.
    if (notesGiven) book.notes = notes;
    if (layout) book.layout = true;
    if (diagramsGiven) book.diagrams = diagrams;
    if (spelling) book.spelling = *spelling;
    if (printNotes) book.printNotes = *printNotes;
    if (capoSounding) book.capoSounding = *capoSounding;
    book.toKey = toKey;
    const SongSource songs = [&bytes](const SongVisitor& visit) {
        ProjectReader reader(bytes);
        BookSettings again;  // as read above
        Song song;
        if (reader.ReadSettings(again))
            while (reader.NextSong(song))
                if (!visit(song)) break;
    };
    const std::string refusal = SongsRefusal(book, songs, project);
    if (!refusal.empty()) return Fail(refusal);
    BuildResult result;
    {
        FolderLock lock;
        if (!lock.held()) return Fail(lock.error().message);
        stopOnSignals();
        result = BuildSongs(book, songs, runPdf, printLine, std::string(), &stopAsked);
    }
    if (result.ok()) return 0;
    const int status = Fail(result.message());
    if (result.status == BuildStatus::Stopped && stopSignal != 0) endBy(stopSignal);
    return status;
}

#pragma once
// The whole songbook: one song file per song, the master document that
// includes them, and the pdflatex run. GUI-free, so that "Generate Songbook"
// and `cantorel-cli build` write the same files and report the same progress
// lines.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "Settings/Songbook.h"
#include "Text/error.h"
#include "Utilities/bookindex.h"
#include "Utilities/engine.h"
#include "Utilities/process.h"

// `text` as a file name part: control characters, path separators and the
// characters that LaTeX file names cannot hold (/ \ : * ? " < > | % # { } ~ ^
// & $) become "_", and so does a leading ".".
std::string SafeFileName(const std::string& text);

// The master document's file name: the songbook name kept inside the working
// directory (control characters and path separators become "_", and so does a
// leading "." or "-", which pdflatex would read as an option).
std::string MasterDocumentName(const std::string& songbookName);

// Song file names of one build: author + " - " + title + ".tex", made safe
// and fit for TeX. In the author and in the title, runs of blanks become one
// blank and blanks at the start and end go (TeX cannot open a name with two
// blanks in a row or one that starts with a blank); an empty author or title
// becomes "_". A name over 200 bytes is cut at a character boundary. A name
// given earlier in the same build (or reserved) gets " (2)", " (3)", ...
// before ".tex".
class SongFileNames {
public:
    explicit SongFileNames(const std::string& reserved = std::string());
    std::string Next(const std::string& author, const std::string& title);

    // The longest name before " (n)" and ".tex", in UTF-8 bytes.
    static const size_t kMaxBytes = 200;

private:
    std::set<std::string> used_;
    std::map<std::string, int> last_;  // the last number given to each name
};

// Checks, before anything is written, that the master document does not
// replace a file that the build did not make: the project file being built,
// the chord dictionary "chords.txt", a scratch or trace file, or a song file
// of the same build; and that no song file would replace the project file.
// Feed it every song, in build order.
class MasterNameCheck {
public:
    // `master` as MasterDocumentName gives it; `project` the project file's
    // path, or empty when there is none.
    MasterNameCheck(const std::string& master, const std::string& project);
    void AddSong(const Song& song);
    // Why the build may not write the master document, or empty.
    std::string Refusal() const;

private:
    std::string master_, project_;
    SongFileNames names_;
    size_t songs_ = 0, clash_ = 0;  // clash_: the song (from 1) whose file it is
    // The project file, and the first song (from 1) whose song file it is.
    bool projectExists_ = false;
    unsigned long long projectDev_ = 0, projectIno_ = 0;
    size_t projectSong_ = 0;
    std::string projectSongFile_;
};

// Why a single song file may not be written at `out` (a path of the
// working folder or elsewhere): it is the chord sheet `sheet` itself (also
// through a link), the chord dictionary "chords.txt", a scratch or trace
// file, or the folder's lock file ".cantorel.lock". Empty when it may.
std::string SongOutputRefusal(const std::string& out, const std::string& sheet);

// The songs of a build, one at a time and in order: a source calls the
// visitor for each song until it returns false. It may be gone through more
// than once, so that a build of a project file holds one song at a time.
using SongVisitor = std::function<bool(const Song&)>;
using SongSource = std::function<void(const SongVisitor&)>;
// The songs of a book as a source.
SongSource SongsOf(const Songbook& book);

// MasterNameCheck over every song.
std::string SongsRefusal(const BookSettings& book, const SongSource& songs,
                         const std::string& project);
std::string MasterNameRefusal(const Songbook& book, const std::string& project);

// Whether the master document loads the chord-figure packages: the
// songbook has chord figures on, or some song has them on for itself.
bool UsesFigures(const Songbook& book);

// The pieces of the master document. On A4 and A5 the songbook package
// gets the paper's option, and the page takes the paper's size; Letter
// leaves both to the package and the engine as they are. For lualatex the
// head also sets up the fonts of every script (kLualatexSetup).
std::string MasterHead(bool figures, Paper paper = Paper::Letter, Engine engine = Engine::Pdflatex);
std::string MasterInclude(const std::string& songFile);
extern const char* const kMasterTail;

// pdflatex's output files for a master document: "songbook.tex" gives
// "songbook.pdf" and "songbook.log".
std::string PdfFileName(const std::string& master);
std::string LogFileName(const std::string& master);

enum class BuildStatus {
    Ok,
    NoSongs,       // nothing to build ("Insert songs")
    Refused,       // the master document would replace a file the build did not make
    MasterFailed,  // the master document could not be created or written
    SongFailed,    // a song could not be written; the build stopped there
    PdfFailed,     // pdflatex missing, failing, or no PDF written
    Stopped,       // asked to stop: after a song, or pdflatex ended
};

// The last progress line of a build that was asked to stop.
extern const char* const kStopped;

// How a build ended. `status` says where it stopped; `error` why (no error
// when it is clean), about the file concerned: the master document, the
// song file that failed, or pdflatex's log.
struct BuildResult {
    BuildStatus status = BuildStatus::Ok;
    std::string master;  // the master document's file name
    Error error;
    std::string pdf;                      // the PDF's full path when the engine wrote one in this run
    Engine engine = Engine::Pdflatex;  // what the master document was written for
    bool ok() const { return status == BuildStatus::Ok; }
    const std::string& message() const { return error.message; }
};

// Receives each progress line, in order.
using ProgressFn = std::function<void(const std::string&)>;
// Receives the number of pages pdflatex has written so far, as it grows.
using PagesFn = std::function<void(int)>;

// Counts the pages in pdflatex's output as it comes ("[1{...}] [2] [3]"):
// a "[" and the number that follows the last page counted.
class PageCounter {
public:
    // The pages counted after this piece of output.
    int Feed(const char* bytes, size_t size);
    int pages() const { return pages_; }

private:
    int pages_ = 0;
    bool open_ = false;   // a "[" was the last character seen
    std::string digits_;  // the digits after it so far
};

class MasterFile;

// The song files and the master document, one song at a time, for callers
// that do not hold every song at once: Begin, then Add for each of the
// `count` songs while it returns true, then Finish. Stops at the first song
// that fails, leaving the master document with what it holds so far. With
// the songbook's index on, Finish writes the index pages after the last
// song.
class SongbookWriter {
public:
    SongbookWriter(const BookSettings& book, size_t count, bool figures, ProgressFn progress);
    ~SongbookWriter();
    bool Begin();
    bool Add(const Song& song);
    BuildResult Finish();
    // Ends the build before the next song: the songs written so far stay,
    // the master document keeps what it holds (without its closing line),
    // and the progress says "Stopped".
    BuildResult Stop();

private:
    bool Fail(BuildStatus status, const std::string& why, bool show = true,
              const std::string& file = std::string());
    bool closeMaster();
    std::string masterWriteError() const;

    const BookSettings book_;
    size_t count_, added_ = 0;
    bool figures_;
    Engine engine_ = Engine::Pdflatex;  // lualatex once a song needs it
    bool warned_ = false;               // the chord dictionary's warning was given
    ProgressFn progress_;
    BuildResult result_;
    std::unique_ptr<MasterFile> master_;
    std::unique_ptr<SongFileNames> names_;
    std::vector<IndexEntry> index_;  // the songs written, with the index on
};

// Writes the song files and the master document in the current directory,
// reporting progress. Stops at the first song that fails, leaving the master
// document with what it holds so far. Writes nothing, and reports no
// progress, when SongsRefusal refuses the master document's name (a book
// without songs is refused nothing: it has no songs to build).
// When `stop` is raised (from another thread), the build stops after the
// song being written (SongbookWriter::Stop).
BuildResult WriteSongs(const BookSettings& book, const SongSource& songs,
                       const ProgressFn& progress, const std::string& project = std::string(),
                       const StopFlag* stop = nullptr);
BuildResult WriteSongbook(const Songbook& book, const ProgressFn& progress,
                          const std::string& project = std::string(),
                          const StopFlag* stop = nullptr);

// The engine that a song file needs: lualatex when it holds a character
// that pdflatex does not print (PdflatexPrints).
Engine EngineOfFile(const std::string& file);

// Runs "ENGINE -interaction=nonstopmode -output-directory=DIR MASTER" in the
// current directory, DIR a new folder of its own ("STEM.run"), so
// that nothing the engine writes goes through a link; then puts the log
// and the auxiliary file beside the master document and, when the engine
// ended well, the PDF (a link of its name is replaced, never written
// through). A stopped or failed run leaves the previous PDF as it was. Clean
// when the engine started, exited with status 0 and wrote the PDF; on
// failure the progress gets the exit status, the distinct LaTeX errors (at
// most five, with their song files, then "and N more") and the last lines of
// the output, and so does the result's message. The first lualatex run on a
// computer builds its font cache: the progress says so while it runs.
// Raising `stop` ends the engine; the result is then Stopped. `pages` (when
// given) gets the number of pages written so far as it grows.
BuildResult RunLatex(const std::string& master, Engine engine, const ProgressFn& progress,
                     const StopFlag* stop = nullptr, const PagesFn& pages = nullptr);
// RunLatex with pdflatex.
BuildResult RunPdflatex(const std::string& master, const ProgressFn& progress,
                        const StopFlag* stop = nullptr, const PagesFn& pages = nullptr);

// WriteSongs, then (with `runPdf`, and when the songs were written)
// RunLatex with the engine the book needs.
BuildResult BuildSongs(const BookSettings& book, const SongSource& songs, bool runPdf,
                       const ProgressFn& progress, const std::string& project = std::string(),
                       const StopFlag* stop = nullptr, const PagesFn& pages = nullptr);
BuildResult BuildSongbook(const Songbook& book, bool runPdf, const ProgressFn& progress,
                          const std::string& project = std::string(),
                          const StopFlag* stop = nullptr, const PagesFn& pages = nullptr);

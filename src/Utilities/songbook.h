#pragma once
// The whole songbook: one song file per song, the master document that
// includes them, and the engine run. File names are in filenames.h, the
// checks of what a build may write in namecheck.h, the LaTeX text in
// chords/latexwriter.h. GUI-free, so that "Generate Songbook"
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
#include "Utilities/engine.h"
#include "Utilities/filenames.h"
#include "Utilities/namecheck.h"
#include "Utilities/process.h"

// Whether the master document loads the chord-figure packages: the
// songbook has chord figures on, or some song has them on for itself.
bool UsesFigures(const Songbook& book);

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
    std::string pdf;                   // the PDF's full path when the engine wrote one in this run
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
    Scripts scripts_;                   // what a pdflatex book sets up besides Latin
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

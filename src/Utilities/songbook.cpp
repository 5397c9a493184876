#include "Utilities/songbook.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>
#include "Text/text.h"
#include "Utilities/process.h"
#include "Utilities/songfile.h"

const char* const kStopped = "Stopped";

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A result that failed with `message`, about `file` (the master document
// when none is given; none for a build that was asked to stop).
BuildResult failure(BuildResult r, BuildStatus status, const std::string& message,
                    const std::string& file = std::string()) {
    r.status = status;
    r.error = Error(message);
    if (status != BuildStatus::Stopped) r.error.file = file.empty() ? r.master : file;
    return r;
}

}  // namespace

// The master document: its lines after the head are kept until it is
// closed, since the head depends on what the songs hold (the engine); then
// it is written into a new file that replaces the old one (a link of that
// name is replaced, never written through). Remembers the first error.
class MasterFile {
public:
    explicit MasterFile(const std::string& name) {
        if (const Error e = file_.Open(name, Links::Replace)) err_ = e.message;
    }
    bool opened() const { return file_.file() != nullptr && !closed_; }
    void write(const std::string& bytes) { body_ += bytes; }
    // Writes `head` and the lines, and puts the file in place; false when a
    // write or that failed.
    bool close(const std::string& head) {
        if (!opened()) return err_.empty();
        closed_ = true;
        BufferedWriter out;
        out.attach(file_.file());
        out.put(head);
        out.put(body_);
        out.flush();
        out.attach(nullptr);
        std::string().swap(body_);
        if (err_.empty() && out.error()) err_ = SystemError(out.error());
        if (err_.empty() && std::fflush(file_.file()) != 0) err_ = SystemError(errno ? errno : EIO);
        if (!err_.empty()) {
            file_.Discard();
            return false;
        }
        if (const Error e = file_.Commit()) err_ = e.message;
        return err_.empty();
    }
    const std::string& error() const { return err_; }

private:
    NewFile file_;
    std::string body_;
    std::string err_;
    bool closed_ = false;
};

bool UsesFigures(const Songbook& book) {
    if (book.settings.figures) return true;
    for (const Song& song : book.songs)
        if (song.figures.value_or(false)) return true;
    return false;
}

SongbookWriter::SongbookWriter(const BookSettings& book, size_t count, bool figures,
                               ProgressFn progress)
    : book_(book), count_(count), figures_(figures), progress_(std::move(progress)) {}

SongbookWriter::~SongbookWriter() = default;

bool SongbookWriter::Fail(BuildStatus status, const std::string& why, bool show,
                          const std::string& file) {
    result_ = failure(result_, status, why, file);
    if (show) progress_(why);  // the master document's problems show in the progress
    return false;
}

bool SongbookWriter::Begin() {
    if (count_ == 0) return Fail(BuildStatus::NoSongs, "Insert songs", false);
    result_.master = MasterDocumentName(book_.name);
    progress_("started generation of songbook: " + result_.master + "...");
    if (result_.master.empty())
        return Fail(BuildStatus::MasterFailed,
                    "The songbook has no name: set the master document's file name in the "
                    "songbook settings.");
    master_ = std::make_unique<MasterFile>(result_.master);
    if (!master_->opened())
        return Fail(BuildStatus::MasterFailed, "Cannot create the master document " +
                                                   quoted(result_.master) + ": " +
                                                   master_->error());
    names_ = std::make_unique<SongFileNames>(result_.master);
    return true;
}

bool SongbookWriter::Add(const Song& song) {
    if (!result_.ok() || !master_) return false;
    const int k = static_cast<int>(++added_), n = static_cast<int>(count_);
    const std::string file = names_->Next(song.author, song.title);
    progress_("[" + std::to_string(k) + "/" + std::to_string(n) + "] generating song: \"" + file +
              "\"...");
    // The song is written to a new file that then replaces the old one (a
    // failed write keeps it; a link of that name is replaced).
    std::string warning;
    std::vector<std::string> leftOut;
    const Error error = ProcessSong(song, book_, file, &warning, &leftOut);
    if (!error && !warning.empty() && !warned_) {
        // Said once per build, in the progress and on standard error.
        warned_ = true;
        progress_(warning);
        std::fprintf(stderr, "%s\n", warning.c_str());
    }
    // What the book leaves out of the song is said; the song is written.
    for (const std::string& note : leftOut) {
        progress_(note);
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    if (!error && engine_ == Engine::Pdflatex) engine_ = EngineOfFile(file, &scripts_);
    if (error) {
        closeMaster();
        return Fail(BuildStatus::SongFailed,
                    "Song " + std::to_string(k) + " of " + std::to_string(n) + " (" + quoted(file) +
                        ") was not written: " + error.message,
                    false, file);
    }
    master_->write(MasterInclude(file));
    if (book_.index) {
        // The song file holds one song, so its heading prints the number of
        // songs included so far.
        index_.push_back(
            {TypedHeaderText(song.header.title), TypedHeaderText(song.header.authors), k});
    }
    progress_("Done");
    return true;
}

bool SongbookWriter::closeMaster() {
    result_.engine = engine_;
    return !master_ || master_->close(MasterHead(figures_, book_.paper, engine_, scripts_));
}

std::string SongbookWriter::masterWriteError() const {
    return "Cannot write the master document " + quoted(result_.master) + ": " + master_->error();
}

BuildResult SongbookWriter::Stop() {
    if (!result_.ok()) return result_;
    closeMaster();
    result_ = failure(result_, BuildStatus::Stopped, kStopped);
    progress_(kStopped);
    return result_;
}

BuildResult SongbookWriter::Finish() {
    if (!result_.ok() || !master_) return result_;
    if (book_.index) {
        const std::string pages = IndexPages(index_);
        if (!PdflatexPrints(pages, &scripts_)) engine_ = Engine::Lualatex;
        master_->write(pages);
        std::vector<IndexEntry>().swap(index_);
    }
    master_->write(kMasterTail);
    if (!closeMaster()) Fail(BuildStatus::MasterFailed, masterWriteError());
    return result_;
}

BuildResult WriteSongs(const BookSettings& book, const SongSource& songs,
                       const ProgressFn& progress, const std::string& project,
                       const StopFlag* stop) {
    // One look at every song first: how many, whether any draws chord
    // figures, and whether the master document may take its name.
    size_t count = 0;
    bool figures = book.figures;
    MasterNameCheck check(MasterDocumentName(book.name), project);
    songs([&](const Song& song) {
        ++count;
        figures = figures || song.figures.value_or(false);
        check.AddSong(song);
        return true;
    });
    const std::string refusal = count == 0 ? std::string() : check.Refusal();
    if (!refusal.empty()) {
        BuildResult r;
        r.master = MasterDocumentName(book.name);
        return failure(r, BuildStatus::Refused, refusal);
    }
    SongbookWriter writer(book, count, figures, progress);
    if (writer.Begin()) {
        bool stopped = false;
        songs([&](const Song& song) {
            if (stop && stop->load()) {
                stopped = true;
                return false;
            }
            return writer.Add(song);
        });
        if (stopped) return writer.Stop();
    }
    return writer.Finish();
}

BuildResult WriteSongbook(const Songbook& book, const ProgressFn& progress,
                          const std::string& project, const StopFlag* stop) {
    return WriteSongs(book.settings, SongsOf(book), progress, project, stop);
}

BuildResult BuildSongs(const BookSettings& book, const SongSource& songs, bool runPdf,
                       const ProgressFn& progress, const std::string& project, const StopFlag* stop,
                       const PagesFn& pages) {
    BuildResult written = WriteSongs(book, songs, progress, project, stop);
    if (!runPdf || !written.ok()) return written;
    return RunLatex(written.master, written.engine, progress, stop, pages);
}

BuildResult BuildSongbook(const Songbook& book, bool runPdf, const ProgressFn& progress,
                          const std::string& project, const StopFlag* stop, const PagesFn& pages) {
    return BuildSongs(book.settings, SongsOf(book), runPdf, progress, project, stop, pages);
}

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

const char* const kMasterTail = "\\end{document}";
const char* const kStopped = "Stopped";

namespace {

// The characters of UTF-8 text, one at a time: the code point and its
// bytes (a byte that starts no valid sequence stands alone).
template <typename Fn>
void eachChar(const std::string& text, Fn fn) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        size_t n = Utf8SequenceLength(p, end);
        const char32_t c = n == 0 ? *p : n == 1 ? *p : Utf8CodePoint(p, n);
        if (n == 0) n = 1;
        fn(c, std::string_view(reinterpret_cast<const char*>(p), n));
        p += n;
    }
}

bool isControl(char32_t v) { return v < 0x20 || v == 0x7F || (v >= 0x80 && v < 0xA0); }

bool inSet(char32_t c, const char* set) {
    return c < 0x80 && c != 0 && std::strchr(set, static_cast<char>(c)) != nullptr;
}

// Every character of `text` for which `bad` holds becomes "_", and so does a
// first character found in `badFirst`.
template <typename Pred>
std::string replaceChars(const std::string& text, Pred bad, const char* badFirst) {
    std::string out;
    out.reserve(text.size());
    bool first = true;
    eachChar(text, [&](char32_t c, std::string_view bytes) {
        if (bad(c) || (first && inSet(c, badFirst)))
            out += '_';
        else
            out += bytes;
        first = false;
    });
    return out;
}

// Characters that a song file name cannot hold: control characters, path
// separators and the characters special to LaTeX file names.
bool badInName(char32_t c) { return isControl(c) || inSet(c, "/\\:*?\"<>|%#{}~^&$"); }

std::string stem(const std::string& master) {
    const size_t dot = master.rfind('.');
    return dot != std::string::npos && dot > 0 ? master.substr(0, dot) : master;
}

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

std::string SafeFileName(const std::string& text) { return replaceChars(text, badInName, "."); }

std::string MasterDocumentName(const std::string& songbookName) {
    return replaceChars(
        songbookName, [](char32_t c) { return isControl(c) || inSet(c, "/\\"); }, ".-");
}

namespace {

// One part of a song file name (the author or the title): made safe, runs of
// blanks as one blank, no blank at either end, "_" when nothing is left.
std::string namePart(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    eachChar(text, [&](char32_t c, std::string_view bytes) {
        if (badInName(c)) {
            out += '_';
            return;
        }
        if (c == ' ' && (out.empty() || out.back() == ' ')) return;
        out += bytes;
    });
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? std::string("_") : out;
}

// `name` cut to at most `bytes` UTF-8 bytes between two characters, without
// a blank at the end (a blank before " (2)" would make two in a row).
std::string cutName(const std::string& name, size_t bytes) {
    if (name.size() <= bytes) return name;
    size_t keep = 0;
    bool full = false;
    eachChar(name, [&](char32_t, std::string_view b) {
        if (full || keep + b.size() > bytes) {
            full = true;
            return;
        }
        keep += b.size();
    });
    std::string out = name.substr(0, keep);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Whether a name ends in ".tex", in any case.
bool endsWithTex(const std::string& name) {
    if (name.size() < 4) return false;
    const char* tail = name.c_str() + name.size() - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 't' && (tail[2] | 0x20) == 'e' &&
           (tail[3] | 0x20) == 'x';
}

// Scratch and trace files of the working directory.
const char* const kScratchFiles[] = {"input.txt", "out1.txt",  "log.txt",
                                     "co.txt",    "notes.txt", "intervals.txt",
                                     "pre.txt",   "tab.txt",   "search.html"};

// Whether two paths name one existing file (also through a link).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isOrIs(const std::string& master, const std::string& other) {
    return master == other || sameFile(master, other);
}

// Whether no file of this name exists (not even a link to nothing).
bool absent(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Whether the file at `path` is a master document as this program writes
// them: its first line is "\documentclass{book}" and its second starts with
// "\usepackage[chordbk". Never waits on a FIFO.
bool isMasterDocument(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::string head;
    if (NotARegularFile(fd).empty()) {
        char buf[256];
        ssize_t n;
        while (head.size() < 128 && (n = read(fd, buf, sizeof buf)) > 0)
            head.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    static const std::string first = "\\documentclass{book}\n\\usepackage[chordbk";
    return head.compare(0, first.size(), first) == 0;
}

}  // namespace

Engine EngineOfFile(const std::string& file) {
    std::string bytes;
    if (ReadWholeFile(file, &bytes)) return Engine::Pdflatex;
    return PdflatexPrints(bytes) ? Engine::Pdflatex : Engine::Lualatex;
}

SongFileNames::SongFileNames(const std::string& reserved) {
    if (!reserved.empty()) used_.insert(reserved);
}

std::string SongFileNames::Next(const std::string& author, const std::string& title) {
    std::string base = namePart(author) + " - " + namePart(title);
    if (base[0] == '.') base[0] = '_';
    base = cutName(base, kMaxBytes);
    // Each name goes on from the number it was last given, so a book of many
    // equal names costs one look-up per song.
    int& k = last_[base];
    std::string name = k == 0 ? base + ".tex" : std::string();
    while (name.empty() || used_.count(name)) {
        k = std::max(k + 1, 2);
        name = base + " (" + std::to_string(k) + ").tex";
    }
    if (k == 0) k = 1;
    used_.insert(name);
    return name;
}

MasterNameCheck::MasterNameCheck(const std::string& master, const std::string& project)
    : master_(master), project_(project) {
    struct stat st;
    projectExists_ = !project_.empty() && stat(project_.c_str(), &st) == 0;
    if (projectExists_) {
        projectDev_ = st.st_dev;
        projectIno_ = st.st_ino;
    }
}

void MasterNameCheck::AddSong(const Song& song) {
    ++songs_;
    const std::string name = names_.Next(song.author, song.title);
    if (name == master_ && clash_ == 0) clash_ = songs_;
    struct stat st;
    if (projectExists_ && projectSong_ == 0 && stat(name.c_str(), &st) == 0 &&
        st.st_dev == projectDev_ && st.st_ino == projectIno_) {
        projectSong_ = songs_;
        projectSongFile_ = name;
    }
}

std::string MasterNameCheck::Refusal() const {
    if (projectSong_ != 0)
        return "The song file " + quoted(projectSongFile_) + " of song " +
               std::to_string(projectSong_) + " would overwrite the project file " +
               quoted(project_) +
               ". Save the project under another name, or change the song's author or title.";
    if (master_.empty()) return std::string();
    const std::string start = "The songbook name " + quoted(master_) + " would overwrite ";
    const std::string end = ". Choose another name in the songbook settings.";
    if (!project_.empty()) {
        // pdflatex writes the PDF, the log and the auxiliary file beside it.
        for (const std::string& made :
             {master_, PdfFileName(master_), LogFileName(master_), stem(master_) + ".aux"})
            if (sameFile(made, project_))
                return start + "the project file " + quoted(project_) + end;
    }
    if (isOrIs(master_, "chords.txt"))
        return start + "the chord dictionary " + quoted("chords.txt") + end;
    for (const char* scratch : kScratchFiles)
        if (isOrIs(master_, scratch)) return start + "the scratch file " + quoted(scratch) + end;
    if (clash_ != 0) return start + "the song file of song " + std::to_string(clash_) + end;
    if (!endsWithTex(master_))
        return "The songbook name " + quoted(master_) +
               " does not end in \".tex\": the master document is written only to a .tex "
               "file" +
               end;
    if (!absent(master_) && !isMasterDocument(master_))
        return start + "the file " + quoted(master_) +
               ", which is not a master document that Cantorel wrote" + end;
    return std::string();
}

SongSource SongsOf(const Songbook& book) {
    return [&book](const SongVisitor& visit) {
        for (const Song& song : book.songs)
            if (!visit(song)) break;
    };
}

std::string SongsRefusal(const BookSettings& book, const SongSource& songs,
                         const std::string& project) {
    MasterNameCheck check(MasterDocumentName(book.name), project);
    songs([&check](const Song& song) {
        check.AddSong(song);
        return true;
    });
    return check.Refusal();
}

std::string MasterNameRefusal(const Songbook& book, const std::string& project) {
    return SongsRefusal(book.settings, SongsOf(book), project);
}

namespace {

// The folder of a path, made absolute with links resolved; empty when it
// does not exist.
std::string realFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return std::string();
    std::string r = real;
    std::free(real);
    return r;
}

// Whether `path` names the file `name` of the working folder, also when
// that does not exist yet or through a link.
bool namesHere(const std::string& path, const char* name) {
    if (sameFile(path, name)) return true;
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base != name) return false;
    const std::string folder = realFolder(path), here = realFolder("./x");
    return !folder.empty() && folder == here;
}

}  // namespace

std::string SongOutputRefusal(const std::string& out, const std::string& sheet) {
    const std::string start = "The song file \"" + out + "\" would overwrite ";
    if (sameFile(out, sheet) ||
        (out == sheet && !out.empty()))
        return start + "the chord sheet \"" + sheet + "\" itself; nothing was written.";
    if (namesHere(out, "chords.txt"))
        return start + "the chord dictionary \"chords.txt\"; nothing was written.";
    for (const char* scratch : kScratchFiles)
        if (namesHere(out, scratch))
            return start + "the scratch file \"" + scratch + "\"; nothing was written.";
    if (namesHere(out, ".cantorel.lock"))
        return start + "the lock file \".cantorel.lock\"; nothing was written.";
    return std::string();
}

bool UsesFigures(const Songbook& book) {
    if (book.settings.figures) return true;
    for (const Song& song : book.songs)
        if (song.figures.value_or(false)) return true;
    return false;
}

namespace {

// lualatex names the page size \pagewidth and \pageheight.
std::string PaperSize(const char* width, const char* height, Engine engine) {
    const std::string page = engine == Engine::Lualatex ? "\\page" : "\\pdfpage";
    return std::string("\\setlength{\\paperwidth}{") + width + "}\\setlength{\\paperheight}{" +
           height + "}\\setlength{" + page + "width}{\\paperwidth}\\setlength{" + page +
           "height}{\\paperheight}\\PassOptionsToPackage{pass}{geometry}\n";
}

}  // namespace

std::string MasterHead(bool figures, Paper paper, Engine engine) {
    std::string head = "\\documentclass{book}\n";
    switch (paper) {
        case Paper::Letter:
            head += "\\usepackage[chordbk]{songbook}\n";
            break;
        // The package sets the text block for the paper, and the page takes
        // the paper's size (pdflatex's own may be another). The geometry
        // package of chord figures keeps its hands off: its own margins,
        // with the package's offsets, would push the text off the page.
        case Paper::A4:
            head +=
                "\\usepackage[chordbk,a4paper]{songbook}\n" + PaperSize("210mm", "297mm", engine);
            break;
        case Paper::A5:
            head +=
                "\\usepackage[chordbk,a5paper]{songbook}\n" + PaperSize("148mm", "210mm", engine);
            break;
    }
    if (figures)
        head += "\\usepackage{gchords}\n\\usepackage{geometry}\n\\usepackage{rotating}\n\n";
    if (engine == Engine::Lualatex) head += kLualatexSetup;
    head += "\\begin{document}\n\n";
    return head;
}

std::string MasterInclude(const std::string& songFile) {
    return "\\input{\"" + songFile + "\"}\n\n";
}

std::string PdfFileName(const std::string& master) { return stem(master) + ".pdf"; }
std::string LogFileName(const std::string& master) { return stem(master) + ".log"; }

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
    if (!error && engine_ == Engine::Pdflatex) engine_ = EngineOfFile(file);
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
    return !master_ || master_->close(MasterHead(figures_, book_.paper, engine_));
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
        if (!PdflatexPrints(pages)) engine_ = Engine::Lualatex;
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
                       const ProgressFn& progress, const std::string& project,
                       const StopFlag* stop, const PagesFn& pages) {
    BuildResult written = WriteSongs(book, songs, progress, project, stop);
    if (!runPdf || !written.ok()) return written;
    return RunLatex(written.master, written.engine, progress, stop, pages);
}

BuildResult BuildSongbook(const Songbook& book, bool runPdf, const ProgressFn& progress,
                          const std::string& project, const StopFlag* stop,
                          const PagesFn& pages) {
    return BuildSongs(book.settings, SongsOf(book), runPdf, progress, project, stop, pages);
}

int PageCounter::Feed(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (open_ && c >= '0' && c <= '9' && digits_.size() < 9) {
            digits_ += c;
            continue;
        }
        // Pages come in order: only the next number counts, so that other
        // brackets of the output ("[]", "[10pt]") count nothing.
        if (open_ && !digits_.empty() && std::stoi(digits_) == pages_ + 1) ++pages_;
        open_ = c == '[';
        digits_.clear();
    }
    return pages_;
}

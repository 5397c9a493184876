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
#include <wx/arrstr.h>
#include "Utilities/process.h"
#include "Utilities/songfile.h"
#include "Utilities/utils.h"

const char* const kMasterTail = "\\end{document}";
const char* const kStopped = "Stopped";

namespace {

bool isControl(wxUniChar c) {
    unsigned long v = c.GetValue();
    return v < 0x20 || v == 0x7F || (v >= 0x80 && v < 0xA0);
}

// Every character of `text` for which `bad` holds becomes "_", and so does a
// first character found in `badFirst`.
template <typename Pred>
wxString replaceChars(const wxString& text, Pred bad, const char* badFirst) {
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        wxUniChar c = *it;
        bool first = it == text.begin();
        if (bad(c) || (first && c.IsAscii() && std::strchr(badFirst, static_cast<char>(c))))
            out += '_';
        else
            out += c;
    }
    return out;
}

bool inSet(wxUniChar c, const char* set) {
    return c.IsAscii() && c != '\0' && std::strchr(set, static_cast<char>(c)) != nullptr;
}

// Characters that a song file name cannot hold: control characters, path
// separators and the characters special to LaTeX file names.
bool badInName(wxUniChar c) { return isControl(c) || inSet(c, "/\\:*?\"<>|%#{}~^&$"); }

wxString stem(const wxString& master) {
    int dot = master.Find('.', true);
    return dot > 0 ? master.Left(dot) : master;
}

wxString quoted(const wxString& s) { return "\"" + s + "\""; }

// A result that failed with `message`, about `file` (the master document
// when none is given; none for a build that was asked to stop).
BuildResult failure(BuildResult r, BuildStatus status, const wxString& message,
                    const wxString& file = wxString()) {
    r.status = status;
    r.error = Error(ToUtf8(message));
    if (status != BuildStatus::Stopped) r.error.file = ToUtf8(file.empty() ? r.master : file);
    return r;
}

}  // namespace

// The master document: its lines after the head are kept until it is
// closed, since the head depends on what the songs hold (the engine); then
// it is written into a new file that replaces the old one (a link of that
// name is replaced, never written through). Remembers the first error.
class MasterFile {
public:
    explicit MasterFile(const wxString& name) {
        if (const Error e = file_.Open(ToUtf8(name), Links::Replace)) err_ = e.message;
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

wxString SafeFileName(const wxString& text) { return replaceChars(text, badInName, "."); }

wxString MasterDocumentName(const wxString& songbookName) {
    return replaceChars(
        songbookName, [](wxUniChar c) { return isControl(c) || inSet(c, "/\\"); }, ".-");
}

namespace {

// One part of a song file name (the author or the title): made safe, runs of
// blanks as one blank, no blank at either end, "_" when nothing is left.
wxString namePart(const wxString& text) {
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        if (badInName(c)) c = '_';
        if (c == ' ' && (out.empty() || out.Last() == ' ')) continue;
        out += c;
    }
    if (!out.empty() && out.Last() == ' ') out.RemoveLast();
    return out.empty() ? wxString("_") : out;
}

size_t utf8Length(wxUniChar c) {
    const unsigned long v = c.GetValue();
    return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

// `name` cut to at most `bytes` UTF-8 bytes between two characters, without
// a blank at the end (a blank before " (2)" would make two in a row).
wxString cutName(const wxString& name, size_t bytes) {
    size_t used = 0, keep = 0;
    for (wxUniChar c : name) {
        used += utf8Length(c);
        if (used > bytes) break;
        ++keep;
    }
    if (keep == name.length()) return name;
    wxString out = name.Left(keep);
    while (!out.empty() && out.Last() == ' ') out.RemoveLast();
    return out;
}

// Scratch and trace files of the working directory.
const char* const kScratchFiles[] = {"input.txt", "out1.txt",  "log.txt",
                                     "co.txt",    "notes.txt", "intervals.txt",
                                     "pre.txt",   "tab.txt",   "search.html"};

// Whether two paths name one existing file (also through a link).
bool sameFile(const wxString& a, const wxString& b) {
    struct stat sa, sb;
    return stat(ToUtf8(a).c_str(), &sa) == 0 && stat(ToUtf8(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isOrIs(const wxString& master, const wxString& other) {
    return master == other || sameFile(master, other);
}

// Whether no file of this name exists (not even a link to nothing).
bool absent(const wxString& path) {
    struct stat st;
    return lstat(ToUtf8(path).c_str(), &st) != 0 && errno == ENOENT;
}

// Whether the file at `path` is a master document as this program writes
// them: its first line is "\documentclass{book}" and its second starts with
// "\usepackage[chordbk". Never waits on a FIFO.
bool isMasterDocument(const wxString& path) {
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

Engine EngineOfFile(const wxString& file) {
    std::string bytes;
    if (ReadWholeFile(ToUtf8(file), &bytes)) return Engine::Pdflatex;
    return PdflatexPrints(bytes) ? Engine::Pdflatex : Engine::Lualatex;
}

SongFileNames::SongFileNames(const wxString& reserved) {
    if (!reserved.empty()) used_.insert(reserved);
}

wxString SongFileNames::Next(const wxString& author, const wxString& title) {
    wxString base = namePart(author) + " - " + namePart(title);
    if (base[0] == '.') base[0] = '_';
    base = cutName(base, kMaxBytes);
    // Each name goes on from the number it was last given, so a book of many
    // equal names costs one look-up per song.
    int& k = last_[base];
    wxString name = k == 0 ? base + ".tex" : wxString();
    while (name.empty() || used_.count(name))
        name = wxString::Format("%s (%d).tex", base, k = std::max(k + 1, 2));
    if (k == 0) k = 1;
    used_.insert(name);
    return name;
}

MasterNameCheck::MasterNameCheck(const wxString& master, const wxString& project)
    : master_(master), project_(project) {
    struct stat st;
    projectExists_ = !project_.empty() && stat(ToUtf8(project_).c_str(), &st) == 0;
    if (projectExists_) {
        projectDev_ = st.st_dev;
        projectIno_ = st.st_ino;
    }
}

void MasterNameCheck::AddSong(const Song& song) {
    ++songs_;
    const wxString name = names_.Next(song.getAuthor(), song.getTitle());
    if (name == master_ && clash_ == 0) clash_ = songs_;
    struct stat st;
    if (projectExists_ && projectSong_ == 0 && stat(ToUtf8(name).c_str(), &st) == 0 &&
        st.st_dev == projectDev_ && st.st_ino == projectIno_) {
        projectSong_ = songs_;
        projectSongFile_ = name;
    }
}

wxString MasterNameCheck::Refusal() const {
    if (projectSong_ != 0)
        return wxString::Format("The song file %s of song %zu would overwrite the project file ",
                                quoted(projectSongFile_), projectSong_) +
               quoted(project_) +
               ". Save the project under another name, or change the song's author or title.";
    if (master_.empty()) return wxString();
    const wxString start = "The songbook name " + quoted(master_) + " would overwrite ";
    const wxString end = ". Choose another name in the songbook settings.";
    if (!project_.empty()) {
        // pdflatex writes the PDF, the log and the auxiliary file beside it.
        for (const wxString& made :
             {master_, PdfFileName(master_), LogFileName(master_), stem(master_) + ".aux"})
            if (sameFile(made, project_))
                return start + "the project file " + quoted(project_) + end;
    }
    if (isOrIs(master_, "chords.txt"))
        return start + "the chord dictionary " + quoted("chords.txt") + end;
    for (const char* scratch : kScratchFiles)
        if (isOrIs(master_, scratch)) return start + "the scratch file " + quoted(scratch) + end;
    if (clash_ != 0) return start + wxString::Format("the song file of song %zu", clash_) + end;
    if (!master_.Lower().EndsWith(".tex"))
        return "The songbook name " + quoted(master_) +
               " does not end in \".tex\": the master document is written only to a .tex "
               "file" +
               end;
    if (!absent(master_) && !isMasterDocument(master_))
        return start + "the file " + quoted(master_) +
               ", which is not a master document that Cantorel wrote" + end;
    return wxString();
}

wxString MasterNameRefusal(const SongbookOptions& book, const SongList& songs,
                           const wxString& project) {
    MasterNameCheck check(MasterDocumentName(book.getName()), project);
    for (const auto& song : songs) check.AddSong(*song);
    return check.Refusal();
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
    if (sameFile(wxString::FromUTF8(path.c_str()), wxString::FromUTF8(name))) return true;
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base != name) return false;
    const std::string folder = realFolder(path), here = realFolder("./x");
    return !folder.empty() && folder == here;
}

}  // namespace

std::string SongOutputRefusal(const std::string& out, const std::string& sheet) {
    const std::string start = "The song file \"" + out + "\" would overwrite ";
    if (sameFile(wxString::FromUTF8(out.c_str()), wxString::FromUTF8(sheet.c_str())) ||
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

bool OwnFigures(const Song& song) { return song.getOptions() && song.getOptions()->getCh() == 1; }

bool UsesFigures(const SongbookOptions& book, const SongList& songs) {
    if (book.getCh() == 1) return true;
    for (const auto& song : songs)
        if (song && OwnFigures(*song)) return true;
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

std::string MasterInclude(const wxString& songFile) {
    return "\\input{\"" + ToUtf8(songFile) + "\"}\n\n";
}

wxString PdfFileName(const wxString& master) { return stem(master) + ".pdf"; }
wxString LogFileName(const wxString& master) { return stem(master) + ".log"; }

SongbookWriter::SongbookWriter(const SongbookOptions& book, size_t count, bool figures,
                               ProgressFn progress)
    : book_(book), count_(count), figures_(figures), progress_(std::move(progress)) {}

SongbookWriter::~SongbookWriter() = default;

bool SongbookWriter::Fail(BuildStatus status, const wxString& why, bool show,
                          const wxString& file) {
    result_ = failure(result_, status, why, file);
    if (show) progress_(why);  // the master document's problems show in the progress
    return false;
}

bool SongbookWriter::Begin() {
    if (count_ == 0) return Fail(BuildStatus::NoSongs, "Insert songs", false);
    result_.master = MasterDocumentName(book_.getName());
    progress_("started generation of songbook: " + result_.master + "...");
    if (result_.master.empty())
        return Fail(BuildStatus::MasterFailed,
                    "The songbook has no name: set the master document's file name in the "
                    "songbook settings.");
    master_ = std::make_unique<MasterFile>(result_.master);
    if (!master_->opened())
        return Fail(BuildStatus::MasterFailed, "Cannot create the master document " +
                                                   quoted(result_.master) + ": " +
                                                   wxString::FromUTF8(master_->error().c_str()));
    names_ = std::make_unique<SongFileNames>(result_.master);
    return true;
}

bool SongbookWriter::Add(const Song& song) {
    if (!result_.ok() || !master_) return false;
    const int k = static_cast<int>(++added_), n = static_cast<int>(count_);
    const wxString file = names_->Next(song.getAuthor(), song.getTitle());
    progress_(wxString::Format("[%d/%d] ", k, n) + "generating song: \"" + file + "\"...");
    // The song is written to a new file that then replaces the old one (a
    // failed write keeps it; a link of that name is replaced).
    std::string warning;
    std::vector<std::string> leftOut;
    const Error error = ProcessSong(song, book_, file, &warning, &leftOut);
    if (!error && !warning.empty() && !warned_) {
        // Said once per build, in the progress and on standard error.
        warned_ = true;
        progress_(wxString::FromUTF8(warning.c_str()));
        std::fprintf(stderr, "%s\n", warning.c_str());
    }
    // What the book leaves out of the song is said; the song is written.
    for (const std::string& note : leftOut) {
        progress_(wxString::FromUTF8(note.c_str()));
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    if (!error && engine_ == Engine::Pdflatex) engine_ = EngineOfFile(file);
    if (error) {
        closeMaster();
        return Fail(BuildStatus::SongFailed,
                    wxString::Format("Song %d of %d (%s) was not written: ", k, n, quoted(file)) +
                        wxString::FromUTF8(error.message.c_str()),
                    false, file);
    }
    master_->write(MasterInclude(file));
    if (book_.getIndex()) {
        // The song file holds one song, so its heading prints the number of
        // songs included so far.
        const SongOptions* o = song.getOptions();
        index_.push_back({o ? TypedHeaderText(ToUtf8(o->getTitle())) : std::string(),
                          o ? TypedHeaderText(ToUtf8(o->getAuthors())) : std::string(), k});
    }
    progress_("Done");
    return true;
}

bool SongbookWriter::closeMaster() {
    result_.engine = engine_;
    return !master_ || master_->close(MasterHead(figures_, book_.getPaper(), engine_));
}

wxString SongbookWriter::masterWriteError() const {
    return "Cannot write the master document " + quoted(result_.master) + ": " +
           wxString::FromUTF8(master_->error().c_str());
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
    if (book_.getIndex()) {
        const std::string pages = IndexPages(index_);
        if (!PdflatexPrints(pages)) engine_ = Engine::Lualatex;
        master_->write(pages);
        std::vector<IndexEntry>().swap(index_);
    }
    master_->write(kMasterTail);
    if (!closeMaster()) Fail(BuildStatus::MasterFailed, masterWriteError());
    return result_;
}

BuildResult WriteSongbook(const SongbookOptions& book, const SongList& songs,
                          const ProgressFn& progress, const wxString& project,
                          const StopFlag* stop) {
    const wxString refusal = songs.empty() ? wxString() : MasterNameRefusal(book, songs, project);
    if (!refusal.empty()) {
        BuildResult r;
        r.master = MasterDocumentName(book.getName());
        return failure(r, BuildStatus::Refused, refusal);
    }
    SongbookWriter writer(book, songs.size(), UsesFigures(book, songs), progress);
    if (writer.Begin())
        for (const auto& song : songs) {
            if (stop && stop->load()) return writer.Stop();
            if (!writer.Add(*song)) break;
        }
    return writer.Finish();
}

BuildResult BuildSongbook(const SongbookOptions& book, const SongList& songs, bool runPdf,
                          const ProgressFn& progress, const wxString& project, const StopFlag* stop,
                          const PagesFn& pages) {
    BuildResult written = WriteSongbook(book, songs, progress, project, stop);
    if (!runPdf || !written.ok()) return written;
    return RunLatex(written.master, written.engine, progress, stop, pages);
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

#include "Utilities/songbook.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/arrstr.h>
#include "Utilities/process.h"
#include "Utilities/songfile.h"
#include "Utilities/utils.h"

const char* const kMasterTail = "\\end{document}";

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

wxString stem(const wxString& master) {
    int dot = master.Find('.', true);
    return dot > 0 ? master.Left(dot) : master;
}

// The modification time of a file, or false when it does not exist.
bool modified(const wxString& path, struct timespec* when) {
    struct stat st;
    if (stat(ToUtf8(path).c_str(), &st) != 0) return false;
    *when = st.st_mtim;
    return true;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The first TeX error message ("! ...") in pdflatex's output, if any.
wxString firstError(const std::string& output) {
    size_t at = output.compare(0, 2, "! ") == 0 ? 0 : output.find("\n! ");
    if (at == std::string::npos) return wxString();
    if (output[at] == '\n') ++at;
    const size_t end = output.find('\n', at);
    wxString line = FromFileBytes(output.substr(at, end == std::string::npos ? end : end - at));
    line.Replace("\r", "");
    return line;
}

wxString quoted(const wxString& s) { return "\"" + s + "\""; }

wxString errnoText(int err) { return wxString::FromUTF8(std::strerror(err)); }

BuildResult failure(BuildResult r, BuildStatus status, const wxString& message) {
    r.status = status;
    r.message = message;
    return r;
}

}  // namespace

// The master document, written piece by piece; remembers the first error.
class MasterFile {
public:
    explicit MasterFile(const wxString& name) : f_(std::fopen(ToUtf8(name).c_str(), "wb")), out_(f_) {
        if (!f_) err_ = errno;
    }
    ~MasterFile() { close(); }
    bool opened() const { return f_ != nullptr; }
    void write(const std::string& bytes) { out_.put(bytes); }
    // Closes the file; false when a write or the close failed.
    bool close() {
        if (!f_) return err_ == 0;
        out_.flush();
        out_.attach(nullptr);
        if (!err_) err_ = out_.error();
        if (std::fclose(f_) != 0 && !err_) err_ = errno ? errno : EIO;
        f_ = nullptr;
        return err_ == 0;
    }
    int error() const { return err_; }

private:
    FILE* f_;
    BufferedWriter out_;
    int err_ = 0;
};

wxString SafeFileName(const wxString& text) {
    return replaceChars(
        text, [](wxUniChar c) { return isControl(c) || inSet(c, "/\\:*?\"<>|%#{}~^&$"); }, ".");
}

wxString MasterDocumentName(const wxString& songbookName) {
    return replaceChars(
        songbookName, [](wxUniChar c) { return isControl(c) || inSet(c, "/\\"); }, ".-");
}

SongFileNames::SongFileNames(const wxString& reserved) {
    if (!reserved.empty()) used_.insert(reserved);
}

wxString SongFileNames::Next(const wxString& author, const wxString& title) {
    const wxString base = SafeFileName(author + " - " + title);
    wxString name = base + ".tex";
    for (int k = 2; used_.count(name); ++k) name = wxString::Format("%s (%d).tex", base, k);
    used_.insert(name);
    return name;
}

bool OwnFigures(const Song& song) { return song.getOptions() && song.getOptions()->getCh() == 1; }

bool UsesFigures(const SongbookOptions& book, const SongList& songs) {
    if (book.getCh() == 1) return true;
    for (const auto& song : songs)
        if (song && OwnFigures(*song)) return true;
    return false;
}

std::string MasterHead(bool figures) {
    std::string head = "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n";
    if (figures) head += "\\usepackage{gchords}\n\\usepackage{geometry}\n\\usepackage{rotating}\n\n";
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

bool SongbookWriter::Fail(BuildStatus status, const wxString& why, bool show) {
    result_ = failure(result_, status, why);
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
                                                   errnoText(master_->error()));
    master_->write(MasterHead(figures_));
    names_ = std::make_unique<SongFileNames>(result_.master);
    return true;
}

bool SongbookWriter::Add(const Song& song) {
    if (!result_.ok() || !master_) return false;
    const int k = static_cast<int>(++added_), n = static_cast<int>(count_);
    const wxString file = names_->Next(song.getAuthor(), song.getTitle());
    progress_(wxString::Format("[%d/%d] ", k, n) + "generating song: \"" + file + "\"...");
    // Replaced by removing it first (the name is confined to this folder):
    // truncating a file that holds data makes file systems such as ext4 write
    // it out on close, which costs milliseconds per song.
    unlink(ToUtf8(file).c_str());
    if (const Error error = ProcessSong(song, book_, file)) {
        master_->close();
        return Fail(BuildStatus::SongFailed,
                    wxString::Format("Song %d of %d (%s) was not written: ", k, n, quoted(file)) +
                        wxString::FromUTF8(error.message.c_str()),
                    false);
    }
    master_->write(MasterInclude(file));
    progress_("Done");
    return true;
}

BuildResult SongbookWriter::Finish() {
    if (!result_.ok() || !master_) return result_;
    master_->write(kMasterTail);
    if (!master_->close())
        Fail(BuildStatus::MasterFailed, "Cannot write the master document " +
                                            quoted(result_.master) + ": " +
                                            errnoText(master_->error()));
    return result_;
}

BuildResult WriteSongbook(const SongbookOptions& book, const SongList& songs,
                          const ProgressFn& progress) {
    SongbookWriter writer(book, songs.size(), UsesFigures(book, songs), progress);
    if (writer.Begin())
        for (const auto& song : songs)
            if (!writer.Add(*song)) break;
    return writer.Finish();
}

BuildResult RunPdflatex(const wxString& master, const ProgressFn& progress) {
    BuildResult r;
    r.master = master;
    progress("executing pdflatex on " + master + "...");
    const std::vector<std::string> argv = {"pdflatex", "-interaction=nonstopmode",
                                           ToUtf8(master)};
    const wxString command = wxString::FromUTF8(CommandLine(argv).c_str());
    progress(command);

    const wxString pdf = PdfFileName(master), log = LogFileName(master);
    struct timespec before = {0, 0}, after = {0, 0};
    const bool existed = modified(pdf, &before);
    // A song file is data, not a program: TeX may read and write only files
    // of this folder and runs no shell commands.
    const ProcessResult run =
        RunProgram(argv, {{"openin_any", "p"}, {"openout_any", "p"}, {"shell_escape", "f"}});

    wxString problem;
    if (run.error) {
        const wxString why = wxString::FromUTF8(run.error.message.c_str());
        problem = "pdflatex could not be started (" + why + "): is it installed and on the PATH?";
        progress("Cannot run " + command + ": " + why);
    } else {
        if (run.exitStatus != 0)
            problem = wxString::Format("pdflatex exited with status %d", run.exitStatus);
        else if (!modified(pdf, &after) || (existed && sameTime(before, after)))
            problem = "pdflatex wrote no PDF " + quoted(pdf);
        if (!problem.empty()) {
            progress(wxString::Format("%s ended with exit status %d.", command, run.exitStatus));
            const wxString first = firstError(run.output);
            if (!first.empty()) {
                progress("First error: " + first);
                problem += " (" + first + ")";
            }
            progress("The last lines of its output:");
            wxString tail = FromFileBytes(LastLines(run.output, 20));
            tail.Replace("\r", "");
            for (const wxString& line : wxSplit(tail, '\n', '\0')) progress(line);
            problem += ". See the log file " + quoted(log);
        }
    }
    progress("\n");
    if (!problem.empty())
        r = failure(r, BuildStatus::PdfFailed, "The PDF was not made cleanly: " + problem + ".");
    return r;
}

BuildResult BuildSongbook(const SongbookOptions& book, const SongList& songs, bool runPdf,
                          const ProgressFn& progress) {
    BuildResult written = WriteSongbook(book, songs, progress);
    if (!runPdf || !written.ok()) return written;
    return RunPdflatex(written.master, progress);
}

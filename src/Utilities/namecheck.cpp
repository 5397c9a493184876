/*
 * Decides whether writing a build or an exported song would overwrite a file it must not, and
 * returns the reason as a message, or an empty string when writing may go on. MasterNameCheck is
 * fed the songs one by one through AddSong, which gives each the file name a build would use, and
 * Refusal then reports the first problem it finds. SongsRefusal and MasterNameRefusal drive that
 * check over a song source, and SongOutputRefusal checks one song file against its sheet and the
 * working folder's own files.
 */
#include "Utilities/namecheck.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Text/text.h"

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Whether a name ends in ".tex", in any case.
bool endsWithTex(const std::string& name) {
    if (name.size() < 4) return false;
    const char* tail = name.c_str() + name.size() - 4;
    // (x | 0x20) lowers an ASCII capital, so ".TEX" and ".Tex" pass; the dot is compared as it is.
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
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Equal strings count even when the file does not exist yet and stat would fail.
bool isOrIs(const std::string& master, const std::string& other) {
    return master == other || sameFile(master, other);
}

// Whether no file of this name exists (not even a link to nothing).
bool absent(const std::string& path) {
    struct stat st;
    // Any lstat failure other than ENOENT counts as present, so such a file is then checked rather
    // than taken as free.
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Whether the file at `path` is a master document as this program writes
// them: its first line is "\documentclass{book}" and its second starts with
// "\usepackage[chordbk". Never waits on a FIFO.
bool isMasterDocument(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::string head;
    // O_NONBLOCK lets open return at once on a FIFO, and the head is read only when
    // NotARegularFile reports nothing for the descriptor.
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

MasterNameCheck::MasterNameCheck(const std::string& master, const std::string& project)
    : master_(master), project_(project) {
    struct stat st;
    // The project's device and inode are kept once, so AddSong can tell whether a song file name
    // reaches the project file through a link or another spelling of its path.
    projectExists_ = !project_.empty() && stat(project_.c_str(), &st) == 0;
    if (projectExists_) {
        projectDev_ = st.st_dev;
        projectIno_ = st.st_ino;
    }
}

void MasterNameCheck::AddSong(const Song& song) {
    ++songs_;
    // One SongFileNames serves the whole book, so equal names get the same " (2)", " (3)" a build
    // gives them.
    const std::string name = names_.Next(song.author, song.title);
    if (name == master_ && clash_ == 0) clash_ = songs_;
    struct stat st;
    if (projectExists_ && projectSong_ == 0 && stat(name.c_str(), &st) == 0 &&
        st.st_dev == projectDev_ && st.st_ino == projectIno_) {
        projectSong_ = songs_;
        projectSongFile_ = name;
    }
}

// The first problem found is the message: a song over the project file comes before any problem
// with the songbook name.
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
             {master_, PdfFileName(master_), LogFileName(master_), AuxFileName(master_)})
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
    // A file of that name that this program wrote earlier may be replaced; anything else there, a
    // dangling link included, is refused.
    if (!absent(master_) && !isMasterDocument(master_))
        return start + "the file " + quoted(master_) +
               ", which is not a master document that Cantorel wrote" + end;
    return std::string();
}

SongSource SongsOf(const Songbook& book) {
    // The lambda holds a reference to the book, so the source must not be called after the book is
    // gone; a visitor returning false ends the walk.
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
    // Comparing resolved folders also catches a path like "sub/../chords.txt" or an absolute path
    // into the working folder when the file does not exist yet; realFolder("./x") gives the
    // working folder itself.
    const std::string folder = realFolder(path), here = realFolder("./x");
    return !folder.empty() && folder == here;
}

}  // namespace

std::string SongOutputRefusal(const std::string& out, const std::string& sheet) {
    const std::string start = "The song file \"" + out + "\" would overwrite ";
    // The string comparison covers a sheet that does not exist, which sameFile cannot stat.
    if (sameFile(out, sheet) || (out == sheet && !out.empty()))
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

#include "Utilities/project.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Utilities/utils.h"


namespace {

// ---------------------------------------------------------------------------
// Writing

// Appends the UTF-8 form of s. A value that is no Unicode character (a lone
// surrogate) becomes U+FFFD, so the file stays valid UTF-8 and its other
// characters read back as they were. With `lfLineEnds`, every CR LF and lone
// CR becomes LF.
void PutUtf8(std::string& out, const wxString& s, bool lfLineEnds = false) {
    const wchar_t* p = s.wc_str();
    const size_t n = s.length();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = static_cast<char32_t>(p[i]);
        if (c < 0x80) {
            if (lfLineEnds && c == '\r') {
                c = '\n';
                if (i + 1 < n && p[i + 1] == L'\n') ++i;
            }
            out += static_cast<char>(c);
            continue;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            }
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void PutText(std::string& out, const char* key, const wxString& value) {
    out += key;
    PutUtf8(out, value);
    out += '\n';
}

void PutNumber(std::string& out, const char* key, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%i", value);
    out += key;
    out += buf;
    out += '\n';
}

// A song without an options record is written with the values of a fresh one.
SongOptions& OptionsOf(const Song& song) {
    static SongOptions fresh;
    SongOptions* o = song.getOptions();
    return o ? *o : fresh;
}

bool HasLineBreak(const wxString& s) {
    return s.find_first_of(wxT("\r\n")) != wxString::npos;
}

std::string NativePath(const wxString& path) {
    const wxCharBuffer fn = path.fn_str();
    if (fn.data() && (fn.length() > 0 || path.empty())) return std::string(fn.data(), fn.length());
    return ToUtf8(path);
}

wxString SystemError(int err) { return wxString::FromUTF8(std::strerror(err)); }

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes `bytes` to a new file beside `target`, flushes it to disk and renames
// it over `target`. Returns 0 on success, else the errno of the failing step
// with the step's name in *step; the temporary file is gone either way.
int ReplaceFile(std::string target, const std::string& bytes, const char** step) {
    // A link to a project file stays a link: the file it points to is replaced.
    struct stat link;
    if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    std::string tmpl = target + ".tmp-XXXXXX";
    int fd = mkstemp(&tmpl[0]);
    if (fd < 0) {
        *step = "creating a temporary file beside it failed";
        return errno;
    }
    // Same permissions as a file created the ordinary way, or as the file
    // being replaced.
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    int err = 0;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        err = errno;
        *step = "writing failed";
        close(fd);
    } else {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            err = errno ? errno : EIO;
            *step = "writing failed";
        } else if (std::fflush(f) != 0) {
            err = errno;
            *step = "writing failed";
        } else if (fsync(fileno(f)) != 0) {
            err = errno;
            *step = "flushing to disk failed";
        }
        if (std::fclose(f) != 0 && err == 0) {
            err = errno;
            *step = "closing failed";
        }
    }
    if (err == 0 && std::rename(tmpl.c_str(), target.c_str()) != 0) {
        err = errno;
        *step = "replacing the file failed";
    }
    if (err != 0) {
        unlink(tmpl.c_str());
        return err;
    }
    // Make the rename itself durable; a failure here loses nothing.
    const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Reading

using Line = std::wstring_view;

// Lines end at CR LF, LF or a lone CR; a last line without terminator counts
// when it is not empty.
std::vector<Line> SplitLines(const std::wstring& all) {
    std::vector<Line> lines;
    const size_t n = all.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = all[i];
        if (c != L'\n' && c != L'\r') continue;
        lines.emplace_back(all.data() + start, i - start);
        if (c == L'\r' && i + 1 < n && all[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.emplace_back(all.data() + start, n - start);
    return lines;
}

bool StartsWith(Line line, const wchar_t* key) {
    const size_t len = std::wcslen(key);
    return line.size() >= len && line.compare(0, len, key) == 0;
}

wxString Rest(Line line, const wchar_t* key) {
    const size_t len = std::wcslen(key);
    return wxString(line.data() + len, line.size() - len);
}

// As atoi: leading blanks, an optional sign, the digits up to the first other
// character; no digits give 0. Values beyond an int are clamped.
int ParseNumber(Line line, const wchar_t* key) {
    size_t i = std::wcslen(key);
    const size_t n = line.size();
    while (i < n && (line[i] == L' ' || line[i] == L'\t' || line[i] == L'\v' || line[i] == L'\f'))
        ++i;
    bool negative = false;
    if (i < n && (line[i] == L'+' || line[i] == L'-')) negative = line[i++] == L'-';
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < n && line[i] >= L'0' && line[i] <= L'9'; ++i) {
        value = value * 10 + (line[i] - L'0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

bool HasEndMarkerLine(const wxString& text) {
    const std::wstring all = text.ToStdWstring();
    for (const Line& line : SplitLines(all))
        if (line == L"SONG_END") return true;
    return false;
}

class Reader {
public:
    explicit Reader(const std::vector<Line>& lines) : lines_(lines) {}

    size_t size() const { return lines_.size(); }
    Line at(size_t i) const { return lines_[i]; }

    // Line i (0-based) when it exists and starts with key; otherwise records
    // the error line and returns false.
    bool Expect(size_t i, const wchar_t* key) {
        if (i >= lines_.size()) return Fail(lines_.size());
        if (!StartsWith(lines_[i], key)) return Fail(i);
        return true;
    }
    bool Fail(size_t i) {
        errorLine_ = static_cast<int>(i + 1);
        return false;
    }
    int errorLine() const { return errorLine_; }

private:
    const std::vector<Line>& lines_;
    int errorLine_ = 0;
};

bool ReadHeader(Reader& r, SongbookOptions& opts) {
    if (!r.Expect(1, L"OPTIONS_BEGIN")) return false;
    if (!r.Expect(2, L"CH:")) return false;
    opts.setCh(ParseNumber(r.at(2), L"CH:"));
    if (!r.Expect(3, L"ONLYC:")) return false;
    opts.setOnlyC(ParseNumber(r.at(3), L"ONLYC:"));
    if (!r.Expect(4, L"ONLYW:")) return false;
    opts.setOnlyW(ParseNumber(r.at(4), L"ONLYW:"));
    if (!r.Expect(5, L"NAME:")) return false;
    opts.setName(Rest(r.at(5), L"NAME:"));
    if (!r.Expect(6, L"TRANSP:")) return false;
    opts.setTransposition(ParseNumber(r.at(6), L"TRANSP:"));
    return r.Expect(7, L"OPTIONS_END");
}

// The options block and the title, author and "TEXT:" lines of the song record
// that starts at line i ("SONG_BEGIN").
bool ReadSongHead(Reader& r, size_t i, SongOptions& o, wxString& title, wxString& author) {
    struct NumberKey {
        const wchar_t* key;
        void (SongOptions::*set)(int);
    };
    static const NumberKey numbers[] = {{L"CH:", &SongOptions::setCh},
                                        {L"ONLYC:", &SongOptions::setOnlyC},
                                        {L"ONLYW:", &SongOptions::setOnlyW},
                                        {L"TRANSP:", &SongOptions::setTransposition}};
    struct TextKey {
        const wchar_t* key;
        void (SongOptions::*set)(wxString);
    };
    static const TextKey texts[] = {{L"TITLE:", &SongOptions::setTitle},
                                    {L"COPY:", &SongOptions::setCopyright},
                                    {L"KEY:", &SongOptions::setKey},
                                    {L"AUT:", &SongOptions::setAuthors},
                                    {L"LIC:", &SongOptions::setLicensing},
                                    {L"SCRIPT:", &SongOptions::setScriptures}};
    size_t k = i + 1;
    if (!r.Expect(k++, L"OPTIONS_BEGIN")) return false;
    for (const NumberKey& n : numbers) {
        if (!r.Expect(k, n.key)) return false;
        (o.*n.set)(ParseNumber(r.at(k++), n.key));
    }
    for (const TextKey& t : texts) {
        if (!r.Expect(k, t.key)) return false;
        (o.*t.set)(Rest(r.at(k++), t.key));
    }
    if (!r.Expect(k++, L"OPTIONS_END")) return false;
    if (!r.Expect(k, L"TITLE:")) return false;
    title = Rest(r.at(k++), L"TITLE:");
    if (!r.Expect(k, L"AUTHOR:")) return false;
    author = Rest(r.at(k++), L"AUTHOR:");
    return r.Expect(k, L"TEXT:");
}

ProjectRead Finish(ProjectRead result, const Reader& r, int* errorLine) {
    if (errorLine) *errorLine = result == ProjectRead::FormatError ? r.errorLine() : 0;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string ProjectBytes(const SongbookOptions& opts, const SongList& songs) {
    std::string out;
    out += "PROJECT_BEGIN\nOPTIONS_BEGIN\n";
    PutNumber(out, "CH:", opts.getCh());
    PutNumber(out, "ONLYC:", opts.getOnlyC());
    PutNumber(out, "ONLYW:", opts.getOnlyW());
    PutText(out, "NAME:", opts.getName());
    PutNumber(out, "TRANSP:", opts.getTransposition());
    out += "OPTIONS_END\n";
    for (const auto& song : songs) {
        if (!song) continue;
        SongOptions& o = OptionsOf(*song);
        out += "SONG_BEGIN\nOPTIONS_BEGIN\n";
        PutNumber(out, "CH:", o.getCh());
        PutNumber(out, "ONLYC:", o.getOnlyC());
        PutNumber(out, "ONLYW:", o.getOnlyW());
        PutNumber(out, "TRANSP:", o.getTransposition());
        PutText(out, "TITLE:", o.getTitle());
        PutText(out, "COPY:", o.getCopyright());
        PutText(out, "KEY:", o.getKey());
        PutText(out, "AUT:", o.getAuthors());
        PutText(out, "LIC:", o.getLicensing());
        PutText(out, "SCRIPT:", o.getScriptures());
        out += "OPTIONS_END\n";
        PutText(out, "TITLE:", song->getTitle());
        PutText(out, "AUTHOR:", song->getAuthor());
        out += "TEXT:";
        PutUtf8(out, song->getText(), true);
        out += "\nSONG_END\n";
    }
    out += "PROJECT_END\n";
    return out;
}

bool CheckProject(const SongbookOptions& opts, const SongList& songs, wxString* message) {
    auto refuse = [message](const wxString& what) {
        if (message)
            *message = what + wxT(" The project file keeps each value on one line, so ")
                              wxT("nothing was saved.");
        return false;
    };
    if (HasLineBreak(opts.getName()))
        return refuse(wxT("The songbook name holds a line break."));
    int position = 0;
    for (const auto& song : songs) {
        ++position;
        if (!song) continue;
        SongOptions& o = OptionsOf(*song);
        const std::pair<const wxChar*, wxString> fields[] = {
            {wxT("title"), song->getTitle()},
            {wxT("author"), song->getAuthor()},
            {wxT("header title"), o.getTitle()},
            {wxT("key"), o.getKey()},
            {wxT("copyright"), o.getCopyright()},
            {wxT("header authors"), o.getAuthors()},
            {wxT("scriptures"), o.getScriptures()},
            {wxT("licensing"), o.getLicensing()},
        };
        wxString shown = song->getTitle();
        shown.Replace(wxT("\r"), wxT(" "));
        shown.Replace(wxT("\n"), wxT(" "));
        const wxString which = wxString::Format(wxT("Song %d \"%s\": "), position, shown);
        for (const auto& field : fields) {
            if (HasLineBreak(field.second))
                return refuse(which + wxT("its ") + field.first + wxT(" holds a line break."));
        }
        if (HasEndMarkerLine(song->getText())) {
            if (message)
                *message = which +
                           wxT("its text has a line that is exactly \"SONG_END\", which ends ")
                           wxT("a song in the project file, so nothing was saved.");
            return false;
        }
    }
    return true;
}

bool WriteProject(const wxString& path, const SongbookOptions& opts, const SongList& songs,
                  wxString* message) {
    if (!CheckProject(opts, songs, message)) return false;
    const char* step = "";
    const int err = ReplaceFile(NativePath(path), ProjectBytes(opts, songs), &step);
    if (err != 0) {
        if (message)
            *message = wxString::Format(wxT("Could not save the project to %s: %s (%s). "),
                                        path, step, SystemError(err)) +
                       wxT("Any earlier file there is unchanged.");
        return false;
    }
    return true;
}

ProjectRead ReadProjectBytes(const std::string& bytes, SongbookOptions& opts, SongList& songs,
                             int* errorLine) {
    const std::wstring all = DecodeFileBytes(bytes);
    const std::vector<Line> lines = SplitLines(all);
    Reader r(lines);
    if (lines.empty() || lines[0] != L"PROJECT_BEGIN") {
        r.Fail(0);
        return Finish(ProjectRead::FormatError, r, errorLine);
    }
    songs.clear();
    if (!ReadHeader(r, opts)) return Finish(ProjectRead::FormatError, r, errorLine);
    const size_t n = lines.size();
    size_t i = 8;
    while (i < n) {
        if (lines[i] == L"PROJECT_END") break;
        if (lines[i] != L"SONG_BEGIN") {
            r.Fail(i);
            return Finish(ProjectRead::FormatError, r, errorLine);
        }
        auto options = std::make_shared<SongOptions>();
        wxString title, author;
        if (!ReadSongHead(r, i, *options, title, author))
            return Finish(ProjectRead::FormatError, r, errorLine);
        // The text: the rest of the "TEXT:" line and the lines up to
        // "SONG_END", joined with line feeds.
        const Line first = lines[i + 15].substr(5);
        size_t j = i + 16, length = first.size();
        for (; j < n && lines[j] != L"SONG_END"; ++j) length += 1 + lines[j].size();
        std::wstring text;
        text.reserve(length);
        text.append(first);
        for (size_t k = i + 16; k < j; ++k) {
            text += L'\n';
            text.append(lines[k]);
        }
        if (j + 1 == n) {  // "SONG_END" with no "PROJECT_END" after it
            r.Fail(n);
            return Finish(ProjectRead::FormatError, r, errorLine);
        }
        songs.push_back(std::make_shared<Song>(title, author, wxString(text), options));
        i = j + 1;
    }
    return Finish(ProjectRead::Ok, r, errorLine);
}

ProjectRead ReadProject(const wxString& path, SongbookOptions& opts, SongList& songs,
                        int* errorLine) {
    if (errorLine) *errorLine = 0;
    std::string bytes;
    if (!ReadFileBytes(NativePath(path), &bytes)) return ProjectRead::CannotRead;
    return ReadProjectBytes(bytes, opts, songs, errorLine);
}

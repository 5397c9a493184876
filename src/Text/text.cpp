/*
 * Turns bytes from outside into characters and back, splits lines, parses integers, and reads and
 * writes whole files. Decoding first checks whether the whole text is valid UTF-8 with
 * Utf8SequenceLength, and otherwise reads each byte as Windows-1252; DecodeFileText honours a
 * byte-order mark before that. Replacing writes go through NewFile: Open makes a locked temporary
 * beside the target, the caller writes to it, and Commit renames it over the target. A commit to
 * disk then sweeps up temporaries that no live writer still locks. BufferedWriter gathers small
 * writes in a fixed buffer and passes each flushed block through an optional WriteFilter.
 */
#include "Text/text.h"
#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The decoders store each code point above U+FFFF in one wchar_t, so a 2-byte wchar_t would cut
// those values short.
static_assert(sizeof(wchar_t) == 4, "wchar_t holds every code point");

// ---- Characters ----

char32_t Windows1252CodePoint(unsigned char byte) {
    // Holds the code points for the bytes 0x80 to 0x9F, indexed by the byte minus 0x80; every
    // other byte maps to the code point of the same value.
    static const char16_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
        0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

char32_t Utf8CodePoint(const unsigned char* p, size_t length) {
    // Masks keep the payload bits of a lead byte for a sequence of 1 to 4 bytes; index 0 is
    // unused. Example: for E2 82 AC, length 3 keeps 0x2, then shifts in 0x02 and 0x2C to give
    // 0x20AC.
    static const unsigned char lead[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = p[0] & lead[length];
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    return cp;
}

// An empty text counts as UTF-8, and the first byte that starts no valid sequence makes the whole
// text fail.
bool IsUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const size_t n = Utf8SequenceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

size_t EncodeUtf8(char32_t c, char* out) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they become U+FFFD and take the
    // three-byte branch.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // Each branch writes the shortest form, so the output always passes IsUtf8: 0x7FF is the
    // largest 2-byte value and 0xFFFF the largest 3-byte one.
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    // Only values 0x10000 to 0x10FFFF reach here, so c >> 18 is at most 4 and the lead byte is at
    // most 0xF4.
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // buf is never terminated; only the length that EncodeUtf8 returns is appended.
    char buf[4];
    out.append(buf, EncodeUtf8(cp, buf));
}

// ---- Whole texts ----

std::wstring DecodeLine(std::string_view bytes, bool utf8) {
    std::wstring out;
    AppendDecoded(out, bytes, utf8);
    return out;
}

void AppendDecoded(std::wstring& out, std::string_view bytes, bool utf8) {
    // One character per byte is enough, because neither encoding yields more characters than
    // bytes.
    out.reserve(out.size() + bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    if (!utf8) {
        // When the text is not UTF-8, every byte, NUL included, is one character.
        for (; p < end; ++p) out += static_cast<wchar_t>(Windows1252CodePoint(*p));
        return;
    }
    while (p < end) {
        size_t n = Utf8SequenceLength(p, end);
        if (n == 0) n = 1;  // not reached for valid UTF-8
        // An ASCII byte is taken as it is; longer sequences go through Utf8CodePoint.
        out += static_cast<wchar_t>(n == 1 ? *p : Utf8CodePoint(p, n));
        p += n;
    }
}

// The choice is made once for the whole text: one invalid byte anywhere makes every byte
// Windows-1252, valid UTF-8 stretches included.
std::wstring DecodeText(std::string_view bytes) { return DecodeLine(bytes, IsUtf8(bytes)); }

std::string Utf8Text(std::string_view bytes) {
    // Valid UTF-8 is returned byte for byte; anything else is read again as Windows-1252 and
    // encoded, so a lone 0xE9 byte becomes C3 A9.
    return IsUtf8(bytes) ? std::string(bytes) : EncodeText(DecodeLine(bytes, false));
}

ByteOrderMark FindByteOrderMark(std::string_view b) {
    auto starts = [b](const char* mark, size_t n) {
        return b.size() >= n && std::memcmp(b.data(), mark, n) == 0;
    };
    // The UTF-32LE mark is tested before UTF-16LE because FF FE 00 00 also starts with the
    // UTF-16LE mark, so a UTF-16LE text that begins with U+0000 reads as UTF-32LE.
    if (starts("\xEF\xBB\xBF", 3)) return ByteOrderMark::Utf8;
    if (starts("\xFF\xFE\0\0", 4)) return ByteOrderMark::Utf32LE;
    if (starts("\0\0\xFE\xFF", 4)) return ByteOrderMark::Utf32BE;
    if (starts("\xFF\xFE", 2)) return ByteOrderMark::Utf16LE;
    if (starts("\xFE\xFF", 2)) return ByteOrderMark::Utf16BE;
    return ByteOrderMark::None;
}

bool LooksLikeWideText(std::string_view bytes) {
    // Only the first 4096 bytes are counted. An empty text, or one with no NUL, is not wide.
    // Example: 100 bytes with 25 NULs give 25 * 4 >= 100, so the result is true.
    const std::string_view head = bytes.substr(0, 4096);
    const size_t nul = static_cast<size_t>(std::count(head.begin(), head.end(), '\0'));
    return nul > 0 && nul * 4 >= head.size();
}

std::wstring DecodeFileText(std::string_view bytes) {
    const ByteOrderMark bom = FindByteOrderMark(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::wstring out;
    switch (bom) {
        case ByteOrderMark::None:
            return DecodeText(bytes);
        case ByteOrderMark::Utf8:
            // Only the three mark bytes are dropped; the rest still goes through the UTF-8 check,
            // so a marked file with invalid bytes is read as Windows-1252.
            return DecodeText(bytes.substr(3));
        case ByteOrderMark::Utf32LE:
        case ByteOrderMark::Utf32BE: {
            const bool le = bom == ByteOrderMark::Utf32LE;
            out.reserve(n / 4);
            // Decoding starts after the 4-byte mark and takes whole 4-byte units only.
            size_t i = 4;
            for (; i + 4 <= n; i += 4) {
                const char32_t c = le ? char32_t(p[i]) | char32_t(p[i + 1]) << 8 |
                                            char32_t(p[i + 2]) << 16 | char32_t(p[i + 3]) << 24
                                      : char32_t(p[i + 3]) | char32_t(p[i + 2]) << 8 |
                                            char32_t(p[i + 1]) << 16 | char32_t(p[i]) << 24;
                const bool valid = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
                out += static_cast<wchar_t>(valid ? c : 0xFFFD);
            }
            // One to three bytes left after the last whole unit give a single U+FFFD.
            if (i < n) out += L'\xFFFD';
            return out;
        }
        case ByteOrderMark::Utf16LE:
        case ByteOrderMark::Utf16BE: {
            const bool le = bom == ByteOrderMark::Utf16LE;
            auto unit = [p, le](size_t i) -> char32_t {
                return le ? char32_t(p[i]) | char32_t(p[i + 1]) << 8
                          : char32_t(p[i + 1]) | char32_t(p[i]) << 8;
            };
            out.reserve(n / 2);
            // Decoding starts after the 2-byte mark.
            size_t i = 2;
            for (; i + 2 <= n; i += 2) {
                const char32_t u = unit(i);
                // A high surrogate pairs only when a whole next unit exists and that unit is a low
                // surrogate. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= n) {
                    const char32_t v = unit(i + 2);
                    if (v >= 0xDC00 && v <= 0xDFFF) {
                        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                        // This skips the low surrogate on top of the loop's own step.
                        i += 2;
                        continue;
                    }
                }
                // An unpaired surrogate of either half becomes U+FFFD; every other unit is its own
                // character.
                out += static_cast<wchar_t>(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
            }
            // An odd last byte gives one U+FFFD.
            if (i < n) out += L'\xFFFD';
            return out;
        }
    }
    return out;
}

std::string EncodeText(std::wstring_view text, bool lfLineEnds) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A CR becomes LF and swallows an LF right after it, so both CR LF and a lone CR yield one
        // LF. Without lfLineEnds, line ends pass through unchanged.
        if (lfLineEnds && c == U'\r') {
            c = U'\n';
            if (i + 1 < n && text[i + 1] == L'\n') ++i;
        }
        // ASCII is appended directly. Other values go through AppendUtf8, so a surrogate held in
        // the wide text comes out as U+FFFD.
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            AppendUtf8(out, c);
    }
    return out;
}

// ---- Lines ----

std::string LfLines(std::string_view text) {
    std::string out;
    // One byte more than the input covers the LF added after a last line that has no line end.
    out.reserve(text.size() + 1);
    std::string_view line;
    // NextLine with LineEnds::Any strips CR LF, LF and a lone CR alike, so each one is rewritten
    // as one LF; an empty text yields no line.
    for (size_t pos = 0; NextLine(text, &pos, &line);) {
        out.append(line);
        out += '\n';
    }
    return out;
}

bool HasLine(std::wstring_view text, std::wstring_view wanted) {
    std::wstring_view line;
    // Lines are compared without their line ends, so a wanted text that contains CR or LF never
    // matches.
    for (size_t pos = 0; NextLine(text, &pos, &line);)
        if (line == wanted) return true;
    return false;
}

// ---- Numbers ----

namespace {

template <class Char>
int ParseIntOf(std::basic_string_view<Char> s) {
    size_t i = 0;
    const size_t n = s.size();
    // White space as isspace gives it in the C locale: space, and tab through carriage return.
    auto space = [](Char c) { return c == Char(' ') || (c >= Char('\t') && c <= Char('\r')); };
    while (i < n && space(s[i])) ++i;
    bool negative = false;
    // Only one sign is taken; a second sign ends the number before any digit, which gives 0.
    if (i < n && (s[i] == Char('+') || s[i] == Char('-'))) negative = s[i++] == Char('-');
    long long value = 0;
    // The magnitude is capped at -INT_MIN for a negative number and INT_MAX otherwise, so the
    // final negation fits an int. Example: "-99999999999" ends at the cap and returns INT_MIN.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < n && s[i] >= Char('0') && s[i] <= Char('9'); ++i) {
        value = value * 10 + (s[i] - Char('0'));
        // Clamping after each digit keeps value below ten times the limit, so long long never
        // overflows, and the remaining digits are still consumed.
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int ParseInt(std::string_view text) { return ParseIntOf(text); }
int ParseInt(std::wstring_view text) { return ParseIntOf(text); }

// ---- Files ----

std::string SystemError(int err) { return std::strerror(err); }

Error ReadWholeFile(const std::string& path, std::string* out) {
    // out is cleared first, so after a read error it holds only what came before the error.
    out->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Error(SystemError(errno), path);
    struct stat st;
    // The size only sizes the reservation. The loop reads until fread returns 0, so a file that
    // grows, or a file that is not regular, is still read whole.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out->reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    Error e;
    // A read error ends the loop just as end of file does, and ferror tells them apart. errno may
    // be 0 after a failed fread, so EIO is reported then.
    if (std::ferror(f)) e = Error(SystemError(errno ? errno : EIO), path);
    std::fclose(f);
    return e;
}

std::string NotARegularFile(int fd) {
    struct stat st;
    // A failed fstat gives its own reason; an empty result means a regular file.
    if (fstat(fd, &st) != 0) return SystemError(errno);
    if (S_ISREG(st.st_mode)) return std::string();
    const char* what = S_ISDIR(st.st_mode)                          ? "a folder"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "something else";
    return std::string("it is not a regular file but ") + what;
}

Error ReadRegularFile(const std::string& path, std::string* out) {
    out->clear();
    // Opened without waiting: a FIFO would block an ordinary open until a
    // writer comes.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Error(SystemError(errno), path);
    // The type is checked on the open descriptor, not by path, so the file checked is the file
    // read; open has already followed any link.
    const std::string why = NotARegularFile(fd);
    if (!why.empty()) {
        close(fd);
        return Error(why, path);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        // errno is saved before close can change it.
        const int err = errno;
        close(fd);
        return Error(SystemError(err), path);
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    Error e;
    if (std::ferror(f)) e = Error(SystemError(errno ? errno : EIO), path);
    std::fclose(f);
    return e;
}

Error WriteWholeFile(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Error(SystemError(errno), path);
    int err = 0;
    // A short write keeps its error. A failing fclose is reported only when the write succeeded,
    // since buffered data may first fail to reach the file there.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) err = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
    return err ? Error(SystemError(err), path) : Error();
}

namespace {

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
    // Example: "a/b.txt" gives "a", "/x" gives "/", and "x" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Error StepFailed(const char* step, int err, const std::string& path) {
    return Error(std::string(step) + " (" + SystemError(err) + ")", path);
}

}  // namespace

namespace {

// A temporary's name is the target, then this mark, then six characters that mkostemp fills in.
const char kTempMark[] = ".tmp-";
// sizeof counts the terminating NUL, so subtracting one gives the mark's 5 characters.
const size_t kTempMarkLength = sizeof kTempMark - 1;
const size_t kTempSuffixLength = kTempMarkLength + 6;  // ".tmp-XXXXXX"

// The name a replacing write makes: the target itself, or with Links::Follow
// the file a link at the target points to.
std::string WriteTarget(const std::string& path, Links links) {
    struct stat link;
    // Only a name that is itself a link is resolved; realpath resolves every link in the path to
    // an absolute name. If realpath fails, as for a dangling link, the path is returned and the
    // link itself gets replaced.
    if (links == Links::Follow && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return path;
}

// The permissions of the file at `target` when it is a regular one, else
// those of a new file.
void TakePermissions(int fd, const std::string& target) {
    struct stat st;
    // stat follows links, so a link target's mode is copied. Only permission bits are kept,
    // setuid, setgid and sticky included.
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once. A new file
        // gets 0666 minus the mask, for example 0644 for mask 022.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
}

void SyncFolder(const std::string& path) {
    // Syncing the folder makes the rename itself durable. A folder that cannot be opened is
    // skipped without an error.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace

Error NewFile::Open(const std::string& path, Links links) {
    // A file still open from an earlier Open is discarded first, so one NewFile holds at most one
    // temporary.
    Discard();
    target_ = WriteTarget(path, links);
    std::string tmpl = target_ + kTempMark + "XXXXXX";
    // mkostemp fills in the six X in place and creates the file exclusively, so two writers never
    // share a temporary; the template must be writable.
    const int fd = mkostemp(&tmpl[0], O_CLOEXEC);
    if (fd < 0) return StepFailed("creating a temporary file beside it failed", errno, path);
    // Held until the file is renamed: a run that finds it unlocked knows
    // that its writer is gone.
    flock(fd, LOCK_EX | LOCK_NB);
    // The permissions are set before any writing, so the renamed file has them from the start.
    TakePermissions(fd, target_);
    f_ = fdopen(fd, "wb");
    if (!f_) {
        const int err = errno;
        close(fd);
        unlink(tmpl.c_str());
        return StepFailed("writing failed", err, path);
    }
    // temp_ is set only on success; f_ being non-null is what Discard and Commit test.
    temp_ = tmpl;
    return Error();
}

void NewFile::Discard() {
    // With no open file there is nothing to remove, so a second call, or a call after Commit, does
    // nothing.
    if (!f_) return;
    // The name is removed before closing; the close also releases the lock.
    unlink(temp_.c_str());
    std::fclose(f_);
    f_ = nullptr;
}

Error NewFile::Commit(bool toDisk) {
    // This is reached when no Open succeeded, or when Commit already ran.
    if (!f_) return StepFailed("writing failed", EBADF, target_);
    int err = 0;
    const char* step = "";
    // errno is cleared so the ferror branch can tell whether a failed earlier write left a reason.
    errno = 0;
    // The steps run in order and stop at the first failure: earlier write errors, flushing the
    // stdio buffer, fsync when toDisk is set, then the rename. Each step records its name for the
    // message.
    if (std::ferror(f_)) {
        err = errno ? errno : EIO;
        step = "writing failed";
    } else if (std::fflush(f_) != 0) {
        err = errno;
        step = "writing failed";
    } else if (toDisk && fsync(fileno(f_)) != 0) {
        err = errno;
        step = "flushing to disk failed";
    } else if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        // Renamed while still open, so that no other run takes the file
        // for one that a killed run left.
        err = errno;
        step = "replacing the file failed";
    }
    if (err != 0) {
        // On failure the temporary is removed and the target stays untouched.
        Discard();
        return StepFailed(step, err, target_);
    }
    const bool closed = std::fclose(f_) == 0;
    f_ = nullptr;
    // The content was flushed to disk before the rename; a failed close
    // loses nothing.
    (void)closed;
    // Without toDisk, neither the folder sync nor the sweep for stale temporaries runs.
    if (!toDisk) return Error();
    SyncFolder(target_);
    // The sweep runs after the rename, so the file just written no longer has a temporary name and
    // is not swept.
    RemoveStaleTemporaries(target_);
    return Error();
}

Error ReplaceFile(const std::string& path, std::string_view bytes, Links links) {
    NewFile file;
    if (Error e = file.Open(path, links)) return e;
    // All bytes go in one fwrite; a short count is a failure.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
        const int err = errno ? errno : EIO;
        file.Discard();
        return StepFailed("writing failed", err, path);
    }
    // Commit with toDisk true: flush, fsync, rename, folder sync, then the sweep.
    return file.Commit();
}

FILE* AppendToOwnFile(const char* name) {
    struct stat st;
    // A link of that name is removed, and O_NOFOLLOW then refuses any link made in between instead
    // of writing through it.
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) unlink(name);
    // O_APPEND puts every write at the end; a new file gets 0666 minus the umask.
    const int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "a");
    if (!f) close(fd);
    return f;
}

void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    // Example: "dir/song.txt" gives folder "dir" and base "song.txt", and the candidates are
    // "song.txt.tmp-" followed by exactly six characters.
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return;
    }
    std::vector<std::string> stale;
    // Names are collected first and removed after the listing, so this loop does not unlink while
    // readdir walks the folder.
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != base.size() + kTempSuffixLength ||
            name.compare(0, base.size(), base) != 0 ||
            name.compare(base.size(), kTempMarkLength, kTempMark) != 0)
            continue;
        bool shaped = true;
        for (size_t i = base.size() + kTempMarkLength; i < name.size(); ++i)
            shaped = shaped && (std::isalnum(static_cast<unsigned char>(name[i])) != 0);
        if (shaped) stale.push_back(name);
    }
    for (const std::string& name : stale) {
        // Only a regular file that no writer holds; never through a link.
        const int fd = openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // A writer holds LOCK_EX until its rename or close, so a non-blocking lock that succeeds
        // means no live writer. The name is unlinked while this lock is held.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dfd, name.c_str(), 0);
        close(fd);
    }
    // closedir also closes dfd, which openat and unlinkat used up to here.
    closedir(d);
}

// ---- BufferedWriter ----

void BufferedWriter::putLong(const char* s, size_t n) {
    // This runs when s does not fit in the room left; emptying the buffer first keeps the bytes in
    // order.
    flush();
    // A block larger than the whole buffer is written straight through without being copied.
    if (n > kSize) {
        emit(s, n);
        return;
    }
    std::memcpy(buf_, s, n);
    used_ = n;
}

// 24 characters hold the 20 digits of the largest 64-bit unsigned long plus a sign.
void BufferedWriter::put(long v) {
    char tmp[24];
    char* e = tmp + sizeof tmp;
    char* b = e;
    // The negation is done in unsigned arithmetic, so LONG_MIN, whose magnitude no long can hold,
    // still comes out right.
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    // Digits are produced from the right, least significant first; zero still gives one '0'.
    do {
        *--b = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--b = '-';
    put(b, static_cast<size_t>(e - b));
}

void BufferedWriter::emit(const char* s, size_t n) {
    // With a filter, the block is rewritten into filtered_, which is reused between calls, and
    // that result is written instead.
    if (filter_) {
        filtered_.clear();
        filter_->feed(s, n, filtered_);
        s = filtered_.data();
        n = filtered_.size();
    }
    // Only the first error is kept; later failures don't replace it, and writing goes on.
    if (n && std::fwrite(s, 1, n, f_) != n && !err_) err_ = errno ? errno : EIO;
}

void BufferedWriter::flush() {
    if (f_ && used_) emit(buf_, used_);
    used_ = 0;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and falls through to the password entry of the real user id.
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir) return pw->pw_dir;
    return std::string();
}

int MakeFolders(const std::string& folder, unsigned mode) {
    struct stat st {};
    // An existing path ends the walk: a folder is success, and anything else is ENOTDIR.
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const size_t slash = folder.find_last_of('/');
    // Parents are made first by recursion on the part before the last slash, and a slash at
    // position 0 stops there. Example: "a/b/c" makes "a", then "a/b", then "a/b/c".
    if (slash != std::string::npos && slash > 0) {
        const int err = MakeFolders(folder.substr(0, slash), mode);
        if (err != 0) return err;
    }
    // EEXIST counts as success, as when the name appeared after the stat above.
    if (mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return errno;
    return 0;
}

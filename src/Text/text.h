#pragma once
// Text and files without any toolkit: the one place for character encodings,
// line ends, numbers in text, and whole-file reads and writes. Everything
// above it (chord code, project file, song files, page fetching, the window)
// uses these.
//
// Text read from outside is UTF-8 when its bytes are valid UTF-8 (shortest
// forms, no surrogates, at most U+10FFFF); otherwise every byte is one
// Windows-1252 character (files of old 8-bit systems). Text written is UTF-8.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include "Text/error.h"

// ---- Characters ----

// The code point of one byte read as Windows-1252. The five bytes that code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the code
// points of the same value.
char32_t Windows1252CodePoint(unsigned char byte);

// Length of the valid UTF-8 sequence that starts at p (1 for an ASCII byte),
// or 0 when the bytes at p start none: a stray continuation byte, an overlong
// form, a surrogate, a value above U+10FFFF, or a sequence cut short by `end`.
inline size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    const size_t left = static_cast<size_t>(end - p);
    auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
    }
    return 0;
}

// The code point of a valid sequence of `length` bytes (Utf8SequenceLength).
char32_t Utf8CodePoint(const unsigned char* p, size_t length);

// Whether all of `bytes` is valid UTF-8.
bool IsUtf8(std::string_view bytes);

// Writes the UTF-8 form of `cp` at `out` (room for 4 bytes) and returns its
// length. A value that is no Unicode character (a surrogate, above U+10FFFF)
// is written as U+FFFD.
size_t EncodeUtf8(char32_t cp, char* out);
void AppendUtf8(std::string& out, char32_t cp);

// ---- Whole texts ----

// Bytes read from a file as characters: UTF-8 when they are valid UTF-8,
// otherwise Windows-1252. (wchar_t holds every code point here.)
std::wstring DecodeText(std::string_view bytes);
// The same text as UTF-8: the bytes themselves when they are UTF-8.
std::string Utf8Text(std::string_view bytes);
// One line of a file whose encoding is already known (IsUtf8 of the whole).
std::wstring DecodeLine(std::string_view bytes, bool utf8);
void AppendDecoded(std::wstring& out, std::string_view bytes, bool utf8);

// The byte-order mark a file starts with: the encoding it names.
enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
ByteOrderMark FindByteOrderMark(std::string_view bytes);
// Whether text without a byte-order mark is UTF-16 or UTF-32 all the same:
// at least a quarter of its first 4096 bytes are NUL (in UTF-16 every
// other byte of Latin text is, in UTF-32 three of four; a text file has
// none).
bool LooksLikeWideText(std::string_view bytes);

// The characters of a file read as its byte-order mark says (UTF-8, UTF-16
// or UTF-32, either byte order), the mark left out; a file without one as
// DecodeText reads it. A UTF-16 or UTF-32 unit that is no character (a lone
// surrogate, a value beyond U+10FFFF, a last unit cut short) becomes U+FFFD.
std::wstring DecodeFileText(std::string_view bytes);

// The UTF-8 bytes of a text. With `lfLineEnds`, every CR LF and lone CR
// becomes LF.
std::string EncodeText(std::wstring_view text, bool lfLineEnds = false);

// ---- Lines ----

enum class LineEnds {
    Any,  // CR LF, LF or a lone CR
    Lf,   // LF or CR LF; a lone CR is part of the line
};

// The next line of `text` from *pos, without its line end; *pos moves past
// the line end. False at the end of the text. A last line without line end
// counts when it is not empty; a line end at the very end adds no empty line.
template <class Char>
bool NextLine(std::basic_string_view<Char> text, size_t* pos, std::basic_string_view<Char>* line,
              LineEnds ends = LineEnds::Any) {
    const size_t n = text.size();
    size_t i = *pos;
    if (i >= n) return false;
    const size_t begin = i;
    if (ends == LineEnds::Any) {
        while (i < n && text[i] != Char('\n') && text[i] != Char('\r')) ++i;
        *line = text.substr(begin, i - begin);
        if (i < n) i += text[i] == Char('\r') && i + 1 < n && text[i + 1] == Char('\n') ? 2 : 1;
    } else {
        while (i < n && text[i] != Char('\n')) ++i;
        size_t e = i;
        if (i < n) {
            if (e > begin && text[e - 1] == Char('\r')) --e;
            ++i;
        }
        *line = text.substr(begin, e - begin);
    }
    *pos = i;
    return true;
}

// The text with every line end (CR LF, LF, lone CR) made one LF, and a LF
// after the last line. An empty text stays empty.
std::string LfLines(std::string_view text);

// Whether some line of `text` (lines as NextLine gives them) is exactly
// `line`.
bool HasLine(std::wstring_view text, std::wstring_view line);

// ---- Numbers ----

// As atoi: leading white space, an optional sign, then the digits up to the
// first other character; no digits give 0. Values beyond an int are clamped.
int ParseInt(std::string_view text);
int ParseInt(std::wstring_view text);

// ---- Files ----

// The whole content of a file.
Error ReadWholeFile(const std::string& path, std::string* out);
// The whole content of a file given from outside (a project, a sheet, a file
// to import): only a regular file (also through a link) is read; a folder, a
// FIFO, a device or a socket is refused without waiting on it ("it is not a
// regular file but a FIFO").
Error ReadRegularFile(const std::string& path, std::string* out);
// The check of ReadRegularFile for a file already open (best opened with
// O_NONBLOCK): empty for a regular file, otherwise why it is not read.
std::string NotARegularFile(int fd);
// Creates or truncates a file and writes `bytes`.
Error WriteWholeFile(const std::string& path, std::string_view bytes);

// What a replacing write does with a symbolic link at the target's name.
enum class Links {
    Follow,   // the file the link points to is replaced; the link stays
    Replace,  // the link itself is replaced by the new file
};

// Writes `bytes` to a new file beside `target`, flushes it to disk and renames
// it over `target`: either the whole new content is there, or the file that
// was there stays as it was. Never writes into an existing file, so a link is
// never written through. The permissions are those of the replaced file, or
// those of a newly created one. The message names the failing step and the
// reason. A successful write removes what a killed earlier write left beside
// the target (RemoveStaleTemporaries).
Error ReplaceFile(const std::string& target, std::string_view bytes, Links links = Links::Follow);

// A file made as ReplaceFile makes it, written piece by piece: Open, write
// to file(), then Commit (renames it over the target) or let it go
// (removes the new file; the target stays as it was). Commit(false) leaves
// out the flush to disk and the look for what killed writes left, for
// files that a run makes again and again (song files): a failed or killed
// write still leaves the old file whole.
class NewFile {
public:
    NewFile() = default;
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    Error Open(const std::string& target, Links links = Links::Replace);
    FILE* file() const { return f_; }
    Error Commit(bool toDisk = true);
    void Discard();

private:
    std::string target_, temp_;
    FILE* f_ = nullptr;
};

// Opens a trace file of the working folder for appending, never through a
// link: a symbolic link of that name is removed first, and a new file made.
FILE* AppendToOwnFile(const char* name);

// The temporary files of replacing writes of `target` ("NAME.tmp-XXXXXX"
// beside it) that no running write holds: what a killed run left. Each
// write holds a lock on its temporary file until it is renamed.
void RemoveStaleTemporaries(const std::string& target);

// The reason of a failed system call, for messages.
std::string SystemError(int err);

// The user's home folder: $HOME, else the password database's; empty when
// neither tells.
std::string HomeFolder();

// Makes `folder` and the folders above it that are missing, each with
// `mode`. Returns 0 or the errno of the step that failed.
int MakeFolders(const std::string& folder, unsigned mode);

// Output to a stdio file through a large buffer, without format parsing;
// remembers the first write error.
// Rewrites what a BufferedWriter passes on to its file, a block at a time.
class WriteFilter {
public:
    virtual ~WriteFilter() = default;
    // Appends to `out` what the n bytes at p become.
    virtual void feed(const char* p, size_t n, std::string& out) = 0;
};

class BufferedWriter {
public:
    explicit BufferedWriter(FILE* f = nullptr) : f_(f) {}
    ~BufferedWriter() { flush(); }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    // Flushes what goes to the earlier file, then writes to f.
    void attach(FILE* f) {
        flush();
        f_ = f;
    }
    FILE* file() const { return f_; }
    // Lets go of the file, dropping what is not written yet.
    void discard() {
        used_ = 0;
        f_ = nullptr;
        filter_ = nullptr;
    }
    // Flushes what is written so far, then passes what follows through f
    // (null: as it is).
    void set_filter(WriteFilter* f) {
        flush();
        filter_ = f;
    }

    void put(const char* s, size_t n) {
        if (!f_) return;
        if (n > kSize - used_) return putLong(s, n);
        std::memcpy(buf_ + used_, s, n);
        used_ += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void put(const char* s) { put(std::string_view(s)); }
    void put(char c) {
        if (!f_) return;
        if (used_ == kSize) flush();
        buf_[used_++] = c;
    }
    // A literal: its length is known, so the copy is inlined.
    template <size_t N>
    void lit(const char (&s)[N]) {
        put(s, N - 1);
    }
    void put(long v);
    void spaces(long n) {
        for (; n > 0; --n) put(' ');
    }
    // Room for n bytes written straight into the buffer, then commit(end);
    // null when there is no file or n does not fit in the buffer at all.
    char* reserve(size_t n) {
        if (!f_ || n > kSize) return nullptr;
        if (n > kSize - used_) flush();
        return buf_ + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buf_); }
    void flush();
    // errno of the first failed write; 0 when none failed.
    int error() const { return err_; }

private:
    void putLong(const char* s, size_t n);
    void emit(const char* s, size_t n);
    static constexpr size_t kSize = 1 << 16;
    FILE* f_;
    WriteFilter* filter_ = nullptr;
    std::string filtered_;
    size_t used_ = 0;
    int err_ = 0;
    char buf_[kSize];
};

#include "Text/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(wchar_t) == 4, "wchar_t holds every code point");

// ---- Characters ----

char32_t Windows1252CodePoint(unsigned char byte) {
    static const char16_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
        0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
        0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

char32_t Utf8CodePoint(const unsigned char* p, size_t length) {
    static const unsigned char lead[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = p[0] & lead[length];
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    return cp;
}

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
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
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
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, char32_t cp) {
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
    out.reserve(out.size() + bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    if (!utf8) {
        for (; p < end; ++p) out += static_cast<wchar_t>(Windows1252CodePoint(*p));
        return;
    }
    while (p < end) {
        size_t n = Utf8SequenceLength(p, end);
        if (n == 0) n = 1;  // not reached for valid UTF-8
        out += static_cast<wchar_t>(n == 1 ? *p : Utf8CodePoint(p, n));
        p += n;
    }
}

std::wstring DecodeText(std::string_view bytes) { return DecodeLine(bytes, IsUtf8(bytes)); }

std::string EncodeText(std::wstring_view text, bool lfLineEnds) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (lfLineEnds && c == U'\r') {
            c = U'\n';
            if (i + 1 < n && text[i + 1] == L'\n') ++i;
        }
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
    out.reserve(text.size() + 1);
    std::string_view line;
    for (size_t pos = 0; NextLine(text, &pos, &line);) {
        out.append(line);
        out += '\n';
    }
    return out;
}

bool HasLine(std::wstring_view text, std::wstring_view wanted) {
    std::wstring_view line;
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
    auto space = [](Char c) {
        return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
    };
    while (i < n && space(s[i])) ++i;
    bool negative = false;
    if (i < n && (s[i] == Char('+') || s[i] == Char('-'))) negative = s[i++] == Char('-');
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < n && s[i] >= Char('0') && s[i] <= Char('9'); ++i) {
        value = value * 10 + (s[i] - Char('0'));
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
    out->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Error(SystemError(errno), path);
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out->reserve(static_cast<size_t>(st.st_size));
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
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) err = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
    return err ? Error(SystemError(err), path) : Error();
}

namespace {

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Error StepFailed(const char* step, int err, const std::string& path) {
    return Error(std::string(step) + " (" + SystemError(err) + ")", path);
}

}  // namespace

Error ReplaceFile(const std::string& path, std::string_view bytes) {
    std::string target = path;
    struct stat link;
    if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    std::string tmpl = target + ".tmp-XXXXXX";
    int fd = mkstemp(&tmpl[0]);
    if (fd < 0) return StepFailed("creating a temporary file beside it failed", errno, path);
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    int err = 0;
    const char* step = "";
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        err = errno;
        step = "writing failed";
        close(fd);
    } else {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            err = errno ? errno : EIO;
            step = "writing failed";
        } else if (std::fflush(f) != 0) {
            err = errno;
            step = "writing failed";
        } else if (fsync(fileno(f)) != 0) {
            err = errno;
            step = "flushing to disk failed";
        }
        if (std::fclose(f) != 0 && err == 0) {
            err = errno;
            step = "closing failed";
        }
    }
    if (err == 0 && std::rename(tmpl.c_str(), target.c_str()) != 0) {
        err = errno;
        step = "replacing the file failed";
    }
    if (err != 0) {
        unlink(tmpl.c_str());
        return StepFailed(step, err, path);
    }
    // Make the rename itself durable; a failure here loses nothing.
    const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return Error();
}

// ---- BufferedWriter ----

void BufferedWriter::putLong(const char* s, size_t n) {
    flush();
    if (n > kSize) {
        emit(s, n);
        return;
    }
    std::memcpy(buf_, s, n);
    used_ = n;
}

void BufferedWriter::put(long v) {
    char tmp[24];
    char* e = tmp + sizeof tmp;
    char* b = e;
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        *--b = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--b = '-';
    put(b, static_cast<size_t>(e - b));
}

void BufferedWriter::emit(const char* s, size_t n) {
    if (filter_) {
        filtered_.clear();
        filter_->feed(s, n, filtered_);
        s = filtered_.data();
        n = filtered_.size();
    }
    if (n && std::fwrite(s, 1, n, f_) != n && !err_) err_ = errno ? errno : EIO;
}

void BufferedWriter::flush() {
    if (f_ && used_) emit(buf_, used_);
    used_ = 0;
}

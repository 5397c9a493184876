#include "Utilities/utils.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ReadFileBytes(const std::string& path, std::string* out, int* err) {
    out->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (err) *err = errno;
        return false;
    }
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    const bool ok = !std::ferror(f);
    if (err) *err = ok ? 0 : errno;
    std::fclose(f);
    return ok;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::string ToUtf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

char* ToCharArray(wxString s) {
    if (s.empty()) return nullptr;
    const std::string bytes = ToUtf8(s);
    char* out = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return out;
}

namespace {

// Decodes strict UTF-8 (shortest forms, no surrogates, at most U+10FFFF) into
// `out`; false when the bytes are not valid UTF-8.
bool DecodeUtf8(const std::string& bytes, std::wstring& out) {
    static_assert(sizeof(wchar_t) == 4, "wchar_t holds every code point");
    out.clear();
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        size_t len;
        char32_t cp, least;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out += static_cast<wchar_t>(cp);
        i += len;
    }
    return true;
}

// Every byte is one Windows-1252 character; the five bytes that code page
// leaves undefined stand for the code points of the same value.
std::wstring DecodeWindows1252(const std::string& bytes) {
    static const wchar_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
        0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
        0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    std::wstring out(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        out[i] = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : static_cast<wchar_t>(c);
    }
    return out;
}

}  // namespace

std::wstring DecodeFileBytes(const std::string& bytes) {
    std::wstring out;
    if (!DecodeUtf8(bytes, out)) out = DecodeWindows1252(bytes);
    return out;
}

wxString FromFileBytes(const std::string& bytes) {
    const std::wstring text = DecodeFileBytes(bytes);
    return wxString(text.data(), text.size());
}

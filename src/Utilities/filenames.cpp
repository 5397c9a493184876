#include "Utilities/filenames.h"
#include <algorithm>
#include <cstring>
#include <string_view>
#include "Text/text.h"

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
}  // namespace

std::string SafeFileName(const std::string& text) { return replaceChars(text, badInName, "."); }

std::string MasterDocumentName(const std::string& songbookName) {
    return replaceChars(
        songbookName, [](char32_t c) { return isControl(c) || inSet(c, "/\\"); }, ".-");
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

std::string PdfFileName(const std::string& master) { return stem(master) + ".pdf"; }
std::string LogFileName(const std::string& master) { return stem(master) + ".log"; }
std::string AuxFileName(const std::string& master) { return stem(master) + ".aux"; }

#pragma once
// The characters of a chord sheet: how a line becomes valid UTF-8 in NFC,
// which characters make words and which are blanks, and how a lyric
// character is written for LaTeX.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "Text/text.h"

namespace sheet {

// Whether the n bytes at p are valid UTF-8 already in NFC, as the scanner
// reads them directly. False for any invalid byte or any character from
// U+0300 on (the first that composition can change).
bool scan_ready(const unsigned char* p, size_t n);

// The n bytes at p as the scanner reads them: every valid UTF-8 sequence one
// character, every other byte a Windows-1252 character, in NFC, as UTF-8.
std::string scan_form(const unsigned char* p, size_t n);

// Code point of the valid UTF-8 sequence at p and its length.
inline uint32_t decode(const unsigned char* p, size_t* len) {
    unsigned char c = p[0];
    if (c < 0x80) {
        *len = 1;
        return c;
    }
    if (c < 0xE0) {
        *len = 2;
        return (uint32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
    }
    if (c < 0xF0) {
        *len = 3;
        return (uint32_t(c & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    }
    *len = 4;
    return (uint32_t(c & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) |
           (uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

// Length of the valid UTF-8 sequence that starts with byte c.
inline size_t seq_len(unsigned char c) { return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

enum CharClass : unsigned char { OTHER = 0, WORD = 1, BLANK = 2 };

// Word characters: letters and digits, the apostrophe, U+00B4 and every
// Unicode letter and combining mark. Blanks: space, tab, every control
// character, every Unicode space and separator, U+200B, U+2060, U+FEFF.
// Everything else (punctuation, symbols) is other.
CharClass char_class(uint32_t cp);

// Whether a character that is neither a word character nor a blank is a
// sign or a number ("\u2070", "\uFF0B", "\u266A", "\u00B0"): a chord that it
// follows right away is a word. Punctuation (dashes, quotes, "\u2026") is
// not.
bool is_sign(uint32_t cp);

// Classes of the ASCII characters, and which of them LaTeX needs written
// otherwise.
struct AsciiTables {
    CharClass cls[128] = {};
    bool special[128] = {};
    bool hashStop[256] = {};     // what the "#" rewrite changes: "#", CR, LF
    bool joinsBefore[128] = {};  // what TeX may join with the character before it
    constexpr AsciiTables() {
        for (int c = 0; c <= 0x20; ++c) cls[c] = BLANK;
        cls[0x7F] = BLANK;
        for (int c = 'A'; c <= 'Z'; ++c) cls[c] = WORD;
        for (int c = 'a'; c <= 'z'; ++c) cls[c] = WORD;
        for (int c = '0'; c <= '9'; ++c) cls[c] = WORD;
        cls[static_cast<int>('\'')] = WORD;
        for (char c : {'\\', '{', '}', '$', '&', '%', '_', '^', '~', '#', '<', '>', '|'})
            special[static_cast<int>(c)] = true;
        hashStop[static_cast<int>('#')] = hashStop[static_cast<int>('\r')] =
            hashStop[static_cast<int>('\n')] = true;
        for (char c : {'-', '\'', '`'}) joinsBefore[static_cast<int>(c)] = true;
    }
};
inline constexpr AsciiTables kAscii{};

// Whether TeX's fonts join the ASCII character c with the one before it
// into a glyph of its own: "--" and "---" dashes, "``" and "''" double
// quotes, "!`" and "?`" the inverted marks. An empty group between the two
// keeps each character as it is.
inline bool joins(unsigned char before, unsigned char c) {
    return (c == '-' && before == '-') || (c == '\'' && before == '\'') ||
           (c == '`' && (before == '`' || before == '!' || before == '?'));
}

// Class of the character at p (valid UTF-8) and its length.
inline CharClass class_at(const unsigned char* p, size_t* len) {
    if (*p < 0x80) {
        *len = 1;
        return kAscii.cls[*p];
    }
    return char_class(decode(p, len));
}

// The LaTeX form of one lyric character that needs more than itself, or
// null: \ { } $ & % _ ^ ~ < > | escaped, "#" as "\#" in plain mode and
// bare in figure mode, the guillemets, low quotes and letters that only the
// T1 encoding has in a T1 group.
const char* latex_special(uint32_t cp, bool figure);

// Hands the lyric text `s` (valid UTF-8) to put(const char*, size_t) as
// LaTeX prints it, in runs: every character as typed, so two characters
// that TeX would join (see joins) get an empty group between them.
template <class Put>
void for_latex(std::string_view s, bool figure, Put&& put) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = p + s.size();
    const unsigned char* run = p;
    while (p < e) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (!kAscii.special[c] || (c == '#' && figure)) {
                if (kAscii.joinsBefore[c] && p > run && joins(p[-1], c)) {
                    put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
                    put("{}", 2);
                    run = p;
                }
                ++p;
                continue;
            }
        } else if (c < 0xC2 || c > 0xE2 || (c > 0xC5 && c < 0xE2)) {
            p += seq_len(c);
            continue;
        }
        size_t len;
        const char* form = latex_special(decode(p, &len), figure);
        if (!form) {
            p += len;
            continue;
        }
        if (p > run) put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        put(form, std::char_traits<char>::length(form));
        p += len;
        run = p;
    }
    if (p > run) put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
}

// The "#" rewrite, a block at a time: line ends become line feeds, "#"
// becomes "\#", and the text ends with a line feed (finish).
class HashEscaper : public WriteFilter {
public:
    void feed(const char* p, size_t n, std::string& out) override {
        size_t i = 0;
        while (i < n) {
            size_t j = i;
            while (j < n && !kAscii.hashStop[static_cast<unsigned char>(p[j])]) ++j;
            if (j > i) {  // a run that stays as it is
                out.append(p + i, j - i);
                afterCR_ = false;
                open_ = true;
                i = j;
                continue;
            }
            const char c = p[i++];
            if (c == '\n' && afterCR_) {  // the line feed of a CR LF
                afterCR_ = false;
                continue;
            }
            afterCR_ = c == '\r';
            if (c == '#') {
                out += "\\#";
                open_ = true;
            } else {
                out += '\n';
                open_ = false;
            }
        }
    }
    void finish(std::string& out) {
        if (open_) out += '\n';
        open_ = false;
    }

private:
    bool afterCR_ = false;
    bool open_ = false;  // the last line has no line end yet
};

}  // namespace sheet

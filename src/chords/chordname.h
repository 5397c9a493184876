#pragma once
// Chord names: where a chord of a chord sheet ends, and how a chord name
// splits into its root and the rest. Every part of the program that reads a
// chord name reads it here.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace chordname {

inline bool note_letter(unsigned char c) { return c >= 'A' && c <= 'G'; }

// Where each chord suffix that starts at s ends (offsets from s): "5", "9",
// sevens ("7", "77"...), "7sus", "7sus4" (after a single "7"), "M", "M7",
// "MA", "MA7", "Ma", "m", "m7", "mi", "mi7", "ma", "ma7", "maj7", "dim",
// "dim7", "sus", "sus2", "sus4", "add9". Returns how many.
inline int suffix_ends(const unsigned char* s, size_t* ends) {
    int n = 0;
    switch (s[0]) {
        case '5':
        case '9':
            ends[n++] = 1;
            break;
        case '7': {
            size_t k = 1;
            while (s[k] == '7') ++k;
            ends[n++] = k;
            if (k == 1 && s[1] == 's' && s[2] == 'u' && s[3] == 's') {
                ends[n++] = 4;
                if (s[4] == '4') ends[n++] = 5;
            }
            break;
        }
        case 'M':
            ends[n++] = 1;
            if (s[1] == '7' || s[1] == 'a') {
                ends[n++] = 2;
            } else if (s[1] == 'A') {
                ends[n++] = 2;
                if (s[2] == '7') ends[n++] = 3;
            }
            break;
        case 'm':
            ends[n++] = 1;
            if (s[1] == '7') {
                ends[n++] = 2;
            } else if (s[1] == 'i') {
                ends[n++] = 2;
                if (s[2] == '7') ends[n++] = 3;
            } else if (s[1] == 'a') {
                ends[n++] = 2;
                if (s[2] == '7')
                    ends[n++] = 3;
                else if (s[2] == 'j' && s[3] == '7')
                    ends[n++] = 4;
            }
            break;
        case 'd':
            if (s[1] == 'i' && s[2] == 'm') {
                ends[n++] = 3;
                if (s[3] == '7') ends[n++] = 4;
            }
            break;
        case 's':
            if (s[1] == 'u' && s[2] == 's') {
                ends[n++] = 3;
                if (s[3] == '2' || s[3] == '4') ends[n++] = 4;
            }
            break;
        case 'a':
            if (s[1] == 'd' && s[2] == 'd' && s[3] == '9') ends[n++] = 4;
            break;
        default:
            break;
    }
    return n;
}

// The note names a sheet writes its chords with: the letters "C D E", the
// solfège "Do Re Mi" ("Do", "Re", "Ré", "Mi", "Fa", "Sol", "La", "Si", with
// a capital first letter and the rest lower case or all capitals), or the
// German letters "C D E H" ("H" is B, "B" is B flat).
enum class Notation : unsigned char { Letters = 0, Solfege = 1, German = 2 };

// Bytes of the accidental at p: "#" or "b" (1), "\u266F" or "\u266D" (3), or 0.
inline size_t accidental_len(const unsigned char* p) {
    if (p[0] == '#' || p[0] == 'b') return 1;
    if (p[0] == 0xE2 && p[1] == 0x99 && (p[2] == 0xAF || p[2] == 0xAD)) return 3;
    return 0;
}

// Bytes of the root at p written in the notation (a letter, "H", "Do",
// "SOL", "R\u00E9"...), or 0 when none starts there. Every root starts with a
// capital ASCII letter; the bytes behind p are a line end or padding where
// the text ends, which no root continues over.
inline size_t root_len(const unsigned char* p, Notation n) {
    switch (n) {
        case Notation::Letters:
            return note_letter(p[0]) ? 1 : 0;
        case Notation::German:
            return (p[0] >= 'A' && p[0] <= 'H') ? 1 : 0;
        case Notation::Solfege:
            break;
    }
    // The second letter in the case of the third (when there is one), both
    // lower case or both capitals.
    auto pair = [p](char lower) { return p[1] == lower || p[1] == lower - 'a' + 'A'; };
    switch (p[0]) {
        case 'D':
            return pair('o') ? 2 : 0;
        case 'M':
            return pair('i') ? 2 : 0;
        case 'F':
            return pair('a') ? 2 : 0;
        case 'L':
            return pair('a') ? 2 : 0;
        case 'R':
            if (pair('e')) return 2;
            // "R\u00E9", "R\u00C9"
            return p[1] == 0xC3 && (p[2] == 0xA9 || p[2] == 0x89) ? 3 : 0;
        case 'S':
            if (p[1] == 'o' && p[2] == 'l') return 3;
            if (p[1] == 'O' && p[2] == 'L') return 3;
            return pair('i') ? 2 : 0;
        default:
            return 0;
    }
}

// Length in bytes of the longest chord at p, or 0 when p holds no note
// letter: letter, optional accidental, optional suffix, optional bass ("/",
// a letter, an optional accidental); its length in characters goes to
// *chars ("\u266F" and "\u266D" are accidentals of three bytes). The text
// behind p ends in a line feed, a carriage return or NUL padding, which no
// rule continues over.
inline size_t match(const unsigned char* p, size_t* chars) {
    if (!note_letter(p[0])) {
        *chars = 0;
        return 0;
    }
    // An accidental after the letter is its own: no suffix starts with
    // one, so the letter alone can only be the shorter chord.
    const size_t acc = accidental_len(p + 1);
    const size_t q = 1 + acc;
    size_t ends[8];
    ends[0] = 0;
    const int n = 1 + suffix_ends(p + q, ends + 1);
    size_t best = q, wide = acc == 3 ? 2 : 0;
    for (int k = 0; k < n; ++k) {
        size_t e = q + ends[k], bassWide = 0;
        if (p[e] == '/' && note_letter(p[e + 1])) {
            e += 2;
            const size_t b = accidental_len(p + e);
            e += b;
            bassWide = b == 3 ? 2 : 0;
        }
        if (e > best) {
            best = e;
            wide = (acc == 3 ? 2 : 0) + bassWide;
        }
    }
    *chars = best - wide;
    return best;
}

inline size_t match(const unsigned char* p) {
    size_t chars;
    return match(p, &chars);
}

// Whether a chord name holds an accidental written "\u266F" or "\u266D".
inline bool has_wide_accidental(std::string_view name) {
    const char* p = name.data();
    const char* end = p + name.size();
    while (p + 2 < end) {
        p = static_cast<const char*>(std::memchr(p, 0xE2, static_cast<size_t>(end - p - 2)));
        if (!p) return false;
        if (accidental_len(reinterpret_cast<const unsigned char*>(p)) == 3) return true;
        ++p;
    }
    return false;
}

// The name with every "\u266F" written "#" and every "\u266D" "b", as the book
// prints it.
std::string plain_accidentals(std::string_view name);

// A chord name split after its root: the root as written (a letter, "H",
// "Sol"...), the alteration that follows it, and the rest (the chord type,
// and the bass of a slash chord).
struct Parts {
    std::string_view letter;      // the root as written
    std::string_view alteration;  // empty when none
    std::string_view rest;        // empty for the plain major chord
};

// How far an alteration reaches. The note arithmetic reads "#", "b" or
// "x", and "bb" (the double flat that transposition spells): "Gb#9" is
// "Gb" and "#9"; the traces of drawn chords read "#" or "b" alone, and take
// the third character into the root whenever it is "#" or "b".
enum class Reading { Notes, Trace };

// The parts of a non-empty chord name; with the letters, the first
// character is the letter, unchecked. In another notation a name whose
// root it does not know is all root.
Parts split(std::string_view name, Reading how = Reading::Notes, Notation n = Notation::Letters);

// The note a root stands for, as a letter "A" to "G" and an alteration:
// "La" is "A", German "B" is "Bb" and "H" is "B". Empty when the root is
// none of the notation's.
std::string note_of(std::string_view root, std::string_view alteration, Notation n);

// A spelled note ("A", "Bb", "F#", "Ebb") written as a root of the notation
// in the style of `like`, a root of that notation as a sheet wrote it:
// "Bb" like "LA" is "SIb", like "Sol" "Sib"; "Bb" in German is "B", "B"
// is "H".
std::string write_note(std::string_view note, Notation n, std::string_view like);

}  // namespace chordname

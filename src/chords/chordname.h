#pragma once
// Chord names: where a chord of a chord sheet ends, and how a chord name
// splits into its root and the rest. Every part of the program that reads a
// chord name reads it here.
#include <cstddef>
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
                if (s[2] == '7') ends[n++] = 3;
                else if (s[2] == 'j' && s[3] == '7') ends[n++] = 4;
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

// Length in bytes of the longest chord at p, or 0 when p holds no note
// letter: letter, optional accidental, optional suffix, optional bass ("/",
// a letter, an optional accidental). The text behind p ends in a line feed,
// a carriage return or NUL padding, which no rule continues over.
inline size_t match(const unsigned char* p) {
    if (!note_letter(p[0])) return 0;
    // A "#" or "b" after the letter is its accidental: no suffix starts
    // with one, so the letter alone can only be the shorter chord.
    const size_t q = (p[1] == '#' || p[1] == 'b') ? 2 : 1;
    size_t ends[8];
    ends[0] = 0;
    const int n = 1 + suffix_ends(p + q, ends + 1);
    size_t best = q;
    for (int k = 0; k < n; ++k) {
        size_t e = q + ends[k];
        if (p[e] == '/' && note_letter(p[e + 1])) {
            e += 2;
            if (p[e] == '#' || p[e] == 'b') ++e;
        }
        if (e > best) best = e;
    }
    return best;
}

// A chord name split after its root: the letter, the alteration that
// follows it, and the rest (the chord type, and the bass of a slash chord).
struct Parts {
    std::string_view letter;
    std::string_view alteration;  // empty when none
    std::string_view rest;        // empty for the plain major chord
};

// How far an alteration reaches. The note arithmetic reads "#", "b" or
// "x", and a second "#" or "b" after one of them ("bb", "x#"); the traces
// of drawn chords read "#" or "b" alone, and take the third character
// into the root whenever it is "#" or "b".
enum class Reading { Notes, Trace };

// The parts of a non-empty chord name; the first character is the letter,
// unchecked.
Parts split(std::string_view name, Reading how = Reading::Notes);

}  // namespace chordname

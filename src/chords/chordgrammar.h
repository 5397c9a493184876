#pragma once
// Extended chord names: the chord rule the scanner uses while the songbook
// switch "Extended chord names" is on. A chord is a root ("A" to "G"), an
// optional "#" or "b", at most one quality ("maj", "m", "dim", "°", "+"...),
// any number of extensions ("6", "7", "9", "11", "13", "sus4", "add9",
// "maj7", "b5", "#9", "(#9,b13)"...) and an optional bass ("/F#"). "N.C.",
// "N.C", "NC" and repeat marks ("x2", "4x") are chord tokens too, written as
// they stand. A repeat mark glued to a chord ("D(x2)") is part of its name.
// The solfège and German note names are read by this rule only, with their
// own roots ("LA-7", "Sib", "H7").
#include <cstddef>
#include <string_view>
#include "chords/chordname.h"

namespace chordgrammar {

using chordname::Notation;

// Whether an extended chord name (or "N.C." or a repeat mark) can start
// with the byte c: "A" to "G", "N", "x" or a digit.
inline bool can_start(unsigned char c) {
    return (c >= 'A' && c <= 'G') || c == 'N' || c == 'x' || (c >= '0' && c <= '9');
}

// Whether a name of the notation can start with the byte c.
inline bool can_start(unsigned char c, Notation n) {
    switch (n) {
        case Notation::Letters:
            return can_start(c);
        case Notation::German:
            return can_start(c) || c == 'H';
        case Notation::Solfege:
            break;
    }
    switch (c) {
        case 'D':
        case 'R':
        case 'M':
        case 'F':
        case 'S':
        case 'L':
        case 'N':
        case 'x':
            return true;
        default:
            return c >= '0' && c <= '9';
    }
}

// match() at a byte that can start a name.
size_t match_from(const unsigned char* p, const unsigned char* end, size_t* chars,
                  Notation n = Notation::Letters);

// The longest extended chord name that starts at p and ends by `end`: its
// length in bytes (0 when none) and, in *chars, in characters. The byte at
// `end` is a line feed, a carriage return or NUL, as in the scanner's texts.
// Most words start with a byte that no name starts with: they are told here.
inline size_t match(const unsigned char* p, const unsigned char* end, size_t* chars,
                    Notation n = Notation::Letters) {
    if (p >= end || !can_start(*p, n)) {
        *chars = 0;
        return 0;
    }
    return match_from(p, end, chars, n);
}

// Whether a chord token is a name that is written as it stands: "N.C.",
// "N.C", "NC" or a repeat mark. It is never transposed and has no diagram.
bool is_verbatim(std::string_view name);

// Where the bass of a chord name starts (its "/"), or npos when it has none:
// "/" followed by a root of the notation ("C6/9" has no bass).
size_t bass_at(std::string_view name, Notation n = Notation::Letters);

// Where a repeat mark glued to the end of a chord name starts ("(x2)",
// "(3x)" in "D(x2)"), or npos when it has none. The mark is written as it
// stands: never transposed, and no part of the chord that is drawn.
size_t mark_at(std::string_view name);

}  // namespace chordgrammar

#pragma once
// How a transposed note is named: by degree with at most one alteration, or
// as the scale of the key the song lands in names it.
#include <string>
#include <string_view>
#include "chords/chordname.h"

namespace spelling {

// A key: the pitch class of its tonic (-1 for none) and its mode.
struct Key {
    int tonic = -1;
    bool minor = false;
    bool known() const { return tonic >= 0; }
};

// The key a chord name or a heading key names ("Am", "F#", "LA-", "Eb
// minor"), read in the notation, else in the letters (a heading's key is
// often typed so); unknown when it names no root.
Key KeyOf(std::string_view name, chordname::Notation n = chordname::Notation::Letters);

// The key `from` moved by tr semitones (any sign).
Key Moved(Key from, int tr);

// A spelled note ("Dbb", "Fx", "B#") as the same pitch with one alteration
// or none: a double flat gives a natural or a flat ("Dbb" is "C", "Cbb"
// "Bb"), a double sharp a natural or a sharp ("Fx" is "G", "Ex" "F#").
// Other notes are returned as they are.
std::string SingleAlteration(std::string_view note);

// The letter name of pitch class pc (0 is C) in the key: the name its scale
// gives it, else a natural, else a sharp in a key of sharps and a flat in a
// key of flats (C major and A minor: "C#", "Eb", "F#", "Ab", "Bb").
std::string NameInKey(int pc, Key key);

}  // namespace spelling

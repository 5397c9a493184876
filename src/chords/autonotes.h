#pragma once
// The note names a chord sheet writes its chords in, found from its chord
// lines (those of its first 64 KB).
#include <array>
#include <string>
#include <string_view>
#include "chords/chordname.h"

// Solfège when more chord-line roots read as solfège names than as letters,
// German when an "H" root stands on a chord line, the letters otherwise.
chordname::Notation NotationOfSheet(std::string_view sheet);

// The first chord of the first chord line of `sheet` read in the notation;
// empty when it has none.
std::string FirstChordOf(std::string_view sheet, chordname::Notation n);

// For each notation (indexed by its value), the lines of `sheet` that are
// chord lines in it but not in `read`, the one the sheet is read in.
std::array<int, 3> ChordLinesOnlyIn(std::string_view sheet, chordname::Notation read);

#pragma once
// A chord name as the book prints it: converted from the notation that read
// it into the letters, solfège, German, or the degrees of the song's key.
#include <string>
#include <string_view>
#include "Settings/Songbook.h"
#include "chords/chordname.h"
#include "chords/spelling.h"

// `name` (read in `from`) printed as `to` says: the root and the bass in the
// new names, the type in the letters' words ("m" for "-", "maj7" for "7M"
// and "7+", "dim" for "º" and "°", nothing for a major "M"), a glued repeat
// mark as it stands. Numbers count from `key`'s tonic, a minor key from
// its relative major ("Am" in A minor is "6m"); a chord off the scale takes
// "b" or "#" ("b7", "#4"), a bass its own degree ("1/3"). A name whose
// root is no note, and any name with no key for numbers, stays as it is.
std::string PrintedName(std::string_view name, chordname::Notation from, PrintNotes to,
                        spelling::Key key = spelling::Key());

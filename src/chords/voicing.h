#pragma once
// Playable chord diagrams: the voicing a player uses for a chord's tones,
// on a guitar in standard tuning or a ukulele (G C E A, the G an octave
// up), found by trying every fingering a hand can hold.
#include <string>
#include "Settings/Diagrams.h"
#include "chords/types.h"

// The tones of a chord by pitch class (0 = C), each with its role.
struct ChordTones {
    enum Role : unsigned char {
        None,  // not a tone of the chord
        Root,
        Needed,     // third, suspension, seventh, sixth, an added or altered tone
        Fifth,      // may be left out
        Extension,  // an unaltered extension under the top one: may be left out
        Bass,       // a slash chord's bass that is no tone of the chord
    };
    Role role[12] = {};
    int root = -1;
    int bass = -1;  // the lowest note: the root, or a slash chord's bass
};

// The tones of the degrees `degrees` above the pitch class `root`, with the
// lowest note `bass` (-1: the root).
ChordTones chord_tones(int root, const interval* degrees, int bass = -1);

// One fingering: per string, lowest first, -1 not played, 0 open, else the fret.
struct Voicing {
    int strings = 0;
    int fret[6] = {-1, -1, -1, -1, -1, -1};
};

// The voicing players use for the tones on the instrument of `kind` (Play
// and Left: guitar; Ukulele); false when no hand can hold one.
bool find_voicing(const ChordTones& tones, Diagrams kind, Voicing* out);

// "{x,p4,p6,p6,p5,p4}": every fret as it is, the strings mirrored for the
// left hand.
std::string fingering_text(const Voicing& v, Diagrams kind);
// The first two arguments of gchords' \chord for the voicing: "{t}{...}"
// for a shape within the first five frets, else the shape from its lowest
// fret with that fret's number ("{7}{...}", "{{10}}{...}").
std::string diagram_args(const Voicing& v, Diagrams kind);

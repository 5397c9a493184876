#pragma once
// The heading of a pasted chord sheet: front matter ("---" ... "---" with
// "key: value" lines) and heading lines before the first chord line
// ("Title: ...", "Artist: ...", "Key: D", "Capo 2", "Cejilla 1",
// "Capotasto al 3° tasto", "Tonart: G"...). They give the song's title,
// author, key and capo, and are no lines of its body.
#include <string>
#include <string_view>
#include "chords/chordname.h"

struct SheetHead {
    std::string title, artist, key;
    int capo = 0;      // the fret of the capo; 0 for none
    std::string body;  // the sheet without its heading lines, as written
};

// Reads the heading of `sheet`, whose chord lines are read in the notation.
SheetHead ReadSheetHead(std::string_view sheet,
                        chordname::Notation n = chordname::Notation::Letters);

// The fret a capo line names ("Capo 2", "Capo: 3rd fret", "Cejilla 1",
// "Capotasto al 2° tasto", "Kapodaster 2"), 1 to 12; 0 when the line is
// no capo line.
int CapoOfLine(std::string_view line);

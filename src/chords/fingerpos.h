#pragma once
// Fingerings of a song's distinct chords.
#include "chords/types.h"

// Computes the fingering of every element of the list with the dictionary.
int construct_fingerpos(chordint* list, chord* dict);
// The fingering of the first element named `chord`; "{x,x,x,x,x,x}" when
// no element has that name.
char* getfingerpos(chordint* list, const char* chord);
// The fingering text of one chord name, computed with the dictionary.
char* fingering_of(const char* name, chord* dict);

extern const char* const NO_FINGERING;

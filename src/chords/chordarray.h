#pragma once
// Note letter, alteration (or null) and chord type ("\"\"" for the plain
// major chord) of a chord name, in the arena; null for a null or empty name.
#include "chords/arena.h"

char** get_chord_array(Arena& arena, const char* chord);

// The chord type given to a chord with nothing after its root.
extern const char* const MAJOR_TYPE;

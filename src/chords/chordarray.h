#pragma once
// Note letter, alteration (or null) and chord type ("\"\"" for the plain
// major chord) of a chord name; null for a null or empty name.
char** get_chord_array(const char* chord);

// The chord type given to a chord with nothing after its root.
extern const char* const MAJOR_TYPE;

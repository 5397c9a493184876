/*
 * Splits a chord name with chordname::split's default reading into a three-slot array of strings
 * built with the arena: root letter, alteration, chord type.
 */
#include "chords/chordarray.h"
#include "chords/chordname.h"

const char* const MAJOR_TYPE = "\"\"";

char** get_chord_array(Arena& arena, const char* chord) {
    if (!chord || !*chord) return nullptr;
    const chordname::Parts parts = chordname::split(chord);
    char** arr = static_cast<char**>(arena.alloc(3 * sizeof(char*), alignof(char*)));
    arr[0] = arena.str(parts.letter.data(), parts.letter.size());
    arr[1] = parts.alteration.empty() ? nullptr
                                      : arena.str(parts.alteration.data(), parts.alteration.size());
    // A chord with nothing after its root gets the shared MAJOR_TYPE text rather than an arena
    // copy, so callers must never write through this slot.
    arr[2] = parts.rest.empty() ? const_cast<char*>(MAJOR_TYPE)
                                : arena.str(parts.rest.data(), parts.rest.size());
    return arr;
}

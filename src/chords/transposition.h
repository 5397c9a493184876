#pragma once
// Chord transposition by scale degree, with a per-translation cache.
#include <string_view>
#include "chords/types.h"

extern const char* const tr_arr1[12];
extern chordtr* tr_chords;
// Whether the chord tokens of this translation are transposed.
extern bool chords_transposed;

// New text: `chord` with its root moved up by tr semitones (any sign, taken
// modulo 12) and spelled by degree; the rest of the name is kept.
char* transp_chord(const char* chord, int tr);
char* get_trad_chordtr(const char* chord);
// The transposed name cached for `chord`, or null.
const char* transposed_name(std::string_view chord);
void inscoda_chordtr(char* chord, char* transp);
// Gives a chord token its transposed name (in the cache, once per name).
void transpose_token(const token& t, int tr);
// Gives every chord token of `lines` its transposed name (token_text).
void transpose_lines(struct line* first, int tr);
// Empties the cache.
void chordtr_reset();

#pragma once
// Spelled notes and scale degrees, and the fingering search over the six
// strings of a guitar in standard tuning.
#include "chords/arena.h"
#include "chords/types.h"

extern const char* const natNotes[7];
extern const int natDist[7];
extern const char* const alt[4];
extern const int altVal[4];
extern const char* const strNotes[6];

// New text: len characters of str from begin; null when str is null or empty
// or shorter than begin + len.
char* substr(Arena& arena, const char* str, int begin, int len);
// New text: s1 followed by s2.
char* append(Arena& arena, const char* s1, const char* s2);
// Semitones from a chord's root up to degree `grado` ("3b", "9"), as the
// spelling of the degree counts them; false when it names no degree.
bool degree_semitones(const char* grado, int* semis);
// Pitch class of a spelled note ("Cb" 11, "B#" 0), or -1 when it is none.
int pitch_class(const char* nota);
// Index 0..6 of a one-letter natural note; -1 otherwise.
int getIndiceNat(const char* nota);
// Chromatic index (-2..13, not reduced) of a spelled note; -1 on failure.
int getIndiceCrom(const char* nota);
// The note `grado` above `tonica`, spelled by degree: `tonica` itself for
// degree "1", else a constant text; null when there is none.
const char* intervallo(const char* tonica, const char* grado);

// The notes of the chord being worked on; the records go with the arena.
struct NoteList {
    note* notes = nullptr;
    note* tail = nullptr;
};
void inscoda_notes(Arena& arena, NoteList& list, char* n);
// Empties the list.
void reset_notes(NoteList& list);
// The notes `ints` above `ton`, in the list (emptied first).
void get_notes(Arena& arena, NoteList& list, const char* ton, interval* ints);
int get_index_fret(int i, int j);
int in_chord(int i, int j, note* ns);
// Six frets (-1 not played, 0 open, 1..4), or null for no notes.
int* get_fingerpos_array(Arena& arena, note* ns);
// "{x,n,p1,...}"; "{x,x,x,x,x,x}" for a null array.
char* array_to_fingerpos(Arena& arena, const int* pos);

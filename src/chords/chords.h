#pragma once
// The chord dictionary "chords.txt": chord-type names and their degrees.
#include "chords/types.h"

extern chord* chords;          // the dictionary, in file order
extern chord* ch_names;        // names of the current line not yet given degrees
extern interval* ch_intervals; // degrees of the current line not yet given to names

// Reads "chords.txt" of the working directory and appends the names not yet
// known; returns the whole dictionary, or null when the file cannot be read,
// a line has a third field, or the dictionary is empty.
chord* load_chords();
int process_chord_names(const char* names);
int process_chord_intervals(const char* intervals);
int process_chord_list();
void inscoda_ch_names(chord* elem);
void inscoda_ch_intervals(interval* elem);
// The degrees of the first entry named `ch`, or null.
interval* get_interval(const char* ch, chord* dict);

// Note part and rest of a chord name, for traces.
char** sep_note_chord(const char* chord);

// Appends the chord's name, note part and rest to "intervals.txt".
int get_intervals(const char* chord);
// While a translation runs, "intervals.txt" stays open between calls.
void intervals_trace_begin();
void intervals_trace_end();

// Forgets the whole dictionary (for the end of the program and for tests).
void chords_clear();

#pragma once
// The chord dictionary "chords.txt": chord-type names and their degrees.
#include <string>
#include <unordered_set>
#include "Text/text.h"
#include "chords/arena.h"
#include "chords/chordname.h"
#include "chords/types.h"

// A chord dictionary: the entries of every text loaded into it, a name
// never stored twice (an entry loaded earlier wins).
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    chord* chords = nullptr;           // the dictionary, in file order
    chord* ch_names = nullptr;         // names of the current line not yet given degrees
    interval* ch_intervals = nullptr;  // degrees of the current line not yet given to names

    // Appends the entries of the dictionary text `text` whose names are not
    // yet known, with its progress traces appended to *trace (none when
    // null). Returns the whole dictionary, or null when text is null (the
    // file could not be read), a line has a third field, or the dictionary
    // is empty.
    chord* load(const std::string* text, std::string* trace = nullptr);
    // Forgets every entry.
    void clear();

    // The steps of a load, one line at a time.
    int process_chord_names(const char* names, std::string* trace);
    int process_chord_intervals(const char* intervals, std::string* trace);
    int process_chord_list(std::string* trace);
    void inscoda_ch_names(chord* elem, std::string* trace);
    void inscoda_ch_intervals(interval* elem);

private:
    void clear_pending();
    chord* chords_tail_ = nullptr;
    chord* names_tail_ = nullptr;
    interval* intervals_tail_ = nullptr;
    std::unordered_set<std::string> known_;
    Arena pending_;  // names and degrees until their line is complete
    Arena arena_;    // the entries
};

// Reads the chord dictionary (ChordDictionaryPath) into `dict` (Dictionary::load).
chord* load_chords(Dictionary& dict, std::string* trace = nullptr);
// The degrees of the first entry named `ch`, or null.
interval* get_interval(const char* ch, chord* dict);

// Note part and rest of a chord name, for traces.
char** sep_note_chord(Arena& arena, const char* chord);

// Writes the chord's name, note part and rest to the "intervals.txt" trace.
int get_intervals(BufferedWriter& out, const char* chord,
                  chordname::Notation n = chordname::Notation::Letters);

#pragma once
// Fingerings of a song's distinct chords.
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include "chords/arena.h"
#include "chords/chordname.h"
#include "chords/types.h"
#include "chords/voicing.h"

// Computes the fingering of every element of the list with the dictionary,
// in the arena, drawn as `kind` says; how each was found goes to the traces
// `co` ("co.txt") and `nf` ("notes.txt"), either of which may be null. The
// names are read in the notation `n` and drawn by the pitch of their root
// ("LA-" as "Am", German "H7" as "B7").
int construct_fingerpos(Arena& arena, chordint* list, chord* dict, FILE* co, FILE* nf,
                        Diagrams kind = Diagrams::FirstFit,
                        chordname::Notation n = chordname::Notation::Letters);
// The fingering of the first element named `chord`; "{x,x,x,x,x,x}" when
// no element has that name.
char* getfingerpos(chordint* list, const char* chord);
// The fingering text of one chord name, computed with the dictionary;
// *missing (when given) tells why it has none (a ChordMissing).
char* fingering_of(Arena& arena, const char* name, chord* dict, FILE* co = nullptr,
                   FILE* nf = nullptr, Diagrams kind = Diagrams::FirstFit, int* missing = nullptr,
                   chordname::Notation n = chordname::Notation::Letters);
// Says that the chord `name` (read in the notation `n`) has no diagram, and
// why (a ChordMissing other than HasDiagram).
std::string no_diagram_message(const char* name, int missing,
                               chordname::Notation n = chordname::Notation::Letters);

extern const char* const NO_FINGERING;

// The distinct chords of a song, in the order first met, with their
// fingerings. The entries go with the arena.
class SongChords {
public:
    explicit SongChords(Arena& arena) : arena_(arena) {}
    chordint* chord_list = nullptr;

    // The entry named `name`, or null.
    const chordint* find(std::string_view name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : it->second;
    }
    // Adds `name` (copied) when it is not there yet: the new entry, or null.
    chordint* add(std::string_view name);
    // Appends an entry named `chord` (kept as it is).
    void inscoda(char* chord);
    void reset();

private:
    Arena& arena_;
    chordint* tail_ = nullptr;
    std::unordered_map<std::string_view, chordint*> index_;
};

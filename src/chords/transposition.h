#pragma once
// Chord transposition by scale degree, with a per-translation cache.
#include <string>
#include <string_view>
#include <unordered_map>
#include "chords/arena.h"
#include "chords/chordname.h"
#include "chords/printnames.h"
#include "chords/spelling.h"
#include "chords/types.h"

extern const char* const tr_arr1[12];

// The transposed names of one translation's chords: one entry per distinct
// source name, in the order they were first met. Its texts go with the arena.
class Transposition {
public:
    explicit Transposition(Arena& arena) : arena_(arena) {}
    Arena& arena() { return arena_; }

    chordtr* tr_chords = nullptr;  // the entries, in order
    // The note names the chords are read and written with.
    chordname::Notation notation = chordname::Notation::Letters;
    // Spelled in the key the song lands in (else by degree), the song's key
    // being `key`, or its first chord when that names none.
    bool in_key = false;
    spelling::Key key;
    // The names the book prints: the moved names converted (printnames.h).
    PrintNotes print = PrintNotes::AsWritten;

    // The transposed name cached for `chord`, or null.
    const char* transposed_name(std::string_view chord) const {
        auto it = index_.find(chord);
        return it == index_.end() ? nullptr : it->second->dest;
    }
    void add(char* chord, char* transp);
    // Empties the cache.
    void reset();

private:
    Arena& arena_;
    chordtr* tail_ = nullptr;
    // First entry of each source name, so that lookups stay constant time.
    std::unordered_map<std::string_view, chordtr*> index_;
};

// New text: `chord` with its root and bass moved up by tr semitones (any
// sign, taken modulo 12), spelled by degree and written in the notation and
// the case of the name's own ("LA-" up 2 is "SI-", German "A" up 1 is "B");
// the rest of the name is kept, a glued repeat mark ("(x2)") too, and
// "\u266F", "\u266D" are written "#", "b". A moved note never carries two
// alterations ("Fx" is "G"); with a known `key` (the key the song lands in)
// every root and bass is named as that key names it.
char* transp_chord(Arena& arena, const char* chord, int tr,
                   chordname::Notation n = chordname::Notation::Letters,
                   spelling::Key key = spelling::Key());
char* get_trad_chordtr(const Transposition& t, const char* chord);
void inscoda_chordtr(Transposition& t, char* chord, char* transp);
// Gives a chord token its transposed name (in the cache, once per name),
// with its progress traces appended to *trace (none when null). With tr 0
// the name is only written as the book prints it ("C\u266F" as "C#").
void transpose_token(Transposition& t, const token& tok, int tr, std::string* trace);

// A token's current text: its transposed name when `t` is given and holds
// one, else the text it was scanned from.
inline std::string_view token_text(const Transposition* t, const token* tok) {
    if (t && tok->type == 'c')
        if (const char* dest = t->transposed_name({tok->name, tok->len})) return dest;
    return {tok->name, tok->len};
}

#include "chords/transposition.h"
#include <cstring>
#include "chords/chordarray.h"
#include "chords/chordgrammar.h"
#include "chords/notes.h"
#include "chords/trace.h"

const char* const tr_arr1[12] = {"1", "2b", "2", "3b", "3", "4", "5b", "5", "6b", "6", "7b", "7"};

void Transposition::add(char* chord, char* transp) {
    chordtr* e = arena_.make<chordtr>();
    e->source = chord;
    e->dest = transp;
    e->next = nullptr;
    (tail_ ? tail_->next : tr_chords) = e;
    tail_ = e;
    index_.emplace(chord, e);
}

void Transposition::reset() {
    tr_chords = tail_ = nullptr;
    index_.clear();
}

namespace {

// `note` (a letter and its accidental) spelled `deg` above; itself when the
// arithmetic finds no spelling.
const char* move_note(const char* note, const char* deg) {
    const char* moved = intervallo(note, deg);
    return moved ? moved : note;
}

}  // namespace

char* transp_chord(Arena& arena, const char* chord, int tr) {
    char** arr = get_chord_array(arena, chord);
    if (!arr) return nullptr;
    const char* deg = tr_arr1[((tr % 12) + 12) % 12];
    const char* root = move_note(arr[1] ? append(arena, arr[0], arr[1]) : arr[0], deg);
    if (std::strcmp(arr[2], MAJOR_TYPE) == 0) return arena.str(root);
    // The bass of a slash chord moves with the root, by the same degree.
    const char* type = arr[2];
    const size_t bass = chordgrammar::bass_at(type);
    const char* slash = bass == std::string_view::npos ? nullptr : type + bass;
    if (!slash || !slash[1]) return append(arena, root, type);
    std::string kept(type, static_cast<size_t>(slash - type) + 1);
    return append(arena, append(arena, root, kept.c_str()), move_note(slash + 1, deg));
}

char* get_trad_chordtr(const Transposition& t, const char* chord) {
    return chord ? const_cast<char*>(t.transposed_name(chord)) : nullptr;
}

void inscoda_chordtr(Transposition& t, char* chord, char* transp) {
    if (chord) t.add(chord, transp);
}

void transpose_token(Transposition& t, const token& tok, int tr, std::string* trace) {
    // "N.C." and repeat marks are written as they stand.
    if (tok.type != 'c' || chordgrammar::is_verbatim({tok.name, tok.len})) return;
    const int n = static_cast<int>(tok.len);
    tprintf(trace, "controllo: %.*s\n", n, tok.name);
    const char* dest = t.transposed_name({tok.name, tok.len});
    if (!dest) {
        tprintf(trace, "ins: %.*s\n", n, tok.name);
        char* source = t.arena().str(tok.name, tok.len);
        char* moved = transp_chord(t.arena(), source, tr);
        t.add(source, moved);
        dest = moved;
    }
    tprintf(trace, "transp: %s\n", dest ? dest : "(null)");
}

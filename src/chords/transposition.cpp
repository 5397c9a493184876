#include "chords/transposition.h"
#include <cstring>
#include <string>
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

// A root of the notation and its alteration moved by `deg`, named in `key`
// when it is known, written as the root was; as it stands when it names no
// note.
std::string move_root(const chordname::Parts& root, const char* deg, chordname::Notation n,
                      spelling::Key key) {
    const std::string note = chordname::note_of(root.letter, root.alteration, n);
    if (note.empty()) return std::string(root.letter) + std::string(root.alteration);
    const char* moved = move_note(note.c_str(), deg);
    const int pc = pitch_class(moved);
    // Not moved (a whole number of octaves): as written.
    const bool same = std::strcmp(deg, "1") == 0;
    const std::string named = same                     ? std::string(moved)
                              : key.known() && pc >= 0 ? spelling::NameInKey(pc, key)
                                                       : spelling::SingleAlteration(moved);
    return chordname::write_note(named, n, root.letter);
}

}  // namespace

char* transp_chord(Arena& arena, const char* chord, int tr, chordname::Notation n,
                   spelling::Key key) {
    if (!chord || !*chord) return nullptr;
    std::string name = chordname::has_wide_accidental(chord) ? chordname::plain_accidentals(chord)
                                                             : std::string(chord);
    // A glued repeat mark is written as it stands.
    std::string mark;
    if (const size_t m = chordgrammar::mark_at(name); m != std::string::npos) {
        mark = name.substr(m);
        name.resize(m);
    }
    const char* deg = tr_arr1[((tr % 12) + 12) % 12];
    const chordname::Parts parts = chordname::split(name, chordname::Reading::Notes, n);
    std::string out = move_root(parts, deg, n, key);
    // The bass of a slash chord moves with the root, by the same degree.
    const std::string_view type = parts.rest;
    const size_t bass = chordgrammar::bass_at(type, n);
    if (bass == std::string_view::npos) {
        out += type;
    } else {
        out += type.substr(0, bass + 1);
        const chordname::Parts low =
            chordname::split(type.substr(bass + 1), chordname::Reading::Notes, n);
        out += move_root(low, deg, n, key);
        out += low.rest;
    }
    out += mark;
    return arena.str(out.data(), out.size());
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
        // Without a key of its own the song is in the key of its first chord.
        const bool keyed = t.in_key || t.print == PrintNotes::Numbers;
        if (keyed && !t.key.known()) t.key = spelling::KeyOf(source, t.notation);
        char* moved = transp_chord(t.arena(), source, tr, t.notation,
                                   t.in_key ? spelling::Moved(t.key, tr) : spelling::Key());
        if (t.print != PrintNotes::AsWritten) {
            const std::string shown =
                PrintedName(moved, t.notation, t.print, spelling::Moved(t.key, tr));
            moved = t.arena().str(shown.data(), shown.size());
        }
        t.add(source, moved);
        dest = moved;
    }
    tprintf(trace, "transp: %s\n", dest ? dest : "(null)");
}

#include "chords/transposition.h"
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include "chords/arena.h"
#include "chords/chordarray.h"
#include "chords/chordgrammar.h"
#include "chords/notes.h"
#include "chords/trace.h"
#include "chords/traduttore.h"

const char* const tr_arr1[12] = {"1", "2b", "2", "3b", "3", "4", "5b", "5", "6b", "6", "7b", "7"};
chordtr* tr_chords = nullptr;
bool chords_transposed = false;

namespace {
chordtr* tr_tail = nullptr;
// First entry of each source name, so that lookups stay constant time.
std::unordered_map<std::string_view, chordtr*>& tr_index() {
    static std::unordered_map<std::string_view, chordtr*> m;
    return m;
}
}  // namespace

void chordtr_reset() {
    tr_chords = tr_tail = nullptr;
    chords_transposed = false;
    tr_index().clear();
}

namespace {

// `note` (a letter and its accidental) spelled `deg` above; itself when the
// arithmetic finds no spelling.
const char* move_note(const char* note, const char* deg) {
    const char* moved = intervallo(note, deg);
    return moved ? moved : note;
}

}  // namespace

char* transp_chord(const char* chord, int tr) {
    char** arr = get_chord_array(chord);
    if (!arr) return nullptr;
    const char* deg = tr_arr1[((tr % 12) + 12) % 12];
    const char* root = move_note(arr[1] ? append(arr[0], arr[1]) : arr[0], deg);
    if (std::strcmp(arr[2], MAJOR_TYPE) == 0) return translation_arena().str(root);
    // The bass of a slash chord moves with the root, by the same degree.
    const char* type = arr[2];
    const size_t bass = chordgrammar::bass_at(type);
    const char* slash = bass == std::string_view::npos ? nullptr : type + bass;
    if (!slash || !slash[1]) return append(root, type);
    std::string kept(type, static_cast<size_t>(slash - type) + 1);
    return append(append(root, kept.c_str()), move_note(slash + 1, deg));
}

const char* transposed_name(std::string_view chord) {
    auto it = tr_index().find(chord);
    return it == tr_index().end() ? nullptr : it->second->dest;
}

char* get_trad_chordtr(const char* chord) {
    if (!chord) return nullptr;
    auto it = tr_index().find(chord);
    return it == tr_index().end() ? nullptr : it->second->dest;
}

void inscoda_chordtr(char* chord, char* transp) {
    if (!chord) return;
    chordtr* e = translation_arena().make<chordtr>();
    e->source = chord;
    e->dest = transp;
    e->next = nullptr;
    (tr_tail ? tr_tail->next : tr_chords) = e;
    tr_tail = e;
    tr_index().emplace(chord, e);
}

void transpose_token(const token& t, int tr) {
    // "N.C." and repeat marks are written as they stand.
    if (t.type != 'c' || chordgrammar::is_verbatim({t.name, t.len})) return;
    const int n = static_cast<int>(t.len);
    tprintf("controllo: %.*s\n", n, t.name);
    const char* dest = transposed_name({t.name, t.len});
    if (!dest) {
        tprintf("ins: %.*s\n", n, t.name);
        char* source = translation_arena().str(t.name, t.len);
        char* moved = transp_chord(source, tr);
        inscoda_chordtr(source, moved);
        dest = moved;
    }
    tprintf("transp: %s\n", dest ? dest : "(null)");
}

void transpose_lines(struct line* first, int tr) {
    // Only the chords of chord lines are chords; on other lines they are lyrics.
    for (struct line* l = first; l; l = l->next)
        if (l->onlyC == 1) visit_tokens(l, [tr](const token& t) { transpose_token(t, tr); });
    chords_transposed = true;
}

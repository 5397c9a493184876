#include "chords/transposition.h"
#include <cstring>
#include <string_view>
#include <unordered_map>
#include "chords/arena.h"
#include "chords/chordarray.h"
#include "chords/notes.h"
#include "chords/trace.h"

const char* const tr_arr1[12] = {"1", "2b", "2", "3b", "3", "4", "5b", "5", "6b", "6", "7b", "7"};
chordtr* tr_chords = nullptr;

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
    tr_index().clear();
}

char* transp_chord(const char* chord, int tr) {
    char** arr = get_chord_array(chord);
    if (!arr) return nullptr;
    const char* deg = tr_arr1[((tr % 12) + 12) % 12];
    const char* altnote = arr[1] ? append(arr[0], arr[1]) : arr[0];
    const char* root = intervallo(altnote, deg);
    if (!root) root = altnote;
    if (std::strcmp(arr[2], MAJOR_TYPE) == 0) return translation_arena().str(root);
    return append(root, arr[2]);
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

void transpose_lines(struct line* first, int tr) {
    for (struct line* l = first; l; l = l->next)
        for (token* t = l->tokens; t; t = t->next) {
            if (t->type != 'c') continue;
            tprintf("controllo: %s\n", t->name);
            char* dest = get_trad_chordtr(t->name);
            if (!dest) {
                tprintf("ins: %s\n", t->name);
                dest = transp_chord(t->name, tr);
                inscoda_chordtr(t->name, dest);
            }
            tprintf("transp: %s\n", dest);
            if (dest) t->name = dest;
        }
}

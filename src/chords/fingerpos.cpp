#include "chords/fingerpos.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "chords/chordarray.h"
#include "chords/chordgrammar.h"
#include "chords/chordname.h"
#include "chords/chords.h"
#include "chords/notes.h"
#include "Text/text.h"

const char* const NO_FINGERING = "{x,x,x,x,x,x}";

namespace {

const char* orNull(const char* s) { return s ? s : "(null)"; }

// Root, alteration and type of a chord name without its bass, as the
// letters write them: "LA-" is "A", none, "-"; German "B7" is "B", "b", "7".
// Null when the root names no note.
char** note_parts(Arena& arena, const char* name, chordname::Notation n) {
    if (n == chordname::Notation::Letters) return get_chord_array(arena, name);
    const chordname::Parts parts = chordname::split(name, chordname::Reading::Notes, n);
    const std::string note = chordname::note_of(parts.letter, parts.alteration, n);
    if (note.empty()) return nullptr;
    char** arr = static_cast<char**>(arena.alloc(3 * sizeof(char*), alignof(char*)));
    arr[0] = arena.str(note.data(), 1);
    arr[1] = note.size() > 1 ? arena.str(note.data() + 1, note.size() - 1) : nullptr;
    arr[2] = parts.rest.empty() ? const_cast<char*>(MAJOR_TYPE)
                                : arena.str(parts.rest.data(), parts.rest.size());
    return arr;
}

// The degrees of a chord type; in the note names of other countries a type
// that starts with "-" is minor, looked up as "m" when the dictionary has no
// "-" of its own ("LA-7" as "m7").
interval* degrees_of(Arena& arena, const char* type, chord* dict, chordname::Notation n) {
    interval* degrees = get_interval(type, dict);
    if (!degrees && n != chordname::Notation::Letters && type[0] == '-')
        degrees = get_interval(append(arena, "m", type + 1), dict);
    return degrees;
}

// The pitch class of a slash chord's bass ("D/F#": F#), or -1.
int bass_pitch(Arena& arena, const char* name, size_t bass, chordname::Notation n) {
    if (bass == std::string_view::npos) return -1;
    char** arr = note_parts(arena, name + bass + 1, n);
    if (!arr || !arr[0]) return -1;
    return pitch_class(arr[1] ? append(arena, arr[0], arr[1]) : arr[0]);
}

// The playable voicing of the notes, as the element's fingering (every
// fret as it is) and diagram; false when no hand can hold one.
bool play(Arena& arena, chordint* c, const NoteList& notes, interval* degrees, int bass,
          Diagrams kind, FILE* co) {
    const int root = notes.notes ? notes.notes->pitch : -1;
    Voicing v;
    // A bass that no hand can put under the chord is left out.
    if (!find_voicing(chord_tones(root, degrees, bass), kind, &v) &&
        (bass < 0 || !find_voicing(chord_tones(root, degrees), kind, &v)))
        return false;
    if (co) {
        for (int s = 0; s < v.strings; ++s) std::fprintf(co, "%d ", v.fret[s]);
        std::fprintf(co, "\n");
    }
    c->fingerpos = arena.str(fingering_text(v, kind).c_str());
    // A ukulele's diagram has four strings.
    const std::string strings = kind == Diagrams::Ukulele ? "\\def\\strings{4}" : "";
    c->diagram = arena.str((strings + "\\chord" + diagram_args(v, kind)).c_str());
    return true;
}

// The fingering of one chord, with its traces in "co.txt" and "notes.txt".
char* compute(Arena& arena, chordint* c, chord* dict, FILE* co, FILE* nf, Diagrams kind,
              chordname::Notation notation) {
    const char* name = c->name;
    c->missing = UnknownType;
    if (co) std::fprintf(co, "Accordo: %s\n", name);
    // "\u266F" and "\u266D" are "#" and "b"; a glued repeat mark is not drawn.
    if (chordname::has_wide_accidental(name))
        name = arena.str(chordname::plain_accidentals(name).c_str());
    const size_t mark = chordgrammar::mark_at(name);
    if (mark != std::string_view::npos) name = arena.str(name, mark);
    // A slash chord is fingered as the chord without its bass (drawn over
    // it when the diagrams are playable).
    const size_t bass = chordgrammar::bass_at(name, notation);
    const int bassPitch = kind == Diagrams::FirstFit ? -1 : bass_pitch(arena, name, bass, notation);
    if (bass != std::string_view::npos) name = arena.str(name, bass);
    char** arr = note_parts(arena, name, notation);
    if (!arr) {
        if (co) std::fprintf(co, "not recognized chord\n\n");
        return const_cast<char*>(NO_FINGERING);
    }
    if (co)
        std::fprintf(co, "ch_arr[0]: %s\nch_arr[1]: %s\nch_arr[2]: %s\n", orNull(arr[0]),
                     orNull(arr[1]), orNull(arr[2]));
    interval* degrees = degrees_of(arena, arr[2], dict, notation);
    if (!degrees && co) std::fprintf(co, "not recognized chord\n");
    for (interval* i = degrees; i; i = i->next)
        if (co) std::fprintf(co, "[%s] ", i->note_alt);
    if (co) std::fprintf(co, "\n");

    const char* ton = arr[1] ? append(arena, arr[0], arr[1]) : arr[0];
    NoteList notes;
    get_notes(arena, notes, ton, degrees);
    if (arr[1] && co) std::fprintf(co, "ton:%s\n", ton);
    if (nf) {
        for (note* n = notes.notes; n; n = n->next) std::fprintf(nf, "[%s] ", n->note);
        std::fprintf(nf, "\n");
    }
    if (!degrees) return const_cast<char*>(NO_FINGERING);
    // A root that names no note ("H7") spells no notes.
    c->missing = notes.notes ? HasDiagram : UnknownRoot;
    if (kind != Diagrams::FirstFit) {
        if (notes.notes && play(arena, c, notes, degrees, bassPitch, kind, co)) return c->fingerpos;
        if (notes.notes) c->missing = NoVoicing;
        return const_cast<char*>(NO_FINGERING);
    }
    int* pos = get_fingerpos_array(arena, notes.notes);
    if (pos && co)
        std::fprintf(co, "%d %d %d %d %d %d \n", pos[0], pos[1], pos[2], pos[3], pos[4], pos[5]);
    return array_to_fingerpos(arena, pos);
}

}  // namespace

int construct_fingerpos(Arena& arena, chordint* list, chord* dict, FILE* co, FILE* nf,
                        Diagrams kind, chordname::Notation n) {
    for (chordint* tmp = list; tmp; tmp = tmp->next)
        tmp->fingerpos = compute(arena, tmp, dict, co, nf, kind, n);
    return 0;
}

char* getfingerpos(chordint* list, const char* chord) {
    for (chordint* c = list; c; c = c->next)
        if (chord && std::strcmp(c->name, chord) == 0) return c->fingerpos;
    return const_cast<char*>(NO_FINGERING);
}

char* fingering_of(Arena& arena, const char* name, chord* dict, FILE* co, FILE* nf, Diagrams kind,
                   int* missing, chordname::Notation n) {
    chordint one{const_cast<char*>(name), nullptr, nullptr};
    construct_fingerpos(arena, &one, dict, co, nf, kind, n);
    if (missing) *missing = one.missing;
    return one.fingerpos;
}

std::string no_diagram_message(const char* name, int missing, chordname::Notation n) {
    const std::string start = std::string("\"") + name + "\" gets no chord diagram: ";
    if (missing == NoVoicing) return start + "no hand can hold its notes";
    if (missing == UnknownRoot) return start + "its root is no note name";
    // The type: the name after its root, without the bass.
    Arena arena;
    const size_t bass = chordgrammar::bass_at(name, n);
    char** arr =
        note_parts(arena, bass == std::string_view::npos ? name : arena.str(name, bass), n);
    if (!arr || !arr[2] || !*arr[2]) return start + "it is no chord the chord dictionary knows";
    return start + "the chord dictionary has no type \"" + arr[2] + "\"";
}

void SongChords::inscoda(char* chord) {
    chordint* e = arena_.make<chordint>();
    e->name = chord;
    e->fingerpos = nullptr;
    e->next = nullptr;
    (tail_ ? tail_->next : chord_list) = e;
    tail_ = e;
    index_.emplace(chord, e);
}

chordint* SongChords::add(std::string_view name) {
    if (index_.count(name)) return nullptr;
    inscoda(arena_.str(name.data(), name.size()));
    return tail_;
}

void SongChords::reset() {
    chord_list = tail_ = nullptr;
    index_.clear();
}

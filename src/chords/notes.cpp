/*
 * Spells chord notes from a root and degree strings, then searches a guitar fingering from the
 * notes' pitch classes. The tables give the seven natural letters with the semitone step after
 * each, four alterations with their values, and the six open strings from low to high. intervallo
 * counts degrees from the tonic's letter to pick the letter, then picks the alteration that makes
 * its pitch match the degree's size; get_notes appends those spellings to a NoteList in the arena
 * and sets each pitch to the root plus that size. get_fingerpos_array reads those pitches, with
 * the first note as root, and array_to_fingerpos writes the six frets as text.
 */
#include "chords/notes.h"
#include <cstdio>
#include <cstring>

const char* const natNotes[7] = {"C", "D", "E", "F", "G", "A", "B"};
// Step in semitones from each natural to the next, so B to C closes the octave at 12.
const int natDist[7] = {2, 2, 1, 2, 2, 2, 1};
const char* const alt[4] = {"bb", "b", "#", "x"};
const int altVal[4] = {-2, -1, 1, 2};
// Open strings from the lowest (index 0) to the highest.
const char* const strNotes[6] = {"E", "A", "D", "G", "B", "E"};

namespace {

// Semitones from C up to natural note i (the sum of the first i distances).
int natOffset(int i) {
    int sum = 0;
    for (int k = 0; k < i && k < 7; ++k) sum += natDist[k];
    return sum;
}

// Index of an alteration text in `alt`; -1 when it is none of them.
int altIndex(const char* a) {
    for (int k = 0; k < 4; ++k)
        if (std::strcmp(a, alt[k]) == 0) return k;
    return -1;
}

// Brings negative values into 0..11 as well: mod12(-1) is 11.
int mod12(int v) { return ((v % 12) + 12) % 12; }

}  // namespace

bool degree_semitones(const char* grado, int* semis) {
    if (!grado || grado[0] < '1' || grado[0] > '9') return false;
    size_t glen = std::strlen(grado);
    if (glen >= 4) return false;
    int gradoNum = grado[0] - '0';
    // Degree 9 takes the second's size, 2 semitones, not 14; degree 8 sums all seven steps, 12.
    int size = gradoNum == 9 ? 2 : gradoNum;
    int distInt = natOffset(size - 1);
    // An unknown alteration text leaves the natural size unchanged, so "3q" counts as 4.
    int altInd = glen > 1 ? altIndex(grado + 1) : -1;
    if (altInd >= 0) distInt += altVal[altInd];
    *semis = distInt;
    return true;
}

int pitch_class(const char* nota) {
    if (!nota || !*nota) return -1;
    const char letter[2] = {nota[0], '\0'};
    int nat = getIndiceNat(letter);
    if (nat < 0) return -1;
    if (!nota[1]) return natOffset(nat);
    if (std::strlen(nota) > 3) return -1;
    int k = altIndex(nota + 1);
    // "Cb" gives mod12(0 - 1) = 11 and "B#" gives mod12(11 + 1) = 0.
    return k < 0 ? -1 : mod12(natOffset(nat) + altVal[k]);
}

char* substr(Arena& arena, const char* str, int begin, int len) {
    if (!str || !*str || begin < 0 || len < 0) return nullptr;
    size_t n = std::strlen(str);
    // Sizes are widened to size_t first, so begin + len cannot overflow int.
    if (n < static_cast<size_t>(begin) + static_cast<size_t>(len)) return nullptr;
    return arena.str(str + begin, static_cast<size_t>(len));
}

char* append(Arena& arena, const char* s1, const char* s2) {
    // A null text counts as empty; the result is always a new terminated text.
    size_t a = s1 ? std::strlen(s1) : 0, b = s2 ? std::strlen(s2) : 0;
    char* p = static_cast<char*>(arena.alloc(a + b + 1, 1));
    if (a) std::memcpy(p, s1, a);
    if (b) std::memcpy(p + a, s2, b);
    p[a + b] = '\0';
    return p;
}

int getIndiceNat(const char* nota) {
    if (!nota || std::strlen(nota) != 1) return -1;
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(nota, natNotes[i]) == 0) return i;
    return -1;
}

int getIndiceCrom(const char* nota) {
    if (!nota) return -1;
    size_t n = std::strlen(nota);
    if (n > 3 || n == 0) return -1;
    const char letter[2] = {nota[0], '\0'};
    int nat = getIndiceNat(letter);
    if (nat < 0) return -1;
    int offset = natOffset(nat);
    if (n == 1) return offset;
    int k = altIndex(nota + 1);
    // Not reduced: "Cbb" gives -2 and "Bx" gives 13.
    return k < 0 ? -1 : offset + altVal[k];
}

namespace {
// Every natural note with each alteration of `alt`, in table order.
const char* const kSpelled[7][4] = {{"Cbb", "Cb", "C#", "Cx"}, {"Dbb", "Db", "D#", "Dx"},
                                    {"Ebb", "Eb", "E#", "Ex"}, {"Fbb", "Fb", "F#", "Fx"},
                                    {"Gbb", "Gb", "G#", "Gx"}, {"Abb", "Ab", "A#", "Ax"},
                                    {"Bbb", "Bb", "B#", "Bx"}};
}  // namespace

const char* intervallo(const char* tonica, const char* grado) {
    if (!tonica || !grado) return nullptr;
    // A tonic outside the seven letters has no note above it.
    const char letter[2] = {tonica[0], '\0'};
    int natIndTonica = getIndiceNat(letter);
    if (natIndTonica < 0) return nullptr;
    // Degree "1" hands back the caller's own tonic pointer, not a copy.
    if (std::strcmp(grado, "1") == 0) return tonica;
    int cromIndTonica = getIndiceCrom(tonica);

    // Degrees 1 to 9; 9 is the second an octave up. 0 or no digit: no note.
    if (grado[0] < '1' || grado[0] > '9') return nullptr;
    int gradoNum = grado[0] - '0';
    size_t glen = std::strlen(grado);
    if (glen >= 4) return nullptr;

    // The letter counts degrees, not semitones: tonic D (1), degree 3 gives (1 + 3 - 1) % 7 = 3,
    // F.
    int natIndGrado = (natIndTonica + gradoNum - 1) % 7;
    const char* natNotaGrado = natNotes[natIndGrado];
    int cromIndGrado = natOffset(natIndGrado);

    int altInd = glen > 1 ? altIndex(grado + 1) : -1;
    int size = gradoNum == 9 ? 2 : gradoNum;
    int distInt = natOffset(size - 1);
    if (altInd >= 0) distInt += altVal[altInd];

    // The alteration that gives the degree's pitch, taken into -6..5.
    int a = mod12(distInt - (cromIndGrado - cromIndTonica) + 6) - 6;
    if (a == 0) return natNotaGrado;
    for (int k = 0; k < 4; ++k)
        if (a == altVal[k]) return kSpelled[natIndGrado][k];
    return natNotaGrado;
}

void reset_notes(NoteList& list) {
    // Only the pointers are dropped; the records stay in the arena.
    list.notes = nullptr;
    list.tail = nullptr;
}

void inscoda_notes(Arena& arena, NoteList& list, char* n) {
    note* e = arena.make<note>();
    e->note = n;
    e->next = nullptr;
    // Taken from the spelling; -1 when the text is no spelled note, so in_chord never matches it.
    e->pitch = pitch_class(n);
    if (!list.notes)
        list.notes = e;
    else
        list.tail->next = e;
    list.tail = e;
}

void get_notes(Arena& arena, NoteList& list, const char* ton, interval* ints) {
    reset_notes(list);
    // The fingering plays pitch classes: the root's and each degree's size
    // above it, whatever letters the spelling needs ("B#" sounds as "C").
    const int root = pitch_class(ton);
    for (interval* i = ints; i; i = i->next) {
        const char* n = intervallo(ton, i->note_alt);
        if (!n) continue;
        // The spelling is copied into the arena, as intervallo may return the caller's tonic.
        inscoda_notes(arena, list, arena.str(n));
        int semis = 0;
        // The pitch from root plus size replaces the one from the spelling, and both agree mod 12.
        if (root >= 0 && degree_semitones(i->note_alt, &semis))
            list.tail->pitch = mod12(root + semis);
    }
}

int get_index_fret(int i, int j) {
    if (i < 0 || i > 5) return -1;
    // Open-string index plus fret: string 0 is E (4), so fret 1 gives 5, F.
    return (getIndiceCrom(strNotes[i]) + j) % 12;
}

int in_chord(int i, int j, note* ns) {
    int pitch = get_index_fret(i, j);
    for (note* n = ns; n; n = n->next)
        if (n->pitch == pitch) return 1;
    return 0;
}

int* get_fingerpos_array(Arena& arena, note* ns) {
    if (!ns) return nullptr;
    int* pos = static_cast<int*>(arena.alloc(6 * sizeof(int), alignof(int)));
    for (int s = 0; s < 6; ++s) pos[s] = -1;
    // The first note of the list is taken as the root.
    int tonica = ns->pitch;

    // The bass: the first position of the root on the three lowest strings.
    int root = 0;
    bool found = false;
    for (int s = 0; s < 3 && !found; ++s)
        for (int f = 0; f <= 4; ++f)
            if (get_index_fret(s, f) == tonica) {
                pos[s] = f;
                root = s;
                found = true;
                break;
            }

    int start_fret = pos[root];
    // A root on fret 3 lets the higher strings still ring open; on fret 1, 2 or 4 they start at
    // that fret.
    if (start_fret == 0 || start_fret == 3) start_fret = 0;

    // Each string from the root up takes its lowest chord tone from start_fret to fret 4. For C E
    // G: root on A fret 3, then D 2, G 0, B 1, E 0, giving {-1,3,2,0,1,0}.
    for (int s = root; s < 6; ++s)
        for (int f = start_fret; f <= 4; ++f)
            if (in_chord(s, f, ns)) {
                pos[s] = f;
                break;
            }
    return pos;
}

char* array_to_fingerpos(Arena& arena, const int* pos) {
    if (!pos) return arena.str("{x,x,x,x,x,x}");
    char items[6][16];
    for (int s = 0; s < 6; ++s) {
        // Not played is "x", open "n", fretted "p" and the fret; the C chord above reads
        // "{x,p3,p2,n,p1,n}".
        if (pos[s] < 0)
            std::snprintf(items[s], sizeof items[s], "x");
        else if (pos[s] == 0)
            std::snprintf(items[s], sizeof items[s], "n");
        else
            std::snprintf(items[s], sizeof items[s], "p%d", pos[s]);
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "{%s,%s,%s,%s,%s,%s}", items[0], items[1], items[2], items[3],
                  items[4], items[5]);
    return arena.str(buf);
}

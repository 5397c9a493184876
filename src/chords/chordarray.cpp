#include "chords/chordarray.h"
#include <cstring>
#include "chords/arena.h"

const char* const MAJOR_TYPE = "\"\"";

char** get_chord_array(const char* chord) {
    if (!chord || !*chord) return nullptr;
    Arena& a = translation_arena();
    char** arr = static_cast<char**>(a.alloc(3 * sizeof(char*), alignof(char*)));
    size_t n = std::strlen(chord);
    arr[0] = a.str(chord, 1);
    arr[1] = nullptr;
    arr[2] = const_cast<char*>(MAJOR_TYPE);
    if (n == 1) return arr;
    char second = chord[1];
    if (second == '#' || second == 'b' || second == 'x') {
        if (n == 2) {
            arr[1] = a.str(chord + 1, 1);
        } else if (chord[2] == '#' || chord[2] == 'b') {
            arr[1] = a.str(chord + 1, 2);
            if (n > 3) arr[2] = a.str(chord + 3);
        } else {
            arr[1] = a.str(chord + 1, 1);
            arr[2] = a.str(chord + 2);
        }
    } else {
        arr[2] = a.str(chord + 1);
    }
    return arr;
}

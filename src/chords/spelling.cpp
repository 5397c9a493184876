/*
 * Spells the pitches of transposed chords. A key is read from a chord or heading name, moved by
 * semitones modulo 12, and then used to name a pitch class. NameInKey builds the key's seven-note
 * scale from a tonic name and degree table through intervallo, counting the scale's sharps and
 * flats. A pitch outside the scale falls back to a natural, else to the accidental kind that the
 * scale uses more. SingleAlteration separately folds a double flat or double sharp into one
 * accidental.
 */
#include "chords/spelling.h"
#include "chords/notes.h"

namespace spelling {

namespace {

// Keeps negative sums in 0..11: mod12(-1) is ((-1 % 12) + 12) % 12 = 11, so transposing down wraps
// to B.
int mod12(int v) { return ((v % 12) + 12) % 12; }

// The tonic names with the fewest accidentals, F# major and E flat minor on
// a tie.
const char* const kMajorTonic[12] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                     "F#", "G",  "Ab", "A",  "Bb", "B"};
const char* const kMinorTonic[12] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                     "F#", "G",  "G#", "A",  "Bb", "B"};
const char* const kMajorDegrees[7] = {"1", "2", "3", "4", "5", "6", "7"};
// Degrees with a flattened third, sixth and seventh, giving the natural minor scale of the tonic.
const char* const kMinorDegrees[7] = {"1", "2", "3b", "4", "5", "6b", "7b"};

bool natural(int pc) {
    return pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7 || pc == 9 || pc == 11;
}

// Empty at the five accidental pitch classes; those are only reached shifted by one, and each
// neighbour of 1, 3, 6, 8 and 10 is natural.
const char* const kNaturals[12] = {"C", "", "D", "", "E", "F", "", "G", "", "A", "", "B"};

// Whether the rest of a name after its root makes a minor key: "m", "mi",
// "min", "minor", "-", but not "maj", "M".
bool minor_rest(std::string_view rest) {
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    if (rest.empty()) return false;
    // A dash marks minor as in "LA-"; "maj" is excluded before the 'm' test, and "M" fails that
    // case-sensitive test.
    if (rest[0] == '-') return true;
    if (rest.compare(0, 3, "maj") == 0 || rest.compare(0, 5, "major") == 0) return false;
    return rest[0] == 'm';
}

}  // namespace

Key KeyOf(std::string_view name, chordname::Notation n) {
    Key k;
    while (!name.empty() && (name[0] == ' ' || name[0] == '\t')) name.remove_prefix(1);
    if (name.empty()) return k;
    const std::string plain = chordname::plain_accidentals(name);
    const chordname::Parts parts = chordname::split(plain, chordname::Reading::Notes, n);
    const std::string note = chordname::note_of(parts.letter, parts.alteration, n);
    // A key not read in another notation is read again in letters; the second call uses Letters
    // and so ends the recursion.
    if (note.empty())
        return n == chordname::Notation::Letters ? k : KeyOf(name, chordname::Notation::Letters);
    k.tonic = pitch_class(note.c_str());
    if (k.tonic >= 0) k.minor = minor_rest(parts.rest);
    return k;
}

Key Moved(Key from, int tr) {
    if (from.known()) from.tonic = mod12(from.tonic + tr);
    return from;
}

std::string SingleAlteration(std::string_view note) {
    // Only "Xbb" of three characters and "Xx" of two are changed: "Cbb" is pitch class 10, not
    // natural, so it becomes kNaturals[11] plus "b", "Bb".
    const bool flats = note.size() == 3 && note.substr(1) == "bb";
    const bool sharps = note.size() == 2 && note[1] == 'x';
    if (!flats && !sharps) return std::string(note);
    const int pc = pitch_class(std::string(note).c_str());
    if (pc < 0) return std::string(note);
    if (natural(pc)) return kNaturals[pc];
    return flats ? std::string(kNaturals[mod12(pc + 1)]) + "b"
                 : std::string(kNaturals[mod12(pc - 1)]) + "#";
}

std::string NameInKey(int pc, Key key) {
    pc = mod12(pc);
    // Without a key, accidentals are always sharps.
    if (!key.known())
        return natural(pc) ? kNaturals[pc] : std::string(kNaturals[mod12(pc - 1)]) + "#";
    const char* tonic = key.minor ? kMinorTonic[key.tonic] : kMajorTonic[key.tonic];
    const char* const* degrees = key.minor ? kMinorDegrees : kMajorDegrees;
    int sharps = 0, flats = 0;
    std::string inScale;
    // In F major the scale holds Bb, so flats is 1; pitch class 1 is neither in the scale nor
    // natural and comes out "Db".
    for (int d = 0; d < 7; ++d) {
        const char* note = intervallo(tonic, degrees[d]);
        if (!note) continue;
        const std::string_view v(note);
        sharps += v.find('#') != std::string_view::npos;
        flats += v.find('b') != std::string_view::npos;
        if (pitch_class(note) == pc) inScale = note;
    }
    if (!inScale.empty()) return inScale;
    if (natural(pc)) return kNaturals[pc];
    bool sharp = sharps > flats;
    // No accidental in the scale: the flats of B, E and A, the sharps of F
    // and C.
    if (sharps == 0 && flats == 0) sharp = pc == 1 || pc == 6;
    return sharp ? std::string(kNaturals[mod12(pc - 1)]) + "#"
                 : std::string(kNaturals[mod12(pc + 1)]) + "b";
}

}  // namespace spelling

// Note arithmetic, chord-name splitting and transposition.
#include <sstream>
#include <gtest/gtest.h>
#include <string>
#include "chords/chordarray.h"
#include "chords/chords.h"
#include "chords/notes.h"
#include "chords/printnames.h"
#include "chords/spelling.h"
#include "chords/transposition.h"

namespace {

std::string S(const char* s) { return s ? s : "<none>"; }

// Each test gets a fresh Arena, and the functions under test allocate their returned strings in
// it.
class Arenas : public ::testing::Test {
protected:
    Arena arena;
};

TEST(Notes, NaturalAndChromaticIndices) {
    // Natural indices count letter steps from C. C, D, E, F, G, A, B are 0 to 6, as A = 5 and B =
    // 6 show. Lowercase letters, altered names, empty text and H all give -1.
    const std::pair<const char*, int> nat[] = {{"A", 5},  {"B", 6},   {"C", 0}, {"D", 1},
                                               {"c", -1}, {"Db", -1}, {"", -1}, {"H", -1}};
    for (auto& c : nat) EXPECT_EQ(getIndiceNat(c.first), c.second) << c.first;
    EXPECT_EQ(getIndiceNat(nullptr), -1);

    // Chromatic indices are semitones from C, and alterations are not wrapped into the octave. Cb
    // gives -1, Cbb gives -2, B# gives 12 and Bx gives 13. Ebb is 4 - 2 = 2. Two sharps are read
    // only as x, so C## is rejected, and three flats are rejected too.
    const std::pair<const char*, int> crom[] = {
        {"A#", 10},  {"Bb", 10}, {"C", 0},   {"D", 2},     {"Fb", 4},  {"E#", 5},
        {"Ebb", 2},  {"Abb", 7}, {"Cb", -1}, {"Cbb", -2},  {"B#", 12}, {"Bx", 13},
        {"C##", -1}, {"H", -1},  {"", -1},   {"Abbb", -1}, {"Cz", -1}};
    for (auto& c : crom) EXPECT_EQ(getIndiceCrom(c.first), c.second) << c.first;
    EXPECT_EQ(getIndiceCrom(nullptr), -1);
}

TEST(Notes, IntervalloSpellsByDegree) {
    struct {
        const char* ton;
        const char* deg;
        const char* want;
    } cases[] = {
        {"C#", "3b", "E"},
        {"D", "5#", "A#"},
        {"F", "2#", "G#"},
        {"E", "3bb", "Gb"},
        {"B", "3", "D#"},
        {"C", "7bb", "Bbb"},
        {"B#", "3", "Dx"},
        {"Cb", "3", "Eb"},
        {"C#", "8", "C#"},
        {"D", "7", "C#"},
        {"C", "1", "C"},
        {"C", "8", "C"},
        {"C", "4", "F"},
        {"C", "5b", "Gb"},
        {"G", "7b", "F"},
        {"Ab", "6", "F"},
        {"Bb", "3b", "Db"},
        {"F", "4#", "B"},
        {"C", "2x", "Dx"},
        {"C", "11b", "C"},
        // The alteration is taken modulo the octave.
        {"Fb", "7b", "Ebb"},
        {"C", "8b", "Cb"},
        {"Cbb", "3", "Ebb"},
        {"B#", "5", "Fx"},
        // Degree 9 is the second an octave up.
        {"C", "9", "D"},
        {"A", "9b", "Bb"},
        {"E", "9#", "Fx"},
        // No note: four characters, degree 0, no digit, tonic outside the seven.
        {"C", "3bbb", nullptr},
        {"C", "0", nullptr},
        {"C", "b3", nullptr},
        {"H", "3", nullptr},
        {"H", "1", nullptr},
        {"", "5", nullptr},
    };
    // The result for each tonic and degree is checked through S, so an expected nullptr matches a
    // null return.
    for (auto& c : cases)
        EXPECT_EQ(S(intervallo(c.ton, c.deg)), S(c.want)) << c.ton << " + " << c.deg;
    const char* ton = "Eb";
    EXPECT_EQ(intervallo(ton, "1"), ton);  // the argument itself
    // A null tonic or a null degree gives null rather than a note.
    EXPECT_EQ(intervallo(nullptr, "1"), nullptr);
    EXPECT_EQ(intervallo("C", nullptr), nullptr);
}

TEST_F(Arenas, SubstrAndAppend) {
    // The two numbers act as start and length: 1, 3 over "abcdef" gives "bcd". A span running past
    // the end (2, 2 over "abc") or of zero length gives null.
    EXPECT_EQ(S(substr(arena, "abcdef", 1, 3)), "bcd");
    EXPECT_EQ(S(substr(arena, "abc", 2, 2)), "<none>");
    EXPECT_EQ(S(substr(arena, "", 0, 0)), "<none>");
    EXPECT_EQ(S(append(arena, "ab", "cd")), "abcd");
}

// get_chord_array splits a chord into three parts: the letter, the alteration (null when there is
// none) and the remainder. An empty remainder is the two-character text of a pair of quote marks,
// and a slash bass stays in the remainder, as in "/F".
TEST_F(Arenas, GetChordArray) {
    struct {
        const char* chord;
        const char* n;
        const char* a;
        const char* t;
    } cases[] = {
        {"A", "A", nullptr, "\"\""},  {"Ab", "A", "b", "\"\""},      {"Abb", "A", "bb", "\"\""},
        {"Ax", "A", "x", "\"\""},     {"AMa7", "A", nullptr, "Ma7"}, {"AbMa7", "A", "b", "Ma7"},
        {"AbbMa7", "A", "bb", "Ma7"}, {"AxMa7", "A", "x", "Ma7"},    {"Cm", "C", nullptr, "m"},
        {"Cbm", "C", "b", "m"},       {"Bb/F", "B", "b", "/F"},
    };
    for (auto& c : cases) {
        char** arr = get_chord_array(arena, c.chord);
        ASSERT_NE(arr, nullptr) << c.chord;
        EXPECT_EQ(S(arr[0]), c.n) << c.chord;
        EXPECT_EQ(S(arr[1]), S(c.a)) << c.chord;
        EXPECT_EQ(S(arr[2]), c.t) << c.chord;
    }
    // Both an empty chord and a null chord give no array at all.
    EXPECT_EQ(get_chord_array(arena, ""), nullptr);
    EXPECT_EQ(get_chord_array(arena, nullptr), nullptr);
}

// sep_note_chord keeps b and bb with the note but not x: "Ax" splits as A plus "x". "Cmb" is
// returned whole as the note, with the empty quoted remainder.
TEST_F(Arenas, SepNoteChord) {
    struct {
        const char* chord;
        const char* note;
        const char* rest;
    } cases[] = {
        {"C", "C", "\"\""},     {"Bb", "Bb", "\"\""},   {"Cm", "C", "m"},
        {"C#m7", "C#", "m7"},   {"Abb", "Abb", "\"\""}, {"Ax", "A", "x"},
        {"AxMa7", "A", "xMa7"}, {"Cmb", "Cmb", "\"\""},
    };
    for (auto& c : cases) {
        char** arr = sep_note_chord(arena, c.chord);
        ASSERT_NE(arr, nullptr);
        EXPECT_EQ(S(arr[0]), c.note) << c.chord;
        EXPECT_EQ(S(arr[1]), c.rest) << c.chord;
    }
}

// transp_chord moves the root and the bass by tr semitones, taken modulo 12, so -25 leaves 11 and
// C becomes B. Starting from C, the black keys come out as flats. A sharp root keeps sharps, so C#
// plus 4 gives E#. Fb plus 10 is 4 + 10 = 14, which wraps to 2, giving D.
TEST_F(Arenas, TranspositionWorkedValues) {
    struct {
        const char* chord;
        int tr;
        const char* want;
    } cases[] = {
        {"Bb/F", 2, "C/G"},
        {"E7sus4", 2, "F#7sus4"},
        {"Cm", 3, "Ebm"},
        {"C#m7", 1, "Dm7"},
        {"Am/C", 5, "Dm/F"},
        {"F#m7", 6, "Cm7"},
        {"Gsus4/A", 7, "Dsus4/E"},
        {"Db", 1, "D"},
        {"Cb", 1, "C"},
        {"E#", 1, "F#"},
        {"B#", 2, "D"},
        {"C", 12, "C"},
        {"C", 13, "Db"},
        {"C#", 2, "D#"},
        {"C#", 4, "E#"},
        {"Fb", 10, "D"},
        {"Fbma", 11, "Ebma"},
        // Every amount from C, and negative amounts taken modulo 12.
        {"C", 0, "C"},
        {"C", 1, "Db"},
        {"C", 3, "Eb"},
        {"C", 4, "E"},
        {"C", 5, "F"},
        {"C", 6, "Gb"},
        {"C", 7, "G"},
        {"C", 8, "Ab"},
        {"C", 9, "A"},
        {"C", 10, "Bb"},
        {"C", 11, "B"},
        {"C", -3, "A"},
        {"C", -1, "B"},
        {"C", -12, "C"},
        {"C", -25, "B"},
    };
    for (auto& c : cases)
        EXPECT_EQ(S(transp_chord(arena, c.chord, c.tr)), c.want) << c.chord << " " << c.tr;
}

// Whole songs moved: by degree a note keeps one alteration at most; in the
// key every root and bass is named as the key the song lands in names it.
TEST_F(Arenas, TransposedSongsAreSpelledAsGuitaristsWrite) {
    // Each case moves a whole chord list two ways: the three-argument call spells by degree, and
    // the five-argument call spells in the key the song lands in.
    struct {
        const char* key;  // the song's key; empty: its first chord's
        const char* chords;
        int tr;
        const char* byDegree;
        const char* inKey;
    } cases[] = {
        {"", "E A B C#m F#m G#m", -1, "D# G# A# B#m E#m Gm", "Eb Ab Bb Cm Fm Gm"},
        {"", "Ab Db Eb Fm", 1, "A D Fb Gbm", "A D E F#m"},
        {"", "E B C#m A", -1, "D# A# B#m G#", "Eb Bb Cm Ab"},
        {"Am", "C G/B Am E7", 1, "Db Ab/C Bbm F7", "Db Ab/C Bbm F7"},
        // Gb major and F# major tie: F#; D# minor and E flat minor: Eb.
        {"", "F C# D#m B", 1, "Gb D Em C", "F# D Em C"},
        {"C#m", "C#m G#7 A", 2, "D#m A#7 B", "Ebm Bb7 Cb"},
        {"Cm", "Cm Fm G7 Ab", 3, "Ebm Abm Bb7 Cb", "Ebm Abm Bb7 Cb"},
        // C major borrows B flat, E flat, A flat and sharpens F and C.
        {"", "D A#dim Eb/G", -2, "C G#dim Db/F", "C Abdim C#/F"},
        {"G", "Em D/F# G", -7, "Am G/B C", "Am G/B C"},
    };
    for (auto& c : cases) {
        std::string degree, key;
        // An empty key text gives an unknown Key, so the first chord read in the loop below sets
        // the key.
        spelling::Key songKey = spelling::KeyOf(c.key);
        std::string chord;
        std::istringstream in(c.chords);
        while (in >> chord) {
            // Once a key is known it is never reassigned, so only the first chord counts. For E A
            // B with -1, the key E moves to Eb, and Eb then names every root.
            if (!songKey.known()) songKey = spelling::KeyOf(chord);
            degree +=
                std::string(degree.empty() ? "" : " ") + transp_chord(arena, chord.c_str(), c.tr);
            key += std::string(key.empty() ? "" : " ") +
                   transp_chord(arena, chord.c_str(), c.tr, chordname::Notation::Letters,
                                spelling::Moved(songKey, c.tr));
        }
        EXPECT_EQ(degree, c.byDegree) << c.chords << " " << c.tr;
        EXPECT_EQ(key, c.inKey) << c.chords << " " << c.tr;
    }
    // No double alteration in any notation.
    EXPECT_EQ(S(transp_chord(arena, "Lab", 1, chordname::Notation::Solfege)), "La");
    EXPECT_EQ(S(transp_chord(arena, "Mib", 11, chordname::Notation::Solfege)), "Re");
    EXPECT_EQ(S(transp_chord(arena, "Ab", 1, chordname::Notation::German)), "A");
    EXPECT_EQ(S(transp_chord(arena, "Eb", -1, chordname::Notation::German)), "D");
}

// KeyOf returns the tonic in semitones from C, or -1 when it cannot read one, plus a minor flag.
// It accepts a leading space, the words major and minor, chord suffixes such as maj7, solfege "-"
// for minor, German H as 11 and a Unicode flat sign.
TEST(Spelling, KeysAreReadFromHeadingsAndChords) {
    struct {
        const char* text;
        chordname::Notation n;
        int tonic;
        bool minor;
    } cases[] = {
        {"Am", chordname::Notation::Letters, 9, true},
        {" F# major", chordname::Notation::Letters, 6, false},
        {"Eb minor", chordname::Notation::Letters, 3, true},
        {"Cmaj7", chordname::Notation::Letters, 0, false},
        {"LA-", chordname::Notation::Solfege, 9, true},
        {"H", chordname::Notation::German, 11, false},
        {"B\u266D", chordname::Notation::Letters, 10, false},
        {"", chordname::Notation::Letters, -1, false},
        {"capo 2", chordname::Notation::Letters, -1, false},
    };
    for (auto& c : cases) {
        const spelling::Key k = spelling::KeyOf(c.text, c.n);
        EXPECT_EQ(k.tonic, c.tonic) << c.text;
        // The minor flag is checked only for keys that were read, since an unknown key carries no
        // mode.
        if (k.known()) {
            EXPECT_EQ(k.minor, c.minor) << c.text;
        }
    }
}

// Chords printed in another notation than the one that read them.
TEST(PrintedNames, EveryNotationInAndOut) {
    using chordname::Notation;
    // These keys are the reference for the Numbers notation. The empty braces below pass a default
    // Key instead.
    const spelling::Key G = spelling::KeyOf("G"), Am = spelling::KeyOf("Am"),
                        Eb = spelling::KeyOf("Eb");
    // PrintedName rewrites the root and bass into the target notation and keeps the suffix,
    // translating symbol suffixes such as 7+ and º. In the key of G, F is 10 semitones above G, so
    // it prints as b7. Minor keys number from the relative major: Am prints as 6m. Without a key,
    // Numbers falls back to letters, and AsWritten returns the name unchanged.
    const struct {
        const char* name;
        Notation from;
        PrintNotes to;
        spelling::Key key;
        const char* want;
    } cases[] = {
        {"LA-", Notation::Solfege, PrintNotes::Letters, {}, "Am"},
        {"Sib7+", Notation::Solfege, PrintNotes::Letters, {}, "Bbmaj7"},
        {"Reº", Notation::Solfege, PrintNotes::Letters, {}, "Ddim"},
        {"FaM", Notation::Solfege, PrintNotes::Letters, {}, "F"},
        {"B", Notation::German, PrintNotes::Letters, {}, "Bb"},
        {"H7", Notation::German, PrintNotes::Letters, {}, "B7"},
        {"Am", Notation::Letters, PrintNotes::Solfege, {}, "Lam"},
        {"F#m7/C#", Notation::Letters, PrintNotes::Solfege, {}, "Fa#m7/Do#"},
        {"Bb", Notation::Letters, PrintNotes::German, {}, "B"},
        {"B7", Notation::Letters, PrintNotes::German, {}, "H7"},
        {"D(x2)", Notation::Letters, PrintNotes::Solfege, {}, "Re(x2)"},
        {"N.C.", Notation::Letters, PrintNotes::Solfege, {}, "N.C."},
        {"G", Notation::Letters, PrintNotes::Numbers, G, "1"},
        {"C", Notation::Letters, PrintNotes::Numbers, G, "4"},
        {"D7", Notation::Letters, PrintNotes::Numbers, G, "57"},
        {"Em7", Notation::Letters, PrintNotes::Numbers, G, "6m7"},
        {"Dsus4", Notation::Letters, PrintNotes::Numbers, G, "5sus4"},
        {"Cmaj7", Notation::Letters, PrintNotes::Numbers, G, "4maj7"},
        {"F", Notation::Letters, PrintNotes::Numbers, G, "b7"},
        {"C#dim", Notation::Letters, PrintNotes::Numbers, G, "#4dim"},
        {"G/B", Notation::Letters, PrintNotes::Numbers, G, "1/3"},
        {"Am", Notation::Letters, PrintNotes::Numbers, Am, "6m"},
        {"E7", Notation::Letters, PrintNotes::Numbers, Am, "37"},
        {"LA-", Notation::Solfege, PrintNotes::Numbers, Am, "6m"},
        {"Ab", Notation::Letters, PrintNotes::Numbers, Eb, "4"},
        {"G", Notation::Letters, PrintNotes::Numbers, {}, "G"},
        {"Am", Notation::Letters, PrintNotes::AsWritten, G, "Am"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedName(c.name, c.from, c.to, c.key), c.want) << c.name;
}

TEST_F(Arenas, TranspositionCacheKeepsFirstEntry) {
    // The cache keeps a list of source and destination pairs.
    Transposition cache(arena);
    char am[] = "Am", bm[] = "Bm", other[] = "X";
    // Looking up a chord in an empty cache gives null.
    EXPECT_EQ(get_trad_chordtr(cache, am), nullptr);
    inscoda_chordtr(cache, am, bm);
    // A second entry for the same source is still appended, but lookups return the first match.
    inscoda_chordtr(cache, am, other);
    // A null source adds nothing: the list below holds exactly two entries.
    inscoda_chordtr(cache, nullptr, other);
    // The lookup compares text, so the literal "Am" finds the entry inserted from the separate am
    // array.
    EXPECT_EQ(S(get_trad_chordtr(cache, "Am")), "Bm");
    EXPECT_EQ(get_trad_chordtr(cache, nullptr), nullptr);
    ASSERT_NE(cache.tr_chords, nullptr);
    // This compares pointers, so the destination is stored as the pointer that was passed in.
    EXPECT_EQ(cache.tr_chords->next->dest, other);
    EXPECT_EQ(cache.tr_chords->next->next, nullptr);
    // reset empties the list, so a later lookup misses again.
    cache.reset();
    EXPECT_EQ(cache.tr_chords, nullptr);
    EXPECT_EQ(get_trad_chordtr(cache, "Am"), nullptr);
}

}  // namespace

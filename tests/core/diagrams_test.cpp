// Playable chord diagrams: the voicing search on guitar and ukulele, the
// left hand, the song file's drawing, the project line and what is said
// about a chord without a diagram.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "Books.h"
#include "Text/datafiles.h"
#include "Utilities/project.h"
#include "Utilities/songfile.h"
#include "chords/chordarray.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/notes.h"
#include "chords/voicing.h"

namespace {

const int kGuitarOpen[6] = {40, 45, 50, 55, 59, 64};
const int kUkuleleOpen[4] = {67, 60, 64, 69};

// "x32010": a fingering text written the short way of chord charts,
// frets above 9 in parentheses.
std::string Short(const std::string& fingering) {
    std::string out;
    size_t i = 1;
    // Each item between the opening brace and the closing brace is read up to the next comma or
    // brace: "x" stays "x", "n" becomes "0", and "pN" drops its "p", so "{x,p3,p2,n,p1,n}" gives
    // "x32010"; an item longer than two characters, such as "p10", becomes "(10)" so that
    // multi-digit frets stay readable.
    while (i < fingering.size() && fingering[i] != '}') {
        const size_t end = fingering.find_first_of(",}", i);
        const std::string item = fingering.substr(i, end - i);
        if (item == "x")
            out += 'x';
        else if (item == "n")
            out += '0';
        else
            out += item.size() > 2 ? "(" + item.substr(1) + ")" : item.substr(1);
        // Steps past the comma; after the last item the closing brace ends the loop, and a text
        // with no brace ends it at its size.
        i = end + 1;
    }
    return out;
}

// The fixture loads the example chord dictionary for each test; ReadWholeFile's false result
// counts as success here, and text_ stays a member because the dictionary is loaded from its
// address.
class Diagram : public ::testing::Test {
protected:
    Diagram() {
        EXPECT_FALSE(ReadWholeFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt", &text_));
        dict_ = dictionary_.load(&text_);
    }
    // The optional missing out-parameter receives why a chord got no diagram; the test
    // ChordsWithoutADiagramAreNamed checks its values.
    std::string Fingering(const char* name, Diagrams kind, int* missing = nullptr) {
        return fingering_of(arena_, name, dict_, nullptr, nullptr, kind, missing);
    }

    std::string text_;
    Dictionary dictionary_;
    chord* dict_ = nullptr;
    Arena arena_;
};

// What a guitar teacher draws, open shapes first, then the lowest barre.
TEST_F(Diagram, GuitarShapesAsChordChartsDrawThem) {
    const struct {
        const char* chord;
        const char* shape;
    } cases[] = {
        {"C", "x32010"},     {"A", "x02220"},     {"G", "320003"},     {"E", "022100"},
        {"D", "xx0232"},     {"F", "133211"},     {"Bb", "x13331"},    {"F#", "244322"},
        {"Ab", "466544"},    {"B", "x24442"},     {"Am", "x02210"},    {"Em", "022000"},
        {"Dm", "xx0231"},    {"Bm", "x24432"},    {"C#m", "x46654"},   {"Cm", "x35543"},
        {"Fm", "133111"},    {"Gm", "355333"},    {"C7", "x32310"},    {"G7", "320001"},
        {"A7", "x02020"},    {"E7", "020100"},    {"D7", "xx0212"},    {"B7", "x21202"},
        {"F7", "131211"},    {"Am7", "x02010"},   {"Em7", "020000"},   {"Dm7", "xx0211"},
        {"Fm7", "131111"},   {"Cmaj7", "x32000"}, {"Dmaj7", "xx0222"}, {"Fmaj7", "xx3210"},
        {"Gmaj7", "320002"}, {"Amaj7", "x02120"}, {"C6", "x32210"},    {"A6", "x02222"},
        {"Am6", "x02212"},   {"Dsus4", "xx0233"}, {"Asus4", "x02230"}, {"Csus4", "x33011"},
        {"Dsus2", "xx0230"}, {"Asus2", "x02200"}, {"Caug", "x32110"},  {"E7b9", "020101"},
        {"Cadd9", "x32030"}, {"E5", "022xxx"},    {"A5", "x022xx"},    {"C5", "x355xx"},
        {"G13", "323000"},   {"C/G", "332010"},   {"C/E", "032010"},   {"Am/G", "302210"},
    };
    // Play shapes are compared in the short chart form, so "{x,p3,p2,n,p1,n}" must read "x32010".
    for (const auto& c : cases)
        EXPECT_EQ(Short(Fingering(c.chord, Diagrams::Play)), c.shape) << c.chord;
}

TEST_F(Diagram, UkuleleShapes) {
    const struct {
        const char* chord;
        const char* shape;
    } cases[] = {
        {"C", "0003"},   {"G", "0232"},     {"Am", "2000"},    {"F", "2010"},  {"D", "2220"},
        {"A", "2100"},   {"Bb", "3211"},    {"Dm", "2210"},    {"Gm", "0231"}, {"Cm", "0333"},
        {"C7", "0001"},  {"G7", "0212"},    {"A7", "0100"},    {"E7", "1202"}, {"D7", "2223"},
        {"Am7", "0000"}, {"Cmaj7", "0002"}, {"Csus4", "0013"}, {"Bm", "4222"}, {"C#", "1114"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Short(Fingering(c.chord, Diagrams::Ukulele)), c.shape) << c.chord;
}

// Every root with every type of the example dictionary: a playable
// diagram holds the chord's tones and no other, the root (or bass) lowest,
// no muted string inside, at most four frets and four fingers. A few
// chords have none (F13 needs a muted string inside) and are said.
TEST_F(Diagram, EveryVoicingHoldsTheChordAndFitsTheHand) {
    // Enharmonic pairs such as C# and Db are both listed, so that each spelling of a root is
    // tried.
    const char* const roots[] = {"C",  "C#", "Db", "D", "Eb", "E", "F",
                                 "F#", "G",  "Ab", "A", "Bb", "B"};
    int drawn = 0;
    std::vector<std::string> none;
    for (Diagrams kind : {Diagrams::Play, Diagrams::Ukulele})
        for (const char* root : roots)
            for (chord* type = dict_; type; type = type->next) {
                // The dictionary writes its plain type as two quote marks; it becomes an empty
                // suffix so that the name is "C", not "C" followed by quotes.
                const std::string t = std::string(type->name) == "\"\"" ? "" : type->name;
                // Each chord is tried plain and with E as its bass; bass + 1 skips the slash to
                // give the note name "E".
                for (const char* bass : {"", "/E"}) {
                    const std::string name = root + t + bass;
                    ChordTones tones = chord_tones(pitch_class(root), type->int_list,
                                                   *bass ? pitch_class(bass + 1) : -1);
                    Voicing v;
                    // Only plain chords without a voicing are collected for the final count; slash
                    // chords without one are skipped silently.
                    if (!find_voicing(tones, kind, &v)) {
                        if (!*bass) none.push_back(name);
                        continue;
                    }
                    ++drawn;
                    // The open pitches go up a semitone per step, so open[s] plus the fret is the
                    // sounding pitch and its remainder by 12 is its pitch class.
                    const int* open = kind == Diagrams::Ukulele ? kUkuleleOpen : kGuitarOpen;
                    bool has[12] = {};
                    // lowest is the lowest sounding pitch; low is the lowest fretted (nonzero)
                    // fret and high the highest fret; first and last are the outermost sounding
                    // strings.
                    int lowest = 1000, low = 0, high = 0, first = -1, last = -1;
                    for (int s = 0; s < v.strings; ++s) {
                        if (v.fret[s] < 0) continue;
                        if (first < 0) first = s;
                        last = s;
                        const int pitch = open[s] + v.fret[s];
                        has[pitch % 12] = true;
                        if (pitch < lowest) lowest = pitch;
                        if (v.fret[s] > high) high = v.fret[s];
                        if (v.fret[s] > 0 && (low == 0 || v.fret[s] < low)) low = v.fret[s];
                        // No sounding string may play a pitch class that is not a tone of the
                        // chord.
                        EXPECT_NE(tones.role[pitch % 12], ChordTones::None)
                            << name << " string " << s;
                    }
                    // Between the outermost sounding strings none may be muted: a muted inner
                    // string would show a fret below zero.
                    for (int s = first; s <= last; ++s) EXPECT_GE(v.fret[s], 0) << name;
                    // Four ukulele strings may leave out the root of a
                    // chord that they cannot hold whole.
                    for (int pc = 0; pc < 12; ++pc) {
                        // Needed tones must sound on both instruments, but the root must sound
                        // only on guitar.
                        if (tones.role[pc] == ChordTones::Needed ||
                            (tones.role[pc] == ChordTones::Root && kind == Diagrams::Play)) {
                            EXPECT_TRUE(has[pc]) << name << " lacks pitch class " << pc;
                        }
                    }
                    if (kind == Diagrams::Play) {
                        // On guitar the lowest pitch must be the bass, which is the slash note
                        // when one is given. This check is not made on ukulele, whose first string
                        // (67) is pitched above its second (60).
                        EXPECT_EQ(lowest % 12, tones.bass) << name;
                        // At least three adjacent strings must sound.
                        EXPECT_GE(last - first, 2) << name;
                    } else {
                        EXPECT_GE(last - first, 2) << name;
                    }
                    // The fretted notes must fit in four frets: for the frets 10,12,12,11,10,10,
                    // high 12 minus low 10 gives 2. With only open strings, low stays 0 and the
                    // span is taken as 0.
                    EXPECT_LE(high - (low ? low : high), 3) << name;
                    EXPECT_LE(high, 12) << name;
                }
            }
    // Both instruments together must draw over a thousand chords, and at most twelve plain chords
    // may lack a diagram.
    EXPECT_GT(drawn, 1000);
    std::string names;
    for (const std::string& n : none) names += n + " ";
    EXPECT_LE(none.size(), 12u) << names;
}

// The left-handed diagram reverses the string order of the Play diagram: C's x32010 is written
// from the high string down, as {n,p1,n,p2,p3,x}.
TEST_F(Diagram, LeftHandedIsTheGuitarDiagramMirrored) {
    EXPECT_EQ(Fingering("C", Diagrams::Left), "{n,p1,n,p2,p3,x}");
    EXPECT_EQ(Fingering("C#m", Diagrams::Play), "{x,p4,p6,p6,p5,p4}");
    EXPECT_EQ(Fingering("C#m", Diagrams::Left), "{p4,p5,p6,p6,p4,x}");
}

// missing is set on each call: UnknownType when the suffix is not in the dictionary, UnknownRoot
// when the root is no note name, and HasDiagram when the chord is drawn.
TEST_F(Diagram, ChordsWithoutADiagramAreNamed) {
    int missing = -1;
    for (Diagrams kind : {Diagrams::FirstFit, Diagrams::Play, Diagrams::Ukulele}) {
        EXPECT_EQ(Fingering("F#m7(b5)", kind, &missing), NO_FINGERING);
        EXPECT_EQ(missing, UnknownType);
    }
    EXPECT_EQ(no_diagram_message("F#m7(b5)", UnknownType),
              "\"F#m7(b5)\" gets no chord diagram: the chord dictionary has no type \"m7(b5)\"");
    EXPECT_EQ(no_diagram_message("Xyz", NoVoicing),
              "\"Xyz\" gets no chord diagram: no hand can hold its notes");
    for (Diagrams kind : {Diagrams::FirstFit, Diagrams::Play}) {
        EXPECT_EQ(Fingering("H7", kind, &missing), NO_FINGERING);
        EXPECT_EQ(missing, UnknownRoot);
    }
    EXPECT_EQ(no_diagram_message("H7", UnknownRoot),
              "\"H7\" gets no chord diagram: its root is no note name");
    Fingering("Am", Diagrams::Play, &missing);
    EXPECT_EQ(missing, HasDiagram);
}

// Shapes up the neck are drawn from their lowest fret, with its number.
TEST(DiagramArgs, BaseFretAboveTheFifthFret) {
    Voicing v;
    v.strings = 6;
    const struct {
        int frets[6];
        const char* args;
    } cases[] = {
        {{-1, 3, 2, 0, 1, 0}, "{t}{x,p3,p2,n,p1,n}"},
        {{-1, 3, 5, 5, 5, 3}, "{t}{x,p3,p5,p5,p5,p3}"},  // within five frets
        {{-1, 4, 6, 6, 5, 4}, "{4}{x,p1,p3,p3,p2,p1}"},
        {{0, 7, 6, 7, 8, 0}, "{6}{n,p2,p1,p2,p3,n}"},  // open strings stay open
        {{10, 12, 12, 11, 10, 10}, "{{10}}{p1,p3,p3,p2,p1,p1}"},
    };
    for (const auto& c : cases) {
        for (int s = 0; s < 6; ++s) v.fret[s] = c.frets[s];
        EXPECT_EQ(diagram_args(v, Diagrams::Play), c.args);
    }
    // v still holds the last case here; fingering_text writes its absolute frets, with no base.
    EXPECT_EQ(fingering_text(v, Diagrams::Play), "{p10,p12,p12,p11,p10,p10}");
}

// Members are built before the constructor body runs, so dir already exists when chords.txt is
// written.
class DiagramSong : public ::testing::Test {
protected:
    DiagramSong() {
        std::string text;
        EXPECT_FALSE(ReadWholeFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt", &text));
        WriteFile("chords.txt", text);
    }
    // leftOut collects one message per chord without a diagram, each prefixed with the song's
    // title "Song" as given to WriteSong; a false result from WriteSong is taken as success.
    std::string Song(const std::string& sheet, Diagrams kind,
                     std::vector<std::string>* leftOut = nullptr) {
        EffectiveOptions opt;
        opt.figures = true;
        opt.extended = true;
        opt.diagrams = kind;
        EXPECT_FALSE(
            WriteSong(sheet, "{}{}{}{}{}{}", opt, "song.tex", nullptr, nullptr, leftOut, "Song"));
        return ReadFile("song.tex");
    }
    TempDir dir;
};

TEST_F(DiagramSong, SongFileDrawsThePlayableShape) {
    const std::string sheet = "C#m     C\nhello   you\n";
    const std::string play = Song(sheet, Diagrams::Play);
    // C#m on guitar is drawn from base fret 4 with relative frets, as in the DiagramArgs test.
    EXPECT_NE(play.find("\\upchord{\\chord{4}{x,p1,p3,p3,p2,p1}{C\\#m}} hello \\ "),
              std::string::npos)
        << play;
    EXPECT_NE(play.find("\\upchord{\\chord{t}{x,p3,p2,n,p1,n}{C}} you "), std::string::npos)
        << play;
    const std::string uke = Song(sheet, Diagrams::Ukulele);
    // Ukulele diagrams set the string count to four inside the same upchord.
    EXPECT_NE(uke.find("\\upchord{\\def\\strings{4}\\chord{t}{n,n,n,p3}{C}}"), std::string::npos)
        << uke;
    const std::string left = Song(sheet, Diagrams::Left);
    EXPECT_NE(left.find("\\upchord{\\chord{t}{n,p1,n,p2,p3,x}{C}}"), std::string::npos) << left;
    // First fit: the first frets that hold the notes, as ever.
    EXPECT_NE(Song(sheet, Diagrams::FirstFit).find("\\upchord{\\chord{t}{x,p4,x,x,x,p4}{C\\#m}}"),
              std::string::npos);
}

TEST_F(DiagramSong, ChordsWithoutADiagramAreSaid) {
    std::vector<std::string> leftOut;
    Song("F#m7(b5)  Am  G\nla la la\n", Diagrams::Play, &leftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(
        leftOut[0],
        "Song: \"F#m7(b5)\" gets no chord diagram: the chord dictionary has no type \"m7(b5)\"");
    // The count is checked again after a First fit run with the same vector.
    Song("F#m7(b5)\nla\n", Diagrams::FirstFit, &leftOut);
    EXPECT_EQ(leftOut.size(), 1u);
}

// A FIG line is written only for kinds other than FirstFit, after the TRANSP line, and each kind
// reads back unchanged.
TEST(DiagramsProject, LineAfterTheBookSettings) {
    for (Diagrams kind : {Diagrams::Play, Diagrams::Ukulele, Diagrams::Left, Diagrams::FirstFit}) {
        BookSettings book = FreshBookSettings();
        book.diagrams = kind;
        const std::string bytes = ProjectBytes(BookOf(book, std::vector<Song>()));
        const std::string line = std::string("\nFIG:") + DiagramsWord(kind) + "\n";
        EXPECT_EQ(bytes.find(line) != std::string::npos, kind != Diagrams::FirstFit) << bytes;
        if (kind != Diagrams::FirstFit) {
            EXPECT_LT(bytes.find("TRANSP:"), bytes.find("FIG:"));
        }
        ProjectReader reader(bytes);
        BookSettings back;
        ASSERT_TRUE(reader.ReadSettings(back));
        EXPECT_EQ(back.diagrams, kind);
    }
    for (const char* bad : {"FIG:guitar", "FIG:specified", "FIG:"}) {
        std::string bytes = ProjectBytes(BookOf(FreshBookSettings(), std::vector<Song>()));
        // The first OPTIONS_END closes the book's settings block, so the bad value is inserted
        // among the book's settings.
        bytes.insert(bytes.find("OPTIONS_END"), std::string(bad) + "\n");
        ProjectReader reader(bytes);
        BookSettings back;
        EXPECT_FALSE(reader.ReadSettings(back)) << bad;
    }
    // Values are read whatever their case.
    std::string bytes = ProjectBytes(BookOf(FreshBookSettings(), std::vector<Song>()));
    bytes.insert(bytes.find("OPTIONS_END"), "FIG:PLAY\n");
    ProjectReader reader(bytes);
    BookSettings back;
    ASSERT_TRUE(reader.ReadSettings(back));
    EXPECT_EQ(back.diagrams, Diagrams::Play);
}

// Each chord prints one fingering line, all x for one without a diagram. Any such chord makes the
// status 1, and each message goes to standard error prefixed with the program's name.
TEST(DiagramsCli, FingeringTakesTheSetting) {
    TempDir dir;
    std::string text;
    EXPECT_FALSE(ReadWholeFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt", &text));
    WriteFile("chords.txt", text);
    CliRun r = RunCli("fingering C 'F#m7(b5)' C#m --diagrams play");
    EXPECT_EQ(r.status, 1);  // one chord without a diagram
    EXPECT_EQ(r.out, "{x,p3,p2,n,p1,n}\n{x,x,x,x,x,x}\n{x,p4,p6,p6,p5,p4}\n");
    EXPECT_EQ(r.err,
              "cantorel-cli: \"F#m7(b5)\" gets no chord diagram: the chord dictionary "
              "has no type \"m7(b5)\"\n");
    r = RunCli("fingering --diagrams ukulele G");
    EXPECT_EQ(r.out, "{n,p2,p3,p2}\n");
    r = RunCli("fingering 'F#m7(b5)'");
    EXPECT_EQ(r.out, "{x,x,x,x,x,x}\n");
    EXPECT_NE(r.err.find("no type \"m7(b5)\""), std::string::npos);
    // build draws the book as --diagrams says, over the project's setting.
    WriteFile("book.ctp", ReadFile(std::string(CANTOREL_EXAMPLES) + "/diagrams.ctp"));
    r = RunCli("build book.ctp --no-pdf --diagrams play");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string song = ReadFile("Cantorel Band - Chord Chart Waltz.tex");
    EXPECT_NE(song.find("\\upchord{\\chord{4}{x,p1,p3,p3,p2,p1}{C\\#m}}"), std::string::npos)
        << song;
    // An option without its value, an unknown diagram kind, or fingering with no chord name is a
    // usage error, status 2.
    EXPECT_EQ(RunCli("build book.ctp --no-pdf --diagrams").status, 2);
    EXPECT_EQ(RunCli("fingering C --diagrams banjo").status, 2);
    EXPECT_EQ(RunCli("fingering --diagrams play").status, 2);
}

}  // namespace

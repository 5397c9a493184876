// Note names of other countries: solfège ("LA-", "Sib", "FaM") and German
// ("H7", "B") chords read, transposed in their own notation and drawn by
// pitch; "♯" and "♭" in every notation; words that stay words.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "Books.h"
#include "ProjectOutcome.h"
#include "TempDir.h"
#include "Translate.h"
#include "Utilities/project.h"
#include "chords/chordgrammar.h"
#include "chords/chordname.h"
#include "chords/autonotes.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/scanner.h"
#include "chords/transposition.h"

namespace {

using chordname::Notation;

const char* NotationName(Notation n) {
    return n == Notation::Solfege ? "solfege" : n == Notation::German ? "german" : "letters";
}

// The tokens of `text` scanned in the notation, as "c:LA-@1 w:la@5 | ...".
// With the letters, extended chord names are on or off as asked; the other
// notations always read them.
std::string ScanIn(const std::string& text, Notation n, bool extended = true) {
    Arena arena;
    Scanner s(arena);
    s.extended = extended || n != Notation::Letters;
    s.notation = n;
    s.scan(text.data(), text.size());
    return LinesToString(s);
}

// A chord name of the notation written with the letters: "LA-" is "A-",
// German "B7/H" is "Bb7/B".
std::string ToLetters(const std::string& name, Notation n) {
    const chordname::Parts p = chordname::split(name, chordname::Reading::Notes, n);
    std::string out = chordname::note_of(p.letter, p.alteration, n);
    std::string rest(p.rest);
    const size_t mark = chordgrammar::mark_at(rest);
    const std::string glued = mark == std::string::npos ? "" : rest.substr(mark);
    if (mark != std::string::npos) rest.resize(mark);
    const size_t bass = chordgrammar::bass_at(rest, n);
    if (bass != std::string::npos) {
        const std::string low = rest.substr(bass + 1);
        const chordname::Parts q = chordname::split(low, chordname::Reading::Notes, n);
        rest = rest.substr(0, bass + 1) + chordname::note_of(q.letter, q.alteration, n) +
               std::string(q.rest);
    }
    return out + rest + glued;
}

// Whether the root of a solfège name is written in capitals ("LA", "SOL").
bool Capitals(const std::string& name) {
    return name.size() > 1 && name[1] >= 'A' && name[1] <= 'Z';
}

// The song body of `sheet` translated with these note names, without the
// blank line after its last paragraph.
std::string Song(const std::string& sheet, Notation n, int tr, bool extended = false, int ch = 0) {
    std::string body = Body(TranslateText(sheet, ch, 0, 0, tr, nullptr, extended, n));
    while (!body.empty() && body.back() == '\n') body.pop_back();
    return body;
}

class NoteNames : public ::testing::Test {
protected:
    TempDir dir;
    Arena arena;
};

// Every name is one chord of its notation and reads as the letters name
// beside it; transposed by every amount it is the letters name transposed,
// written in the notation and the case of the name, and read again as one
// chord.
TEST_F(NoteNames, NamesReadAndTransposeInTheirNotation) {
    const struct {
        Notation n;
        const char* name;
        const char* letters;
    } cases[] = {
        {Notation::Solfege, "LA-", "A-"},
        {Notation::Solfege, "LA-7", "A-7"},
        {Notation::Solfege, "Sib", "Bb"},
        {Notation::Solfege, "FaM", "FM"},
        {Notation::Solfege, "Mi7", "E7"},
        {Notation::Solfege, "DO#m", "C#m"},
        {Notation::Solfege, "Lam", "Am"},
        {Notation::Solfege, "Sol", "G"},
        {Notation::Solfege, "SOL7", "G7"},
        {Notation::Solfege, "Re", "D"},
        {Notation::Solfege, "R\u00E9m", "Dm"},
        {Notation::Solfege, "Fa#m7b5", "F#m7b5"},
        {Notation::Solfege, "Do/Mi", "C/E"},
        {Notation::Solfege, "LA-/SOL", "A-/G"},
        {Notation::Solfege, "Sol7M(9)", "G7M(9)"},
        {Notation::Solfege, "Si7(9-)", "B7(9-)"},
        {Notation::Solfege, "Mib(x2)", "Eb(x2)"},
        {Notation::Solfege, "Dosus4", "Csus4"},
        {Notation::Solfege, "Do7+", "C7+"},
        {Notation::Solfege, "Re\u00BA", "D\u00BA"},
        {Notation::Solfege, "LAm7+", "Am7+"},
        {Notation::Solfege, "LA7/4", "A7/4"},
        {Notation::Letters, "C7/9/E", "C7/9/E"},
        {Notation::German, "H7", "B7"},
        {Notation::German, "Hm", "Bm"},
        {Notation::German, "B", "Bb"},
        {Notation::German, "Hb", "Bb"},
        {Notation::German, "F#m", "F#m"},
        {Notation::German, "D/H", "D/B"},
        {Notation::German, "Gm/B", "Gm/Bb"},
        {Notation::German, "E7(11+)", "E7(11+)"},
        {Notation::Letters, "B7M(9)/F#", "B7M(9)/F#"},
        {Notation::Letters, "F7(11+)", "F7(11+)"},
        {Notation::Letters, "C7M", "C7M"},
        {Notation::Letters, "D(x2)", "D(x2)"},
        {Notation::Letters, "A7(9)", "A7(9)"},
        {Notation::Letters, "Gb#9", "Gb#9"},
        {Notation::Letters, "C#b5", "C#b5"},
        {Notation::Letters, "Em(9-)", "Em(9-)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(NotationName(c.n)) + " " + c.name);
        const std::string name = c.name;
        EXPECT_EQ(ScanIn(name + "\n", c.n), "c:" + name + "@1");
        EXPECT_EQ(ToLetters(name, c.n), c.letters);
        for (int tr = 0; tr < 12; ++tr) {
            SCOPED_TRACE(tr);
            const std::string moved = transp_chord(arena, c.name, tr, c.n);
            EXPECT_EQ(ToLetters(moved, c.n), transp_chord(arena, c.letters, tr));
            // A double alteration ("Abb", "Fx") is no root of a sheet.
            const std::string_view alt =
                chordname::split(moved, chordname::Reading::Notes, c.n).alteration;
            if (alt.size() < 2 && alt != "x") {
                EXPECT_EQ(ScanIn(moved + "\n", c.n), "c:" + moved + "@1");
            }
            if (c.n == Notation::Solfege) {
                EXPECT_EQ(Capitals(moved), Capitals(name));
            }
        }
    }
}

// Worked values, and the same names written with "♯" and "♭".
TEST_F(NoteNames, TransposedNames) {
    const struct {
        Notation n;
        const char* name;
        int tr;
        const char* moved;
    } cases[] = {
        {Notation::Solfege, "LA-", 2, "SI-"},
        {Notation::Solfege, "Sib", 2, "Do"},
        {Notation::Solfege, "Fa#m", 1, "Solm"},
        {Notation::Solfege, "DO#m", 2, "RE#m"},
        {Notation::Solfege, "Sol/Si", 2, "La/Do#"},
        {Notation::Solfege, "Mi", 10, "Re"},
        {Notation::Solfege, "R\u00E9", 2, "Mi"},
        {Notation::Solfege, "R\u00E9m", 12, "R\u00E9m"},
        {Notation::Solfege, "Do\u266Fm", 0, "Do#m"},
        {Notation::Solfege, "Si\u266D", 2, "Do"},
        {Notation::Solfege, "LA-(x2)", 3, "DO-(x2)"},
        {Notation::German, "H7", 1, "C7"},
        {Notation::German, "B", 2, "C"},
        {Notation::German, "A", 1, "B"},
        {Notation::German, "A", 2, "H"},
        {Notation::German, "E", 6, "B"},
        {Notation::German, "Hm", 2, "C#m"},
        {Notation::German, "G/H", 2, "A/C#"},
        {Notation::German, "F", 6, "Cb"},
        {Notation::Letters, "Gb#9", 2, "Ab#9"},
        {Notation::Letters, "C#b5", 2, "D#b5"},
        {Notation::Letters, "F#b9", 2, "G#b9"},
        {Notation::Letters, "C\u266F", 0, "C#"},
        {Notation::Letters, "B\u266Dm/F\u266F", 2, "Cm/G#"},
        {Notation::Letters, "D(x2)", 2, "E(x2)"},
        {Notation::Letters, "B7M(9)/F#", 2, "C#7M(9)/G#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(transp_chord(arena, c.name, c.tr, c.n)), c.moved)
            << NotationName(c.n) << " " << c.name << " up " << c.tr;
}

// Words stay words in every notation: a line of them is lyrics, printed as
// typed under its chords, never transposed. A lone "Si" is a chord of the
// solfège (as a lone "A" is one of the letters), so there it stands in a
// lyric line.
TEST_F(NoteNames, WordsStayWords) {
    const std::vector<std::string> words = {"la la la",   "Mi amor",    "Do you",
                                            "Bach",       "Hallo",      "Si tu vuoi",
                                            "Fa la nana", "Hb is here", "Sole mio"};
    for (Notation n : {Notation::Letters, Notation::Solfege, Notation::German}) {
        for (std::string w : words) {
            SCOPED_TRACE(std::string(NotationName(n)) + ": " + w);
            const std::string chord = n == Notation::Solfege ? "Do" : "C";
            const std::string up = n == Notation::Solfege ? "Re" : "D";
            EXPECT_NE(ScanIn(w + "\n", n).find("w:"), std::string::npos);
            const std::string first = w.substr(0, w.find(' '));
            EXPECT_EQ(Song(chord + "\n" + w + "\n", n, 2),
                      "\\Ch{" + up + "}{" + first + "}" + w.substr(first.size()));
        }
        if (n != Notation::Solfege) {
            EXPECT_EQ(ScanIn("Si\n", n), "w:Si@1");
        }
    }
    EXPECT_EQ(ScanIn("Si\n", Notation::Solfege), "c:Si@1");
    // Lower case is a word, capitals and a capital first letter are roots.
    EXPECT_EQ(ScanIn("la LA La lA\n", Notation::Solfege), "w:la@1 c:LA@4 c:La@7 w:lA@10");
    EXPECT_EQ(ScanIn("Sol SOL SoL Solo Dom Domani\n", Notation::Solfege),
              "c:Sol@1 c:SOL@5 w:SoL@9 w:Solo@13 c:Dom@18 w:Domani@22");
    EXPECT_EQ(ScanIn("H B Hm Bach Hallo\n", Notation::German),
              "c:H@1 c:B@3 c:Hm@5 w:Bach@8 w:Hallo@13");
}

// A solfège song transposed: each chord in the case it was typed, the
// lyrics as typed ("Mi", "la" are words there).
TEST_F(NoteNames, SolfegeSongTransposed) {
    const std::string sheet =
        "LA-         FA        DO       SOL\n"
        "Mi amor, la luna e il mare, la la la\n"
        "Sib Fa#m Mi7(x2)\n"
        "Do you know\n";
    EXPECT_EQ(Song(sheet, Notation::Solfege, 2),
              "\\Ch{SI-}{Mi} amor, la \\Ch{SOL}{luna} e il \\Ch{RE}{mare,} la \\Ch{LA}{la} la\n\n"
              "\\Ch{Do}{Do} \\Ch{Sol#m}{you} \\Ch{Fa#7(x2)}{know}");
    // Not transposed, the names stay as typed; with the letters the same
    // sheet is all lyrics.
    EXPECT_EQ(Song(sheet, Notation::Solfege, 0).substr(0, 15), "\\Ch{LA-}{Mi} am");
    EXPECT_EQ(Song(sheet, Notation::Letters, 0, true, 0), "");
}

// "♯" and "♭" read as "#" and "b" with every setting, also the plain
// rule; a chord glued to another sign is a word, the line lyrics.
TEST_F(NoteNames, SharpAndFlatSigns) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        EXPECT_EQ(Song("C\u266F     G\u266F\nwords  here\n", Notation::Letters, 0, extended),
                  "\\Ch{C#}{words}  \\Ch{G#}{here}");
        EXPECT_EQ(Song("E\u266Dm    D/F\u266F\nwords  here\n", Notation::Letters, 2, extended),
                  "\\Ch{Fm}{words}  \\Ch{E/G#}{here}");
        EXPECT_EQ(ScanIn("C\u2070 C\uFF0B Am\u266A G\n", Notation::Letters, extended),
                  "w:C@1 w:C@4 w:Am@7 c:G@11");
        // Dashes, quotes and the ellipsis are punctuation between chords.
        EXPECT_EQ(ScanIn("C\u2013G\u2014Am\u2026 F\u2019\n", Notation::Letters, extended),
                  "c:C@1 c:G@3 c:Am@5 c:F@9");
        EXPECT_EQ(Song("G   C\u2070\nla  la\n", Notation::Letters, 2, extended, 0), "");
    }
    EXPECT_EQ(ScanIn("Do\u266F  SI\u266D7\n", Notation::Solfege), "c:Do\u266F@1 c:SI\u266D7@6");
    EXPECT_EQ(Song("Do\u266F  SI\u266D7\nla  la\n", Notation::Solfege, 0),
              "\\Ch{Do#}{la}  \\Ch{SIb7}{la}");
}

// The alteration of an extended chord is no part of its root, whatever the
// root's own accidental.
TEST_F(NoteNames, AlterationAfterAnAccidental) {
    EXPECT_EQ(Song("Gb#9    C#b5   F#b9\nla la la\n", Notation::Letters, 2, true),
              "\\Ch{Ab#9}{la} la \\Ch{D#b5}{la}\\Ch{G#b9}{}\\ \\ \\ \\ \\ ");
}

// Diagrams by pitch: a solfège or German chord draws what the letters name
// of the same pitch draws; a glued repeat mark is not drawn; a type the
// dictionary lacks draws nothing.
TEST_F(NoteNames, DiagramsByPitch) {
    Dictionary dictionary;
    const std::string text = ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt");
    chord* dict = dictionary.load(&text);
    ASSERT_NE(dict, nullptr);
    auto finger = [&](const char* name, Notation n) {
        return std::string(
            fingering_of(arena, name, dict, nullptr, nullptr, Diagrams::FirstFit, nullptr, n));
    };
    const struct {
        Notation n;
        const char* name;
        const char* letters;
    } same[] = {
        {Notation::Solfege, "LA-", "Am"},      {Notation::Solfege, "LA-7", "Am7"},
        {Notation::Solfege, "Sib", "Bb"},      {Notation::Solfege, "FaM", "F"},
        {Notation::Solfege, "DO#m", "C#m"},    {Notation::Solfege, "R\u00E9/Fa#", "D"},
        {Notation::Solfege, "Mi7(x2)", "E7"},  {Notation::German, "H7", "B7"},
        {Notation::German, "B", "Bb"},         {Notation::German, "Hm", "Bm"},
        {Notation::Letters, "C\u266F", "C#"},  {Notation::Letters, "D(x2)", "D"},
        {Notation::Solfege, "Sol7M", "Gmaj7"}, {Notation::Letters, "B7M(9)/F#", "Bmaj9"},
        {Notation::Solfege, "Do7+", "Cmaj7"},  {Notation::Solfege, "Si\u00BA", "Bdim"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(finger(c.letters, Notation::Letters), NO_FINGERING);
        EXPECT_EQ(finger(c.name, c.n), finger(c.letters, Notation::Letters));
    }
    // A "-" type that the dictionary lacks is minor.
    Dictionary small;
    const std::string minor = "\"\" | 1 3 5\nm | 1 3b 5\nm7 | 1 3b 5 7b\n";
    chord* sdict = small.load(&minor);
    EXPECT_EQ(std::string(fingering_of(arena, "LA-7", sdict, nullptr, nullptr, Diagrams::FirstFit,
                                       nullptr, Notation::Solfege)),
              std::string(fingering_of(arena, "Am7", sdict)));
    EXPECT_EQ(std::string(fingering_of(arena, "A-7", sdict)), NO_FINGERING);
    EXPECT_EQ(finger("C#b5", Notation::Letters), NO_FINGERING);
    EXPECT_EQ(finger("Xa", Notation::Solfege), NO_FINGERING);
}

// With chord figures a solfège song draws each chord under its own name.
TEST_F(NoteNames, FiguresCarryTheWrittenName) {
    const std::string text = ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt");
    WriteFile("chords.txt", text);
    const std::string body = Song("LA-   Re\nla    luna\n", Notation::Solfege, 0, false, 1);
    Dictionary dictionary;
    chord* dict = dictionary.load(&text);
    EXPECT_NE(body.find(std::string("\\chord{t}") + fingering_of(arena, "Am", dict) + "{LA-}"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find(std::string("\\chord{t}") + fingering_of(arena, "D", dict) + "{Re}"),
              std::string::npos)
        << body;
}

}  // namespace

namespace {

// The note names are a project line after "PAPER:", written only when they
// are not the letters; `--note-names` reads the same words.
TEST(NoteNamesSetting, ProjectLineAndCommandLine) {
    TempDir dir;
    const std::string head =
        "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:1\nONLYW:0\nNAME:songbook.tex\nTRANSP:0\n";
    const std::string song =
        "SONG_BEGIN\nOPTIONS_BEGIN\nCH:-1\nONLYC:-1\nONLYW:-1\nTRANSP:-1\n"
        "TITLE:t\nCOPY:\nKEY:\nAUT:\nLIC:\nSCRIPT:\nOPTIONS_END\nTITLE:t\n"
        "AUTHOR:a\nTEXT:LA-\nla\nSONG_END\nPROJECT_END\n";
    for (::NoteNames n : {::NoteNames::Letters, ::NoteNames::Solfege, ::NoteNames::German}) {
        BookSettings book = FreshBookSettings();
        book.paper = Paper::A4;
        book.notes = n;
        std::vector<::Song> songs;
        ASSERT_EQ(ReadInto(head + "OPTIONS_END\n" + song, book, songs), ProjectRead::Ok);
        book.paper = Paper::A4;
        book.notes = n;
        const std::string line = n == ::NoteNames::Solfege  ? "NOTES:solfege\n"
                                 : n == ::NoteNames::German ? "NOTES:german\n"
                                                            : "";
        const std::string bytes = ProjectBytes(BookOf(book, songs));
        EXPECT_EQ(bytes, head + "PAPER:a4\n" + line + "OPTIONS_END\n" + song);
        BookSettings back;
        back.notes = n == ::NoteNames::German ? ::NoteNames::Solfege : ::NoteNames::German;
        std::vector<::Song> again;
        ASSERT_EQ(ReadInto(bytes, back, again), ProjectRead::Ok);
        EXPECT_EQ(back.notes, n);
    }
    // Written by hand: any case, any order; "letters" too. Twice or
    // unknown: a format error at that line.
    for (const auto& ok : std::vector<std::pair<std::string, ::NoteNames>>{
             {"NOTES:Solfege\n", ::NoteNames::Solfege},
             {"NOTES:GERMAN\n", ::NoteNames::German},
             {"PAPER:a5\nNOTES:letters\n", ::NoteNames::Letters},
             {"NOTES:german\nPAPER:a4\n", ::NoteNames::German},
             {"NOTES:Auto\nINDEX:1\n", ::NoteNames::Auto}}) {
        BookSettings book;
        std::vector<::Song> songs;
        ASSERT_EQ(ReadInto(head + ok.first + "OPTIONS_END\n" + song, book, songs), ProjectRead::Ok)
            << ok.first;
        EXPECT_EQ(book.notes, ok.second) << ok.first;
    }
    for (const auto& bad :
         std::vector<std::pair<std::string, int>>{{"NOTES:french\n", 8},
                                                  {"NOTES:\n", 8},
                                                  {"NOTES:german\nNOTES:german\n", 9},
                                                  {"NOTES:german\nINDEX:2\n", 9}}) {
        BookSettings book;
        std::vector<::Song> songs;
        int line = 0;
        EXPECT_EQ(ReadInto(head + bad.first + "OPTIONS_END\n" + song, book, songs, &line),
                  ProjectRead::FormatError)
            << bad.first;
        EXPECT_EQ(line, bad.second) << bad.first;
    }

    // The command line: song, fingering and build.
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    WriteFile("it.txt", "LA-   Sib\nla    luna\n");
    CliRun r = RunCli("song it.txt it.tex --note-names solfege --transpose 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Body(ReadFile("it.tex")), "\\Ch{SI-}{la}    \\Ch{Do}{luna}\n\n");
    r = RunCli("song it.txt it.tex");  // the letters: lyrics, left out
    EXPECT_EQ(Body(ReadFile("it.tex")), "");
    r = RunCli("fingering --note-names german H7 B LA-");
    const CliRun letters = RunCli("fingering B7 Bb LA-");
    EXPECT_EQ(r.out, letters.out);
    EXPECT_EQ(RunCli("fingering --note-names solfege LA- Sib7").out,
              RunCli("fingering Am Bb7").out);
    for (const char* bad :
         {"song it.txt x.tex --note-names", "song it.txt x.tex --note-names french",
          "fingering --note-names", "fingering --note-names dutch C", "build x.ctp --note-names"})
        EXPECT_EQ(RunCli(bad).status, 2) << bad;
    // build: the project's setting, or the command line's over it.
    WriteFile("b.ctp", head + "NOTES:solfege\nOPTIONS_END\n" + song);
    r = RunCli("build b.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile("a - t.tex").find("\\Ch{LA-}{la}"), std::string::npos);
    r = RunCli("build b.ctp --no-pdf --note-names letters");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("a - t.tex").find("\\Ch"), std::string::npos);
}

}  // namespace

namespace {

// The note names of a sheet found from its chord lines alone.
TEST(AutoNoteNames, FoundFromTheChordLines) {
    using chordname::Notation;
    const struct {
        const char* sheet;
        Notation want;
    } cases[] = {
        {"Am   F   C   G\nla la la la\n", Notation::Letters},
        {"LA-  FA  DO  SOL\nla la la la\n", Notation::Solfege},
        {"Do   Re-   Sol7\nDove sei\n", Notation::Solfege},
        {"Em   H7   Em\nZielone oczy\nC    G    H7\n", Notation::German},
        // "H" in lyrics, solfège syllables in lyrics: no chord line.
        {"G    D\nHallo Do Re Mi\nH is a word\n", Notation::Letters},
        // A sheet of both: most roots win.
        {"Am\nLA- FA DO SOL\n", Notation::Solfege},
        {"", Notation::Letters},
        {"\xff\xfe\n", Notation::Letters},
    };
    for (const auto& c : cases) EXPECT_EQ(NotationOfSheet(c.sheet), c.want) << c.sheet;
}

// A new project made by import prints every line as written, each song in
// its own note names: a German sheet keeps its "H7" and the verse without
// chords.
TEST(AutoNoteNames, NewProjectsReadEverySheetAsWritten) {
    TempDir dir;
    WriteFile("polish.txt", "Em        H7\nZielone oczy\n\nDruga zwrotka bez akordow\n");
    WriteFile("solfege.txt", "LA-       MI\nla la la\n");
    CliRun r = RunCli("import new.ctp polish.txt solfege.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string project = ReadFile("new.ctp");
    for (const char* line : {"\nONLYC:1\n", "\nONLYW:1\n", "\nEXT:1\n", "\nNOTES:auto\n",
                             "\nLAYOUT:1\n", "\nSPELL:key\n"})
        EXPECT_NE(project.find(line), std::string::npos) << line << project;
    r = RunCli("build new.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::string all;
    for (const auto& f : std::filesystem::directory_iterator("."))
        if (f.path().extension() == ".tex" && f.path().filename() != "songbook.tex")
            all += ReadFile(f.path().string());
    for (const char* printed : {"{H7}", "Druga zwrotka bez akordow", "{MI}", "{LA-}"})
        EXPECT_NE(all.find(printed), std::string::npos) << printed << "\n" << all;
}

}  // namespace

// Extended chord names, chords that only chord lines have, and what a song
// file leaves out of its sheet.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Books.h"
#include "Translate.h"
#include "Utilities/project.h"
#include "chords/chordgrammar.h"
#include "chords/chordname.h"
#include "chords/scanner.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/leftout.h"
#include "chords/transposition.h"

namespace {

std::string Scan(const std::string& text, bool extended) { return ScanToString(text, extended); }

class ExtendedChords : public ::testing::Test {
protected:
    char* Fingering(const char* name, chord* dict) { return fingering_of(arena, name, dict); }
    TempDir dir;
    Arena arena;
    Dictionary dictionary;
};

// Each line scanned with the switch off (as the plain scanner always read
// it) and on.
TEST_F(ExtendedChords, TokenTable) {
    struct {
        const char* in;
        const char* off;
        const char* on;
    } cases[] = {
        // The names of real sheets that the plain rule reads as words.
        {"C6 F2 Bb2\n", "w:C6@1 w:F2@4 w:Bb2@7", "c:C6@1 c:F2@4 c:Bb2@7"},
        {"Am7b5 Dm11 G13\n", "w:Am7b5@1 w:Dm11@7 w:G13@12", "c:Am7b5@1 c:Dm11@7 c:G13@12"},
        {"Bbma9 Bbm6 Dm9\n", "w:Bbma9@1 w:Bbm6@7 w:Dm9@12", "c:Bbma9@1 c:Bbm6@7 c:Dm9@12"},
        {"A7(#9)\n", "c:A7@1 w:9@5", "c:A7(#9)@1"},
        {"G13(#5)\n", "w:G13@1 w:5@6", "c:G13(#5)@1"},
        {"C7(#9,b13)\n", "c:C7@1 w:9@5 w:b13@7", "c:C7(#9,b13)@1"},
        {"C7(#9b13)\n", "c:C7@1 w:9b13@5", "c:C7(#9b13)@1"},
        {"Cadd11 E+ C2/E\n", "w:Cadd11@1 c:E@8 w:C2@11 c:E@14", "c:Cadd11@1 c:E+@8 c:C2/E@11"},
        {"CmM7 Cm(maj7)\n", "w:CmM7@1 c:Cm@6 w:maj7@9", "c:CmM7@1 c:Cm(maj7)@6"},
        {"C6/9 C69 Calt\n", "w:C6@1 w:9@4 w:C69@6 w:Calt@10", "c:C6/9@1 c:C69@6 c:Calt@10"},
        // A chord glued to a sign (the "°" the plain rule lacks) is a word.
        {"C\u00B07 C\u00F87 G\n", "w:C@1 w:7@3 w:C\u00F87@5 c:G@9",
         "c:C\u00B07@1 c:C\u00F87@5 c:G@9"},
        {"C-7 Dmin Caug Gsus2sus4\n", "c:C@1 w:7@3 w:Dmin@5 w:Caug@10 w:Gsus2sus4@15",
         "c:C-7@1 c:Dmin@5 c:Caug@10 c:Gsus2sus4@15"},
        // A "#" that no chord takes makes its token a word ("Db7#11").
        {"F#m7b5/E Ebmaj13 Db7#11\n", "c:F#m7@1 w:b5@5 c:E@8 w:Ebmaj13@10 w:Db7@18 w:11@22",
         "c:F#m7b5/E@1 c:Ebmaj13@10 c:Db7#11@18"},
        // Written as they stand.
        {"N.C. N.C NC\n", "w:N@1 c:C@3 w:N@6 c:C@8 w:NC@10", "c:N.C.@1 c:N.C@6 c:NC@10"},
        {"x2 4x x12 12x\n", "w:x2@1 w:4x@4 w:x12@7 w:12x@11", "c:x2@1 c:4x@4 c:x12@7 c:12x@11"},
        // Chords of the plain rule stay what they are.
        {"Cmaj Cmaj7 E7sus4 Bb/F D/F# Cadd9\n",
         "w:Cmaj@1 c:Cmaj7@6 c:E7sus4@12 c:Bb/F@19 c:D/F#@24 c:Cadd9@29",
         "c:Cmaj@1 c:Cmaj7@6 c:E7sus4@12 c:Bb/F@19 c:D/F#@24 c:Cadd9@29"},
        {"C777 C7sus C77sus\n", "c:C777@1 c:C7sus@6 w:C77sus@12", "c:C777@1 c:C7sus@6 c:C77sus@12"},
        // Words stay words: a longer word wins over a chord in it.
        {"Emma Ebb Email Cadd Bass\n", "w:Emma@1 w:Ebb@6 w:Email@10 w:Cadd@16 w:Bass@21",
         "w:Emma@1 w:Ebb@6 w:Email@10 w:Cadd@16 w:Bass@21"},
        {"Amore Dimmi Ed Abba Add As\n", "w:Amore@1 w:Dimmi@7 w:Ed@13 w:Abba@16 w:Add@21 w:As@25",
         "w:Amore@1 w:Dimmi@7 w:Ed@13 w:Abba@16 w:Add@21 w:As@25"},
        {"Baby Dance Gestern Amen Cm7b\n", "w:Baby@1 w:Dance@6 w:Gestern@12 w:Amen@20 w:Cm7b@25",
         "w:Baby@1 w:Dance@6 w:Gestern@12 w:Amen@20 w:Cm7b@25"},
        {"Nice x 4 xx2 NCAA\n", "w:Nice@1 w:x@6 w:4@8 w:xx2@10 w:NCAA@14",
         "w:Nice@1 w:x@6 w:4@8 w:xx2@10 w:NCAA@14"},
        {"A(n) C( D7(\n", "c:A@1 w:n@3 c:C@6 c:D7@9", "c:A@1 w:n@3 c:C@6 c:D7@9"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Scan(c.in, false), c.off) << c.in;
        EXPECT_EQ(Scan(c.in, true), c.on) << c.in;
    }
}

// A word whose first byte no name starts with is told without the grammar:
// the grammar itself must read no name from any such byte. Lines of chords
// with marks and blanks of any kind before them are chord lines.
TEST_F(ExtendedChords, FirstCharacterOfAChord) {
    for (int c = 1; c < 256; ++c) {
        if (chordgrammar::can_start(static_cast<unsigned char>(c))) continue;
        for (const std::string rest : {"", "7", ".C.", "C", "2x", "maj7", "#m7/E"}) {
            const std::string text =
                std::string(1, static_cast<char>(c)) + rest + "\n" + std::string(8, '\0');
            const auto* p = reinterpret_cast<const unsigned char*>(text.data());
            size_t chars = 0;
            EXPECT_EQ(chordgrammar::match_from(p, p + 1 + rest.size(), &chars), 0u) << c << rest;
        }
    }
    for (const char* line :
         {"F2 G", "(F2 G)", "  ..F2 G", "\u00A0F2 G", "x2 F2", "4x F2", "N.C. F2"})
        EXPECT_TRUE(chords_only(line, std::strlen(line), true)) << line;
    for (const char* line : {"la F2", "(la) F2", "\u00E8 F2", "F2 la", ""})
        EXPECT_FALSE(chords_only(line, std::strlen(line), true)) << line;
}

// Every name of the plain rule is an extended name too, read whole whatever
// follows it.
TEST_F(ExtendedChords, PlainNamesAreExtendedNames) {
    const char* suffixes[] = {"",    "5",    "9",   "7",    "77",  "777",  "7sus", "7sus4", "M",
                              "M7",  "MA",   "MA7", "Ma",   "m",   "m7",   "mi",   "mi7",   "ma",
                              "ma7", "maj7", "dim", "dim7", "sus", "sus2", "sus4", "add9"};
    for (char root = 'A'; root <= 'G'; ++root)
        for (const char* accidental : {"", "#", "b"})
            for (const char* suffix : suffixes)
                for (const char* bass : {"", "/E", "/F#", "/Bb"}) {
                    const std::string name = std::string(1, root) + accidental + suffix + bass;
                    for (const char* after : {"\n", " x\n", "(\n", "\u00E8\n"}) {
                        const std::string text = name + after + std::string(8, '\0');
                        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
                        const auto* end = p + text.find('\n');
                        size_t chars = 0;
                        EXPECT_EQ(chordname::match(p), name.size()) << name << after;
                        EXPECT_EQ(chordgrammar::match(p, end, &chars), name.size())
                            << name << after;
                        EXPECT_EQ(chars, name.size()) << name << after;
                    }
                }
}

TEST_F(ExtendedChords, VerbatimNamesAndBass) {
    for (const char* yes : {"N.C.", "N.C", "NC", "x2", "4x", "x10"})
        EXPECT_TRUE(chordgrammar::is_verbatim(yes)) << yes;
    for (const char* no : {"N.", "x", "4", "Cx", "NCx", "x2x", ""})
        EXPECT_FALSE(chordgrammar::is_verbatim(no)) << no;
    EXPECT_EQ(chordgrammar::bass_at("C6/9"), std::string::npos);
    EXPECT_EQ(chordgrammar::bass_at("C6/9/E"), 4u);
    EXPECT_EQ(chordgrammar::bass_at("/F#"), 0u);
    // The bass moves with the root; "6/9" is no bass.
    EXPECT_EQ(std::string(transp_chord(arena, "C6/9", 2)), "D6/9");
    EXPECT_EQ(std::string(transp_chord(arena, "Am7b5/G", 2)), "Bm7b5/A");
}

// Only the chords of chord lines are transposed: a lyric line prints as
// typed, whatever chord names it holds, with the switch on or off.
TEST_F(ExtendedChords, TranspositionMovesChordLinesOnly) {
    const std::string sheet =
        "A    D\n"
        "A little while is all I need\n"
        "And G is where the song began\n"
        "N.C. G\n"
        "Intro: C G\n";
    EXPECT_EQ(Body(TranslateText(sheet, 0, 1, 1, 2)),
              "\\Ch{B}{A} \\Ch{E}{little} while is all I need\n\n"
              "And G is where the song began\n\n"
              "N.C. G\n\n"
              "Intro: C G\n\n");
    EXPECT_EQ(Body(TranslateText("N.C. G x2\nla la\n", 0, 0, 0, 2, nullptr, true)),
              "\\Ch{N.C.}{la} \\Ch{A}{la}\\Ch{x2}{}\\ \\ \\ \\ \\ \n\n");
    // The cache (and its trace) holds the chords of chord lines only.
    Translation t;
    t.translate_lines("Am\nA Bb is la\nC  G\n", 2);
    std::vector<std::string> cached;
    for (chordtr* c = t.transposition().tr_chords; c; c = c->next) cached.push_back(c->source);
    EXPECT_EQ(cached, (std::vector<std::string>{"Am", "C", "G"}));
}

// "N.C." and repeat marks have no diagram: written as in plain mode, also
// with chord figures on.
TEST_F(ExtendedChords, FiguresOfExtendedChords) {
    const std::string dict = ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt");
    WriteFile("chords.txt", dict);
    {
        Translation t;
        TranslationOptions opt;
        opt.figures = true;
        opt.extended = true;
        opt.dictionary = &dict;
        ASSERT_FALSE(t.translate(SheetText("N.C.    Am7b5\nsilence here\n"), "song.tex",
                                 "{}{}{}{}{}{}", opt));
        EXPECT_EQ(
            Body(ReadFile("song.tex")),
            "\\Ch{N.C.}{silence} \\upchord{\\chord{t}{x,n,p1,n,p1,p3}{Am7b5}} here \\ \\ \n\n");
        ASSERT_NE(t.song_chords().chord_list, nullptr);
        for (chordint* c = t.song_chords().chord_list; c; c = c->next)
            EXPECT_STRNE(c->name, "N.C.");
    }
    // "°" and "ø" go as LaTeX reads them inside a chord, in both forms.
    EXPECT_EQ(Body(TranslateText("C\u00B07   C\u00F8\nla   la\n", 1, 0, 0, 0, nullptr, true)),
              "\\upchord{\\chord{t}{x,n,p1,p2,p1,p2}{C{\\textdegree}7}} la \\ \\ \\ \\    "
              "\\upchord{\\chord{t}{x,p1,p1,p3,p1,p2}{C{\\o}}} la \\ \\ \\ \\ \n\n");
    EXPECT_EQ(Body(TranslateText("C\u00B07   C\u00F8\nla   la\n", 0, 0, 0, 2, nullptr, true)),
              "\\Ch{D{\\textdegree}7}{la}   \\Ch{D{\\o}}{la}\n\n");
}

// The common extended types of the example dictionary: on every root, each
// string that sounds plays a note of the chord (the notes a guitarist's chart
// gives, written here as semitones above the root).
TEST_F(ExtendedChords, ExampleDictionaryDiagrams) {
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    chord* dict = load_chords(dictionary);
    struct {
        const char* type;
        std::vector<int> semis;
    } types[] = {
        {"6", {0, 4, 7, 9}},         {"m6", {0, 3, 7, 9}},      {"69", {0, 2, 4, 7, 9}},
        {"6/9", {0, 2, 4, 7, 9}},    {"9", {0, 2, 4, 7, 10}},   {"m9", {0, 2, 3, 7, 10}},
        {"maj9", {0, 2, 4, 7, 11}},  {"ma9", {0, 2, 4, 7, 11}}, {"11", {0, 2, 5, 7, 10}},
        {"m11", {0, 3, 5, 7, 10}},   {"13", {0, 4, 9, 10}},     {"2", {0, 2, 7}},
        {"add2", {0, 2, 4, 7}},      {"4", {0, 5, 7}},          {"add4", {0, 4, 5, 7}},
        {"add11", {0, 4, 5, 7}},     {"aug", {0, 4, 8}},        {"+", {0, 4, 8}},
        {"m7b5", {0, 3, 6, 10}},     {"\u00F8", {0, 3, 6, 10}}, {"7b5", {0, 4, 6, 10}},
        {"7#5", {0, 4, 8, 10}},      {"7b9", {0, 1, 4, 7, 10}}, {"7#9", {0, 3, 4, 7, 10}},
        {"7(#9)", {0, 3, 4, 7, 10}}, {"\u00B07", {0, 3, 6, 9}}, {"m(maj7)", {0, 3, 7, 11}},
        {"mM7", {0, 3, 7, 11}},      {"madd9", {0, 2, 3, 7}},   {"7sus2", {0, 2, 7, 10}},
        {"9sus4", {0, 2, 5, 7, 10}}, {"-7", {0, 3, 7, 10}},
    };
    const char* roots[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    const int open[6] = {4, 9, 2, 7, 11, 4};
    for (auto& t : types) {
        ASSERT_NE(get_interval(t.type, dict), nullptr) << t.type;
        for (int r = 0; r < 12; ++r) {
            const std::string name = std::string(roots[r]) + t.type;
            const std::string fp = Fingering(name.c_str(), dict);
            int sounding = 0, s = 0;
            for (size_t i = 1; i < fp.size() && s < 6; ++s) {
                const size_t e = fp.find_first_of(",}", i);
                const std::string f = fp.substr(i, e - i);
                i = e + 1;
                if (f == "x") continue;
                const int fret = f == "n" ? 0 : std::stoi(f.substr(1));
                const int semi = ((open[s] + fret - r) % 12 + 12) % 12;
                EXPECT_NE(std::find(t.semis.begin(), t.semis.end(), semi), t.semis.end())
                    << name << " " << fp << " string " << s;
                ++sounding;
            }
            // A root at the fourth fret leaves few strings (as for "C#m").
            EXPECT_GE(sounding, 1) << name << " " << fp;
        }
    }
    // Shapes as the charts draw them.
    struct {
        const char* chord;
        const char* fp;
    } shapes[] = {
        {"C6", "{x,n,p2,n,p1,n}"},     {"Am11", "{x,n,n,n,p1,n}"},
        {"Cadd2", "{x,p3,n,n,p1,n}"},  {"D2", "{x,x,n,p2,p3,n}"},
        {"Caug", "{x,p3,p2,p1,p1,n}"}, {"Bm7b5", "{x,p2,p3,p2,p3,x}"},
        {"Am7b5", "{x,n,p1,n,p1,p3}"}, {"Dsus2", "{x,x,n,p2,p3,n}"},
    };
    for (auto& c : shapes) EXPECT_EQ(std::string(Fingering(c.chord, dict)), c.fp) << c.chord;
}

std::vector<std::string> Report(const std::string& sheet, bool extended, int textLines,
                                int chordLines) {
    Translation t;
    TranslationOptions opt;
    opt.textLines = textLines;
    opt.chordLines = chordLines;
    opt.extended = extended;
    const SheetText text(sheet);
    if (t.translate(text, "song.tex", "{}{}{}{}{}{}", opt)) return {"<failed>"};
    return left_out_report(t.lines(), "La citt\u00E0", textLines, chordLines, extended);
}

TEST_F(ExtendedChords, WhatTheBookLeavesOutIsSaid) {
    const std::string sheet =
        "Am7b5   C6     G\n"  // 1
        "Hello there my friend\n"
        "\n"
        "Dm7 Bb F2  \n"  // 4
        "Second verse, no chords\n"
        "still no chords\n"
        "C  G\n"  // 7: a lone chord line
        "\n";
    using V = std::vector<std::string>;
    EXPECT_EQ(
        Report(sheet, false, 0, 0),
        (V{"La citt\u00E0, line 1: \"Am7b5   C6     G\" is read as lyrics; Am7b5 and C6 are no "
           "chord names here (extended chord names are off)",
           "La citt\u00E0, line 4: \"Dm7 Bb F2\" is read as lyrics; F2 is no chord name here "
           "(extended chord names are off)",
           "La citt\u00E0: 5 lines without chords are not printed (text lines are off)",
           "La citt\u00E0: 1 line of chords only is not printed (chord lines are off)"}));
    EXPECT_EQ(Report(sheet, true, 0, 0),
              (V{"La citt\u00E0: 1 line without chords is not printed (text lines are off)",
                 "La citt\u00E0: 1 line of chords only is not printed (chord lines are off)"}));
    EXPECT_EQ(Report(sheet, true, 1, 0), V{});  // a lone chord line goes as text then
    EXPECT_EQ(Report(sheet, true, 0, 1),
              V{"La citt\u00E0: 1 line without chords is not printed (text lines are off)"});
    // At most three lines named, then how many more.
    std::string many;
    for (int k = 0; k < 5; ++k) many += "F2 G\nla la\n";
    const V r = Report(many, false, 1, 1);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].substr(0, 25), "La citt\u00E0, line 5: \"F2 G\"");
    EXPECT_EQ(r[3],
              "La citt\u00E0: and 2 more lines are read as lyrics (extended chord names are off)");
}

// The example from a new user's sheet, end to end through the tool.
TEST_F(ExtendedChords, SongCommand) {
    WriteFile("s.txt", "Am7b5   C6     G\nHello there my friend\n");
    CliRun r = RunCli("song s.txt plain.tex");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Body(ReadFile("plain.tex")), "");
    EXPECT_NE(
        r.err.find("cantorel-cli: s.txt, line 1: \"Am7b5   C6     G\" is read as lyrics; Am7b5 and "
                   "C6 are no chord names here (extended chord names are off)\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("s.txt: 2 lines without chords are not printed (text lines are off)"),
              std::string::npos)
        << r.err;
    r = RunCli("song s.txt ext.tex --extended-chords --transpose 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Body(ReadFile("ext.tex")),
              "\\Ch{Bm7b5}{Hello} \\Ch{D6}{there} my \\Ch{A}{friend}\n\n");
}

}  // namespace

namespace {

// A build says what each song leaves out, in its progress and on standard
// error, and still succeeds.
TEST_F(ExtendedChords, BuildSaysWhatIsLeftOut) {
    std::vector<Song> songs;
    songs.push_back(MakeSong("Ann", "La citt\u00E0",
                             "C   G\nla la\n\nsecond verse\nno chords\n\nDm7 Bb F2\nla la la\n"));
    songs.push_back(MakeSong("Ann", "Whole", "C   G\nla la\n"));
    WriteFile("book.ctp", ProjectBytes(BookOf(Book(), songs)));
    const CliRun r = RunCli("build book.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string said =
        "La citt\u00E0, line 7: \"Dm7 Bb F2\" is read as lyrics; F2 is no chord name here "
        "(extended chord names are off)\n"
        "La citt\u00E0: 4 lines without chords are not printed (text lines are off)\n";
    EXPECT_EQ(r.err, said);
    EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Whole:"), std::string::npos) << r.out;
}

}  // namespace

// cantorel-cli as a user runs it: song files, fingerings, exit statuses.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include "Books.h"
#include "TempDir.h"

namespace {

// The last run of the tool, with what it printed.
CliRun last;

int Cli(const std::string& args) {
    last = RunCli(args);
    return last.status;
}

const std::string FIXTURES = CANTOREL_FIXTURES;

// The names of a song file's chords ("\\Ch{NAME}"), in order, a blank between.
std::string ChordNames(const std::string& song) {
    std::string names;
    for (size_t at = song.find("\\Ch{"); at != std::string::npos; at = song.find("\\Ch{", at + 1)) {
        const size_t end = song.find('}', at);
        names += (names.empty() ? "" : " ") + song.substr(at + 4, end - at - 4);
    }
    return names;
}

TEST(Cli, SongEndToEnd) {
    TempDir dir;
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    ASSERT_EQ(Cli("song '" + FIXTURES +
                  "/songs/grace.txt' grace.tex --header '{Grace}{G}{}{}{}{}' "
                  "--transpose -5 --figures --chord-lines --text-lines"),
              0)
        << last.err;
    EXPECT_EQ(last.out, "");  // traces only with --verbose
    // Transposed by -5 (that is 7): G D Em C become D A Bm G. "Bm" starts right
    // after "how" and goes with it. The slash chords' basses move too, and
    // their diagrams are those of the chords without the bass.
    EXPECT_EQ(ReadFile("grace.tex"),
              "\\begin{song}{Grace}{G}{}{}{}{}\n\n"
              "Intro: G  D\n\n"  // lyrics, as typed
              "\\upchord{\\chord{t}{x,x,n,p2,p3,p2}{D}} Amazing   "
              "\\upchord{\\chord{t}{x,n,p2,p2,p2,n}{A}} grace \\  "
              "\\upchord{\\chord{t}{x,p2,p4,p4,p3,p2}{Bm}} how \\ \\ \\  sweet "
              "\\upchord{\\chord{t}{p3,p2,n,n,n,p3}{G}} the \\ \\ \\  sound\n\n"
              "\\upchord{\\chord{t}{p4,x,p4,p4,p4,p4}{G\\#m7}} that \\ \\  "
              "\\upchord{\\chord{t}{x,p4,x,x,x,p4}{C\\#}} saved \\  a wretch\n\n"
              "\\upchord{\\chord{t}{x,n,p2,p2,p2,n}{A/C\\#}}\\ \\ \\ \\ \\ \\ \\ \\ \\ "
              "\\upchord{\\chord{t}{p1,p3,p3,p2,p1,p1}{F/C}}\\ \\ \\ \\ \\ \\ \\ \\ \\ \n\n"
              "\n\\end{song}\n");
    EXPECT_EQ(ReadFile("input.txt"), ReadFile(FIXTURES + "/songs/grace.txt") + "\n");
    for (const char* trace : {"out1.txt", "log.txt", "co.txt", "notes.txt", "intervals.txt"})
        EXPECT_TRUE(FileExists(trace)) << trace;

    ASSERT_EQ(Cli("song '" + FIXTURES + "/songs/grace.txt' plain.tex --verbose"), 0);
    EXPECT_NE(last.out.find("riga di soli accordi!"), std::string::npos);
    EXPECT_EQ(ReadFile("plain.tex").substr(0, 26), "\\begin{song}{}{}{}{}{}{}\n\n");
}

// A song in E moved down a semitone: by degree without double sharps, in the
// key as the key of E flat names its chords; the key is the heading's, else
// the first chord's.
TEST(Cli, TransposedChordsAreSpelledInTheKey) {
    TempDir dir;
    WriteFile("e.txt", "E A B C#m F#m G#m\nla la la la la la\n");
    struct {
        std::string args;
        const char* chords;
    } cases[] = {
        {"", "D# G# A# B#m E#m Gm"},
        {"--spelling degree", "D# G# A# B#m E#m Gm"},
        {"--spelling key", "Eb Ab Bb Cm Fm Gm"},
        {"--spelling KEY --header '{T}{C#m}{}{}{}{}'", "Eb Ab Bb Cm Fm Gm"},
        // Into D major: sharps.
        {"--spelling key --header '{T}{Eb}{}{}{}{}'", "D# G# A# Cm Fm Gm"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(Cli("song e.txt e.tex --transpose -1 " + c.args), 0) << c.args << last.err;
        EXPECT_EQ(ChordNames(ReadFile("e.tex")), c.chords) << c.args;
    }
    EXPECT_EQ(Cli("song e.txt e.tex --spelling sideways"), 2);
}

// The book prints its chords in the names it asks for, transposed or not;
// diagrams keep the letters.
TEST(Cli, ChordsArePrintedInTheBooksNotation) {
    TempDir dir;
    WriteFile("it.txt", "DO    LA-   FA  SOL7\nla    la    la  la\n");
    struct {
        std::string args;
        const char* chords;
    } cases[] = {
        {"--note-names solfege", "DO LA- FA SOL7"},
        {"--note-names solfege --print-notes letters", "C Am F G7"},
        {"--note-names solfege --print-notes numbers", "1 6m 4 57"},
        {"--note-names solfege --print-notes NUMBERS --transpose 2", "1 6m 4 57"},
        {"--note-names solfege --print-notes german --transpose -1", "H G#m E F#7"},
        {"--note-names solfege --print-notes letters --transpose -1 --spelling key", "B G#m E F#7"},
        {"--note-names solfege --print-notes numbers --header '{T}{F}{}{}{}{}'", "5 3m 1 27"},
        {"--layout --note-names solfege --print-notes letters", "C Am F G7"},
        {"--layout --note-names auto --print-notes numbers --transpose 3", "1 6m 4 57"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(Cli("song it.txt it.tex " + c.args), 0) << c.args << last.err;
        EXPECT_EQ(ChordNames(ReadFile("it.tex")), c.chords) << c.args;
    }
    // With diagrams every label is in letters, and every chord is drawn.
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    ASSERT_EQ(Cli("song it.txt it.tex --figures --note-names solfege --print-notes numbers"), 0)
        << last.err;
    const std::string drawn = ReadFile("it.tex");
    for (const char* label : {"{x,p3,p2,n,p1,n}{C}", "}{Am}}", "}{F}}", "}{G7}}"})
        EXPECT_NE(drawn.find(label), std::string::npos) << label << "\n" << drawn;
    EXPECT_EQ(drawn.find("x,x,x,x,x,x"), std::string::npos) << drawn;
    EXPECT_EQ(Cli("song it.txt it.tex --print-notes roman"), 2);
}

TEST(Cli, FailuresAndUsage) {
    TempDir dir;
    WriteFile("s.txt", "Am\nla\n");
    struct {
        std::string args;
        int status;
        const char* inError;
    } cases[] = {
        {"song missing.txt out.tex", 1, "missing.txt"},
        {"song s.txt no/dir/out.tex", 1, "no/dir/out.tex"},
        {"song s.txt /dev/full", 1, "/dev/full"},
        {"song s.txt", 2, "usage"},
        {"song s.txt out.tex --transpose x", 2, "usage"},
        {"song s.txt out.tex --bogus", 2, "usage"},
        {"frobnicate", 2, "usage"},
        {"", 2, "usage"},
        {"fingering", 2, "usage"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Cli(c.args), c.status) << c.args;
        std::string err = last.err;
        EXPECT_NE(err.find(c.inError), std::string::npos) << c.args << ": " << err;
        if (c.status == 1) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

TEST(Cli, HelpAndVersion) {
    TempDir dir;
    // On standard output, usage line first, exit 0; nothing written here.
    struct {
        std::string args;
        const char* first;
        const char* holds;
    } cases[] = {
        {"--help", "Usage: cantorel-cli song SHEET OUT", "export PROJECT.ctp DIR [--force]"},
        {"-h", "Usage: cantorel-cli song SHEET OUT", "Exit status"},
        {"help", "Usage: cantorel-cli song SHEET OUT", "--version"},
        {"help song", "Usage: cantorel-cli song SHEET OUT [OPTION]...", "--extended-chords"},
        {"song --help", "Usage: cantorel-cli song SHEET OUT [OPTION]...", "--transpose N"},
        {"song a.txt b.tex --figures -h", "Usage: cantorel-cli song", "--header TEXT"},
        {"fingering --help", "Usage: cantorel-cli fingering CHORD...", "{x,p3,p2,n,p1,n}"},
        {"build --help", "Usage: cantorel-cli build PROJECT.ctp [--no-pdf]", "--no-pdf"},
        {"help import", "Usage: cantorel-cli import PROJECT.ctp FILE...", "ChordPro"},
        {"export x.ctp out --help", "Usage: cantorel-cli export PROJECT.ctp DIR [--force]",
         "--force"},
        {"--version", "cantorel-cli (Cantorel) ", "."},
    };
    for (auto& c : cases) {
        ASSERT_EQ(Cli(c.args), 0) << c.args << ": " << last.err;
        EXPECT_EQ(last.err, "") << c.args;
        EXPECT_EQ(last.out.rfind(c.first, 0), 0u) << c.args << ":\n" << last.out;
        EXPECT_NE(last.out.find(c.holds), std::string::npos) << c.args << ":\n" << last.out;
        EXPECT_FALSE(FileExists("a.txt") || FileExists("b.tex") || FileExists("out"));
    }
    // A header value that reads "-h" is a header, not a call for help.
    WriteFile("s.txt", "Am\nla\n");
    ASSERT_EQ(Cli("song s.txt s.tex --header -h"), 0) << last.err;
    EXPECT_EQ(ReadFile("s.tex").rfind("\\begin{song}-h\n", 0), 0u);

    // Usage errors: the synopsis on standard error, status 2, nothing on
    // standard output.
    for (const char* args : {"help bogus", "help song build", "bogus --help", "--bogus", ""}) {
        EXPECT_EQ(Cli(args), 2) << args;
        EXPECT_EQ(last.out, "") << args;
        EXPECT_NE(last.err.find("usage: cantorel-cli song SHEET OUT"), std::string::npos) << args;
        EXPECT_NE(last.err.find("Try 'cantorel-cli --help'"), std::string::npos) << args;
    }
}

TEST(Cli, Fingering) {
    TempDir dir;
    // No dictionary: every chord empty, and a failure that says why.
    WriteFile("chords.txt", "");
    EXPECT_EQ(Cli("fingering C Am"), 1);
    EXPECT_EQ(last.out, "{x,x,x,x,x,x}\n{x,x,x,x,x,x}\n");
    EXPECT_NE(last.err.find("chord dictionary"), std::string::npos) << last.err;
    WriteFile("chords.txt", "\"\" M maj | 1 3 5\nm min | 1 3b 5\n");
    ASSERT_EQ(Cli("fingering C Am F#m C/E Am/G#"), 0) << last.err;
    // A slash chord has the fingering of the chord without its bass.
    EXPECT_EQ(last.out,
              "{x,p3,p2,n,p1,n}\n{x,n,p2,p2,p1,n}\n{p2,p4,p4,p2,p2,p2}\n{x,p3,p2,n,p1,n}\n"
              "{x,n,p2,p2,p1,n}\n");
    EXPECT_EQ(last.err, "");
    // A name that gets no fingering fails the command, each said on a line.
    EXPECT_EQ(Cli("fingering C Xyz ''"), 1);
    EXPECT_EQ(last.out, "{x,p3,p2,n,p1,n}\n{x,x,x,x,x,x}\n{x,x,x,x,x,x}\n");
    EXPECT_NE(last.err.find("Xyz"), std::string::npos) << last.err;
    EXPECT_NE(last.err.find("empty chord name"), std::string::npos) << last.err;
    // After "--" every word is a chord name, one that looks like an option too.
    EXPECT_EQ(Cli("fingering -- C --diagrams"), 1);
    EXPECT_EQ(last.out, "{x,p3,p2,n,p1,n}\n{x,x,x,x,x,x}\n");
    EXPECT_NE(last.err.find("--diagrams"), std::string::npos) << last.err;
}

}  // namespace

namespace {

// --to-key: the semitones follow from the song's key, the header's or the
// first chord's; a minor song goes to the relative of a major key.
TEST(Cli, TransposeToAKey) {
    TempDir dir;
    WriteFile("g.txt", "G    C    D7\nla   la   la\n");
    struct {
        std::string args;
        const char* chords;
    } cases[] = {
        {"--to-key A", "A D E7"},
        {"--to-key Eb --spelling key", "Eb Ab Bb7"},
        {"--to-key F#m --spelling key", "A D E7"},
        {"--to-key D --header '{T}{C}{}{}{}{}'", "A D E7"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(Cli("song g.txt g.tex " + c.args), 0) << c.args << last.err;
        EXPECT_EQ(ChordNames(ReadFile("g.tex")), c.chords) << c.args;
    }
    EXPECT_EQ(Cli("song g.txt g.tex --to-key Q"), 2);
    // build: every song to the key, its heading's key with it.
    WriteFile("b.ctp",
              "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:1\nONLYW:0\nNAME:b.tex\nTRANSP:0\n"
              "OPTIONS_END\nSONG_BEGIN\nOPTIONS_BEGIN\nCH:-1\nONLYC:-1\nONLYW:-1\nTRANSP:-1\n"
              "TITLE:t\nCOPY:\nKEY:G\nAUT:\nLIC:\nSCRIPT:\nOPTIONS_END\nTITLE:t\nAUTHOR:a\n"
              "TEXT:G    C\nla   la\nSONG_END\nPROJECT_END\n");
    ASSERT_EQ(Cli("build b.ctp --no-pdf --to-key Bb --spelling key"), 0) << last.err;
    const std::string song = ReadFile("a - t.tex");
    EXPECT_NE(song.find("{t}{Bb}"), std::string::npos) << song;
    EXPECT_NE(song.find("\\Ch{Bb}{la}   \\Ch{Eb}{la}"), std::string::npos) << song;
}

}  // namespace

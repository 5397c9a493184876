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

TEST(Cli, SongEndToEnd) {
    TempDir dir;
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    ASSERT_EQ(Cli("song '" + FIXTURES + "/songs/grace.txt' grace.tex --header '{Grace}{G}{}{}{}{}' "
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

TEST(Cli, FailuresAndUsage) {
    TempDir dir;
    WriteFile("s.txt", "Am\nla\n");
    struct { std::string args; int status; const char* inError; } cases[] = {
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

TEST(Cli, Fingering) {
    TempDir dir;
    ASSERT_EQ(Cli("fingering C Am"), 0);
    EXPECT_EQ(last.out, "{x,x,x,x,x,x}\n{x,x,x,x,x,x}\n");  // no dictionary
    WriteFile("chords.txt", "\"\" M maj | 1 3 5\nm min | 1 3b 5\n");
    ASSERT_EQ(Cli("fingering C Am F#m Xyz '' C/E Am/G#"), 0);
    // A slash chord has the fingering of the chord without its bass.
    EXPECT_EQ(last.out,
              "{x,p3,p2,n,p1,n}\n{x,n,p2,p2,p1,n}\n{p2,p4,p4,p2,p2,p2}\n{x,x,x,x,x,x}\n"
              "{x,x,x,x,x,x}\n{x,p3,p2,n,p1,n}\n{x,n,p2,p2,p1,n}\n");
}

}  // namespace

// Song LaTeX writer: pairing of chords with words, gaps, lone lines, the
// file frame and the translation's results.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "Translate.h"
#include "Utilities/songfile.h"
#include "chords/arena.h"

namespace {

const std::string S5 = "\\ \\ \\ \\ \\ ";

class WriterTest : public ::testing::Test {
protected:
    TempDir dir;
};

struct PairCase {
    const char* sheet;
    std::string body;
};

TEST_F(WriterTest, PairsChordsWithWordsByColumn) {
    const PairCase cases[] = {
        {"Am   F        C\nThis is the first line\n",
         "\\Ch{Am}{This} \\Ch{F}{is} the \\Ch{C}{first} line\n\n"},
        {"Am\nsole\n", "\\Ch{Am}{sole}\n\n"},
        {"   Am\nsole\n", "\\Ch{Am}{sole}\n\n"},  // starts on the word's last column
        {"C     G\n    Hello\n", "\\Ch{C}{}" + S5 + "\\Ch{G}{Hello}\n\n"},
        {"C  G\nHello\n", "\\Ch{C}{Hello}\\Ch{G}{}" + S5 + "\n\n"},
        {"C D\nxyz abc\n", "\\Ch{C}{xyz} \\Ch{D}{}" + S5 + "abc\n\n"},
        {"C  D\nxyz abc\n", "\\Ch{C}{xyz} \\Ch{D}{abc}\n\n"},
        {"C           G\nHello world\n", "\\Ch{C}{Hello} world\\Ch{G}{}" + S5 + "\n\n"},
        {"G\nlong   gap\n", "\\Ch{G}{long}   gap\n\n"},
        // A chord in a one-column gap goes with the earlier word.
        {"  G\nab cd\n", "\\Ch{G}{ab} cd\n\n"},
        // Two chords on one word: the second goes on alone.
        {"C D E\nab\n", "\\Ch{C}{ab}\\Ch{D}{}" + S5 + "\\Ch{E}{}" + S5 + "\n\n"},
        // A chord in a wide gap comes right before the next word.
        {"    G\nab      cd\n", "ab      \\Ch{G}{}" + S5 + "cd\n\n"},
        // A chord line over a mixed line: the second line's chords are words.
        {"Am\nIntro: C G\n", "\\Ch{Am}{Intro:} C G\n\n"},
        // Accented letters are one column each: "mia" stays under "G".
        {"C      G\ncitt\xC3\xA0 mia\n", "\\Ch{C}{citt\xC3\xA0} \\Ch{G}{mia}\n\n"},
    };
    for (const PairCase& c : cases) EXPECT_EQ(Body(TranslateText(c.sheet)), c.body) << c.sheet;
}

TEST_F(WriterTest, LyricsKeepEveryCharacter) {
    const std::string T1L = "{\\fontencoding{T1}\\selectfont \xC2\xAB}";
    const std::string T1R = "{\\fontencoding{T1}\\selectfont \xC2\xBB}";
    auto T1 = [](const std::string& c) { return "{\\fontencoding{T1}\\selectfont " + c + "}"; };
    // The ASCII characters themselves, not a rule or an accent.
    const std::string UNDER = "{\\fontencoding{T1}\\selectfont \\_}";
    const std::string CARET = "{\\fontencoding{T1}\\selectfont \\textasciicircum}";
    const std::string TILDE = "{\\fontencoding{T1}\\selectfont \\textasciitilde}";
    const PairCase cases[] = {
        {"Am\nPerch\xC3\xA9 la citt\xC3\xA0?\n", "\\Ch{Am}{Perch\xC3\xA9} la citt\xC3\xA0?\n\n"},
        // Head, tail and gap: marks stick to the word beside them.
        {"C\n\xC2\xABSotto\xC2\xBB i tetti, 50% & pi\xC3\xB9\n",
         T1L + "\\Ch{C}{Sotto" + T1R + "} i tetti, 50\\% \\& pi\xC3\xB9\n\n"},
        // A chord alone in a gap comes before the next word's head.
        {"    G\nab    (cd)\n", "ab    \\Ch{G}{}" + S5 + "(cd)\n\n"},
        // The lead before the first word; blanks of any kind are one space
        // each; leading and trailing blanks are dropped.
        {"         C\n \t- \xC2\xABla\xC2\xBB va,\tdi~ #1 | x\xC2\xA0\xE2\x80\xA6 \t\n",
         "- " + T1L + "la" + T1R + " \\Ch{C}{va,} di" + TILDE +
             " \\#1 \\textbar{} x \xE2\x80\xA6\n\n"},
        // Every LaTeX special prints as itself; with no blank between two
        // words, what stands between them is the earlier word's tail.
        {"D\n{a}$b_c^d\\e<f>g\n", "\\{\\Ch{D}{a\\}\\$}b" + UNDER + "c" + CARET +
                                      "d\\textbackslash{}e\\textless{}f\\textgreater{}g\n\n"},
        // Old 8-bit text is written as UTF-8.
        {"E\nperch\xE9 \x93no\x94\n", "\\Ch{E}{perch\xC3\xA9} \xE2\x80\x9Cno\xE2\x80\x9D\n\n"},
        // Chords of a lyric line are words, written with their marks.
        {"G\nIntro: (C#) x2\n", "\\Ch{G}{Intro:} (C\\#) x2\n\n"},
        // Letters and quotes that only T1 has, from the first of them to
        // the last.
        {"F\n\xC2\xAB\xC4\x84\xC4\x85 \xC3\x90 \xE2\x80\x9Ex\xE2\x80\xBA\n",
         T1L + "\\Ch{F}{" + T1("\xC4\x84") + T1("\xC4\x85") + "} " + T1("\xC3\x90") + " " +
             T1("\xE2\x80\x9E") + "x" + T1("\xE2\x80\xBA") + "\n\n"},
    };
    for (const PairCase& c : cases) EXPECT_EQ(Body(TranslateText(c.sheet)), c.body) << c.sheet;
    // A text line alone keeps its punctuation.
    EXPECT_EQ(Body(TranslateText("Hello, world!\n", 0, 1)), "Hello, world!\n\n");
}

// Two characters that TeX would join into one glyph ("--" a dash, "``" and
// "''" curly double quotes, "!`" and "?`" inverted marks) are kept apart by
// an empty group; a single one, and every other pair, stays as it is.
TEST_F(WriterTest, CharactersThatTexWouldJoinPrintAsTyped) {
    const PairCase cases[] = {
        {"C\na--b --- ``q'' !` ?` don't -x- 'y' `z`\n",
         "\\Ch{C}{a-{}-}b -{}-{}- `{}`q'{}' !{}` ?{}` don't -x- 'y' `z`\n\n"},
        {"C\nrock''n'roll wait!`` ?!`\n", "\\Ch{C}{rock'{}'n'roll} wait!{}`{}` ?!{}`\n\n"},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(Body(TranslateText(c.sheet)), c.body) << c.sheet;
        EXPECT_EQ(Body(TranslateText(c.sheet, 0, 1, 1)), c.body) << c.sheet;
    }
    // Headers, the key (one token at a time) and the index the same way.
    EXPECT_EQ(HeaderField("A--B ``x''", false), "A-{}-B `{}`x'{}'");
    EXPECT_EQ(KeyField("D--m", false), "D-{-}m");
    EXPECT_EQ(KeyField("D-m", false), "D-m");
}

TEST_F(WriterTest, LoneLinesFollowTheOptions) {
    const std::string sheet = "C G\n\nHello, world!\nAm\nla la\nla la\n";
    struct {
        int w, c;
        std::string body;
    } cases[] = {
        {0, 0, "\\Ch{Am}{la} la\n\n"},
        {0, 1, "\\Ch{C}{}" + S5 + "\\Ch{G}{}" + S5 + "\n\n\\Ch{Am}{la} la\n\n"},
        {1, 0, "C G\n\nHello, world!\n\n\\Ch{Am}{la} la\n\nla la\n\n"},
        {1, 1,
         "\\Ch{C}{}" + S5 + "\\Ch{G}{}" + S5 + "\n\nHello, world!\n\n\\Ch{Am}{la} la\n\nla la\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(TranslateText(sheet, 0, c.w, c.c)), c.body) << "w=" << c.w << " c=" << c.c;
}

TEST_F(WriterTest, FileFrameAndEmptyResults) {
    EXPECT_EQ(TranslateText("Am\nsole\n"),
              "\\begin{song}{}{}{}{}{}{}\n\n\\Ch{Am}{sole}\n\n\n\\end{song}");
    // Lines, but none written: header and end only.
    EXPECT_EQ(TranslateText("only lyrics\n"), "\\begin{song}{}{}{}{}{}{}\n\n\n\\end{song}");
    // No line at all: no song file, and no failure.
    int result = -1;
    EXPECT_EQ(TranslateText("", 0, 1, 1, 0, &result), "<none>");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TranslateText("no line end", 0, 1, 1, 0, &result), "<none>");
    EXPECT_EQ(result, 0);
}

TEST_F(WriterTest, TranspositionChangesNamesAndPairing) {
    // "C" ends two columns before "x"; "Db" touches it.
    EXPECT_EQ(Body(TranslateText("C\n  x\n")), "\\Ch{C}{}" + S5 + "x\n\n");
    EXPECT_EQ(Body(TranslateText("C\n  x\n", 0, 0, 0, 1)), "\\Ch{Db}{x}\n\n");
    // A line that holds a word is lyrics: its chord names are written as typed.
    EXPECT_EQ(Body(TranslateText("D/Fx\n", 0, 1, 0, 1)), "D/Fx\n\n");
    // Words are never transposed, and the same chord gets the same new name.
    EXPECT_EQ(Body(TranslateText("Bb/Ab\nwe go\nAm  Am\nla  la\n", 0, 1, 0, 2)),
              "\\Ch{C/Bb}{we} go\n\n\\Ch{Bm}{la}  \\Ch{Bm}{la}\n\n");
    // The bass moves with the root, spelled by the same degree.
    const struct {
        const char* chord;
        int tr;
        const char* moved;
    } slash[] = {
        {"Bb/F", 2, "C/G"},        {"G/B", 2, "A/C#"}, {"Am/C", 5, "Dm/F"},     {"D/F#", 2, "E/G#"},
        {"Gsus4/A", 7, "Dsus4/E"}, {"C/E", 0, "C/E"},  {"F#m7/C#", 6, "Cm7/G"},
    };
    for (const auto& c : slash)
        EXPECT_EQ(Body(TranslateText(std::string(c.chord) + "\nla\n", 0, 0, 0, c.tr)),
                  std::string("\\Ch{") + c.moved + "}{la}\n\n")
            << c.chord << " + " << c.tr;
    // Any sign: -3 acts as 9, 12 and 0 leave the names.
    EXPECT_EQ(Body(TranslateText("C\nx\n", 0, 0, 0, -3)), "\\Ch{A}{x}\n\n");
    EXPECT_EQ(Body(TranslateText("C#m\nx\n", 0, 0, 0, 12)), "\\Ch{C#m}{x}\n\n");
    EXPECT_EQ(Body(TranslateText("C#m\nx\n", 0, 0, 0, -1213)), "\\Ch{B#m}{x}\n\n");
}

TEST_F(WriterTest, TracesAndFailures) {
    TranslateText("Am\nsole\n");
    EXPECT_EQ(ReadFile("out1.txt").substr(0, 9), "song.tex\n");
    EXPECT_EQ(ReadFile("log.txt"), "inizio");

    Error why;
    EXPECT_NE(traduci("missing.txt", "song.tex", "{}", 0, 0, 0, 0, &why), 0);
    EXPECT_EQ(why.message, "cannot read the chord sheet missing.txt: No such file or directory");

    WriteFile("sheet.txt", "Am\nsole\n");
    EXPECT_NE(traduci("sheet.txt", "no/such/dir/song.tex", "{}", 0, 0, 0, 0, &why), 0);
    EXPECT_EQ(why.message,
              "cannot create the song file no/such/dir/song.tex: No such file or directory");
    // A song file that cannot be written completely is a failure too.
    EXPECT_NE(traduci("sheet.txt", "/dev/full", "{}", 0, 0, 0, 0, &why), 0);
    EXPECT_EQ(why.message, "cannot write the song file /dev/full: No space left on device");
    // A folder as input: reading fails, the process goes on.
    mkdir("folder", 0755);
    EXPECT_NE(traduci("folder", "song.tex", "{}", 0, 0, 0, 0, &why), 0);
    EXPECT_EQ(why.message.rfind("cannot read the chord sheet folder", 0), 0u) << why.message;
}

TEST_F(WriterTest, RecordsAreReleasedByTheNextTranslation) {
    std::string big;
    for (int i = 0; i < 2000; ++i) big += "C   G   Am   F\nla la la la la la\n";
    Translation t;
    TranslationOptions opt;
    opt.transposition = 3;
    ASSERT_FALSE(t.translate(SheetText(big), "big.tex", "{}", opt));
    ASSERT_FALSE(
        t.translate(SheetText("C\nx\n"), "song.tex", "{}{}{}{}{}{}", TranslationOptions()));
    EXPECT_EQ(Body(ReadFile("song.tex")), "\\Ch{C}{x}\n\n");
    // A few pages at most: the big run's records are gone.
    EXPECT_LE(t.arena().bytes(), 256u * 1024u);
}

}  // namespace

// ChordPro in and out: where imported chords land, what the directives
// become, and `cantorel-cli import` / `export` as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "Translate.h"
#include "Utilities/chordpro.h"
#include "Utilities/project.h"
#include "Utilities/utils.h"

namespace {

ImportedSongs Import(const std::string& utf8, const char* fallback = "file") {
    return ImportSongText(wxString::FromUTF8(utf8.c_str()).ToStdWstring(),
                          wxString::FromUTF8(fallback));
}

std::string TextOf(const ImportedSongs& got, size_t i = 0) {
    return i < got.songs.size() ? ToUtf8(got.songs[i]->getText()) : "<no song>";
}

std::string NotesOf(const ImportedSongs& got) {
    std::string out;
    for (const SheetNote& n : got.notes) out += std::to_string(n.line) + ": " + n.text + "\n";
    return out;
}

class ChordProImport : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ChordProImport, ChordsStandOverTheCharacterTheyPreceded) {
    struct Case {
        const char* line;
        const char* sheet;
    } cases[] = {
        {"[Am]This is the [C]first line", "Am          C\nThis is the first line"},
        {"Swing [G]low, sweet chari[D7]ot", "      G               D7\nSwing low, sweet chariot"},
        {"la la[E]", "     E\nla la"},
        // Columns count characters, not bytes; a tab is one column.
        {"Perché la [C]città [G]è", "          C     G\nPerché la città è"},
        {"a\tb[Em]c", "   Em\na\tbc"},
        // Touching chords move right, one blank after the chord before.
        {"[Am7]a [G]b", "Am7 G\na b"},
        {"[C][G][Am]la", "C G Am\nla"},
        // A line of chords only is a chord line, with no lyric line under it.
        {"[C]   [G]  [Am]", "C  G Am"},
        // Empty brackets are no chord; an open bracket alone is lyric.
        {"[]la [C]la", "   C\nla la"},
        {"a [b", "a [b"},
        // Chords that the sheet cannot read stay as written.
        {"[Cadd11]la [N.C.]li", "Cadd11 N.C.\nla li"},
    };
    for (const Case& c : cases) {
        const ImportedSongs got = Import(std::string("{title: t}\n") + c.line + "\n");
        EXPECT_EQ(TextOf(got), c.sheet) << c.line;
    }
}

TEST_F(ChordProImport, MovedUnknownAndSkippedAreListedWithTheirLines) {
    const ImportedSongs got = Import(
        "{title: t}\n"
        "{textfont: Times}\n"
        "[Am7]a [G]b [C]c\n"
        "[Cadd11]la [X]li []lo\n"
        "{meta: x y}\n"
        "{transpose: two}\n");
    EXPECT_EQ(NotesOf(got),
              "2: unknown directive {textfont} skipped\n"
              "3: chord \"G\" moved 2 column(s) right so that it does not touch \"Am7\"\n"
              "3: chord \"C\" moved 2 column(s) right so that it does not touch \"G\"\n"
              "4: empty chord [] skipped\n"
              "4: chord \"Cadd11\" is no chord of a chord sheet; kept in the chord line as "
              "written\n"
              "4: chord \"X\" moved 4 column(s) right so that it does not touch \"Cadd11\"\n"
              "4: chord \"X\" is no chord of a chord sheet; kept in the chord line as written\n"
              "5: unknown directive {meta} skipped\n"
              "6: {transpose: two} is not a number of semitones; skipped\n");
    // Every chord is kept, in order.
    EXPECT_EQ(TextOf(got), "Am7 G C\na b c\nCadd11 X\nla li lo");
}

TEST_F(ChordProImport, DirectivesFillTheSongAndItsHeader) {
    const ImportedSongs got = Import(
        "\xEF\xBB\xBF{Title: River Song}\n"
        "{st: The Band}\n"
        "{artist: Ann}\n"
        "{artist:Bob}\n"
        "{key: Em}\n"
        "{copyright: 2020 Ann & Bob}\n"
        "{transpose: -2}\n"
        "# a comment line\n"
        "{start_of_verse: Verse 1}\n"
        "[Em]Down by the river\n"
        "{end_of_verse}\n"
        "{soc}\n"
        "Oh the water\n"
        "{eoc}\n"
        "{start_of_chorus: Last chorus}\n"
        "{c: Slowly}\n"
        "{ci:Softly}\n"
        "{start_of_tab}\n"
        "e|---[0]---|\n"
        "{c: in the tab}\n"
        "{end_of_tab}\n"
        "{sog: Grid}\n"
        "| Em . | C . |\n"
        "{eog}\n"
        "{new_song}\n"
        "{subtitle: Carl}\n"
        "[D]Second\n"
        "{ns}\n");
    EXPECT_EQ(NotesOf(got), "");
    ASSERT_EQ(got.songs.size(), 2u);
    const Song& s = *got.songs[0];
    EXPECT_EQ(s.getTitle(), wxT("River Song"));
    EXPECT_EQ(s.getAuthor(), wxT("Ann, Bob"));  // artists win over the subtitle
    SongOptions& o = *s.getOptions();
    EXPECT_EQ(o.getTitle(), wxT("River Song"));
    EXPECT_EQ(o.getAuthors(), wxT("Ann, Bob"));
    EXPECT_EQ(o.getKey(), wxT("Em"));
    EXPECT_EQ(o.getCopyright(), wxT("2020 Ann & Bob"));
    EXPECT_EQ(o.getTransposition(), 10);
    EXPECT_EQ(o.getCh(), -1);
    EXPECT_EQ(o.getOnlyC(), -1);
    EXPECT_EQ(o.getOnlyW(), -1);
    EXPECT_EQ(TextOf(got),
              "Verse 1\nEm\nDown by the river\nChorus\nOh the water\nLast chorus\nSlowly\nSoftly\n"
              "e|---[0]---|\n{c: in the tab}\nGrid\n| Em . | C . |");

    const Song& second = *got.songs[1];
    EXPECT_EQ(second.getTitle(), wxT("file"));  // no title: the file's name
    EXPECT_EQ(second.getAuthor(), wxT("Carl"));
    EXPECT_EQ(second.getOptions()->getTransposition(), -1);
    EXPECT_EQ(TextOf(got, 1), "D\nSecond");
}

TEST_F(ChordProImport, LinesThatWouldPairByAccidentAreKeptApart) {
    // A line of chords over a lyric line without chords, a comment of chords
    // over a lyric line: in ChordPro they are separate lines, so an empty line
    // goes between them.
    const ImportedSongs got = Import(
        "{t: t}\n"
        "[C]  [G]\n"
        "no chords here\n"
        "{c: Am G}\n"
        "[F]la\n"
        "{c: Dm}\n"
        "ta ta\n");
    EXPECT_EQ(TextOf(got), "C G\n\nno chords here\nAm G\nF\nla\nDm\n\nta ta");
}

TEST_F(ChordProImport, WhatIsChordPro) {
    struct Case {
        const char* text;
        bool chordPro;
    } cases[] = {
        {"{title: x}\n", true},
        {"  {c: hello}\n", true},
        {"la [Am]la\n", true},
        {"la [ F#m7 ]la\n", true},
        // Section labels in brackets are no chords: a chords-over-lyrics sheet.
        {"[Chorus]\nAm   G\nla la\n", false},
        {"[Verse 1]\n{not a directive\n", false},
        {"Am   G\nla la\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsChordPro(wxString::FromUTF8(c.text).ToStdWstring()), c.chordPro) << c.text;

    const std::string sheet = "[Chorus]\r\nAm   G\r\n\tla la\r\n";
    const ImportedSongs got = Import(sheet, "my-song");
    ASSERT_EQ(got.songs.size(), 1u);
    EXPECT_EQ(TextOf(got), sheet);  // taken as it is
    EXPECT_EQ(got.songs[0]->getTitle(), wxT("my-song"));
    EXPECT_EQ(got.songs[0]->getOptions()->getTitle(), wxT("my-song"));
}

TEST_F(ChordProImport, SheetChordsAreThoseTheScannerReads) {
    for (const char* yes : {"A", "Am", "C#m7", "Bb/F", "E7sus4", "Cmaj7", "Gb/E", "C#777/A"})
        EXPECT_TRUE(IsSheetChord(yes)) << yes;
    for (const char* no : {"", "Am ", "H", "am", "Cmaj", "C6", "Cadd11", "Am G",
                           "N.C.", "Amé", "C7+"})
        EXPECT_FALSE(IsSheetChord(no)) << no;
}

TEST_F(ChordProImport, ALineThatWouldEndTheSongInTheProjectIsRefused) {
    const ImportedSongs cp = Import("{t: a}\nla\n{c: SONG_END}\n");
    EXPECT_TRUE(cp.refused);
    EXPECT_EQ(cp.refusal.line, 3);
    const ImportedSongs sheet = Import("Am\nla\r\nSONG_END\n");
    EXPECT_TRUE(sheet.refused);
    EXPECT_EQ(sheet.refusal.line, 3);
}

// ---------------------------------------------------------------------------
// cantorel-cli import

std::string ReadBook(const std::string& path, SongbookOptions& opts, SongList& songs) {
    std::string bytes;
    ReadFileBytes(path, &bytes);
    ReadProjectBytes(bytes, opts, songs);
    return bytes;
}

TEST_F(ChordProImport, CliCreatesThenAppends) {
    WriteFile("one.cho", "{title: One}\n{artist: Ann}\n[C]la [G]li\n{unknown}\n");
    WriteFile("two.txt", "Am   G\nsing it\n");
    CliRun r = RunCli("import book.ctp one.cho");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "cantorel-cli: one.cho:4: unknown directive {unknown} skipped\n");
    r = RunCli("import book.ctp two.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    SongbookOptions opts;
    SongList songs;
    ReadBook("book.ctp", opts, songs);
    EXPECT_EQ(opts.getName(), wxT("songbook.tex"));
    EXPECT_EQ(opts.getOnlyC(), 1);
    EXPECT_EQ(opts.getOnlyW(), 0);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs.front()->getTitle(), wxT("One"));
    EXPECT_EQ(songs.front()->getText(), wxT("C  G\nla li"));
    EXPECT_EQ(songs.back()->getTitle(), wxT("two"));
    EXPECT_EQ(songs.back()->getText(), wxT("Am   G\nsing it\n"));

    // The imported song builds with its chords on the words they preceded.
    EXPECT_EQ(Body(TranslateText(ToUtf8(songs.front()->getText()) + "\n")),
              "\\Ch{C}{la} \\Ch{G}{li}\n\n");
}

TEST_F(ChordProImport, CliFailuresWriteNothing) {
    WriteFile("good.cho", "{t: Good}\n[C]la\n");
    WriteFile("bad.cho", "{t: Bad}\n[C]la\n{c: SONG_END}\n");
    ASSERT_EQ(RunCli("import book.ctp good.cho").status, 0);
    const std::string before = ReadFile("book.ctp");

    struct Case {
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"import book.ctp good.cho bad.cho", 1, "cantorel-cli: bad.cho:3: a line that is exactly"},
        {"import book.ctp good.cho missing.cho", 1,
         "cantorel-cli: missing.cho: cannot read the file: No such file or directory"},
        {"import good.cho good.cho", 1, "cantorel-cli: good.cho: line 1: Format errror"},
        {"import no/such/dir/book.ctp good.cho", 1, "cantorel-cli: Could not save the project"},
        {"import book.ctp", 2, "usage"},
        {"import book.ctp --bogus", 2, "usage"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(ReadFile("book.ctp"), before) << c.args;
    }
    EXPECT_EQ(ReadFile("good.cho"), "{t: Good}\n[C]la\n");
}

}  // namespace

// ChordPro in and out: where imported chords land, what the directives
// become, and `cantorel-cli import` / `export` as a user runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "Translate.h"
#include "Utilities/chordpro.h"
#include "ProjectOutcome.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Utilities/songfile.h"
#include "Text/text.h"

namespace {

ImportedSongs Import(const std::string& utf8, const char* fallback = "file") {
    return ImportSongText(DecodeText(utf8), fallback);
}

std::string TextOf(const ImportedSongs& got, size_t i = 0) {
    return i < got.songs.size() ? got.songs[i].sheet : "<no song>";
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
        // ... as the sheet reads them, composed: e + U+0301 is one column.
        {"Perche\xCC\x81 la [C]citta\xCC\x80", "          C\nPerche\xCC\x81 la citta\xCC\x80"},
        // Touching chords move right, one blank after the chord before.
        {"[Am7]a [G]b", "Am7 G\na b"},
        {"[C][G][Am]la", "C G Am\nla"},
        // A line of chords only is a chord line, with no lyric line under it.
        {"[C]   [G]  [Am]", "C  G Am"},
        // Empty brackets are no chord; an open bracket alone is lyric.
        {"[]la [C]la", "   C\nla la"},
        {"a [b", "a [b"},
        {"[[G]Chorus] [x", " G\n[Chorus] [x"},
        // Chords that the sheet cannot read stay as written.
        {"[Cadd11]la [N.C.]li", "Cadd11 N.C.\nla li"},
    };
    for (const Case& c : cases) {
        const ImportedSongs got = Import(std::string("{title: t}\n") + c.line + "\n");
        EXPECT_EQ(TextOf(got), c.sheet) << c.line;
    }
}

TEST_F(ChordProImport, TheSongFilePairsEachChordWithTheWordItWasWrittenOn) {
    struct Case {
        const char* line;
        const char* paragraph;
    } cases[] = {
        {"[Am]Perché la [C]città?", "\\Ch{Am}{Perché} la \\Ch{C}{città?}"},
        {"Hel[C]lo, wor[G7]ld!", "\\Ch{C}{Hello,} \\Ch{G7}{world!}"},
        {"«[C]Sotto» i [D/F#]tetti",
         "{\\fontencoding{T1}\\selectfont «}\\Ch{C}{Sotto{\\fontencoding{T1}\\selectfont »}} i "
         "\\Ch{D/F#}{tetti}"},
        {"a[C]b [G]c", "\\Ch{C}{ab} \\Ch{G}{c}"},
    };
    for (const Case& c : cases) {
        const std::string sheet = TextOf(Import(std::string("{t: t}\n") + c.line));
        EXPECT_EQ(Body(TranslateText(sheet + "\n")), std::string(c.paragraph) + "\n\n") << c.line;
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
    const Song& s = got.songs[0];
    EXPECT_EQ(s.title, "River Song");
    EXPECT_EQ(s.author, "Ann, Bob");  // artists win over the subtitle
    EXPECT_EQ(s.header.title, "River Song");
    EXPECT_EQ(s.header.authors, "Ann, Bob");
    EXPECT_EQ(s.header.key, "Em");
    EXPECT_EQ(s.header.copyright, "2020 Ann & Bob");
    EXPECT_EQ(s.transposition, std::optional<int>(10));
    EXPECT_FALSE(s.figures.has_value());
    EXPECT_FALSE(s.chordLines.has_value());
    EXPECT_FALSE(s.textLines.has_value());
    EXPECT_EQ(TextOf(got),
              "Verse 1\nEm\nDown by the river\nChorus\nOh the water\nLast chorus\nSlowly\nSoftly\n"
              "e|---[0]---|\n{c: in the tab}\nGrid\n| Em . | C . |");

    const Song& second = got.songs[1];
    EXPECT_EQ(second.title, "file");  // no title: the file's name
    EXPECT_EQ(second.author, "Carl");
    EXPECT_FALSE(second.transposition.has_value());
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
    for (const Case& c : cases) EXPECT_EQ(IsChordPro(DecodeText(c.text)), c.chordPro) << c.text;

    const std::string sheet = "[Chorus]\r\nAm   G\r\n\tla la\r\n";
    const ImportedSongs got = Import(sheet, "my-song");
    ASSERT_EQ(got.songs.size(), 1u);
    EXPECT_EQ(TextOf(got), sheet);  // taken as it is
    EXPECT_EQ(got.songs[0].title, "my-song");
    EXPECT_EQ(got.songs[0].header.title, "my-song");
}

// Long runs of brackets and chords: each "[" pairs with the bracket after
// it only, and columns count characters in NFC, a decomposed accent as one.
TEST_F(ChordProImport, LongLinesOfBracketsAndChords) {
    const std::string open(20000, '[');
    EXPECT_FALSE(IsChordPro(DecodeText(open + "]\n")));
    EXPECT_TRUE(IsChordPro(DecodeText(open + "C]\n")));
    EXPECT_EQ(TextOf(Import("[[C]la] [G]li")), " C   G\n[la] li");

    std::string line = "e\xCC\x81", chords = " ";
    for (int i = 0; i < 2000; ++i) {
        line += "[C]aaa ";
        chords += i ? "   C" : "C";
    }
    const ImportedSongs got = Import(line);
    EXPECT_EQ(TextOf(got).substr(0, TextOf(got).find('\n')), chords);
    // A run of marks longer than any real text still ends.
    std::string marks = "a";
    for (int i = 0; i < 200; ++i) marks += "[C]\xCC\x81";
    EXPECT_EQ(Import(marks + "\n").songs.size(), 1u);
}

TEST_F(ChordProImport, SheetChordsAreThoseTheScannerReads) {
    for (const char* yes :
         {"A", "Am", "C#m7", "Bb/F", "E7sus4", "Cmaj7", "Gb/E", "C#777/A", "D/F#", "Bb/Ab"})
        EXPECT_TRUE(IsSheetChord(yes)) << yes;
    for (const char* no : {"", "Am ", "H", "am", "Cmaj", "C6", "Cadd11", "Am G", "N.C.", "Amé",
                           "C7+", "D/F#m", "D/H"})
        EXPECT_FALSE(IsSheetChord(no)) << no;
}

TEST_F(ChordProImport, ALineThatWouldEndTheSongInTheProjectIsRefused) {
    const ImportedSongs cp = Import("{t: a}\nla\n{c: SONG_END}\n");
    EXPECT_TRUE(cp.refusal);
    EXPECT_EQ(cp.refusal.line, 3);
    const ImportedSongs sheet = Import("Am\nla\r\nSONG_END\n");
    EXPECT_TRUE(sheet.refusal);
    EXPECT_EQ(sheet.refusal.line, 3);
}

// ---------------------------------------------------------------------------
// cantorel-cli import

std::string ReadBook(const std::string& path, BookSettings& opts, std::vector<Song>& songs) {
    std::string bytes;
    ReadWholeFile(path, &bytes);
    ReadInto(bytes, opts, songs);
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

    BookSettings opts;
    std::vector<Song> songs;
    ReadBook("book.ctp", opts, songs);
    EXPECT_EQ(opts.name, "songbook.tex");
    EXPECT_TRUE(opts.chordLines);
    EXPECT_TRUE(opts.textLines);  // lines without chords are lyrics in ChordPro
    EXPECT_TRUE(opts.extended);
    EXPECT_NE(ReadFile("book.ctp").find("\nEXT:1\n"), std::string::npos);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs.front().title, "One");
    EXPECT_EQ(songs.front().sheet, "C  G\nla li");
    EXPECT_EQ(songs.back().title, "two");
    EXPECT_EQ(songs.back().sheet, "Am   G\nsing it\n");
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
        {"import good.cho good.cho", 1, "cantorel-cli: good.cho: line 1: Format error"},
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

// ---------------------------------------------------------------------------
// Export

class ChordProExport : public ::testing::Test {
protected:
    TempDir dir;
};

// What follows the header directives.
std::string ChoBody(const std::string& cho) { return cho.substr(cho.find("\n\n") + 2); }

TEST_F(ChordProExport, ChordsStandBeforeTheWordsTheSongFilePairsThemWith) {
    struct Case {
        const char* sheet;
        const char* cho;
    } cases[] = {
        {"Am   F        C\nThis is the first line", "[Am]This [F]is the [C]first line\n"},
        // A chord on the last column of a word, or touching the next one.
        {"   Am\nsole", "[Am]sole\n"},
        {"  G\nab cd", "[G]ab cd\n"},
        // Two chords on one word: the second is written alone after it.
        {"C  G\nHello", "[C]Hello[G]\n"},
        {"C D E\nab", "[C]ab[D]  [E]\n"},
        // Alone in a wide gap, or before the first word: a free column
        // before the word keeps it alone.
        {"    G\nab      cd", "ab    [G]  cd\n"},
        {"C     G\n    Hello", "[C]  [G]Hello\n"},
        {"C           G\nHello world", "[C]Hello world [G]\n"},
        // Lone chord lines, text lines, empty lines.
        {"C  G  Am  F\n\nla la", "[C]   [G]   [Am]    [F]\n\nla la\n"},
        {"Am\n\nIntro: C G", "[Am]\n\nIntro: C G\n"},
        // Lines the import would misread go out as comments.
        {"[Chorus]\n{x}\n# y", "{comment: [Chorus]}\n{comment: {x}}\n{comment: # y}\n"},
    };
    const BookSettings book = Book();
    for (const Case& c : cases) {
        Song song;
        song.title = "t";
        song.author = "a";
        song.sheet = c.sheet;
        EXPECT_EQ(ExportChordPro(song, book), std::string("\n") + c.cho) << c.sheet;
    }
}

// Chords that pile up before one word (a long chord over short words, or
// more chords than the gap holds) keep their order and the line ends; the
// import of the export has the same chords in the same order.
TEST_F(ChordProExport, CrowdedChordsKeepTheirOrderAndTheLineEnds) {
    auto names = [](const std::string& cho) {
        std::string out;
        for (size_t at = cho.find('['); at != std::string::npos; at = cho.find('[', at + 1)) {
            const size_t close = cho.find_first_of("[]", at + 1);
            if (close != std::string::npos && cho[close] == ']')
                out += cho.substr(at + 1, close - at - 1) + " ";
        }
        return out;
    };
    struct Case {
        const char* file;
        const char* cho;
    } cases[] = {
        {"C C/GC C\nwnF#me g", "[C]wnF#[C/G]me g[C]  [C]\n"},
        {"{transpose: 1}\n[C][C][C][C][C]]aaaaaaa[a\n", "][Db]aaa[Db]aaa[Db]a[a[Db]   [Db]\n"},
        {"[C][D][E][F][G]a b\n", "[C]a [D]b [E]  [F]  [G]\n"},
    };
    for (const Case& c : cases) {
        const ImportedSongs got = Import(c.file);
        ASSERT_EQ(got.songs.size(), 1u) << c.file;
        const std::string cho = ChoBody(ExportChordPro(got.songs[0], Book()));
        EXPECT_EQ(cho, c.cho) << c.file;
        const ImportedSongs again = Import(cho);
        ASSERT_EQ(again.songs.size(), 1u) << cho;
        EXPECT_EQ(names(ChoBody(ExportChordPro(again.songs[0], Book()))), names(cho)) << c.file;
    }
}

TEST_F(ChordProExport, HeaderFieldsAndTransposition) {
    Song song;
    song.title = "Other title";
    song.author = "Other author";
    song.sheet = "Am  C/G\nThere is a house";
    song.header = {"Rising Sun", "Am", "Public\ndomain", "Trad.", "Ps 1", "CC"};
    song.transposition = 2;
    EXPECT_EQ(ExportChordPro(song, Book()),
              "{title: Rising Sun}\n{artist: Trad.}\n{key: Bm}\n{copyright: Public domain}\n\n"
              "[Bm]There [D/A]is a house\n");  // the key moves with the chords, as printed
    song.transposition.reset();                // the songbook's
    BookSettings book = Book();
    book.transposition = 5;
    EXPECT_EQ(ChoBody(ExportChordPro(song, book)), "[Dm]There [F/C]is a house\n");
}

// Chords over lyrics, made at random: words of letters (some of them
// chord-like), gaps of one to three blanks, chords over words or alone in
// wide gaps, lone chord lines, text lines and empty lines. No two chords of a
// line come closer than their names and a blank when they stand before their
// words, even once transposed.
class BookMaker {
public:
    explicit BookMaker(unsigned seed) : rng_(seed) {}

    std::string Sheet() {
        std::string text;
        const int n = Pick(1, 8);
        for (int i = 0; i < n; ++i) {
            if (i) text += "\n";
            switch (Pick(0, 5)) {
                case 0:
                    text += ChordLine() + "\n";
                    break;  // alone
                case 1:
                    text += Word() + "   " + Word();
                    break;
                case 2:
                    text += Pick(0, 1) ? "" : Pick(0, 1) ? "  - -" : "[Chorus]";
                    break;
                default:
                    text += Pair();
                    break;
            }
        }
        return text;
    }

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::string Chord() {
        static const char* const suffixes[] = {"", "", "m", "7", "m7", "maj7", "sus4", "dim"};
        std::string c(1, static_cast<char>('A' + Pick(0, 6)));
        c += suffixes[Pick(0, 7)];
        if (Pick(0, 5) == 0) c += "/" + std::string(1, static_cast<char>('A' + Pick(0, 6)));
        return c;
    }

    std::string Word() {
        static const char* const words[] = {"la",      "sun",     "river", "E",
                                            "A",       "morning", "go",    "I",
                                            "wind",    "Do",      "heart", "o",
                                            "Am",      "x2",      "città", "perché,",
                                            "«Sotto»", "50%",     "don't", "caffe\xCC\x81!",
                                            "(x2)"};
        return words[Pick(0, 20)];
    }

    std::string ChordLine() {
        std::string line;
        for (int k = Pick(1, 4); k > 0; --k) line += Chord() + std::string(Pick(3, 5), ' ');
        return line;
    }

    // Columns of a text: characters, a combining mark none.
    static long Cols(const std::string& s) {
        long n = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if ((c & 0xC0) == 0x80) continue;
            if (c == 0xCC || c == 0xCD) continue;  // U+0300-U+036F
            ++n;
        }
        return n;
    }

    // A chord line over a lyric line.
    std::string Pair() {
        long cols = Pick(0, 2);
        std::string lyric(static_cast<size_t>(cols), ' '), chords;
        long free = 0;  // first column (0-based) a chord may take
        auto pad = [&](long to) {
            lyric.append(static_cast<size_t>(to - cols), ' ');
            cols = to;
        };
        for (int k = Pick(1, 6); k > 0; --k) {
            const std::string w = Word();
            // A chord-like word may grow when transposed.
            const std::string gap(Pick(IsSheetChord(w) ? 3 : 1, 3), ' ');
            if (Pick(0, 4) == 0) {
                // A chord alone in a gap wide enough to keep it alone.
                const std::string c = Chord();
                const long at = std::max(free, cols + 2);
                chords.resize(at, ' ');
                chords += c;
                pad(at + static_cast<long>(c.size()) + 4);
                free = at + static_cast<long>(c.size()) + 3;
            }
            const long start = cols;
            if (start >= free && Pick(0, 2) != 0) {
                const std::string c = Chord();
                const long at = start + Pick(0, static_cast<int>(Cols(w)) - 1);
                chords.resize(at, ' ');
                chords += c;
                // Room for a head before the word, two more characters
                // once transposed and a blank.
                free = std::max(start + static_cast<long>(c.size()) + 5,
                                at + static_cast<long>(c.size()) + 1);
            }
            lyric += w + gap;
            cols += Cols(w) + static_cast<long>(gap.size());
        }
        if (chords.empty()) chords = Chord();
        return chords + "\n" + lyric + "wind";  // not chords alone
    }

    std::mt19937 rng_;
};

TEST_F(ChordProExport, ImportOfTheExportWritesTheSameSongFiles) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        BookMaker make(seed);
        BookSettings book = Book();
        book.figures = make.Pick(0, 3) == 0;
        book.chordLines = make.Pick(0, 1) != 0;
        book.textLines = make.Pick(0, 1) != 0;
        book.transposition = make.Pick(0, 1) ? 0 : make.Pick(0, 11);
        BookSettings target = book;  // imported songs carry their chords transposed
        target.transposition = 0;
        for (int k = 0; k < 3; ++k) {
            const std::string sheet = make.Sheet();
            Song song;
            song.title = "Song";
            song.author = "Ann";
            song.sheet = sheet;
            song.header = {"Song & co", k ? "G" : "", "2024", k == 1 ? "" : "Ann", "", ""};
            if (!make.Pick(0, 1)) song.transposition = make.Pick(0, 11);
            const std::string cho = ExportChordPro(song, book);
            const ImportedSongs back = Import(cho);
            ASSERT_EQ(back.songs.size(), 1u) << cho;
            EXPECT_EQ(NotesOf(back), "") << sheet << "\n---\n" << cho;

            Error e = ProcessSong(song, book, "a.tex");
            ASSERT_FALSE(e) << e.message;
            e = ProcessSong(back.songs[0], target, "b.tex");
            ASSERT_FALSE(e) << e.message;
            EXPECT_EQ(ReadFile("a.tex"), ReadFile("b.tex")) << "seed " << seed << "\n--- sheet\n"
                                                            << sheet << "\n--- exported\n"
                                                            << cho << "--- imported\n"
                                                            << TextOf(back);
        }
    }
}

// The song files of a book built by the tool, in build order.
std::vector<std::string> BuiltSongFiles(const std::string& project) {
    std::vector<std::string> files;
    const CliRun r = RunCli("build " + project + " --no-pdf");
    EXPECT_EQ(r.status, 0) << r.err;
    for (size_t at = r.out.find("generating song: \""); at != std::string::npos;
         at = r.out.find("generating song: \"", at + 1)) {
        const size_t from = at + 18;
        files.push_back(ReadFile(r.out.substr(from, r.out.find("\"...", from) - from)));
    }
    return files;
}

TEST_F(ChordProExport, CliRoundTrip) {
    std::vector<Song> songs;
    BookMaker make(7);
    for (int k = 0; k < 4; ++k)
        songs.push_back(MakeSong("Ann", Fmt("Song %d", k), std::string(make.Sheet().c_str())));
    songs.push_back(MakeSong("Ann", "Song 0", "C   G\nla la"));  // a second name
    // With the values of a book that the import creates.
    BookSettings book = Book();
    book.textLines = true;
    book.extended = true;
    book.layout = true;
    WriteFile("orig.ctp", ProjectBytes(BookOf(book, songs)));
    CliRun r = RunCli("export orig.ctp out");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "out/Ann - Song 0.cho\nout/Ann - Song 1.cho\nout/Ann - Song 2.cho\n"
              "out/Ann - Song 3.cho\nout/Ann - Song 0 (2).cho\n");
    r = RunCli(
        "import copy.ctp 'out/Ann - Song 0.cho' 'out/Ann - Song 1.cho' "
        "'out/Ann - Song 2.cho' 'out/Ann - Song 3.cho' 'out/Ann - Song 0 (2).cho'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> a = BuiltSongFiles("orig.ctp");
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a, BuiltSongFiles("copy.ctp"));

    struct Case {
        std::string args;
        int status;
        std::string error;
    } failures[] = {
        {"export missing.ctp out", 1, "cantorel-cli: missing.ctp: cannot read the project file"},
        {"export out/Ann\\ -\\ Song\\ 1.cho out", 1, "line 1: Format error"},
        {"export orig.ctp orig.ctp", 1, "cantorel-cli: orig.ctp/Ann - Song 0.cho: cannot write"},
        {"export orig.ctp", 2, "usage"},
        {"export orig.ctp out extra", 2, "usage"},
    };
    for (const Case& c : failures) {
        r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    }
}

// What chordii prints for one file, one line per lyric line: each chord as
// "[chord]" at the place chordii sets it over the lyric.
std::vector<std::string> ChordiiLines(const std::string& ps) {
    auto unescape = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i)
            out += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
        return out;
    };
    std::vector<std::string> lines;
    std::vector<std::pair<size_t, std::string>> chords;
    // A lyric line, or a line of chords alone, which has no lyric to show.
    auto flush = [&](std::string line) {
        for (auto it = chords.rbegin(); it != chords.rend(); ++it) {
            if (line.size() < it->first) line.resize(it->first, ' ');
            line.insert(it->first, "[" + it->second + "]");
        }
        lines.push_back(line);
        chords.clear();
    };
    std::string prefix;
    bool chordFont = false;
    size_t at = 0;
    while (at < ps.size()) {
        size_t end = ps.find('\n', at);
        if (end == std::string::npos) end = ps.size();
        const std::string l = ps.substr(at, end - at);
        at = end + 1;
        if (l == "/minhpos 72 def" && !chords.empty()) flush("");
        if (l == "CHORD_FONT setfont") chordFont = true;
        if (l == "TEXT_FONT setfont") chordFont = false;
        const size_t close = l.rfind(')');
        if (l.empty() || l[0] != '(' || close == std::string::npos) continue;
        const std::string str = unescape(l.substr(1, close - 1));
        const std::string rest = l.substr(close + 1);
        if (rest.find("stringwidth  pop 72 add") != std::string::npos) {
            prefix = str;
        } else if (rest == " show" && chordFont) {
            chords.push_back({prefix.size(), str});
        } else if (rest == " show") {
            flush(str);
        }
    }
    if (!chords.empty()) flush("");
    return lines;
}

// A line with "[chord]" marks in one form for comparing: a chord alone is
// followed by a blank, no blank stands before a chord, runs of blanks are one.
std::string Normal(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ']' && (i + 1 == s.size() || s[i + 1] == ' ')) {
            out += "] ";
            continue;
        }
        if (s[i] == ' ' && (out.empty() || out.back() == ' ')) continue;
        if (s[i] == '[' && !out.empty() && out.back() == ' ') out.pop_back();
        out += s[i];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The paragraphs of a plain song file with "[chord]" marks.
std::vector<std::string> SongFileLines(const std::string& body) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find("\n\n", at);
        if (end == std::string::npos) end = body.size();
        std::string p = body.substr(at, end - at);
        at = end + 2;
        std::string out;
        for (size_t i = 0; i < p.size();) {
            if (p.compare(i, 4, "\\Ch{") == 0) {
                const size_t nameEnd = p.find("}{", i);
                const size_t wordEnd = p.find('}', nameEnd + 2);
                const std::string word = p.substr(nameEnd + 2, wordEnd - nameEnd - 2);
                out += "[" + p.substr(i + 4, nameEnd - i - 4) + "]" + (word.empty() ? " " : word);
                i = wordEnd + 1;
                if (word.empty() && p.compare(i, 10, "\\ \\ \\ \\ \\ ") == 0) i += 10;
            } else {
                out += p[i++];
            }
        }
        if (!Normal(out).empty()) lines.push_back(Normal(out));
    }
    return lines;
}

TEST_F(ChordProExport, ChordiiReadsTheExampleSongbook) {
    if (std::system("command -v chordii >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chordii";
    const std::string demo = std::string(CANTOREL_EXAMPLES) + "/demo.ctp";
    std::string bytes;
    ASSERT_FALSE(ReadWholeFile(demo, &bytes));
    BookSettings book;
    std::vector<Song> songs;
    ASSERT_EQ(ReadInto(bytes, book, songs), ProjectRead::Ok);
    ASSERT_EQ(RunCli("export '" + demo + "' out").status, 0);

    SongFileNames names;
    for (const auto& song : songs) {
        const std::string file = "out/" + ChordProFileName(names.Next(song.author, song.title));
        SCOPED_TRACE(file);
        const std::string cmd = "chordii -o song.ps '" + file + "' >chordii.out 2>chordii.err";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile("chordii.err");
        // Only the directives chordii does not know yet are warned about.
        const std::string err = ReadFile("chordii.err");
        size_t warnings = 0;
        for (size_t at = err.find("WARNING"); at != std::string::npos;
             at = err.find("WARNING", at + 1)) {
            ++warnings;
            const std::string what = err.substr(at, err.find('\n', at) - at);
            EXPECT_TRUE(what == "WARNING: Invalid Directive : [artist]" ||
                        what == "WARNING: Invalid Directive : [key]" ||
                        what == "WARNING: Invalid Directive : [copyright]")
                << what;
        }
        EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
        EXPECT_EQ(warnings, 3u) << err;

        // Its chords and lyrics are those of the song file (plain, every line
        // written, transposed as the book says).
        std::vector<std::string> shown;
        for (const std::string& l : ChordiiLines(ReadFile("song.ps")))
            if (!Normal(l).empty()) shown.push_back(Normal(l));
        const std::string sheet = song.sheet + "\n";
        const std::string expected =
            Body(TranslateText(sheet, 0, 1, 1, ResolveOptions(song, book).transposition));
        EXPECT_EQ(shown, SongFileLines(expected));
    }
}

}  // namespace

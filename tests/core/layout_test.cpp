// Sheets laid out as written: columns, chords inside words, verses, labels,
// marks, lines of punctuation, tablature, an empty key or copyright; the
// switch in the project file, the command line and ChordPro in and out.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include "Books.h"
#include "TempDir.h"
#include "Translate.h"
#include "Utilities/chordpro.h"
#include "Utilities/project.h"
#include "Utilities/songfile.h"
#include "Text/text.h"
#include "chords/charclass.h"
#include "chords/layout.h"

namespace {

const char* const kHeader = "{T}{G}{Me}{}{}{}";

struct Switches {
    int w = 1, c = 1, tr = 0, ch = 0;
    bool ext = false, layout = true;
    NoteNames notes = NoteNames::Letters;
};

// The song file written for `sheet`, and the lines it leaves out.
std::string SongFile(const std::string& sheet, const Switches& s,
                     const std::string& header = kHeader,
                     std::vector<std::string>* leftOut = nullptr) {
    EffectiveOptions opt;
    opt.textLines = s.w;
    opt.chordLines = s.c;
    opt.transposition = s.tr;
    opt.figures = s.ch == 1;
    opt.extended = s.ext;
    opt.layout = s.layout;
    opt.notes = s.notes;
    std::remove("song.tex");
    const Error e = WriteSong(sheet, header, opt, "song.tex", nullptr, nullptr, leftOut, "S");
    if (e) return "<failed: " + e.message + ">";
    return FileExists("song.tex") ? ReadFile("song.tex") : "<none>";
}

// What stands between the song's head and its end.
std::string BodyOf(const std::string& song) {
    const size_t b = song.find("}\n\n");
    const size_t e = song.rfind("\n\\end{song}");
    if (b == std::string::npos || e == std::string::npos || e < b + 3) return "<bad frame>";
    return song.substr(b + 3, e - b - 3);
}

class Layout : public ::testing::Test {
protected:
    TempDir dir;
};

}  // namespace

// One sheet for each rule, and what its song file holds with the switch on
// (text and chord lines on, unless a case says otherwise).
TEST_F(Layout, SheetTable) {
    struct Case {
        const char* what;
        const char* sheet;
        const char* body;
        Switches s;
    } cases[] = {
        // Columns: a tab to the next multiple of 8, a wide character two
        // columns, a combining mark none.
        {"tabs",
         "\tAm\tG\n\tla\tluna\tbella\n",
         "\\noindent \\Ch{Am}{la} \\Ch{G}{luna} bella\n\n",
         {}},
        {"tab before a chord", "\tC\nabcdefghij\n", "\\noindent abcdefgh\\Ch{C}{ij}\n\n", {}},
        {"wide characters",
         "C   G\n\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\n",
         "\\noindent \\Chr{C}{\xE4\xBD\xA0\xE5\xA5\xBD}\\Ch{G}{\xE4\xB8\x96\xE7\x95\x8C}\n\n",
         {}},
        {"combining mark",
         "  G\nq\xCC\x83"
         "ab\n",
         "\\noindent q\xCC\x83"
         "a\\Ch{G}{b}\n\n",
         {}},
        // Chords inside words stand on their letter.
        {"inside a word",
         "  A   C\nRecu\xC3\xA9rdame\n",
         "\\noindent Re\\Chr{A}{cu\xC3\xA9r}\\Ch{C}{dame}\n\n",
         {}},
        {"first letter and inside",
         "G  C\nWonderful\n",
         "\\noindent \\Chr{G}{Won}\\Ch{C}{derful}\n\n",
         {}},
        {"blank before a word", "   G\nab  cd\n", "\\noindent ab  \\Ch{G}{cd}\n\n", {}},
        {"in a wide gap and after the end",
         "    G      D\nab      cd\n",
         "\\noindent ab  \\Ch{G}{}\\ \\ \\ \\ \\     cd\\Ch{D}{}\\ \\ \\ \\ \\ \n\n",
         {}},
        {"transposed",
         "  A   C\nRecuerdame\n",
         "\\noindent Re\\Chr{B}{cuer}\\Ch{D}{dame}\n\n",
         {1, 1, 2}},
        {"figures",
         "G  C\nWonderful\n",
         "\\noindent \\upchord{\\chord{t}{x,x,x,x,x,x}{G}} "
         "Won\\upchord{\\chord{t}{x,x,x,x,x,x}{C}}derful \n\n",
         {1, 1, 0, 1}},
        // Verses: a blank line ends one.
        {"verses",
         "C\nla\nG\nlo\n\nF\nli\n",
         "\\noindent \\Ch{C}{la}\\\\\n\\Ch{G}{lo}\n\n\\medskip\\noindent \\Ch{F}{li}\n\n",
         {}},
        // Section labels are never left out, nor transposed.
        {"labels",
         "[Chorus]\nEstribillo:\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBF\xD0\xB5\xD0\xB2:\nStrofa "
         "2:\nRit.\nC D\n",
         "\\noindent {\\SBChorusTagFont [Chorus]}\\\\\n{\\SBChorusTagFont Estribillo:}\\\\\n"
         "{\\SBChorusTagFont \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBF\xD0\xB5\xD0\xB2:}\\\\\n"
         "{\\SBChorusTagFont Strofa 2:}\\\\\n{\\SBChorusTagFont Rit.}\n\n",
         {0, 0, 2}},
        // A labelled chord line: the label as a tag, the chords transposed.
        {"labelled chord line",
         "Intro: C G Am\n",
         "\\noindent \\strut\\raise\\SBChordRaise\\hbox{\\SBChorusTagFont Intro:} "
         "\\Ch{D}{}\\ \\ \\ \\ \\ \\Ch{A}{}\\ \\ \\ \\ \\ \\Ch{Bm}{}\\ \\ \\ \\ \\ \n\n",
         {0, 0, 2}},
        // Marks keep a line of chords one and print among them.
        {"bars and repeats",
         "| G / / / |\n( Em  C ) } 2x\n",
         "\\noindent \\Ch{\\textbar }{}\\ \\ \\Ch{G}{}\\ \\ \\ \\ \\ \\Ch{/}{}\\ \\ \\Ch{/}{}\\ \\ "
         "\\Ch{/}{}\\ \\ \\Ch{\\textbar }{}\\ \\ \\\\\n"
         "\\Ch{(}{}\\ \\ \\Ch{Em}{}\\ \\ \\ \\ \\ \\Ch{C}{}\\ \\ \\ \\ \\ \\Ch{)}{}\\ \\ "
         "\\Ch{\\}}{}\\ \\ \\Ch{2x}{}\\ \\ \n\n",
         {}},
        {"glued mark",
         " G    D(x2)\nWonderful world\n",
         "\\noindent W\\Chr{A}{onder}\\Ch{E(x2)}{ful} world\n\n",
         {1, 1, 2}},
        // Punctuation only is a text line.
        {"punctuation", "* * *\n...\n", "\\noindent {}* * *\\\\\n...\n\n", {}},
        // Tablature as it stands, never chords.
        {"tablature",
         "e|--0-|\nB-1---\n",
         "{\\ttfamily\\noindent e\\textbar{}-{}-{}0-{}\\textbar{}\\\\\nB-{}1-{}-{}-{}}\n\n",
         {}},
        // Left out as the switches say.
        {"text lines off", "la la\nC\nlo\n", "\\noindent \\Ch{C}{lo}\n\n", {0, 0}},
        {"chord lines off: a line of chords as text",
         "  C   G/B  | x2\n\nla  \t  C\n",
         "\\noindent C   G/B  \\textbar{} x2\n\n\\medskip\\noindent la     C\n\n",
         {1, 0}},
    };
    WriteFile("chords.txt", "");
    for (const Case& c : cases) EXPECT_EQ(BodyOf(SongFile(c.sheet, c.s)), c.body) << c.what;
}

// Chords in the song's note names: solfège and German chords stand on their
// letters and transpose in their notation; words that look like note names
// stay lyrics; with the letters the same sheets are lyrics.
TEST_F(Layout, NoteNamesTable) {
    Switches it, itUp, de, deUp;
    it.notes = itUp.notes = NoteNames::Solfege;
    de.notes = deUp.notes = NoteNames::German;
    itUp.tr = 2;
    deUp.tr = 2;
    const char* const italian = "LA-      Sib   FaM\nMi amor, la luna bella\n";
    const char* const german = "H7    B     A\nHallo Bach, Hanna\n";
    struct Case {
        const char* what;
        const char* sheet;
        const char* body;
        Switches s;
    } cases[] = {
        {"solfège", italian,
         "\\noindent \\Ch{LA-}{Mi} amor, \\Ch{Sib}{la} lun\\Ch{FaM}{a} bella\n\n", it},
        {"solfège transposed", italian,
         "\\noindent \\Ch{SI-}{Mi} amor, \\Ch{Do}{la} lun\\Ch{SolM}{a} bella\n\n", itUp},
        {"capitals, sharp, labelled", "Intro: DO#m  Re\n  DO#m\nla la la\n",
         "\\noindent \\strut\\raise\\SBChordRaise\\hbox{\\SBChorusTagFont Intro:} \\Ch{RE#m}{}\\ "
         "\\ \\ \\ \\ "
         "\\Ch{Mi}{}\\ \\ \\ \\ \\ \\\\\nla \\Ch{RE#m}{la} la\n\n",
         itUp},
        {"words stay lyrics", "Do you know\nla la la\nMi amor\n",
         "\\noindent Do you know\\\\\nla la la\\\\\nMi amor\n\n", it},
        {"German", german, "\\noindent \\Ch{H7}{Hallo} \\Ch{B}{Bach,} \\Ch{A}{Hanna}\n\n", de},
        {"German transposed", german,
         "\\noindent \\Ch{C#7}{Hallo} \\Ch{C}{Bach,} \\Ch{H}{Hanna}\n\n", deUp},
        {"solfège with the letters",
         italian,
         "\\noindent LA-      Sib   FaM\\\\\nMi amor, la luna bella\n\n",
         {}},
        {"German with the letters",
         "H7    Hm\nHallo Bach\n",
         "\\noindent H7    Hm\\\\\nHallo Bach\n\n",
         {}},
    };
    WriteFile("chords.txt", "");
    for (const Case& c : cases) EXPECT_EQ(BodyOf(SongFile(c.sheet, c.s)), c.body) << c.what;
    // Diagrams by pitch: "LA-" and "Sib" draw what "Am" and "Bb" draw.
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    Switches figures = it;
    figures.ch = 1;
    const std::string solfege = BodyOf(SongFile("LA-   Sib\nla    luna\n", figures));
    figures.notes = NoteNames::Letters;
    std::string letters = BodyOf(SongFile("Am    Bb\nla    luna\n", figures));
    EXPECT_EQ(solfege.find("x,x,x,x,x,x"), std::string::npos) << solfege;
    letters.replace(letters.find("{Am}"), 4, "{LA-}");
    letters.replace(letters.find("{Bb}"), 4, "{Sib}");
    EXPECT_EQ(solfege, letters);
    // ChordPro export reads and transposes them in the notation too, and
    // writes them in letters, which every ChordPro reader knows.
    BookSettings book = Book();
    book.layout = true;
    book.notes = NoteNames::Solfege;
    Song song = MakeSong("", "T", "LA-  Sib\nMi amor\nDo you\n");
    song.transposition = 2;
    const std::string cho = ExportChordPro(song, book);
    EXPECT_NE(cho.find("\n[Bm]Mi am[C]or\nDo you\n"), std::string::npos) << cho;
}

// With the switch off, the sheets above give what they always gave.
TEST_F(Layout, OffWritesAsBefore) {
    Switches off;
    off.layout = false;
    EXPECT_EQ(BodyOf(SongFile("Am   F        C\nThis is the first line\n", off)),
              "\\Ch{Am}{This} \\Ch{F}{is} the \\Ch{C}{first} line\n\n");
    EXPECT_EQ(BodyOf(SongFile("\tAm\tG\n\tla\tluna\tbella\n", off)),
              "\\Ch{Am}{la} \\Ch{G}{luna} bella\n\n");
    EXPECT_EQ(BodyOf(SongFile("Intro: C G\n[Chorus]\n* * *\n", off)), "Intro: C G\n\n[Chorus]\n\n");
    EXPECT_EQ(SongFile("C\nla\n", off, "{}{}{}{}{}{}"),
              "\\begin{song}{}{}{}{}{}{}\n\n\\Ch{C}{la}\n\n\n\\end{song}");
}

// An empty key or copyright prints nothing: the song file says so to the
// package around the song, and only then.
TEST_F(Layout, EmptyKeyAndCopyright) {
    const std::string both = SongFile("C\nla\n", {}, "{T}{}{}{}{}{}");
    EXPECT_EQ(both.rfind("\\begingroup", 0), 0u) << both;
    EXPECT_NE(both.find("\\WordsOnlytrue"), std::string::npos);
    EXPECT_NE(both.find("\\renewcommand{\\CpyRt}"), std::string::npos);
    EXPECT_EQ(both.substr(both.size() - 20), "\n\\end{song}\\endgroup");
    const std::string key = SongFile("C\nla\n", {}, "{T}{}{Me}{}{}{}");
    EXPECT_NE(key.find("\\WordsOnlytrue"), std::string::npos);
    EXPECT_EQ(key.find("\\CpyRt"), std::string::npos);
    EXPECT_EQ(SongFile("C\nla\n", {}, kHeader).rfind("\\begin{song}", 0), 0u);
}

// What the book leaves out is said: with the switch off a line of
// punctuation only, which never prints, is counted too.
TEST_F(Layout, LeftOutLines) {
    std::vector<std::string> out;
    Switches off;
    off.layout = false;
    SongFile("* * *\nla la\n...\n", off, kHeader, &out);
    EXPECT_EQ(out,
              std::vector<std::string>(
                  {"S: 2 lines of punctuation only are not printed (layout as written is off)"}));
    off.w = 0;
    SongFile("* * *\nla la\n", off, kHeader, &out);
    EXPECT_EQ(out, std::vector<std::string>(
                       {"S: 2 lines without chords are not printed (text lines are off)"}));
    Switches on;
    on.w = on.c = 0;
    SongFile("[Chorus]\nla la\nC G\n\nC\nlo\n* * *\n", on, kHeader, &out);
    EXPECT_EQ(out, std::vector<std::string>(
                       {"S: 2 lines without chords are not printed (text lines are off)",
                        "S: 1 line of chords only is not printed (chord lines are off)"}));
}

TEST_F(Layout, LineKinds) {
    struct {
        const char* line;
        layout::Kind kind;
    } cases[] = {
        {"C  G/B  Am7", layout::Kind::Chords},
        {"|: Am / G / :|", layout::Kind::Chords},
        {"G.  C -> D  x 2", layout::Kind::Chords},
        {"A - E - I - O", layout::Kind::Text},
        {"N.C.", layout::Kind::Text},  // a chord only with extended names
        {"Chorus x2", layout::Kind::Label},
        {"[Chorus] x2", layout::Kind::Label},
        {"(Refrain)", layout::Kind::Label},
        {"Verse1", layout::Kind::Label},
        {"[Verse 1: softly]", layout::Kind::Label},
        {"Intro C G", layout::Kind::LabelledChords},
        {"Coda: Am - G - C", layout::Kind::LabelledChords},
        {"A te", layout::Kind::Text},
        {"Amé", layout::Kind::Text},
        {"E|-------3--|", layout::Kind::Tab},
        {"E-----------", layout::Kind::Tab},
        {"A-men, a-men", layout::Kind::Text},
        {"\xE2\x99\xAA \xE2\x99\xAA", layout::Kind::Text},
        {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x9F\xD0\x95\xD0\x92:", layout::Kind::Label},  // capitals
        {"INTRODUCCI\xC3\x93N", layout::Kind::Label},
        {"\xD0\x92\xD1\x81\xD1\x82\xD1\x83\xD0\xBF\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 C G",
         layout::Kind::LabelledChords},
        {"Choruses", layout::Kind::Text},
        {" \t ", layout::Kind::Empty},
    };
    layout::Line l;
    for (const auto& c : cases) {
        layout::classify(c.line, false, l);
        EXPECT_EQ(static_cast<int>(l.kind), static_cast<int>(c.kind)) << c.line;
    }
    layout::classify("N.C.  G", true, l);
    EXPECT_EQ(static_cast<int>(l.kind), static_cast<int>(layout::Kind::Chords));

    // Sheets pasted from many countries: labels with numbers before them,
    // repeat counts in words, chord groups, bracketed and glued chords. A
    // chord line keeps its chords; lyric lines stay lyrics.
    const struct {
        const char* line;
        layout::Kind kind;
    } pasted[] = {
        {"Zwr", layout::Kind::Label},
        {"Ref:", layout::Kind::Label},
        {"Wst\xC4\x99p", layout::Kind::Label},
        {"1 zwrotka", layout::Kind::Label},
        {"2. Strophe", layout::Kind::Label},
        {"Rit.", layout::Kind::Label},
        {"Couplet 2", layout::Kind::Label},
        {"\xCE\xA1\xCE\xB5\xCF\x86\xCF\x81\xCE\xAD\xCE\xBD:", layout::Kind::Label},
        {"Am   C   (bis)", layout::Kind::Chords},
        {"\xD0\x92\xD1\x81\xD1\x82\xD1\x83\xD0\xBF\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5: "
         "F#m | C#m > 4 \xD1\x80\xD0\xB0\xD0\xB7\xD0\xB0",
         layout::Kind::LabelledChords},
        {"Intro (G,D,G,C)", layout::Kind::LabelledChords},
        {"(C,D)", layout::Kind::Chords},
        {"<Em>   <Am>", layout::Kind::Chords},
        {"Em   EmC   D", layout::Kind::Chords},
        {"HmHmHmHm", layout::Kind::Chords},
        {"Am   GmD#", layout::Kind::Chords},
        {"Afinaci\xC3\xB3n: Est\xC3\xA1ndar (E A D G B E)", layout::Kind::Text},
        {"ABBA and AC DC", layout::Kind::Text},
        {"I sing bis bis", layout::Kind::Text},
    };
    for (const auto& c : pasted) {
        layout::classify(
            c.line, true, l,
            c.line[0] == 'H' ? chordname::Notation::German : chordname::Notation::Letters);
        EXPECT_EQ(static_cast<int>(l.kind), static_cast<int>(c.kind)) << c.line;
    }
}

// The cells of a line are read eight bytes at a time while they are
// printable ASCII: every other character, wherever it falls in a block,
// gets its own length, column, width and class, as read one at a time.
TEST_F(Layout, CellsOfEveryCharacter) {
    const std::vector<std::string> odd = {
        "\t",       "\x7F",         "\x01",      "\xC2\xA0",
        "\xC3\xA9", "\xE4\xBD\xA0", "e\xCC\x81", "\xF0\x9F\x98\x80"};
    layout::Cells cells;
    for (const std::string& o : odd) {
        for (size_t at = 0; at < 19; ++at) {
            std::string line = "Am  la luna bella, x";
            line.insert(at, o);
            line += o + "|-- the end";
            const bool spaces = layout::cells_of(line, cells);
            // One character at a time.
            int col = 1;
            size_t k = 0;
            bool onlySpaces = true;
            for (size_t p = 0; p < line.size(); ++k) {
                ASSERT_LT(k, cells.size()) << line;
                const unsigned char b = static_cast<unsigned char>(line[p]);
                size_t len = 1;
                const uint32_t cp =
                    sheet::decode(reinterpret_cast<const unsigned char*>(&line[p]), &len);
                const sheet::CharClass cls = sheet::char_class(cp);
                const int width = b == '\t'             ? layout::after_tab(col) - col
                                  : cls == sheet::BLANK ? 1
                                                        : layout::width_of(cp);
                const layout::Cell& c = cells[k];
                EXPECT_EQ(c.off, p) << line;
                EXPECT_EQ(c.len, len) << line << " at " << p;
                EXPECT_EQ(c.col, col) << line << " at " << p;
                EXPECT_EQ(c.width, width) << line << " at " << p;
                EXPECT_EQ(c.blank, cls == sheet::BLANK) << line << " at " << p;
                EXPECT_EQ(c.word, cls == sheet::WORD) << line << " at " << p;
                onlySpaces = onlySpaces && (cls != sheet::BLANK || b == ' ');
                col += width;
                p += len;
            }
            EXPECT_EQ(k, cells.size()) << line;
            EXPECT_EQ(spaces, onlySpaces) << line;
        }
    }
}

// Lyrics between the chords of a line are written a run at a time when
// every blank is a space, a blank at a time otherwise: a no-break space
// prints as the space would, with the chords on the same letters.
TEST_F(Layout, BlanksOtherThanSpaces) {
    const char* const sheets[] = {
        "   G       C    D\nla luna  bella e il mare\n",
        "G  C\nWonderful world, my friend\n",
        "        Am   F\nsi    tu   no    vienes   hoy\n",
        "  C\nab  cd ef\nD      E  F\nx y\n",
        "C   G     x2\nla-- la'' luna\n",
    };
    WriteFile("chords.txt", "");
    for (const char* sheet : sheets) {
        std::string other = sheet;
        // The lyric lines' spaces as no-break spaces (one column each).
        for (size_t b = 0, e = other.find('\n'); e != std::string::npos;
             b = e + 1, e = other.find('\n', b)) {
            layout::Line l;
            layout::classify(std::string_view(other).substr(b, e - b), false, l);
            if (l.kind != layout::Kind::Text) continue;
            for (size_t k = e; k-- > b;)
                if (other[k] == ' ') other.replace(k, 1, "\xC2\xA0");
            e = other.find('\n', b);
        }
        ASSERT_NE(other, sheet);
        for (int ch = 0; ch < 2; ++ch) {
            Switches s;
            s.ch = ch;
            const std::string body = BodyOf(SongFile(sheet, s));
            EXPECT_EQ(BodyOf(SongFile(other, s)), body) << sheet;
            EXPECT_EQ(body.find("<"), std::string::npos) << body;
        }
    }
}

// The switch is the project line "LAYOUT:1", after "PAPER:", written only
// when on.
TEST_F(Layout, ProjectLine) {
    BookSettings book = Book();
    const std::string off = ProjectBytes(BookOf(book, {}));
    EXPECT_EQ(off.find("LAYOUT:"), std::string::npos);
    book.layout = true;
    book.paper = Paper::A4;
    const std::string on = ProjectBytes(BookOf(book, {}));
    EXPECT_NE(on.find("PAPER:a4\nLAYOUT:1\nOPTIONS_END\n"), std::string::npos) << on;
    BookSettings back;
    std::vector<Song> songs;
    ASSERT_FALSE(LoadInto(on, back, songs)) << on;
    EXPECT_TRUE(back.layout);
}

// A ChordPro chord inside a word stays there: import puts it over its
// letter (tabs and wide characters counted as an editor shows them),
// export writes it back inside the word.
TEST_F(Layout, ChordProRoundTrip) {
    const std::wstring cho =
        L"{title: "
        L"Recu\u00e9rdame}\nRe[A]cu\u00e9r[C]dame\n\t[G]la\tl[D]una\n\u4f60\u597d[Em]"
        L"\u4e16\u754c\n";
    const ImportedSongs got = ImportSongText(cho, "x", true, true);
    ASSERT_EQ(got.songs.size(), 1u);
    const std::string sheet = got.songs[0].sheet;
    EXPECT_EQ(sheet,
              "  A   C\nRecu\xC3\xA9rdame\n        G        D\n\tla\tluna\n    Em\n"
              "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C");
    BookSettings book = Book();
    book.layout = true;
    book.extended = true;
    const std::string back = ExportChordPro(got.songs[0], book);
    EXPECT_NE(back.find("\nRe[A]cu\xC3\xA9r[C]dame\n\t[G]la\tl[D]una\n"
                        "\xE4\xBD\xA0\xE5\xA5\xBD[Em]\xE4\xB8\x96\xE7\x95\x8C\n"),
              std::string::npos)
        << back;
}

// Three whole sheets (tab-aligned, Spanish with chords inside words, labels
// with marks and a tablature staff) imported and built as a book: each song
// file is the one kept beside the sheet, and the PDF holds every lyric,
// label, mark and staff line.
TEST_F(Layout, WholeSheetsBuildAndReadBack) {
    if (std::system("command -v pdflatex >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdflatex is not installed";
    const std::string fixtures = std::string(CANTOREL_FIXTURES) + "/layout/";
    const char* const sheets[] = {"harbour-tabs", "recuerdame", "river-labels"};
    std::string files;
    for (const char* s : sheets) {
        WriteFile(std::string(s) + ".txt", ReadFile(fixtures + s + ".txt"));
        files += std::string(" ") + s + ".txt";
    }
    CliRun r = RunCli("import book.ctp" + files);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile("book.ctp").find("EXT:1\nNOTES:auto\nLAYOUT:1\nSPELL:key\nOPTIONS_END"),
              std::string::npos);
    r = RunCli("build book.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* s : sheets)
        EXPECT_EQ(ReadFile(std::string("_ - ") + s + ".tex"), ReadFile(fixtures + s + ".tex")) << s;
    // (pdftotext gives an accented letter of the book's fonts as the letter
    // and a combining accent.)
    ASSERT_EQ(std::system("pdftotext songbook.pdf pdf.txt"), 0);
    const std::string text = ReadFile("pdf.txt");
    for (const char* expected : {"Evening falls on the harbour wall,",
                                 "lanterns swing and the sailors call.",
                                 "the harbour lights remain.",
                                 "rdame, aunque tenga que partir,",
                                 "rdame si alguna vez me ves llorar.",
                                 "Sigue tu camino, no mires atr",
                                 "que la vi",
                                 "Estribillo:",
                                 "Down by the river the willows bend,",
                                 "all of my sorrows flow to the end.",
                                 "Sing it, sing it, all night long",
                                 "[Intro]",
                                 "[Verse 1]",
                                 "Chorus:",
                                 "Bridge:",
                                 "Outro",
                                 "***",
                                 "e|-----0---3---|",
                                 "B|---1-----0---|",
                                 "G|-0-----------|",
                                 "D(x2)",
                                 "N.C.",
                                 "Em",
                                 "D/F",
                                 "E7"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

// `song --layout` and `build --layout` (whatever the project says) turn the
// switch on; without them a project's own line decides.
TEST_F(Layout, CommandLineSwitch) {
    WriteFile("s.txt", "G  C\nWonderful\n");
    CliRun r = RunCli("song s.txt o.tex --layout");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(BodyOf(ReadFile("o.tex")), "\\noindent \\Chr{G}{Won}\\Ch{C}{derful}\n\n");
    BookSettings book = Book();
    WriteFile("q.ctp", ProjectBytes(BookOf(book, {MakeSong("A", "T", "G  C\nWonderful")})));
    r = RunCli("build q.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(BodyOf(ReadFile("A - T.tex")), "\\Ch{G}{Wonderful}\\Ch{C}{}\\ \\ \\ \\ \\ \n\n");
    r = RunCli("build q.ctp --no-pdf --layout");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(BodyOf(ReadFile("A - T.tex")), "\\noindent \\Chr{G}{Won}\\Ch{C}{derful}\n\n");
}

// Pasted sheets' heading lines and the capo: what they give the song, what
// the book prints.
#include <gtest/gtest.h>
#include <string>
#include "Books.h"
#include "TempDir.h"
#include "Utilities/chordpro.h"
#include "Utilities/project.h"
#include "Utilities/songfile.h"
#include "chords/sheethead.h"

namespace {

TEST(SheetHead, HeadingLinesFillTheFieldsAndLeaveTheBody) {
    const struct {
        const char* sheet;
        const char* title;
        const char* artist;
        const char* key;
        int capo;
        const char* body;
    } cases[] = {
        {"Title: River\nArtist: Ann\nKey: D\nCapo 2\n\nD   G\nla la\n", "River", "Ann", "D", 2,
         "D   G\nla la\n"},
        {"---\ntitle: Rio\nartist: Bea\nkey: Em\ncapo: 3\n---\nEm\nsole\n", "Rio", "Bea", "Em", 3,
         "Em\nsole\n"},
        {"Tono: La\nCejilla 1\nAm\nluna\n", "", "", "La", 1, "Am\nluna\n"},
        {"Capotasto al 3\xC2\xB0 tasto\nTonart: G\nG\nja\n", "", "", "G", 3, "G\nja\n"},
        {"Capo: 4th fret\nKapodaster 2\nC\nx\n", "", "", "", 4, "C\nx\n"},
        // After the first chord line a heading word is a lyric.
        {"C\nla\nKey: of my heart\nCapo 5\n", "", "", "", 0, "C\nla\nKey: of my heart\nCapo 5\n"},
        // Labels and lyrics before the chords stay.
        {"Intro:\nCapo di tutti\nC G\nla\n", "", "", "", 0, "Intro:\nCapo di tutti\nC G\nla\n"},
        {"", "", "", "", 0, ""},
    };
    for (const auto& c : cases) {
        const SheetHead h = ReadSheetHead(c.sheet);
        EXPECT_EQ(h.title, c.title) << c.sheet;
        EXPECT_EQ(h.artist, c.artist) << c.sheet;
        EXPECT_EQ(h.key, c.key) << c.sheet;
        EXPECT_EQ(h.capo, c.capo) << c.sheet;
        EXPECT_EQ(h.body, c.body) << c.sheet;
    }
}

// The capo prints in the heading with the chords as played; as sounding the
// chords move up by it, with the transposition, and no capo is printed.
TEST(Capo, PrintedAsPlayedOrSounding) {
    TempDir dir;
    Song song = MakeSong("Ann", "River", "Capo 2\nKey: G\nG    C\nla   la\n");
    const struct {
        std::optional<int> own;
        bool sounding;
        int tr;
        const char* heading;
        const char* body;
    } cases[] = {
        {std::nullopt, false, 0, "{G,{ }Capo{ }2}", "\\Ch{G}{la}   \\Ch{C}{la}"},
        {3, false, 0, "{G,{ }Capo{ }3}", "\\Ch{G}{la}   \\Ch{C}{la}"},
        {std::nullopt, true, 0, "{A}", "\\Ch{A}{la}   \\Ch{D}{la}"},
        {std::nullopt, true, 1, "{Bb}", "\\Ch{Bb}{la}   \\Ch{Eb}{la}"},
    };
    for (const auto& c : cases) {
        BookSettings book = PlainBook();
        book.capoSounding = c.sounding;
        book.spelling = Spelling::Key;
        book.transposition = c.tr;
        song.capo = c.own;
        ASSERT_FALSE(ProcessSong(song, book, "river.tex"));
        const std::string tex = ReadFile("river.tex");
        EXPECT_NE(tex.find(std::string("{River}") + c.heading), std::string::npos)
            << tex << c.heading;
        EXPECT_NE(tex.find(c.body), std::string::npos) << tex;
        EXPECT_EQ(tex.find("Capo 2\n"), std::string::npos) << tex;
        EXPECT_EQ(tex.find("Key:"), std::string::npos) << tex;
    }
}

TEST(Capo, ProjectLinesAndChordPro) {
    Songbook book{PlainBook(), {MakeSong("Ann", "River", "G\nla")}};
    book.settings.capoSounding = true;
    book.songs[0].capo = 5;
    book.songs[0].transposition = 2;
    const std::string bytes = ProjectBytes(book);
    EXPECT_NE(bytes.find("\nCAPOCHORDS:sounding\nOPTIONS_END\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\nTRANSP:2\nCAPO:5\nTITLE:"), std::string::npos) << bytes;
    Songbook back;
    ASSERT_FALSE(LoadProjectBytes(bytes, back));
    EXPECT_EQ(back, book);
    for (const char* bad : {"CAPO:0", "CAPO:13", "CAPO:x"}) {
        std::string wrong = bytes;
        wrong.replace(wrong.find("CAPO:5"), 6, bad);
        Songbook none;
        EXPECT_TRUE(LoadProjectBytes(wrong, none)) << bad;
    }

    // ChordPro: {capo} read and written; the chords as played.
    const ImportedSongs got = ImportSongText(L"{title: River}\n{capo: 3}\n[G]la [C]la\n", "x");
    ASSERT_EQ(got.songs.size(), 1u);
    EXPECT_EQ(got.songs[0].capo, 3);
    Song played = got.songs[0];
    EXPECT_NE(ExportChordPro(played, PlainBook()).find("{capo: 3}\n"), std::string::npos);
}

// Exported chords are letters whatever the book reads, so that an import
// into a book of letters gives the same pitches; the key too.
TEST(Export, WritesLetterNames) {
    BookSettings german = PlainBook();
    german.notes = NoteNames::German;
    Song song = MakeSong("", "T", "B     H7\nla    la\n");
    song.header.key = "B";
    const std::string cho = ExportChordPro(song, german);
    EXPECT_NE(cho.find("{key: Bb}"), std::string::npos) << cho;
    EXPECT_NE(cho.find("[Bb]la    [B7]la"), std::string::npos) << cho;
    BookSettings solfege = PlainBook();
    solfege.notes = NoteNames::Solfege;
    EXPECT_NE(ExportChordPro(MakeSong("", "T", "LA-   Sib7\nla    la\n"), solfege)
                  .find("[Am]la    [Bb7]la"),
              std::string::npos);
}

// Marks of pasted chord lines print as typed: angle brackets, a repeat
// count in words (no "b" read as a flat), a count in Cyrillic.
TEST(PastedSheets, MarksPrintAsTyped) {
    TempDir dir;
    WriteFile("s.txt",
              "<Em>   <Am>   (bis)\nla     la\nF#m | C#m > 4 \xD1\x80\xD0\xB0\xD0\xB7\xD0\xB0\n");
    const CliRun r = RunCli("song s.txt s.tex --layout --chord-lines --extended-chords");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string tex = ReadFile("s.tex");
    for (const char* printed :
         {"\\Ch{\\textless{}Em\\textgreater{}}{la}", "\\Ch{{(bis)}}{}", "\\Ch{\\textgreater{}}{}",
          "\\Ch{{\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB0}}{}"})
        EXPECT_NE(tex.find(printed), std::string::npos) << printed << "\n" << tex;
}

}  // namespace

namespace {

// A song may read its sheet in note names of its own; one whose chord
// lines another notation would read says so.
TEST(SongNoteNames, OwnNotesAndTheHintForLinesReadAsLyrics) {
    TempDir dir;
    Song song = MakeSong("Ann", "Oczy", "Em    H7\nla    la\n");
    BookSettings book = PlainBook();
    std::vector<std::string> leftOut;
    ASSERT_FALSE(ProcessSong(song, book, "a.tex", nullptr, &leftOut));
    EXPECT_EQ(ReadFile("a.tex").find("\\Ch{H7}"), std::string::npos);
    bool hinted = false;
    for (const std::string& m : leftOut)
        hinted = hinted || m == "Oczy: 1 chord line is read as lyrics; the note names german (or "
                                "auto) would read it";
    EXPECT_TRUE(hinted) << ::testing::PrintToString(leftOut);
    song.notes = NoteNames::German;
    leftOut.clear();
    ASSERT_FALSE(ProcessSong(song, book, "a.tex", nullptr, &leftOut));
    EXPECT_NE(ReadFile("a.tex").find("\\Ch{H7}"), std::string::npos);
    EXPECT_TRUE(leftOut.empty()) << ::testing::PrintToString(leftOut);
    // The song's line stands after its capo.
    song.capo = 2;
    const std::string bytes = ProjectBytes(Songbook{book, {song}});
    EXPECT_NE(bytes.find("\nCAPO:2\nNOTES:german\nTITLE:"), std::string::npos) << bytes;
    Songbook back;
    ASSERT_FALSE(LoadProjectBytes(bytes, back));
    EXPECT_EQ(back.songs.at(0).notes, NoteNames::German);

    // "Print chords in" of the song wins over the book's, and is kept.
    song.printNotes = PrintNotes::Numbers;
    book.printNotes = PrintNotes::Solfege;
    ASSERT_FALSE(ProcessSong(song, book, "a.tex"));
    EXPECT_NE(ReadFile("a.tex").find("\\Ch{6m}"), std::string::npos) << ReadFile("a.tex");
    const std::string own = ProjectBytes(Songbook{book, {song}});
    EXPECT_NE(own.find("\nNOTES:german\nPRINTNOTES:numbers\nTITLE:"), std::string::npos) << own;
    ASSERT_FALSE(LoadProjectBytes(own, back));
    EXPECT_EQ(back.songs.at(0).printNotes, PrintNotes::Numbers);
}

}  // namespace

namespace {

// The pasted sheets of the examples, imported into a new songbook and built
// with its settings alone: each song gets its heading, and its body holds
// its chords, labels and lyrics but no heading line.
TEST(PastedSheets, ExamplesBuildAsWritten) {
    TempDir dir;
    const std::string from = std::string(CANTOREL_EXAMPLES) + "/pasted/";
    const char* const sheets[] = {"polish-h", "spanish-cejilla", "russian-labels",
                                  "italian-solfege"};
    std::string files;
    for (const char* s : sheets) {
        WriteFile(std::string(s) + ".txt", ReadFile(from + s + ".txt"));
        files += std::string(" ") + s + ".txt";
    }
    CliRun r = RunCli("import book.ctp" + files);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli("build book.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const struct {
        const char* file;
        std::vector<std::string> printed;
    } songs[] = {
        {"Kapela z podwórka - Nad rzeką.tex",
         {"}{Em,{ }Capo{ }2}{}{Kapela z podw", "\\Ch{H7}", "{(bis)}", "1 zwrotka",
          "Ref:", "Druga zwrotka bez akord"}},
        {"Los del Muelle - Camino del puerto.tex",
         {"{Camino del puerto}{Am,{ }Capo{ }1}", "Intro", "\\Ch{E7}", "Estribillo"}},
        {"Дворовый ансамбль - russian-labels.tex", {"{Am}", "Вступление:", "\\Ch{Dm}", "Припев:"}},
        {"Gruppo del lungomare - Sera al porto.tex",
         {"{Sera al porto}{Re,{ }Capo{ }2}", "\\Ch{SI-}", "\\Ch{MI-7}", "Rit."}},
    };
    for (const auto& s : songs) {
        const std::string tex = ReadFile(s.file);
        ASSERT_FALSE(tex.empty()) << s.file;
        for (const std::string& p : s.printed)
            EXPECT_NE(tex.find(p), std::string::npos) << s.file << ": " << p << "\n" << tex;
        for (const char* heading :
             {"Title", "Titolo", "Artist", "Key:", "Cejilla", "Capotasto", "Тональность", "---"})
            EXPECT_EQ(tex.find(heading), std::string::npos) << s.file << ": " << heading;
    }
}

}  // namespace

namespace {

// A byte-order mark and lone CR line ends are read as an import reads them.
TEST(PastedSheets, ByteOrderMarkAndLoneCarriageReturns) {
    TempDir dir;
    WriteFile("plain.txt", "  Am    C\nla la  luna\n");
    WriteFile("marked.txt", "\xEF\xBB\xBF  Am    C\rla la  luna\r");
    for (const char* layout : {"", " --layout"}) {
        ASSERT_EQ(RunCli(std::string("song plain.txt plain.tex") + layout).status, 0);
        ASSERT_EQ(RunCli(std::string("song marked.txt marked.tex") + layout).status, 0);
        EXPECT_EQ(ReadFile("marked.tex"), ReadFile("plain.tex")) << layout;
        EXPECT_NE(ReadFile("plain.tex").find("\\Ch{Am}"), std::string::npos) << layout;
    }
    // A "#" that no chord takes is never dropped: its line prints as typed.
    WriteFile("sharp.txt", "Am#   C7#   A##  G\nla    la    la   la\n");
    for (const char* layout : {"", " --layout"}) {
        ASSERT_EQ(RunCli(std::string("song sharp.txt sharp.tex --text-lines") + layout).status, 0);
        EXPECT_NE(ReadFile("sharp.tex").find("Am\\#   C7\\#   A\\#\\#  G"), std::string::npos)
            << layout << ReadFile("sharp.tex");
    }
}

}  // namespace

// `cantorel-cli build` end to end: project file in, song files, master
// document and (with the real pdflatex) the PDF out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "Books.h"
#include "TempDir.h"
#include "Utilities/project.h"
#include "Text/text.h"

namespace {

bool HasPdflatex() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

std::string PdfText(const std::string& pdf) {
    const std::string cmd = "pdftotext '" + pdf + "' pdf.txt";
    if (std::system(cmd.c_str()) != 0) return "";
    return ReadFile("pdf.txt");
}

void WriteBook(const std::string& path, const std::string& name, bool figures,
               const std::vector<Song>& songs) {
    WriteFile(path, ProjectBytes(BookOf(Book(name, figures), songs)));
}

const char* const kDictionary =
    "\"\" M maj | 1 3 5\nm min | 1 3b 5\n7 | 1 3 5 7b\nm7 | 1 3b 5 7b\n";

}  // namespace

// A name with a blank reaches pdflatex as one argument.
TEST(CliBuild, PlainBookMakesAPdfWithTitlesLyricsAndChords) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteBook("plain.ctp", "my book.tex", 0,
              {MakeSong("Anon", "Morning Hymn", "Am      G7\nsing softly now"),
               MakeSong("Bea", "Evening Song", "C        Dm\nlanterns glowing")});
    CliRun r = RunCli("build plain.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "started generation of songbook: my book.tex...\n"
        "[1/2] generating song: \"Anon - Morning Hymn.tex\"...\nDone\n"
        "[2/2] generating song: \"Bea - Evening Song.tex\"...\nDone\n"
        "executing pdflatex on my book.tex...\n"
        "pdflatex -interaction=nonstopmode \"-output-directory=my book.run\" \"my book.tex\"\n"
        "\n\n");
    const std::string text = PdfText("my book.pdf");
    for (const char* expected :
         {"Morning Hymn", "Evening Song", "sing softly now", "lanterns glowing", "Am", "G7", "Dm"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

TEST(CliBuild, FiguresBookWithASharpChordMakesAPdf) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteFile("chords.txt", kDictionary);
    // The songbook leaves figures off; the song's own value turns them on.
    WriteBook("figures.ctp", "songbook.tex", 0,
              {MakeSong("Cat", "C# Blues", "F#m     C#7\nriver running\n", 1)});
    CliRun r = RunCli("build figures.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(ReadFile("songbook.tex").find("\\usepackage{gchords}"), std::string::npos);
    EXPECT_NE(ReadFile("Cat - C_ Blues.tex").find("{F\\#m}"), std::string::npos);
    const std::string text = PdfText("songbook.pdf");
    for (const char* expected : {"C# Blues", "river", "running", "F#m", "C#7"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

TEST(CliBuild, FormatErrorBuildsNothing) {
    TempDir tmp;
    WriteFile("bad.ctp",
              "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:1\nONLYW:0\nNAME:songbook.tex\n"
              "TRANSPOSE:0\nOPTIONS_END\n");
    CliRun r = RunCli("build bad.ctp");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Format error"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 7"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists("songbook.tex"));

    EXPECT_EQ(RunCli("build missing.ctp").status, 1);
    EXPECT_EQ(RunCli("build").status, 2);
}

// --no-pdf stops before pdflatex; without it, a pdflatex that cannot be
// found makes the build fail with the reason.
TEST(CliBuild, NoPdfStopsBeforePdflatexAndAMissingPdflatexFails) {
    TempDir tmp;
    WriteBook("book.ctp", "book.tex", 0, {MakeSong("A", "T", "C\nla")});
    CliRun r = RunCli("build book.ctp --no-pdf", "PATH=/nonexistent ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "started generation of songbook: book.tex...\n"
              "[1/1] generating song: \"A - T.tex\"...\nDone\n");
    EXPECT_EQ(ReadFile("book.tex"),
              "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n\\begin{document}\n\n"
              "\\input{\"A - T.tex\"}\n\n\\end{document}");

    r = RunCli("build book.ctp", "PATH=/nonexistent ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("pdflatex -interaction=nonstopmode -output-directory=book.run book.tex\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("not made cleanly"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists("book.pdf"));
}

// The example songbook builds as it is shipped.
TEST(CliBuild, ExampleSongbookBuilds) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    const std::string examples = CANTOREL_EXAMPLES;
    WriteFile("demo.ctp", ReadFile(examples + "/demo.ctp"));
    WriteFile("chords.txt", ReadFile(examples + "/chords.txt"));
    CliRun r = RunCli("build demo.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string text = PdfText("demo-songbook.pdf");
    for (const char* expected : {"Amazing Grace", "Riverside Blues", "Sotto i tetti", "Bm", "C#m7",
                                 "Do not hasten to bid me adieu"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

// A songbook name that would replace the project, the dictionary or a
// scratch file is refused from outside too, with the folder left byte for
// byte as it was (also when the project is named by another path).
TEST(CliBuild, RefusedMasterNameLeavesTheFolderAsItWas) {
    TempDir tmp;
    WriteFile("chords.txt", kDictionary);
    const std::vector<Song> songs{MakeSong("A", "T", "C\nla")};
    const struct {
        const char* name;
        const char* project;
    } cases[] = {
        {"book.ctp", "book.ctp"}, {"book.ctp", "./book.ctp"}, {"chords.txt", "book.ctp"},
        {"log.txt", "book.ctp"},  {"A - T.tex", "book.ctp"},
    };
    for (const auto& c : cases) {
        WriteBook("book.ctp", c.name, 0, songs);
        std::remove("cli.out");
        std::remove("cli.err");
        const auto before = FolderContents();
        const CliRun r = RunCli(std::string("build ") + c.project);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(std::string("\"") + c.name + "\""), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        auto after = FolderContents();
        after.erase("cli.out");
        after.erase("cli.err");
        EXPECT_TRUE(after == before) << c.name << " changed the folder";
    }
}

// Names that TeX could not open before (two blanks, a leading blank, an
// empty author and title, a name over the file system's limit) make a
// clean PDF with every song in it.
TEST(CliBuild, OddTitlesMakeSongFilesThatTexOpens) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    std::string longTitle;
    for (int i = 0; i < 150; ++i) longTitle += std::string("à");  // 300 bytes
    WriteBook("odd.ctp", "odd.tex", 0,
              {MakeSong("The  Band", "Hey  Jude", "C\nfirstsong"),
               MakeSong(" Anon", " Leading", "C\nsecondsong"), MakeSong("", "", "C\nthirdsong"),
               MakeSong("Anon", longTitle, "C\nfourthsong"),
               MakeSong("Anon", longTitle, "C\nfifthsong")});
    const CliRun r = RunCli("build odd.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* file : {"The Band - Hey Jude.tex", "Anon - Leading.tex", "_ - _.tex"})
        EXPECT_TRUE(FileExists(file)) << file;
    const std::string cut = "Anon - " + longTitle.substr(0, 192);
    EXPECT_TRUE(FileExists(cut + ".tex"));
    EXPECT_TRUE(FileExists(cut + " (2).tex"));
    const std::string text = PdfText("odd.pdf");
    for (const char* lyric : {"firstsong", "secondsong", "thirdsong", "fourthsong", "fifthsong"})
        EXPECT_NE(text.find(lyric), std::string::npos) << lyric << " in:\n" << text;
}

TEST(CliBuild, FiveThousandSongsOfOneNameEachGetTheirFile) {
    TempDir tmp;
    std::vector<Song> songs;
    for (int k = 1; k <= 5000; ++k) songs.push_back(MakeSong("A", "T", Fmt("C\nsong%d", k)));
    WriteBook("many.ctp", "many.tex", 0, songs);
    const CliRun r = RunCli("build many.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile("A - T.tex").find("{song1}"), std::string::npos);
    EXPECT_NE(ReadFile("A - T (2).tex").find("{song2}"), std::string::npos);
    EXPECT_NE(ReadFile("A - T (5000).tex").find("{song5000}"), std::string::npos);
    const std::string master = ReadFile("many.tex");
    EXPECT_NE(master.find("\\input{\"A - T (4999).tex\"}\n\n\\input{\"A - T (5000).tex\"}\n\n"
                          "\\end{document}"),
              std::string::npos);
}

// Limits set in a child shell: a file-size limit makes the write fail and be
// reported, and running out of memory ends the run with a message; neither
// leaves the folder locked.
TEST(CliLimits, FileSizeAndMemoryLimitsAreReported) {
    TempDir tmp;
    std::vector<Song> forty;
    for (int k = 1; k <= 40; ++k) forty.push_back(MakeSong("Anon", Fmt("Song %d", k), "C\nla"));
    WriteBook("forty.ctp", "book.tex", 0, forty);
    std::string sheet;
    while (sheet.size() < 6000) sheet += "Am      C       G\nla la la la la la la la\n";
    WriteFile("sheet.txt", sheet);
    // 30 MB of chord sheet, as a project song and as a sheet.
    std::string huge;
    huge.reserve(30u << 20);
    while (huge.size() < (30u << 20)) huge += sheet;
    WriteFile("huge.txt", huge);
    WriteBook("huge.ctp", "huge.tex", 0, {MakeSong("A", "T", std::string(huge.c_str()))});
    huge.clear();
    huge.shrink_to_fit();

    const struct {
        const char* limit;
        const char* args;
        const char* said;
    } cases[] = {
        // The master document outgrows the limit (each song file is small).
        {"ulimit -f 1", "build forty.ctp --no-pdf",
         "cantorel-cli: Cannot write the master document \"book.tex\": File too large\n"},
        // The song file outgrows it (the sheet does not).
        {"ulimit -f 7", "song sheet.txt sheet.tex --figures", "File too large\n"},
        {"ulimit -v 120000", "build huge.ctp --no-pdf", "cantorel-cli: out of memory\n"},
        {"ulimit -v 80000", "song huge.txt huge.tex", "cantorel-cli: out of memory\n"},
    };
    for (const auto& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves far more address space than such a limit.
        if (std::string(c.limit).rfind("ulimit -v", 0) == 0) continue;
#endif
        const std::string cmd = std::string("bash -c '") + c.limit + "; exec \"$0\" \"$@\"' '" +
                                CANTOREL_CLI + "' " + c.args + " >lim.out 2>lim.err";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << c.limit << " " << c.args;
        const std::string err = ReadFile("lim.err"), said = c.said;
        EXPECT_TRUE(err.size() >= said.size() &&
                    err.compare(err.size() - said.size(), said.size(), said) == 0)
            << c.limit << " " << c.args << ": " << err;
        EXPECT_FALSE(FileExists(".cantorel.lock"));
    }
}

// Figure mode without a dictionary: said on standard error (once per build),
// and the songs are still written, with empty diagrams.
TEST(CliBuild, MissingDictionaryInFigureModeIsSaid) {
    TempDir tmp;
    WriteBook("fig.ctp", "fig.tex", 1,
              {MakeSong("A", "One", "Am\nla"), MakeSong("A", "Two", "G\nla")});
    WriteFile("sheet.txt", "Am\nla\n");
    const std::string warning =
        "Warning: the chord dictionary \"chords.txt\" is missing; the chord diagrams are left "
        "empty.\n";
    CliRun r = RunCli("build fig.ctp --no-pdf");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, warning);
    EXPECT_NE(r.out.find("\"A - One.tex\"...\n" + warning + "Done\n"), std::string::npos) << r.out;
    EXPECT_TRUE(FileExists("A - Two.tex"));

    r = RunCli("song sheet.txt sheet.tex --figures");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "cantorel-cli: " + warning);
    EXPECT_NE(ReadFile("sheet.tex").find("\\chord{t}"), std::string::npos);
    EXPECT_EQ(RunCli("song sheet.txt sheet.tex").err, "");  // no figures, no dictionary needed
}

// The example songbooks of other note names build as shipped: the Italian
// song in solfège, as typed and a tone up, and the German songs with "H"
// and "B" (B flat), one of them transposed.
TEST(CliBuild, NoteNamesExampleSongbooksBuild) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    const std::string examples = CANTOREL_EXAMPLES;
    for (const char* file : {"solfege.ctp", "deutsch.ctp", "chords.txt"})
        WriteFile(file, ReadFile(examples + "/" + file));
    for (const char* book : {"solfege", "deutsch"}) {
        CliRun r = RunCli(std::string("build ") + book + ".ctp");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "") << book;  // nothing left out, every diagram found
    }
    const std::string it = ReadFile("Cantorel - Sera sul lago.tex");
    for (const char* chord : {"\\Ch{LA-}{Scende}", "\\Ch{SIb}{la}", "\\Ch{FA7M}{l'onda}",
                              "\\Ch{Mi7(x2)}{mano.}", "\\Ch{Do}{Mi}"})
        EXPECT_NE(it.find(chord), std::string::npos) << chord << " in:\n" << it;
    const std::string up = ReadFile("Cantorel - Sera sul lago (un tono sopra).tex");
    for (const char* chord : {"{SI-}}", "{DO}}", "{SOL7M}}", "{Fa\\#7(x2)}}", "{Re}}"})
        EXPECT_NE(up.find(chord), std::string::npos) << chord << " in:\n" << up;
    const std::string inB = ReadFile("Matthias Claudius - Der Mond ist aufgegangen (in B).tex");
    for (const char* chord : {"{B}}", "{Dm}}", "{D7}}", "{F7}}"})
        EXPECT_NE(inB.find(chord), std::string::npos) << chord << " in:\n" << inB;
    const std::string text = PdfText("solfege.pdf") + PdfText("deutsch.pdf");
    for (const char* expected : {"FA7M", "Sera sul lago", "la la la la", "Hm", "Tireliern"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

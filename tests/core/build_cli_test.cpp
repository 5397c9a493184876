// `cantorel-cli build` end to end: project file in, song files, master
// document and (with the real pdflatex) the PDF out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "Books.h"
#include "TempDir.h"
#include "Utilities/project.h"
#include "Utilities/utils.h"

namespace {

bool HasPdflatex() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

std::string PdfText(const std::string& pdf) {
    const std::string cmd = "pdftotext '" + pdf + "' pdf.txt";
    if (std::system(cmd.c_str()) != 0) return "";
    return ReadFile("pdf.txt");
}

void WriteBook(const std::string& path, const wxString& name, int ch, const SongList& songs) {
    WriteFile(path, ProjectBytes(Book(name, ch), songs));
}

const char* const kDictionary =
    "\"\" M maj | 1 3 5\nm min | 1 3b 5\n7 | 1 3 5 7b\nm7 | 1 3b 5 7b\n";

}  // namespace

// A name with a blank reaches pdflatex as one argument.
TEST(CliBuild, PlainBookMakesAPdfWithTitlesLyricsAndChords) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteBook("plain.ctp", wxT("my book.tex"), 0,
              {MakeSong(wxT("Anon"), wxT("Morning Hymn"), wxT("Am      G7\nsing softly now")),
               MakeSong(wxT("Bea"), wxT("Evening Song"), wxT("C        Dm\nlanterns glowing"))});
    CliRun r = RunCli("build plain.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "started generation of songbook: my book.tex...\n"
              "[1/2] generating song: \"Anon - Morning Hymn.tex\"...\nDone\n"
              "[2/2] generating song: \"Bea - Evening Song.tex\"...\nDone\n"
              "executing pdflatex on my book.tex...\n"
              "pdflatex -interaction=nonstopmode \"my book.tex\"\n\n\n");
    const std::string text = PdfText("my book.pdf");
    for (const char* expected : {"Morning Hymn", "Evening Song", "sing softly now",
                                 "lanterns glowing", "Am", "G7", "Dm"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

TEST(CliBuild, FiguresBookWithASharpChordMakesAPdf) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteFile("chords.txt", kDictionary);
    // The songbook leaves figures off; the song's own value turns them on.
    WriteBook("figures.ctp", wxT("songbook.tex"), 0,
              {MakeSong(wxT("Cat"), wxT("C# Blues"), wxT("F#m     C#7\nriver running\n"), 1)});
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
    EXPECT_NE(r.err.find("Format errror"), std::string::npos) << r.err;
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
    WriteBook("book.ctp", wxT("book.tex"), 0, {MakeSong(wxT("A"), wxT("T"), wxT("C\nla"))});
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
    EXPECT_NE(r.out.find("pdflatex -interaction=nonstopmode book.tex\n"), std::string::npos);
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
    for (const char* expected : {"Amazing Grace", "Riverside Blues", "Sotto i tetti", "Bm",
                                 "C#m7", "Do not hasten to bid me adieu"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

// What the printed songbook shows: every character of the lyrics and the
// header fields as typed, slash chords, and song files that cannot program
// LaTeX. Built with the real pdflatex and read back with pdftotext.
#include <gtest/gtest.h>
#include "Text/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utf8proc.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Text/text.h"

namespace {

bool HasPdflatex() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

// The text of a PDF in NFC: pdftotext gives accented letters built from a
// letter and an accent (an "i" from a dotless one) as two characters.
std::string PdfText(const std::string& pdf) {
    const std::string cmd = "pdftotext -enc UTF-8 '" + pdf + "' pdf.txt";
    if (std::system(cmd.c_str()) != 0) return "";
    std::string text = ReadFile("pdf.txt");
    for (size_t at; (at = text.find("\xC4\xB1\xCC")) != std::string::npos;)
        text.replace(at, 2, "i");
    utf8proc_uint8_t* nfc = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    if (!nfc) return text;
    std::string out(reinterpret_cast<const char*>(nfc));
    std::free(nfc);
    return out;
}

// The output of a command, or "" when it fails.
std::string Output(const std::string& cmd) {
    if (std::system((cmd + " > cmd.out 2>&1").c_str()) != 0) return "";
    return ReadFile("cmd.out");
}

// The fonts of a PDF that are bitmaps (Type 3): text in them prints soft and
// cannot be searched or copied.
std::string BitmapFonts(const std::string& pdf) {
    const std::string list = Output("pdffonts '" + pdf + "'");
    if (list.empty()) return "pdffonts failed";
    std::string bitmaps;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        const std::string line = list.substr(at, end - at);
        if (line.find("Type 3") != std::string::npos) bitmaps += line + "\n";
        at = end + 1;
    }
    return bitmaps;
}

// The page size of the first page in points, as pdfinfo gives it.
std::string PageSize(const std::string& pdf) {
    const std::string info = Output("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Page size:");
    if (at == std::string::npos) return info;
    const size_t from = info.find_first_not_of(' ', at + 10);
    return info.substr(from, info.find(" pts", from) - from);
}

// The TeX error lines ("! ...") of a log.
std::string ErrorLines(const std::string& log) {
    std::string errors;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        if (log.compare(at, 2, "! ") == 0) errors += log.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return errors;
}

// Every character of U+00A0..U+017F that the book prints (all but the few
// that no font encoding of the master document has), as UTF-8 words of ten.
std::string Latin1AndExtendedA() {
    const std::u32string missing = U"\u0126\u0127\u0138\u013F\u0140\u0149\u0166\u0167\u017F";
    std::string out;
    int n = 0;
    for (char32_t c = 0xA1; c <= 0x17F; ++c) {
        if (missing.find(c) != std::u32string::npos || c == 0xAD) continue;
        AppendUtf8(out, c);
        if (++n % 10 == 0) out += ' ';
    }
    return out;
}

const char* const kDictionary =
    "\"\" M maj | 1 3 5\nm min | 1 3b 5\n7 | 1 3 5 7b\nm7 | 1 3b 5 7b\n";

std::vector<Song> PrintSongs() {
    auto specials = MakeSong("Simon & Garfunkel", "100% Love {#1} $5 ~ ^_^ \\o/",
                             std::string("Am         D/F#   G/B\n"
                                         "«ciao» città, perché? 50% & more\n"
                                         "Bb/Ab     C#m7/G#\n"
                                         "“quotes” ‘single’ – dash — long… €5 ™\n"
                                         "E\n"
                                         "a_b c#d {x} $y$ ~z ^w \\v <u> |t|\n"));
    specials.header.key = std::string("D\\#m / Ré ~^_{}$&%\\<>| «x»");
    specials.header.copyright = std::string("© 2026 Ærø <ß> | \\&");
    specials.header.scriptures = std::string("Ps 1,2 – «è» ~");
    specials.header.licensing = std::string("CC–BY ½ ¿sí? 10%");
    auto letters = MakeSong("Anon", "Letters", std::string("C\n" + Latin1AndExtendedA() + "\n"));
    // The ASCII underscore, caret and tilde, not a rule or an accent.
    auto ascii = MakeSong("x^2", "Rock_n_Roll", "G\nla Rock_n_Roll x^2 ~ 5 min\n");
    ascii.header.copyright = "~ 5 min";
    ascii.header.key = "G_^~";
    // Pairs that TeX would join into a dash, double quotes or an inverted mark.
    auto joined = MakeSong("a--b", "``Quoted''",
                           "                         C\nsay a--b --- ``q'' !` ?` now\n");
    joined.header.copyright = "1--2 !`x";
    return {specials, letters, ascii, joined};
}

class PrintTest : public ::testing::TestWithParam<int> {
protected:
    TempDir tmp;
};

// Plain and figure mode: the log has no error and the text comes out whole.
TEST_P(PrintTest, EveryLyricAndHeaderCharacterPrints) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    const int ch = GetParam();
    WriteFile("chords.txt", kDictionary);
    WriteFile("book.ctp", ProjectBytes(BookOf(Book("book.tex", ch), PrintSongs())));
    CliRun r = RunCli("build book.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(ErrorLines(ReadFile("book.log")), "");
    const std::string text = PdfText("book.pdf");
    for (const char* expected :
         // In figure mode a diagram stands between a word's head and the
         // word, so the checks start at the word.
         {"ciao»", "città,", "perché?", "50%", "& more", "Simon & Garfunkel", "100% Love {#1} $5",
          "quotes”", "single’", "– dash — long", "€5", "™", "c#d", "{x}", "$y$", "<u>", "|t|",
          "D#m / Ré ", "© 2026 Ærø <ß> | &", "Ps 1,2 – «è»", "CC–BY ½ ¿sí? 10%", "Am", "G/B",
          "~z ^w", "$5 ~ ^_^ \\o/", "Ré ~^_", "Rock_n_Roll x^2 ~ 5 min", "Rock_n_Roll", "x^2",
          "~ 5 min", "G_^~",
          // A diagram stands before the whole word, marks and all.
          "«ciao»", "a_b",
          // Each character of the pairs TeX would join, as a single one prints.
          "say a--b --- ‘‘q’’ !‘ ?‘ now", "a--b", "‘‘Quoted’’", "1--2 !‘x"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
    // pdftotext spells some letters of the old encoding its own way ("Ł" as
    // "L" and a stroke); the Latin-1 letters come back as they are.
    for (const char* expected : {"ÀÁÂÃÄÅÆÇÈÉ", "ÔÕÖ×ØÙÚÛÜÝ", "üýþÿĀāĂăĄą"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
    EXPECT_EQ(BitmapFonts("book.pdf"), "");
}

INSTANTIATE_TEST_SUITE_P(PlainAndFigures, PrintTest, ::testing::Values(0, 1));

// The example songbooks print in vector fonts only; the second has an
// index and A4 pages.
TEST(PrintExample, ExampleSongbooksHaveNoBitmapFonts) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    const std::string examples = CANTOREL_EXAMPLES;
    for (const char* file : {"demo.ctp", "demo-a4-index.ctp", "chords.txt"})
        WriteFile(file, ReadFile(examples + "/" + file));
    for (const char* book : {"demo", "demo-a4-index"}) {
        CliRun r = RunCli(std::string("build ") + book + ".ctp");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    EXPECT_EQ(BitmapFonts("demo-songbook.pdf"), "");
    EXPECT_EQ(BitmapFonts("demo-a4-index.pdf"), "");
    EXPECT_EQ(PageSize("demo-a4-index.pdf"), "595.276 x 841.89");
    const std::string text = PdfText("demo-a4-index.pdf");
    EXPECT_NE(text.find("Index of titles"), std::string::npos) << text;
}

// Index on, on A4 and A5: the last pages list the titles in order, ignoring
// case and accents, each with its number; then the authors.
TEST(PrintBookSwitches, IndexAndPaperSize) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    const std::vector<Song> songs = {
        MakeSong("Zoe", "zither", "C\nla"),
        MakeSong("Al", std::string("\xC3\x89toile"), "C\nla"),
        MakeSong("Zoe", "Apple", "C\nla"),
        MakeSong("Al", "apple", "C\nla"),
        MakeSong("Al", "Rock_n_Roll", "C\nla"),
        MakeSong("Bo", "etoile", "C\nla"),
    };
    const struct {
        Paper paper;
        const char* size;
    } papers[] = {{Paper::A4, "595.276 x 841.89"}, {Paper::A5, "419.528 x 595.276"}};
    for (const auto& p : papers) {
        BookSettings book = Book("book.tex");
        book.index = true;
        book.paper = p.paper;
        WriteFile("book.ctp", ProjectBytes(BookOf(book, songs)));
        CliRun r = RunCli("build book.ctp");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(PageSize("book.pdf"), p.size);
        EXPECT_EQ(BitmapFonts("book.pdf"), "");
        // Line by line as a PDF reader gives the text: each title with its
        // author, leaders and number on one line; each author on a line of
        // its own, then their titles.
        const std::string text = PdfText("book.pdf");
        const size_t index = text.find("Index of titles");
        ASSERT_NE(index, std::string::npos) << text;
        std::vector<std::string> lines;
        for (size_t at = index; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            if (end > at) lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        const std::vector<std::pair<std::string, std::string>> expected = {{"Index of titles", ""},
                                                                           {"Apple Zoe", " 3"},
                                                                           {"apple Al", " 4"},
                                                                           {"etoile Bo", " 6"},
                                                                           {"Étoile Al", " 2"},
                                                                           {"Rock_n_Roll Al", " 5"},
                                                                           {"zither Zoe", " 1"},
                                                                           {"Index of authors", ""},
                                                                           {"Al", ""},
                                                                           {"apple", " 4"},
                                                                           {"Étoile", " 2"},
                                                                           {"Rock_n_Roll", " 5"},
                                                                           {"Bo", ""},
                                                                           {"etoile", " 6"},
                                                                           {"Zoe", ""},
                                                                           {"Apple", " 3"},
                                                                           {"zither", " 1"}};
        size_t next = 0;
        for (const auto& e : expected) {
            while (next < lines.size() && lines[next].rfind(e.first, 0) != 0) ++next;
            ASSERT_LT(next, lines.size()) << e.first << " in order in:\n" << text.substr(index);
            const std::string& line = lines[next++];
            if (e.second.empty())
                EXPECT_EQ(line, e.first);
            else
                EXPECT_EQ(line.substr(line.size() - e.second.size()), e.second) << line;
        }
    }
}

// A script that pdflatex cannot print makes the book a lualatex one, which
// prints it; a character that no font has is said, and the rest prints.
TEST(PrintOtherScripts, LualatexPrintsThemAndSaysWhatNoFontHas) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteFile("book.ctp",
              ProjectBytes(BookOf(
                  Book("book.tex", 0),
                  {MakeSong("Anon", "Greek", std::string("Am\nΚαλημέρα κόσμε 🎸 hello\n"))})));
    CliRun r = RunCli("build book.ctp");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("executing lualatex on book.tex..."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Not printed, no font has them: 🎸 (U+1F3B8)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("Not printed, no font has them: 🎸 (U+1F3B8)\n"), std::string::npos)
        << r.err;
    const std::string text = PdfText("book.pdf");
    for (const char* word : {"Καλημέρα", "κόσμε", "hello"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
}

// Header fields are text: what would be LaTeX commands prints as typed and
// reads, writes or runs nothing.
TEST(PrintHostileHeaders, HeaderCommandsPrintLiterally) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    auto song =
        MakeSong("\\immediate\\write18{touch pwned}", "\\input{/etc/hostname}", "Am\nla la\n");
    song.header.copyright = "\\openout5=book.ctp";
    song.header.licensing = "\\immediate\\openout5=written.txt\\immediate\\write5{x}";
    const std::string project = ProjectBytes(BookOf(Book("book.tex", 0), {song}));
    WriteFile("book.ctp", project);
    CliRun r = RunCli("build book.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string text = PdfText("book.pdf");
    for (const char* expected :
         {"\\input{/etc/hostname}", "\\openout5=book.ctp", "\\immediate\\write18{touch pwned}"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
    EXPECT_EQ(ReadFile("book.ctp"), project);
    EXPECT_FALSE(FileExists("pwned"));
    EXPECT_FALSE(FileExists("written.txt"));
}

// pdflatex itself runs restricted: a document may not read or write outside
// its folder nor run commands.
TEST(PrintHostileHeaders, PdflatexReadsAndWritesOnlyItsFolder) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    mkdir("work", 0755);
    ASSERT_EQ(chdir("work"), 0);
    WriteFile("../secret.txt", "classified\n");
    const char* const attacks[] = {
        "\\immediate\\write18{touch pwned}",
        "\\immediate\\openout5=../outside.txt \\immediate\\write5{x}\\immediate\\closeout5",
        "\\input{../secret.txt}",
    };
    for (const char* attack : attacks) {
        WriteFile("doc.tex", std::string("\\documentclass{book}\\begin{document}\n") + attack +
                                 "\nvisible\n\\end{document}\n");
        RunPdflatex("doc.tex", [](const std::string&) {});
        EXPECT_TRUE(FileExists("doc.log")) << attack;
        EXPECT_EQ(ReadFile("doc.log").find("classified"), std::string::npos) << attack;
        EXPECT_FALSE(FileExists("pwned")) << attack;
        EXPECT_FALSE(FileExists("../outside.txt")) << attack;
    }
    ASSERT_EQ(chdir(".."), 0);
}

}  // namespace

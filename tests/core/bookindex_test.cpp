// The book's index and paper: the order of the index, the index pages at the
// end of the master document, and the paper's lines at its head. What the
// PDF shows is checked in print_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "chords/latexwriter.h"
#include "Utilities/songbook.h"
#include "Text/text.h"

namespace {

// Where each of `texts` first stands in `doc`, from `from` on; npos when it
// is missing.
std::vector<size_t> Positions(const std::string& doc, const std::vector<std::string>& texts,
                              size_t from) {
    std::vector<size_t> at;
    for (const std::string& t : texts) at.push_back(doc.find(t, from));
    return at;
}

void ExpectInOrder(const std::string& doc, const std::vector<std::string>& texts, size_t from) {
    const std::vector<size_t> at = Positions(doc, texts, from);
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << texts[i] << " in:\n" << doc.substr(from);
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << texts[i - 1] << " before " << texts[i];
        }
    }
}

class BookIndex : public ::testing::Test {};

}  // namespace

// Case and accents are ignored; equal keys go by the text itself.
TEST(IndexOrder, IgnoresCaseAndAccentsThenTheText) {
    std::vector<std::string> titles = {"Zebra",
                                       "\xC3\xA9"
                                       "clair",
                                       "Eclair",
                                       "apple",
                                       "Apple",
                                       "\xC3\x84ngel",
                                       "angel",
                                       " Beta",
                                       "\xC3\x9F"
                                       "x",
                                       "ssa",
                                       "\xC3\x89TOILE",
                                       "etoile",
                                       ""};
    std::sort(titles.begin(), titles.end(), CollatesBefore);
    const std::vector<std::string> expected = {"",
                                               "angel",
                                               "\xC3\x84ngel",
                                               "Apple",
                                               "apple",
                                               " Beta",
                                               "Eclair",
                                               "\xC3\xA9"
                                               "clair",
                                               "etoile",
                                               "\xC3\x89TOILE",
                                               "ssa",
                                               "\xC3\x9F"
                                               "x",
                                               "Zebra"};
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(CollationKey("  \xC3\x80 la Cl\xC3\xA9 "), "a la cle");
}

// Titles with author, leaders and number; then each author with their titles.
TEST(IndexOrder, IndexPagesListTitlesThenAuthors) {
    const std::vector<IndexEntry> entries = {
        {"Zebra Song", "Bea", 1}, {"\xC3\xA9t\xC3\xA9", "Al", 2}, {"Amen & 50%", "Bea", 3},
        {"Echo", "", 4},          {"amen & 50%", "Al", 5},
    };
    const std::string pages = IndexPages(entries);
    const std::string authors = "\\section*{Index of authors}";
    ASSERT_NE(pages.find(authors), std::string::npos) << pages;
    EXPECT_EQ(pages.rfind("\\clearpage\n", 0), 0u);
    ExpectInOrder(
        pages,
        {"\\section*{Index of titles}",
         "Amen \\& 50\\%\\quad{\\itshape Bea}\\dotfill\\nobreak\\hspace{0.5em}3",
         "amen \\& 50\\%\\quad{\\itshape Al}\\dotfill\\nobreak\\hspace{0.5em}5",
         "Echo\\dotfill\\nobreak\\hspace{0.5em}4", "\xC3\xA9t\xC3\xA9\\quad{\\itshape Al}",
         "Zebra Song\\quad{\\itshape Bea}", authors, "{\\bfseries Al}",
         "amen \\& 50\\%\\dotfill\\nobreak\\hspace{0.5em}5", "\xC3\xA9t\xC3\xA9\\dotfill",
         "{\\bfseries Bea}", "Amen \\& 50\\%\\dotfill\\nobreak\\hspace{0.5em}3",
         "Zebra Song\\dotfill\\nobreak\\hspace{0.5em}1"},
        0);
    // Each author once; a song without one only among the titles.
    EXPECT_EQ(pages.find("{\\bfseries Al}", pages.find("{\\bfseries Al}") + 1), std::string::npos);
    EXPECT_EQ(pages.find("Echo", pages.find(authors)), std::string::npos);
    EXPECT_EQ(IndexPages({}), "");
}

// The index follows the last song, with the numbers the headings print and
// the header texts as they print; the rest of the document is unchanged.
TEST_F(BookIndex, MasterDocumentEndsWithTheIndex) {
    TempDir tmp;
    std::vector<Song> songs{MakeSong("Trad.", "Zebra", "C\nla"),
                            MakeSong("Anon", "Rock_n_Roll \\& more", "D\nla"),
                            MakeSong("Trad.", std::string("\xC3\xA9t\xC3\xA9"), "E\nla")};
    BookSettings book = Book("book.tex");
    book.index = true;
    const BuildResult r = WriteSongbook(BookOf(book, songs), [](const std::string&) {});
    ASSERT_TRUE(r.ok()) << r.message();
    const std::string doc = ReadFile("book.tex");
    const std::string body =
        "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n\\begin{document}\n\n"
        "\\input{\"Trad. - Zebra.tex\"}\n\n\\input{\"Anon - Rock_n_Roll __ more.tex\"}\n\n"
        "\\input{\"Trad. - \xC3\xA9t\xC3\xA9.tex\"}\n\n";
    ASSERT_EQ(doc.compare(0, body.size(), body), 0) << doc;
    const std::string rock =
        "Rock{\\fontencoding{T1}\\selectfont \\_}n{\\fontencoding{T1}"
        "\\selectfont \\_}Roll \\& more";
    EXPECT_EQ(doc.substr(body.size()), IndexPages({{"Zebra", "Trad.", 1},
                                                   {"Rock_n_Roll & more", "Anon", 2},
                                                   {"\xC3\xA9t\xC3\xA9", "Trad.", 3}}) +
                                           "\\end{document}");
    ExpectInOrder(
        doc,
        {"\xC3\xA9t\xC3\xA9\\quad",
         rock + "\\quad{\\itshape Anon}\\dotfill\\nobreak\\hspace{0.5em}2", "Zebra\\quad"},
        body.size());
}

// Letter is the master document as it always was; A4 and A5 give the
// package its option and the page its size, and keep the margins of the
// figure packages' geometry out, before those packages.
TEST(BookPaper, HeadOfEachPaper) {
    EXPECT_EQ(MasterHead(false), MasterHead(false, Paper::Letter));
    EXPECT_EQ(MasterHead(false),
              "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n\\begin{document}\n\n");
    const struct {
        Paper paper;
        const char* option;
        const char* width;
        const char* height;
    } papers[] = {{Paper::A4, "a4paper", "210mm", "297mm"},
                  {Paper::A5, "a5paper", "148mm", "210mm"}};
    for (const auto& p : papers) {
        for (bool figures : {false, true}) {
            const std::string size = std::string("\\setlength{\\paperwidth}{") + p.width +
                                     "}\\setlength{\\paperheight}{" + p.height +
                                     "}\\setlength{\\pdfpagewidth}{\\paperwidth}"
                                     "\\setlength{\\pdfpageheight}{\\paperheight}"
                                     "\\PassOptionsToPackage{pass}{geometry}\n";
            const std::string head = MasterHead(figures, p.paper);
            const std::string letter = MasterHead(figures);
            EXPECT_EQ(head, "\\documentclass{book}\n\\usepackage[chordbk," + std::string(p.option) +
                                "]{songbook}\n" + size +
                                letter.substr(letter.find("{songbook}\n") + 11))
                << p.option;
        }
    }
}

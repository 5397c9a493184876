/*
 * Tests the songbook builder from file naming to the PDF run: how song and master file names are
 * made safe and unique, which packages the master head loads, how a build writes the master
 * document and each song file while reporting progress lines, and how it ends on a failed song, a
 * refused master name or a stop flag. Build tests create a TempDir and then use bare file names.
 * The Lines helper records every progress line, so tests can compare them byte for byte. Tests
 * that need a real pdflatex skip themselves when it is not on PATH.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "Utilities/songbook.h"
#include "Text/text.h"
#include "chords/trace.h"

namespace {

// Collects the progress lines of a build.
struct Lines {
    // Every progress line, in the order the build reported it; tests compare it whole, by index or
    // through back().
    std::vector<std::string> all;
    // The callback captures this, so the Lines must outlive the build it is handed to.
    ProgressFn fn() {
        return [this](const std::string& l) { all.push_back(l); };
    }
    // Each line, the last included, gets a "\n", so an expected text always ends in a newline.
    std::string joined() const {
        std::string s;
        for (const auto& l : all) s += l + "\n";
        return s;
    }
};

// Asks the shell whether pdflatex is on PATH; exit status 0 means it was found.
bool HasPdflatex() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

// Has no setup of its own; it only groups the tests that write a songbook.
class SongbookBuild : public ::testing::Test {};

}  // namespace

// Each Next call both returns a name and records it, so row order matters: a later duplicate is
// numbered from the earlier rows, as "AC_DC"/"Back_in_ _black__" collides with the made-safe
// second row and becomes "(2)".
TEST(SongbookNames, SongFileNamesAreSafeAndUnique) {
    struct Case {
        const char* author;
        const char* title;
        const char* expected;
    };
    const Case cases[] = {
        {"Anon", "Song", "Anon - Song.tex"},
        {"AC/DC", "Back\\in: *black*?", "AC_DC - Back_in_ _black__.tex"},
        {"a\"b<c>d|e", "50% #1 {x} ~^&$", "a_b_c_d_e - 50_ _1 _x_ ____.tex"},
        {"..", "up", "_. - up.tex"},
        {"Tab\there", "bell\x07", "Tab_here - bell_.tex"},
        {"Città", "Perché – «sì»", "Città - Perché – «sì».tex"},
        // Equal names, also once made safe, are numbered in build order.
        {"Anon", "Song", "Anon - Song (2).tex"},
        {"Anon", "Song", "Anon - Song (3).tex"},
        {"AC_DC", "Back_in_ _black__", "AC_DC - Back_in_ _black__ (2).tex"},
        {"Anon", "Song (2)", "Anon - Song (2) (2).tex"},
        {"Anon", "Song", "Anon - Song (4).tex"},
        // The master document's name is reserved.
        {"My", "Book", "My - Book (2).tex"},
        // Blanks: TeX cannot open a name with two in a row or a leading one.
        {"The  Beatles", "Hey   Jude", "The Beatles - Hey Jude.tex"},
        {"  Anon", " Song  ", "Anon - Song (5).tex"},
        {"", "", "_ - _.tex"},
        {"   ", "x", "_ - x.tex"},
        {" .hidden", "t", "_hidden - t.tex"},
        {"A", "\t", "A - _.tex"},
    };
    // The name given to the constructor counts as taken, so "My"/"Book" is numbered "(2)".
    SongFileNames names("My - Book.tex");
    for (const Case& c : cases)
        EXPECT_EQ(names.Next(std::string(c.author), std::string(c.title)), c.expected)
            << c.author << " / " << c.title;
}

// Author plus title over 200 bytes are cut between two characters, before
// the number and ".tex", with no blank left at the cut.
TEST(SongbookNames, LongNamesAreCutAtACharacterBoundary) {
    // 100 two-byte characters, 200 bytes in all.
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += std::string("è");  // 2 bytes each
    struct Case {
        std::string author, title;
        std::string cut;
    } cases[] = {
        // 4 + 98 * 2 bytes: the 99th "è" would pass 200.
        {"A", accented + accented + accented, "A - " + accented.substr(0, 196)},
        // The cut falls after a blank, which goes too.
        {"B", std::string(195, 'x') + " yz more words", "B - " + std::string(195, 'x')},
    };
    // Has no reserved name. Each case is named twice, and the second name adds " (2)" after the
    // cut, so the cut applies to the base name only. In the second case, "B - " plus 195 x is 199
    // bytes; the blank after them would be byte 200 and is dropped.
    SongFileNames names;
    for (const Case& c : cases) {
        EXPECT_EQ(names.Next(c.author, c.title), c.cut + ".tex");
        EXPECT_EQ(names.Next(c.author, c.title), c.cut + " (2).tex");
    }
}

TEST(SongbookNames, MasterDocumentStaysInTheWorkingDirectory) {
    // Each name becomes a bare file name: slashes and backslashes become "_", as do a leading "-"
    // and a leading ".", while blanks, "#" and accented letters stay.
    const std::pair<const char*, const char*> cases[] = {
        {"songbook.tex", "songbook.tex"},
        {"my book.tex", "my book.tex"},
        {"../../etc/book.tex", "_._.._etc_book.tex"},
        {"/tmp/x.tex", "_tmp_x.tex"},
        {"a\\b.tex", "a_b.tex"},
        {"-draft.tex", "_draft.tex"},
        {"libro è #1.tex", "libro è #1.tex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MasterDocumentName(std::string(c.first)), c.second) << c.first;
    // Only the last extension is swapped, and a name with no dot simply gains ".log".
    EXPECT_EQ(PdfFileName("my book.tex"), "my book.pdf");
    EXPECT_EQ(LogFileName("my.book"), "my.log");
    EXPECT_EQ(LogFileName("plain"), "plain.log");
}

TEST(SongbookNames, FigurePackagesFollowTheSongbookOrAnySongsOwnValue) {
    struct Case {
        int book;
        std::vector<int> songs;  // -1, -2: the songbook decides
        bool figures;
    };
    // Figures are on when the book's value is 1 or any song's own value is 1. A song's own 0 does
    // not turn off a book's 1, and an empty list follows the book.
    const Case cases[] = {
        {0, {-1, 1, -1}, true}, {1, {0, 0}, true}, {0, {-1, 0, -1}, false},
        {0, {-2, 0}, false},    {1, {-2}, true},   {0, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<Song> songs;
        for (int ch : c.songs) {
            // -1 and -2 (a song of no settings of its own) follow the book.
            songs.push_back(
                MakeSong("A", "T", "C\nla", ch < 0 ? std::nullopt : std::optional<bool>(ch == 1)));
        }
        // BookOf pairs the book settings with the song list that the figure decision reads.
        EXPECT_EQ(UsesFigures(BookOf(Book("b.tex", c.book), songs)), c.figures)
            << "book ch " << c.book << ", " << c.songs.size() << " songs";
    }
    // Each distinct diagram is drawn once, into a box that its later uses copy.
    const std::string head = MasterHead(true);
    EXPECT_EQ(head.substr(0, head.find("\\makeatletter")),
              "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n\\usepackage{gchords}\n"
              "\\usepackage{geometry}\n\\usepackage{rotating}\n");
    // The head keeps the original \chord under the cantorel@chord name.
    EXPECT_NE(head.find("\\let\\cantorel@chord\\chord\n"), std::string::npos);
    EXPECT_EQ(head.substr(head.find("\\makeatother")),
              "\\makeatother\n\\def\\namefont{\\fontsize{10}{12}\\normalfont}\n\n"
              "\\begin{document}\n\n");
    // Without figures, none of the diagram-box macros appear.
    EXPECT_EQ(MasterHead(false).find("cantorel@"), std::string::npos);
}

TEST_F(SongbookBuild, TwoSongsGiveTheMasterDocumentAndProgressByteForByte) {
    TempDir tmp;
    // Neither song sets its own figure value and Book() is the default, so the master gets the
    // plain head.
    std::vector<Song> songs{MakeSong("Anon", "Song", "C G\nla la"), MakeSong("B", "T", "Am\nsole")};
    Lines lines;
    BuildResult r = WriteSongbook(BookOf(Book(), songs), lines.fn());
    ASSERT_TRUE(r.ok()) << r.message();
    // Each song is brought in with \input of its quoted name, since song names carry blanks. The
    // master ends at \end{document} with no newline after it.
    EXPECT_EQ(ReadFile("songbook.tex"),
              "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n\\begin{document}\n\n"
              "\\input{\"Anon - Song.tex\"}\n\n\\input{\"B - T.tex\"}\n\n\\end{document}");
    // Each song is announced as "[i/n]" before it is written and followed by "Done" once it is.
    EXPECT_EQ(lines.joined(),
              "started generation of songbook: songbook.tex...\n"
              "[1/2] generating song: \"Anon - Song.tex\"...\nDone\n"
              "[2/2] generating song: \"B - T.tex\"...\nDone\n");
    EXPECT_EQ(ReadFile("B - T.tex"),
              "\\begin{song}{T}{}{}{B}{}{}\n\n\\Ch{Am}{sole}\n\n\n\\end{song}");
    // input.txt holds the text of the last song written, with a newline added.
    EXPECT_EQ(ReadFile("input.txt"), "Am\nsole\n");
}

TEST_F(SongbookBuild, EmptyListWritesNothing) {
    TempDir tmp;
    Lines lines;
    // An empty list is caught before the master is created or any line is reported.
    BuildResult r = BuildSongbook(BookOf(Book(), std::vector<Song>()), true, lines.fn());
    EXPECT_EQ(r.status, BuildStatus::NoSongs);
    EXPECT_EQ(r.message(), "Insert songs");
    EXPECT_TRUE(lines.all.empty());
    EXPECT_FALSE(FileExists("songbook.tex"));
}

// Song 3 of 5 cannot be written: a folder holds its file name.
TEST_F(SongbookBuild, StopsAtTheFirstFailedSong) {
    TempDir tmp;
    std::vector<Song> songs{MakeSong("A", "One", "C\nla"), MakeSong("A", "Two", "D\nla"),
                            MakeSong("A", "Three", "G\nla", 1), MakeSong("A", "Four", "E\nla"),
                            MakeSong("A", "Five", "F\nla")};
    // The folder takes the file name of the third song, so writing that song fails.
    ASSERT_EQ(mkdir("A - Three.tex", 0755), 0);
    Lines lines;
    BuildResult r = BuildSongbook(BookOf(Book("book.tex"), songs), true, lines.fn());
    EXPECT_EQ(r.status, BuildStatus::SongFailed);
    EXPECT_NE(r.message().find("A - Three.tex"), std::string::npos) << r.message();
    // The master keeps the head and the two songs written before the failure, with no closing
    // line. The head has figures because song three sets its own value to 1.
    EXPECT_EQ(ReadFile("book.tex"),
              MasterHead(true) + "\\input{\"A - One.tex\"}\n\n" + "\\input{\"A - Two.tex\"}\n\n");
    ASSERT_FALSE(lines.all.empty());
    // The failed song is announced but never followed by "Done".
    EXPECT_EQ(lines.all.back(), "[3/5] generating song: \"A - Three.tex\"...");
    EXPECT_FALSE(FileExists("A - Four.tex"));
    EXPECT_FALSE(FileExists("book.pdf"));
}

// A stop asked for while a song is written ends the build after that song:
// it is whole and included, the next is not begun, and the master document
// keeps what it holds, without its closing line.
TEST_F(SongbookBuild, StopAskedDuringASongEndsTheBuildAfterIt) {
    TempDir tmp;
    std::vector<Song> songs{MakeSong("A", "One", "C\nla"), MakeSong("A", "Two", "D\nla"),
                            MakeSong("A", "Three", "G\nla")};
    // Set from the progress callback, on the building thread, when the second song is announced.
    StopFlag stop{false};
    Lines lines;
    ProgressFn progress = [&](const std::string& line) {
        lines.all.push_back(line);
        // rfind with position 0 tests for the prefix only.
        if (line.rfind("[2/3]", 0) == 0) stop = true;
    };
    BuildResult r =
        BuildSongbook(BookOf(Book("book.tex"), songs), true, progress, std::string(), &stop);
    EXPECT_EQ(r.status, BuildStatus::Stopped);
    EXPECT_EQ(lines.joined(),
              "started generation of songbook: book.tex...\n"
              "[1/3] generating song: \"A - One.tex\"...\nDone\n"
              "[2/3] generating song: \"A - Two.tex\"...\nDone\nStopped\n");
    // The song that was running when the stop came is written whole.
    EXPECT_EQ(ReadFile("A - Two.tex"),
              "\\begin{song}{Two}{}{}{A}{}{}\n\n\\Ch{D}{la}\n\n\n\\end{song}");
    EXPECT_FALSE(FileExists("A - Three.tex"));
    EXPECT_EQ(ReadFile("book.tex"),
              MasterHead(false) + "\\input{\"A - One.tex\"}\n\n" + "\\input{\"A - Two.tex\"}\n\n");
    EXPECT_FALSE(FileExists("book.pdf"));
}

// A folder where the master document goes is no master document: refused
// before anything is written, naming it.
TEST_F(SongbookBuild, MasterDocumentThatCannotBeCreatedIsReported) {
    TempDir tmp;
    // A folder under the default master name makes the master document impossible to create.
    ASSERT_EQ(mkdir("songbook.tex", 0755), 0);
    Lines lines;
    BuildResult r = BuildSongbook(BookOf(Book(), std::vector<Song>{MakeSong("A", "T", "C\nla")}),
                                  true, lines.fn());
    EXPECT_EQ(r.status, BuildStatus::Refused);
    EXPECT_NE(r.message().find("\"songbook.tex\""), std::string::npos);
    EXPECT_TRUE(lines.all.empty());
    EXPECT_FALSE(FileExists("A - T.tex"));
}

// A master document name that would replace a file the build did not make
// is refused before anything is written, naming that file.
TEST_F(SongbookBuild, MasterNameThatWouldReplaceAnotherFileIsRefused) {
    TempDir tmp;
    // The last argument of each build below names this as the project file, so the refusal message
    // calls it one.
    WriteFile("book.ctp", "the project");
    WriteFile("chords.txt", "m | 1 3b 5\n");
    // A symlink to the dictionary is refused under the dictionary's own name, "chords.txt".
    ASSERT_EQ(symlink("chords.txt", "dict.tex"), 0);
    const std::vector<Song> songs{MakeSong("A", "T", "C\nla"), MakeSong("A", "T", "D\nla")};
    const struct {
        const char* name;
        const char* named;  // the file the message names
    } refused[] = {
        {"book.ctp", "project file \"book.ctp\""},
        {"chords.txt", "chord dictionary \"chords.txt\""},
        {"dict.tex", "chord dictionary \"chords.txt\""},
        {"input.txt", "\"input.txt\""},
        {"out1.txt", "\"out1.txt\""},
        {"intervals.txt", "\"intervals.txt\""},
        {"search.html", "\"search.html\""},
        {"A - T (2).tex", "song file of song 2"},
        {"Chords.txt", "does not end in \".tex\""},
    };
    // Snapshot of the folder: no refused build may add, change or remove anything.
    const auto before = FolderContents();
    for (const auto& c : refused) {
        Lines lines;
        const BuildResult r =
            BuildSongbook(BookOf(Book(std::string(c.name)), songs), true, lines.fn(), "book.ctp");
        EXPECT_EQ(r.status, BuildStatus::Refused) << c.name;
        EXPECT_NE(r.message().find(c.named), std::string::npos) << r.message();
        EXPECT_TRUE(lines.all.empty()) << c.name;
        EXPECT_TRUE(FolderContents() == before) << c.name << " changed the folder";
    }
    // These pass: "chords.tex" differs from the dictionary's name, there are only two songs so
    // "(3)" is unused, and "Book.TeX" is accepted despite the case of its extension.
    for (const char* free : {"songbook.tex", "chords.tex", "A - T (3).tex", "Book.TeX"})
        EXPECT_EQ(MasterNameRefusal(BookOf(Book(free), songs), "book.ctp"), std::string()) << free;
    // pdflatex writes the log beside the master document.
    WriteFile("book.log", "a project with an odd name");
    // "book.tex" would make pdflatex write "book.log", which here is the project file, so the name
    // is refused.
    EXPECT_NE(MasterNameRefusal(BookOf(Book("book.tex"), songs), "book.log"), std::string());
}

// In figure mode a dictionary that gives no fingerings is said once, and
// every song is still written.
TEST_F(SongbookBuild, UnusableDictionaryIsSaidOnceAndTheSongsAreWritten) {
    TempDir tmp;
    // Both songs set their own value to 1, so the build runs in figure mode and looks for a
    // dictionary.
    const std::vector<Song> songs{MakeSong("A", "One", "C\nla", 1),
                                  MakeSong("A", "Two", "G\nla", 1)};
    const struct {
        const char* dictionary;  // nullptr: none; "/": a folder
        const char* said;
    } cases[] = {
        {nullptr, "\"chords.txt\" is missing"}, {"", "\"chords.txt\" is empty"},
        {" \n\n", "\"chords.txt\" is empty"},   {"/", "\"chords.txt\" cannot be read"},
        {"\"\" M | 1 3 5\n", nullptr},
    };
    for (const auto& c : cases) {
        // Clears whatever the previous case left, a file or a folder.
        std::system("rm -rf chords.txt");
        if (c.dictionary && std::string(c.dictionary) == "/")
            ASSERT_EQ(mkdir("chords.txt", 0755), 0);
        else if (c.dictionary)
            WriteFile("chords.txt", c.dictionary);
        Lines lines;
        ASSERT_TRUE(WriteSongbook(BookOf(Book(), songs), lines.fn()).ok());
        // started, [1/2], (warning), Done, [2/2], Done
        ASSERT_EQ(lines.all.size(), c.said ? 6u : 5u) << lines.joined();
        if (c.said) {
            // The warning is the third line, between "[1/2]" and its "Done", and it comes only
            // once for the two songs.
            EXPECT_EQ(lines.all[2].rfind("Warning: the chord dictionary ", 0), 0u) << lines.all[2];
            EXPECT_NE(lines.all[2].find(c.said), std::string::npos) << lines.all[2];
        }
        EXPECT_EQ(lines.all.back(), "Done");
        // Without usable fingerings, the second song is still written with a \chord entry.
        EXPECT_NE(ReadFile("A - Two.tex").find("\\chord{t}"), std::string::npos);
    }
}

TEST(SongbookPdf, PdflatexMissingFromPathIsAFailure) {
    TempDir tmp;
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH is only the empty temp folder, so no pdflatex can be found; it is restored before any
    // check so later tests get the old PATH.
    setenv("PATH", tmp.path().c_str(), 1);
    Lines lines;
    BuildResult r = RunPdflatex("my book.tex", lines.fn());
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(r.status, BuildStatus::PdfFailed);
    EXPECT_NE(r.message().find("not made cleanly"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("could not be started"), std::string::npos) << r.message();
    ASSERT_GE(lines.all.size(), 3u);
    EXPECT_EQ(lines.all[0], "executing pdflatex on my book.tex...");
    // The echoed command sends output to a "<name>.run" folder and quotes each argument that holds
    // a blank.
    EXPECT_EQ(
        lines.all[1],
        "pdflatex -interaction=nonstopmode \"-output-directory=my book.run\" \"my book.tex\"");
    // The output of the run ends with a lone "\n" line, even when nothing could be started.
    EXPECT_EQ(lines.all.back(), "\n");
}

TEST(SongbookPdf, LatexErrorIsAFailureWithItsOutput) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteFile("book.tex",
              "\\documentclass{book}\n\\begin{document}\nx\\nosuchcommand\n\\end{document}");
    // An old PDF already in place does not hide the failure.
    WriteFile("book.pdf", "an old PDF");
    Lines lines;
    BuildResult r = RunPdflatex("book.tex", lines.fn());
    EXPECT_EQ(r.status, BuildStatus::PdfFailed);
    EXPECT_NE(r.message().find("exited with status 1"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("\"book.log\""), std::string::npos) << r.message();
    const std::string text = lines.joined();
    // The progress lines carry the exit status and the TeX error text.
    EXPECT_NE(text.find("exit status 1"), std::string::npos) << text;
    EXPECT_NE(text.find("! Undefined control sequence."), std::string::npos) << text;
}

TEST(SongbookPdf, NoNewPdfIsAFailureEvenWithExitStatusZero) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteFile("empty.tex", "\\documentclass{book}\n\\begin{document}\n\\end{document}");
    // pdflatex writes no pages for an empty document, so the old PDF is all that is left; an exit
    // status of 0 still counts as a failure.
    WriteFile("empty.pdf", "an old PDF");
    Lines lines;
    BuildResult r = RunPdflatex("empty.tex", lines.fn());
    EXPECT_EQ(r.status, BuildStatus::PdfFailed);
    EXPECT_NE(r.message().find("wrote no PDF"), std::string::npos) << r.message();
}

// A stop ends pdflatex and whatever it started, without waiting for it; the
// PDF that was there stays.
TEST(SongbookPdf, StopEndsPdflatexAndWhatItStarted) {
    TempDir tmp;
    ASSERT_EQ(mkdir("bin", 0755), 0);
    // Stands in for pdflatex: it marks its start, sleeps, and marks the end only if it is not
    // ended first.
    WriteFile("bin/pdflatex", "#!/bin/sh\ntouch started\nsleep 60\ntouch finished\n");
    ASSERT_EQ(chmod("bin/pdflatex", 0755), 0);
    WriteFile("book.pdf", "an old PDF");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The script folder comes first on PATH, so it is found before any real pdflatex.
    setenv("PATH", (tmp.path() + "/bin:" + oldPath).c_str(), 1);
    StopFlag stop{false};
    std::atomic<bool> ended{false};
    Lines lines;
    // Waits until the script has started and then asks for the stop. The ended flag lets it quit
    // if RunPdflatex returns before "started" ever appears.
    std::thread asker([&] {
        while (!ended && !FileExists("started")) usleep(10 * 1000);  // pdflatex is running
        stop = true;
    });
    BuildResult r = RunPdflatex("book.tex", lines.fn(), &stop);
    ended = true;
    asker.join();
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(r.status, BuildStatus::Stopped);
    ASSERT_FALSE(lines.all.empty());
    EXPECT_EQ(lines.all.back(), "Stopped");
    // Gives any process that outlived the stop time to touch "finished".
    usleep(100 * 1000);
    EXPECT_FALSE(FileExists("finished")) << "the script went on after the stop";
    // A stopped run leaves the existing PDF as it was.
    EXPECT_EQ(ReadFile("book.pdf"), "an old PDF");
}

namespace {

// A book of chord diagrams draws each distinct diagram once and copies it
// after: its pages are those of the book that draws every diagram anew, to
// the pixel.
TEST(DiagramBoxes, PagesStayTheSameToThePixel) {
    // Both tools are needed: one to typeset, the other to render pages.
    if (std::system("command -v pdflatex >/dev/null && command -v pdftoppm >/dev/null") != 0)
        GTEST_SKIP() << "pdflatex or pdftoppm is not installed";
    TempDir dir;
    // Folder of example inputs, set when the tests are built.
    const std::string examples = CANTOREL_EXAMPLES;
    WriteFile("diagrams.ctp", ReadFile(examples + "/diagrams.ctp"));
    WriteFile("chords.txt", ReadFile(examples + "/chords.txt"));
    // Runs the program's own build command on the example project, which writes the songbook and
    // its PDF.
    const CliRun r = RunCli("build diagrams.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string master = ReadFile("diagrams-songbook.tex");
    const size_t from = master.find("\\makeatletter\n\\let\\cantorel@chord");
    ASSERT_NE(from, std::string::npos) << master;
    // Points just past the "\makeatother" line that closes the diagram-box block.
    const size_t to = master.find("\\makeatother\n", from) + std::string("\\makeatother\n").size();
    // Cutting that block out leaves a document that draws every diagram anew with the original
    // \chord.
    WriteFile("anew.tex", master.substr(0, from) + master.substr(to));
    ASSERT_EQ(std::system("pdflatex -interaction=nonstopmode anew.tex >/dev/null 2>&1"), 0);
    // Renders both PDFs at 60 dpi; pdftoppm names each page "<prefix>-<n>.png".
    ASSERT_EQ(std::system("pdftoppm -r 60 -png diagrams-songbook.pdf once && "
                          "pdftoppm -r 60 -png anew.pdf anew"),
              0);
    const std::string once = ReadFile("once-1.png"), anew = ReadFile("anew-1.png");
    ASSERT_FALSE(once.empty());
    // The first pages must match byte for byte.
    EXPECT_TRUE(once == anew);
}

}  // namespace

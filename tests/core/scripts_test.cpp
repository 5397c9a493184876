// Books in every script: which engine builds a book, the lualatex master
// document and its fonts, the engine's run in a folder of its own (the
// previous PDF kept, links never written through, the engine ended with the
// build), the LaTeX errors named once each with their songs, and the font
// cache of lualatex's first run.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "Utilities/engine.h"
#include "Utilities/folderlock.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Text/text.h"

namespace {

struct Lines {
    std::vector<std::string> all;
    ProgressFn fn() {
        return [this](const std::string& l) { all.push_back(l); };
    }
    std::string joined() const {
        std::string s;
        for (const auto& l : all) s += l + "\n";
        return s;
    }
};

bool Has(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
    const std::string cmd = command + " > run.out 2>&1";
    if (std::system(cmd.c_str()) != 0) return "";
    return ReadFile("run.out");
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// An environment variable set for as long as the object lives.
class SetEnv {
public:
    SetEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~SetEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

const char* const kSmallBook =
    "\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n\\begin{document}\n\n"
    "\\input{\"A - One.tex\"}\n\n\\end{document}";

}  // namespace

TEST(Engine, PdflatexPrintsLatinLettersAndSignsAndNothingElse) {
    struct Case {
        const char* text;
        bool prints;
    };
    const Case cases[] = {
        {"Plain ASCII {\\} $&%#_^~ <>|", true},
        {"città, perché, Ærø, Łódź, «Sotto» „x“ ‹y›", true},
        {"ÿ Œ œ Š ž ș ț – — … € ™ ‰ † ‚", true},
        {"\xEF\xBB\xBF"
         "byte order mark",
         true},
        {"Ħ Maltese", false},
        {"long s ſ", false},
        {"ǫ with ogonek", false},
        {"Калинка", false},
        {"Η θάλασσα", false},
        {"שלום", false},
        {"x\xCC\x83 (a combining tilde alone)", false},
        {"\xF0\x9F\x8E\xB5 a note", false},
        {"茉莉花", false},
        {"invalid \xE9 byte", false},
        {"cut \xD0", false},
        {"overlong \xC0\xAF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PdflatexPrints(c.text), c.prints) << c.text;

    // With the encodings of Cyrillic and Greek, their letters print too, and
    // the scripts that a text holds are marked.
    const struct {
        const char* text;
        bool prints, cyrillic, greek;
    } withScripts[] = {
        {"città", true, false, false},
        {"Калинка, Їжак, ґанок", true, true, false},
        {"Η θάλασσα, Ἀθῆναι ᾠδή", true, false, true},
        {"Щедрик ḍ Ωμέγα", true, true, true},
        {"ϑ theta symbol", false, false, false},
        {"Ѡ omega", false, false, false},
        {"Калинка שלום", false, true, false},
    };
    for (const auto& c : withScripts) {
        Scripts scripts;
        EXPECT_EQ(PdflatexPrints(c.text, &scripts), c.prints) << c.text;
        EXPECT_EQ(scripts.cyrillic, c.cyrillic) << c.text;
        EXPECT_EQ(scripts.greek, c.greek) << c.text;
    }
}

// A book of Latin letters is written exactly as before and goes to
// pdflatex, and so does one with Cyrillic or Greek, its master document
// setting up their encodings; a character of another script anywhere in a
// song file (lyrics, a header field) or in the index makes the book a
// lualatex one.
TEST(Engine, TheSongFilesDecideTheEngineAndTheMasterDocument) {
    struct Case {
        const char* name;
        const char* title;
        const char* author;  // the header's
        const char* text;
        bool index;
        Engine engine;
        const char* encodings;  // of a pdflatex book, when it has more than Latin
    };
    const Case cases[] = {
        {"latin", "Perché", "Ærø – «Sotto»", "Am\nPerché la città? 50% € ™", false,
         Engine::Pdflatex, ""},
        {"cyrillic", "Song", "Anon", "Am\nКалинка моя", false, Engine::Pdflatex, "T2A,OT1"},
        {"greek", "Η θάλασσα", "Anon", "Am\nla la", false, Engine::Pdflatex, "LGR,OT1"},
        {"both", "Song", "Ἀθῆναι", "Am\nЩедрик", true, Engine::Pdflatex, "T2A,LGR,OT1"},
        {"hebrew", "Song", "Anon", "Am\nשלום Калинка", false, Engine::Lualatex, ""},
        {"author", "Song", "דוד", "Am\nla la", true, Engine::Lualatex, ""},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        BookSettings book = Book("book.tex");
        book.index = c.index;
        book.paper = Paper::A4;
        auto song = MakeSong("Anon", std::string(c.title), std::string(c.text));
        song.header.authors = std::string(c.author);
        std::vector<Song> songs = {MakeSong("Bea", "Latin", "C\nla la"), song};
        Lines lines;
        const BuildResult r = WriteSongbook(BookOf(book, songs), lines.fn());
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.message();
        EXPECT_EQ(r.engine, c.engine) << c.name;
        const std::string master = ReadFile("book.tex");
        const std::string encodings = c.encodings;
        Scripts scripts;
        scripts.cyrillic = encodings.find("T2A") != std::string::npos;
        scripts.greek = encodings.find("LGR") != std::string::npos;
        const std::string head = MasterHead(false, Paper::A4, c.engine, scripts);
        EXPECT_EQ(master.substr(0, head.size()), head) << c.name;
        EXPECT_EQ(master.substr(head.size(), 41),
                  "\\input{\"Bea - Latin.tex\"}\n\n\\input{\"Anon -")
            << c.name;
        if (c.engine == Engine::Pdflatex) {
            const std::string latin =
                "\\documentclass{book}\n\\usepackage[chordbk,a4paper]{songbook}\n"
                "\\setlength{\\paperwidth}{210mm}\\setlength{\\paperheight}{297mm}"
                "\\setlength{\\pdfpagewidth}{\\paperwidth}\\setlength{\\pdfpageheight}"
                "{\\paperheight}\\PassOptionsToPackage{pass}{geometry}\n";
            EXPECT_EQ(head.substr(0, latin.size()), latin) << c.name;
            if (encodings.empty())
                EXPECT_EQ(head, latin + "\\begin{document}\n\n") << c.name;
            else {
                const std::string setup = "\\usepackage[" + encodings + "]{fontenc}\n";
                EXPECT_EQ(head.substr(latin.size(), setup.size()), setup) << c.name;
            }
        } else {
            EXPECT_NE(head.find("\\setlength{\\pagewidth}{\\paperwidth}"), std::string::npos);
            EXPECT_NE(head.find("\\usepackage{fontspec}"), std::string::npos);
            EXPECT_EQ(head.find("pdfpage"), std::string::npos);
        }
        // The song files stay as they are.
        EXPECT_EQ(master.back(), '}');
    }
}

// A book in Cyrillic, Greek and Latin letters is built by pdflatex: every
// word comes back from the PDF, the index too, in vector fonts only.
TEST(ScriptsBook, CyrillicAndGreekBuildWithPdflatexInVectorFonts) {
    if (!Has("pdflatex") || !Has("pdftotext")) GTEST_SKIP() << "pdflatex or poppler missing";
    TempDir tmp;
    BookSettings book = Book("book.tex");
    book.index = true;
    book.textLines = true;
    const std::vector<Song> songs = {
        MakeSong("Народная", "Щедрик",
                 "Am              E7\nЩедрик, щедрик, щедрівочка, прилетіла ластівочка\n"
                 "Dm\nВ саду ягода малинка, съешь ещё -- hello\n"),
        MakeSong("Λαϊκό", "Η θάλασσα",
                 "Dm           A7\nΗ θάλασσα τραγουδά, στο φως του φεγγαριού\n"
                 "ᾠδὴ τῶν ἀγγέλων, «world»\n")};
    WriteFile("book.ctp", ProjectBytes(BookOf(book, songs)));
    const CliRun r = RunCli("build book.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("executing pdflatex on book.tex...\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    const std::string text = Output("pdftotext book.pdf -");
    for (const char* words :
         {"Щедрик, щедрик, щедрівочка, прилетіла ластівочка",
          "В саду ягода малинка, съешь ещё -- hello", "Η θάλασσα τραγουδά, στο φως του φεγγαριού",
          "ᾠδὴ τῶν ἀγγέλων, «world»", "1 — Щедрик", "2 — Η θάλασσα", "Народная", "Λαϊκό"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
    const size_t index = text.find("Index of titles");
    ASSERT_NE(index, std::string::npos) << text;
    EXPECT_NE(text.find("Щедрик", index), std::string::npos) << text;
    EXPECT_NE(text.find("Η θάλασσα", index), std::string::npos) << text;
    const std::string fonts = Output("pdffonts book.pdf");
    EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
}

// The example book of twelve scripts builds with lualatex, without a LaTeX
// error, and every lyric word, title and author comes back from the PDF,
// printed in Noto fonts that are embedded as vector fonts.
TEST(ScriptsBook, ExampleBuildsWithLualatexAndEveryWordComesBack) {
    if (!Has("lualatex") || !Has("pdftotext")) GTEST_SKIP() << "lualatex or poppler missing";
    TempDir tmp;
    const std::string examples = CANTOREL_EXAMPLES;
    WriteFile("scripts.ctp", ReadFile(examples + "/scripts.ctp"));
    WriteFile("chords.txt", ReadFile(examples + "/chords.txt"));
    // Cold or warm font cache alike: the build takes what it takes.
    const CliRun r = RunCli("build scripts.ctp");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("executing lualatex on scripts-songbook.tex...\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFile("scripts-songbook.log").find("\n! "), std::string::npos);

    const std::string text = Output("pdftotext scripts-songbook.pdf -");
    ASSERT_FALSE(text.empty());
    BookSettings book;
    const std::string project = ReadFile("scripts.ctp");  // the reader keeps a view of it
    ProjectReader reader(project);
    ASSERT_TRUE(reader.ReadSettings(book));
    int songs = 0;
    for (Song song; reader.NextSong(song);) {
        ++songs;
        std::vector<std::string> words = {song.title};
        std::istringstream author(song.author);
        for (std::string w; author >> w;) words.push_back(w);
        std::istringstream sheet(song.sheet);
        for (std::string line; std::getline(sheet, line);) {
            if (PdflatexPrints(line)) continue;  // a chord line
            std::istringstream in(line);
            for (std::string w; in >> w;) {
                while (!w.empty() && (w.back() == ',' || w.back() == '!')) w.pop_back();
                words.push_back(w);
            }
        }
        for (const std::string& w : words)
            EXPECT_NE(text.find(w), std::string::npos) << "\"" << w << "\" of " << song.title;
    }
    EXPECT_EQ(songs, 12);

    const std::string fonts = Output("pdffonts scripts-songbook.pdf");
    for (const char* font : {"NotoSerif-Regular", "NotoSerifHebrew", "NotoNaskhArabic",
                             "NotoSerifArmenian", "NotoSerifGeorgian", "NotoSansDevanagari",
                             "NotoSerifThai", "NotoSerifCJK", "LMRoman10-Regular"})
        EXPECT_NE(fonts.find(font), std::string::npos) << font << " in\n" << fonts;
    EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
}

// A lualatex book prints what was typed as a pdflatex book prints it: the
// pairs that TeX joins into dashes, quotes and inverted marks apart, the
// apostrophe as a right quote, typed quotes as they are, and the songbook
// package's own dashes (the heading's) as dashes; the index too.
TEST(ScriptsBook, LualatexPrintsTypedMarksAsPdflatexDoes) {
    if (!Has("lualatex") || !Has("pdflatex") || !Has("pdftotext"))
        GTEST_SKIP() << "lualatex, pdflatex or poppler missing";
    const std::string marks =
        "a--b x---y ``q'' !`a ?`b\nC\ndon't \"say\" \u201Cso\u201D "
        "\u2018it\u2019 `x' ,,low <<a>> fi\n";
    std::string printed[2];
    for (const bool other : {false, true}) {
        TempDir tmp;
        BookSettings book = Book("book.tex");
        book.index = true;
        book.textLines = true;
        const Song song =
            MakeSong("Ann", "Marks -- and 'quotes'",
                     "C              G\n" + marks + (other ? "\u0531\u0580\u0587\n" : ""));
        WriteFile("book.ctp", ProjectBytes(BookOf(book, {song})));
        const CliRun r = RunCli("build book.ctp");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_NE(r.out.find(other ? "executing lualatex" : "executing pdflatex"),
                  std::string::npos)
            << r.out;
        printed[other] = Output("pdftotext book.pdf -");
    }
    EXPECT_NE(printed[0].find("1 \u2014 Marks -- and \u2019quotes\u2019 []\n"), std::string::npos)
        << printed[0];
    EXPECT_NE(printed[0].find("a--b x---y \u2018\u2018q\u2019\u2019 !\u2018a ?\u2018b\n"),
              std::string::npos)
        << printed[0];
    const std::string word = "\u0531\u0580\u0587\n";
    const size_t at = printed[1].find(word);
    ASSERT_NE(at, std::string::npos) << printed[1];
    printed[1].erase(at, word.size());
    // The song's page alike; the index's leaders differ with the fonts.
    EXPECT_EQ(printed[1].substr(0, printed[1].find('\f')),
              printed[0].substr(0, printed[0].find('\f')));
    for (const std::string& text : printed) {
        size_t titles = 0;
        for (size_t i = 0;
             (i = text.find("Marks -- and \u2019quotes\u2019", i)) != std::string::npos; ++i)
            ++titles;
        EXPECT_EQ(titles, 3u) << text;  // the heading and the two indexes
    }
}

// Diagram labels print every character of the chord names, in both engines,
// and the build says of none that no font has it.
TEST(ScriptsBook, DiagramLabelsPrintEveryCharacterOfChordNames) {
    if (!Has("lualatex") || !Has("pdflatex") || !Has("pdftotext"))
        GTEST_SKIP() << "lualatex, pdflatex or poppler missing";
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other ? "lualatex" : "pdflatex");
        TempDir tmp;
        WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
        BookSettings book = Book("book.tex", true);
        book.extended = true;
        const Song song =
            MakeSong("Ann", "Labels",
                     std::string("C\u00B07    C\u00F87    F#7    Bb\n") +
                         (other ? "\u0531\u0580\u0587" : "one") + " two three four\n");
        WriteFile("book.ctp", ProjectBytes(BookOf(book, {song})));
        const CliRun r = RunCli("build book.ctp");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_NE(r.out.find(other ? "executing lualatex" : "executing pdflatex"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Not printed"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
        const std::string text = Output("pdftotext book.pdf -");
        for (const char* label : {"\nC\u00B07\n", "\nC\u00F87\n", "\nF#7\n", "\nBb\n"})
            EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;
    }
}

// A run that fails or is stopped leaves the PDF that was there; the engine's
// folder goes in every case.
TEST(LatexRun, AFailedOrStoppedRunKeepsThePreviousPdf) {
    if (!Has("pdflatex")) GTEST_SKIP() << "pdflatex is not installed";
    {
        TempDir tmp;
        WriteFile("book.tex",
                  "\\documentclass{book}\n\\begin{document}\nx\\nosuchcommand\n\\end{document}");
        WriteFile("book.pdf", "the previous PDF");
        Lines lines;
        const BuildResult r = RunLatex("book.tex", Engine::Pdflatex, lines.fn());
        EXPECT_EQ(r.status, BuildStatus::PdfFailed);
        EXPECT_EQ(ReadFile("book.pdf"), "the previous PDF");
        EXPECT_TRUE(r.pdf.empty());
        EXPECT_NE(ReadFile("book.log").find("nosuchcommand"), std::string::npos);
        EXPECT_FALSE(FileExists("book.run"));
    }
    {
        // An engine that has begun its PDF when it is stopped.
        TempDir tmp;
        ASSERT_EQ(mkdir("bin", 0755), 0);
        WriteFile("bin/pdflatex",
                  "#!/bin/sh\nprintf '%%PDF-1.5 half' > \"${2#-output-directory=}/book.pdf\"\n"
                  "sleep 60\n");
        ASSERT_EQ(chmod("bin/pdflatex", 0755), 0);
        const SetEnv path("PATH", tmp.path() + "/bin:" + std::getenv("PATH"));
        WriteFile("book.pdf", "the previous PDF");
        StopFlag stop{false};
        std::atomic<bool> ended{false};
        Lines lines;
        std::thread asker([&] {
            while (!ended && !FileExists("book.run/book.pdf")) usleep(10 * 1000);
            stop = true;
        });
        const BuildResult r = RunLatex("book.tex", Engine::Pdflatex, lines.fn(), &stop);
        ended = true;
        asker.join();
        EXPECT_EQ(r.status, BuildStatus::Stopped);
        EXPECT_EQ(lines.all.back(), "Stopped");
        EXPECT_EQ(ReadFile("book.pdf"), "the previous PDF");
        EXPECT_FALSE(FileExists("book.run"));
    }
}

// Links named like the book's PDF, log and auxiliary file (also dangling
// ones) are replaced by the book's own files; what they point to stays. A
// link where the engine's folder goes is not followed: nothing is run.
TEST(LatexRun, LinksNamedLikeItsFilesAreReplacedNeverWrittenThrough) {
    if (!Has("pdflatex")) GTEST_SKIP() << "pdflatex is not installed";
    TempDir outside;
    WriteFile("victim", "keep me");
    TempDir tmp;
    WriteFile("book.tex", "\\documentclass{book}\n\\begin{document}\nHello\n\\end{document}");
    const std::string victim = outside.path() + "/victim";
    ASSERT_EQ(symlink(victim.c_str(), "book.pdf"), 0);
    ASSERT_EQ(symlink(victim.c_str(), "book.log"), 0);
    ASSERT_EQ(symlink((outside.path() + "/missing").c_str(), "book.aux"), 0);
    Lines lines;
    const BuildResult r = RunLatex("book.tex", Engine::Pdflatex, lines.fn());
    ASSERT_TRUE(r.ok()) << r.message() << lines.joined();
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(FileExists(outside.path() + "/missing"));
    for (const char* name : {"book.pdf", "book.log", "book.aux"})
        EXPECT_FALSE(IsLink(name)) << name;
    EXPECT_EQ(ReadFile("book.pdf").compare(0, 5, "%PDF-"), 0);

    // What a killed run left goes with the next run.
    ASSERT_EQ(mkdir("book.run", 0700), 0);
    WriteFile("book.run/book.pdf", "half a PDF");
    ASSERT_TRUE(RunLatex("book.tex", Engine::Pdflatex, lines.fn()).ok());
    EXPECT_FALSE(FileExists("book.run"));

    ASSERT_EQ(symlink(outside.path().c_str(), "book.run"), 0);
    const BuildResult refused = RunLatex("book.tex", Engine::Pdflatex, lines.fn());
    EXPECT_EQ(refused.status, BuildStatus::PdfFailed);
    EXPECT_NE(refused.message().find("\"book.run\""), std::string::npos) << refused.message();
    EXPECT_FALSE(FileExists(outside.path() + "/book.log"));
    EXPECT_TRUE(IsLink("book.run"));
}

TEST(LatexRun, ErrorsAreFoundOnceEachWithTheSongsTheyCameFrom) {
    const std::string output =
        "This is pdfTeX\n(./book.tex (/usr/share/texlive/songbook.sty)\n"
        "! Undefined control sequence.\nl.3 \\foo\n"
        "(./A - One.tex\n! Missing $ inserted.\n! Undefined control sequence.\n)\n"
        "(./B - Two (2).tex\n! Undefined control sequence.\n! Undefined control sequence.\n)\n";
    const LatexErrors errors = FindLatexErrors(output, "book.tex");
    EXPECT_EQ(errors.total, 5);
    ASSERT_EQ(errors.distinct.size(), 2u);
    EXPECT_EQ(DescribeLatexError(errors.distinct[0]),
              "! Undefined control sequence. (in \"A - One.tex\", \"B - Two (2).tex\"), 4 times");
    EXPECT_EQ(DescribeLatexError(errors.distinct[1]), "! Missing $ inserted. (in \"A - One.tex\")");
}

// pdflatex over Cyrillic lyrics (a book that lualatex would build) reports
// an error for every letter: the distinct ones are named, five of them with
// their songs, then how many more.
TEST(LatexRun, ManyErrorsAreNamedFiveWithTheirSongsThenHowManyMore) {
    if (!Has("pdflatex")) GTEST_SKIP() << "pdflatex is not installed";
    TempDir tmp;
    WriteFile("book.tex", kSmallBook);
    WriteFile("A - One.tex", "Калинка, калинка, калинка моя!\n\nВ саду ягода малинка\n");
    Lines lines;
    const BuildResult r = RunLatex("book.tex", Engine::Pdflatex, lines.fn());
    ASSERT_EQ(r.status, BuildStatus::PdfFailed);
    const std::string text = lines.joined();
    const size_t at = text.find("LaTeX reported ");
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream in(text.substr(at));
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find(" different:"), std::string::npos) << line;
    for (int k = 0; k < 5; ++k) {
        std::getline(in, line);
        EXPECT_EQ(line.find("! LaTeX Error: Unicode character "), 0u) << line;
        EXPECT_NE(line.find("(in \"A - One.tex\")"), std::string::npos) << line;
    }
    std::getline(in, line);
    EXPECT_EQ(line.compare(0, 4, "and "), 0) << line;
    EXPECT_EQ(line.substr(line.size() - 5), " more") << line;
    const std::string message = r.message();
    EXPECT_NE(message.find("! LaTeX Error: Unicode character К (U+041A) (in \"A - One.tex\")"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("more. See the log file \"book.log\"."), std::string::npos) << message;
}

// The first lualatex run on a computer builds its font cache: the progress
// says so while it runs, and a stop then ends it, the previous PDF kept.
// The cache of this run is a new, empty folder.
TEST(LatexRun, FirstLualatexRunSaysItBuildsItsFontCacheAndCanBeStopped) {
    if (!Has("lualatex")) GTEST_SKIP() << "lualatex is not installed";
    TempDir cache;
    TempDir tmp;
    const SetEnv texmfcache("TEXMFCACHE", cache.path());
    const SetEnv texmfvar("TEXMFVAR", cache.path());
    WriteFile("book.tex", std::string("\\documentclass{book}\n\\usepackage[chordbk]{songbook}\n") +
                              kLualatexSetup + "\\begin{document}\nКалинка\n\\end{document}");
    WriteFile("book.pdf", "the previous PDF");
    StopFlag stop{false};
    bool said = false;
    const BuildResult r = RunLatex(
        "book.tex", Engine::Lualatex,
        [&](const std::string& line) {
            if (line == kFontCacheLine) said = true, stop = true;
        },
        &stop);
    EXPECT_TRUE(said);
    EXPECT_EQ(r.status, BuildStatus::Stopped);
    EXPECT_EQ(ReadFile("book.pdf"), "the previous PDF");
    EXPECT_FALSE(FileExists("book.run"));
}

// SIGTERM, SIGINT or SIGHUP to `cantorel-cli build` while the engine runs
// ends the engine too, removes its folder and keeps the previous PDF, and the
// tool ends by that signal. The engine is held mid-run by a package file that
// is a FIFO: it waits for the package's text until no one holds the FIFO.
TEST(LatexRun, ASignalToTheBuildEndsTheEngineAndKeepsThePreviousPdf) {
    extern char** environ;
    const struct {
        const char* engine;
        int signal;
        const char* lyrics;
    } cases[] = {{"pdflatex", SIGTERM, "plain words"},
                 {"pdflatex", SIGINT, "plain words"},
                 {"pdflatex", SIGHUP, "plain words"},
                 {"lualatex", SIGTERM, "\u0531\u0580\u0587"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + " and signal " + std::to_string(c.signal));
        if (!Has(c.engine)) GTEST_SKIP() << c.engine << " is not installed";
        TempDir tmp;
        WriteFile("book.ctp", ProjectBytes(BookOf(
                                  Book("songbook.tex"),
                                  {MakeSong("A", "One", std::string("C G\n") + c.lyrics + "\n")})));
        WriteFile("songbook.pdf", "the previous PDF");
        ASSERT_EQ(mkfifo("songbook.sty", 0600), 0);

        const std::string cli = CANTOREL_CLI;
        char* argv[] = {const_cast<char*>(cli.c_str()), const_cast<char*>("build"),
                        const_cast<char*>("book.ctp"), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "cli.out", O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "cli.err", O_WRONLY | O_CREAT, 0600);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // The FIFO opens for writing once the engine opens it to read the
        // package: the engine is running, and stays until the FIFO closes.
        int fifo = -1;
        int status = 0;
        bool ended = false;
        while ((fifo = open("songbook.sty", O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
               !(ended = waitpid(pid, &status, WNOHANG) == pid))
            usleep(1000);
        ASSERT_GE(fifo, 0) << ReadFile("cli.out") << ReadFile("cli.err");
        EXPECT_TRUE(FileExists("songbook.run"));

        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // No one reads the FIFO any more: the engine is gone.
        pollfd p = {fifo, POLLOUT, 0};
        EXPECT_EQ(poll(&p, 1, 0), 1);
        EXPECT_TRUE(p.revents & POLLERR) << "the engine still runs";
        close(fifo);

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(ReadFile("cli.err"), "cantorel-cli: Stopped\n");
        const std::string out = ReadFile("cli.out");
        EXPECT_NE(out.find("executing " + std::string(c.engine) + " on songbook.tex...\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(LastLines(out, 1), "Stopped");
        EXPECT_EQ(ReadFile("songbook.pdf"), "the previous PDF");
        EXPECT_FALSE(FileExists("songbook.run"));
        EXPECT_TRUE(FolderLock().held());
    }
}

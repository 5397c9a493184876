// Runs write only what they make: `build`, `song`, `export` and `import`
// refuse names, links and files they did not make, read only regular files
// (a FIFO is never waited on), read UTF-16 and UTF-32 as their byte-order
// mark says, and two imports into one project keep both songs. Every
// refusal leaves the folder as it was, links and all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Books.h"
#include "TempDir.h"
#include "Text/text.h"
#include "Utilities/project.h"
#include "Text/text.h"

namespace {

// Every entry of a folder without following links or opening FIFOs: a
// file's bytes, a link's target, a folder's own entries.
std::map<std::string, std::string> Entries(const std::string& folder = ".") {
    std::map<std::string, std::string> all;
    DIR* d = opendir(folder.c_str());
    if (!d) return all;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == "cli.out" || name == "cli.err") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            all[name] = "link -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISFIFO(st.st_mode)) {
            all[name] = "<fifo>";
        } else if (S_ISDIR(st.st_mode)) {
            for (const auto& inner : Entries(path)) all[name + "/" + inner.first] = inner.second;
            all[name] = "<folder>";
        } else {
            all[name] = ReadFile(path);
        }
    }
    closedir(d);
    return all;
}

// A run that must not wait on anything: a FIFO read would block it forever.
CliRun Cli(const std::string& args) { return RunCli(args, "timeout 30 "); }

void WriteBook(const std::string& path, const std::string& name, const std::vector<Song>& songs) {
    WriteFile(path, ProjectBytes(BookOf(Book(name), songs)));
}

const std::vector<Song> kOneSong{MakeSong("A", "T", "C\nla")};

class OwnFiles : public ::testing::Test {
protected:
    OwnFiles() {
        mkdir("outside", 0777);
        WriteFile("outside/victim.txt", "someone else's file\n");
    }
    TempDir dir;
};

}  // namespace

// ---- build ----

// The master document goes only to a ".tex" name, and over an existing file
// only when that is a master document this program wrote.
TEST_F(OwnFiles, BuildRefusesAMasterNameThatWouldReplaceAnotherFile) {
    WriteFile("README.md", "# my notes\n");
    WriteFile("other.ctp", ProjectBytes(BookOf(Book(), kOneSong)));
    WriteFile("essay.tex", "\\documentclass{article}\n\\begin{document}Mine\\end{document}");
    WriteFile("half.tex", "\\documentclass{book}\n\\usepackage{other}\n");
    mkdir("folder.tex", 0777);
    ASSERT_EQ(mkfifo("pipe.tex", 0666), 0);
    ASSERT_EQ(symlink("outside/victim.txt", "linked.tex"), 0);
    ASSERT_EQ(symlink("outside/none.tex", "dangling.tex"), 0);
    for (const char* name :
         {"README.md", "notes.txt", "other.ctp", "book", "Essay.TEX.bak", "essay.tex", "half.tex",
          "folder.tex", "pipe.tex", "linked.tex", "dangling.tex"}) {
        WriteBook("book.ctp", std::string(name), kOneSong);
        const auto before = Entries();
        const CliRun r = Cli("build book.ctp --no-pdf");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(std::string("\"") + name + "\""), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_TRUE(Entries() == before) << name << " changed the folder";
    }
}

// A master document of an earlier build is replaced, also under a name of
// any case; one reached through a link is replaced by a file of its own and
// the linked one stays as it was.
TEST_F(OwnFiles, BuildReplacesItsOwnMasterDocumentNeverThroughALink) {
    WriteBook("book.ctp", "Book.TEX", kOneSong);
    ASSERT_EQ(Cli("build book.ctp --no-pdf").status, 0);
    WriteBook("book.ctp", "Book.TEX", {MakeSong("A", "T", "C\nla"), MakeSong("B", "U", "G\nli")});
    CliRun r = Cli("build book.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile("Book.TEX").find("\\input{\"B - U.tex\"}"), std::string::npos);

    const std::string theirs = ReadFile("Book.TEX");
    WriteFile("outside/master.tex", theirs);
    ASSERT_EQ(symlink("outside/master.tex", "linked.tex"), 0);
    WriteBook("book.ctp", "linked.tex", kOneSong);
    r = Cli("build book.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat("linked.tex", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile("outside/master.tex"), theirs);
    EXPECT_EQ(ReadFile("outside/victim.txt"), "someone else's file\n");
    for (const auto& entry : Entries())
        EXPECT_EQ(entry.first.find(".tmp-"), std::string::npos) << entry.first;
}

// Links in place of the song file, the scratch file and the traces (figure
// mode writes them all) are replaced by files; what they point to stays.
TEST_F(OwnFiles, BuildWritesNoFileThroughALink) {
    WriteFile("chords.txt", "\"\" M maj | 1 3 5\nm min | 1 3b 5\n");
    const char* names[] = {"A - T.tex", "input.txt", "out1.txt",     "log.txt",
                           "notes.txt", "co.txt",    "intervals.txt"};
    for (const char* name : names) ASSERT_EQ(symlink("outside/victim.txt", name), 0) << name;
    WriteFile("book.ctp", ProjectBytes(BookOf(Book("book.tex", 1), kOneSong)));
    const CliRun r = Cli("build book.ctp --no-pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("outside/victim.txt"), "someone else's file\n");
    for (const char* name : names) {
        struct stat st;
        ASSERT_EQ(lstat(name, &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    }
    EXPECT_NE(ReadFile("A - T.tex").find("\\begin{song}"), std::string::npos);
}

// A project file whose name is the song file of one of its songs is never
// written over: the build refuses, naming both.
TEST_F(OwnFiles, BuildRefusesAProjectNamedLikeOneOfItsSongFiles) {
    const std::vector<Song> songs{MakeSong("One", "X", "D\nla"), MakeSong("A", "T", "C\nla")};
    WriteBook("A - T.tex", "book.tex", songs);
    const std::string project = ReadFile("A - T.tex");
    const auto before = Entries();
    const CliRun r = Cli("build 'A - T.tex' --no-pdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The song file \"A - T.tex\" of song 2 would overwrite the project "
                         "file \"A - T.tex\""),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(Entries() == before);
    EXPECT_EQ(ReadFile("A - T.tex"), project);
}

// ---- song ----

TEST_F(OwnFiles, SongRefusesToWriteOverTheSheetTheDictionaryAScratchOrTheLockFile) {
    WriteFile("s.txt", "C G\nla la\n");
    WriteFile("chords.txt", "m | 1 3b 5\n");
    WriteFile("input.txt", "an earlier scratch\n");
    ASSERT_EQ(symlink("s.txt", "link-to-sheet.tex"), 0);
    mkdir("sub", 0777);
    const char* outs[] = {"s.txt",      "./s.txt",     "sub/../s.txt",  "link-to-sheet.tex",
                          "chords.txt", "input.txt",   "./log.txt",     "out1.txt",
                          "notes.txt",  "search.html", ".cantorel.lock"};
    for (const char* out : outs) {
        const auto before = Entries();
        const CliRun r = Cli(std::string("song s.txt '") + out + "'");
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.err.find("would overwrite"), std::string::npos) << out << ": " << r.err;
        EXPECT_TRUE(Entries() == before) << out << " changed the folder";
    }
    // A name of another folder is not one of these.
    EXPECT_EQ(Cli("song s.txt sub/log.txt").status, 0);
    EXPECT_NE(ReadFile("sub/log.txt").find("\\Ch{C}{la}"), std::string::npos);
}

// OUT is written to a new file that replaces what is there: a link named
// OUT (also one to nothing) becomes a file of its own, what it points to
// stays as it was (or is never made), and a write that fails keeps the old
// song file whole.
TEST_F(OwnFiles, SongReplacesALinkNamedOutAndAFailedWriteKeepsTheOldFile) {
    WriteFile("s.txt", "C G\nla la\n");
    ASSERT_EQ(symlink("outside/victim.txt", "to-victim.tex"), 0);
    ASSERT_EQ(symlink("chords.txt", "to-dictionary.tex"), 0);  // there is none
    ASSERT_EQ(symlink("outside/nothing.txt", "to-nothing.tex"), 0);
    for (const char* out : {"to-victim.tex", "to-dictionary.tex", "to-nothing.tex"}) {
        const CliRun r = Cli(std::string("song s.txt ") + out);
        ASSERT_EQ(r.status, 0) << out << ": " << r.err;
        struct stat st;
        ASSERT_EQ(lstat(out, &st), 0) << out;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << out;
        EXPECT_NE(ReadFile(out).find("\\Ch{C}{la}"), std::string::npos) << out;
    }
    EXPECT_EQ(ReadFile("outside/victim.txt"), "someone else's file\n");
    EXPECT_FALSE(FileExists("chords.txt"));
    EXPECT_FALSE(FileExists("outside/nothing.txt"));

    // A song file larger than the file-size limit (the sheet is smaller).
    std::string sheet;
    while (sheet.size() < 6000) sheet += "C  G  Am  F  C  G\nla la la la la la\n";
    WriteFile("big.txt", sheet);
    WriteFile("old.tex", "the old song\n");
    const CliRun r = RunCli("song big.txt old.tex", "ulimit -f 16; ");  // 8 KB
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("old.tex"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile("old.tex"), "the old song\n");
    for (const auto& entry : Entries())
        EXPECT_EQ(entry.first.find(".tmp-"), std::string::npos) << entry.first;
}

// ---- reading what is not a regular file, and other encodings ----

TEST_F(OwnFiles, AFifoOrAFolderIsRefusedByNameAndNeverWaitedOn) {
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    WriteBook("book.ctp", "book.tex", kOneSong);
    WriteFile("s.txt", "C\nla\n");
    mkdir("folder", 0777);
    const struct {
        std::string args, named;
    } cases[] = {
        {"import book.ctp pipe", "pipe: cannot read the file: it is not a regular file but a FIFO"},
        {"import book.ctp folder",
         "folder: cannot read the file: it is not a regular file but a folder"},
        {"import pipe s.txt", "pipe: cannot read the project file: it is not a regular file"},
        {"build pipe --no-pdf", "pipe: cannot read the project file"},
        {"export pipe out", "pipe: cannot read the project file: it is not a regular file"},
        {"song pipe out.tex", "pipe: cannot read the chord sheet: it is not a regular file"},
    };
    for (const auto& c : cases) {
        const auto before = Entries();
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(Entries() == before) << c.args << " changed the folder";
    }
}

// UTF-16 and UTF-32 files (with their byte-order mark) read as the text they
// hold, in either byte order, characters beyond the BMP included; an empty
// file is skipped and named.
TEST_F(OwnFiles, ImportReadsUtf16AndUtf32AndSkipsEmptyFiles) {
    const std::u32string text = U"{title: Città 𝄞}\n[Am]Perché [G]no\n";
    auto encode = [&text](int width, bool little) {
        std::string out;
        auto unit = [&](char32_t u) {
            for (int b = 0; b < width; ++b) {
                const int shift = 8 * (little ? b : width - 1 - b);
                out += static_cast<char>((u >> shift) & 0xFF);
            }
        };
        unit(0xFEFF);
        for (char32_t c : text) {
            if (width == 2 && c > 0xFFFF) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
        return out;
    };
    WriteFile("le16.cho", encode(2, true));
    WriteFile("be16.cho", encode(2, false));
    WriteFile("le32.cho", encode(4, true));
    WriteFile("be32.cho", encode(4, false));
    WriteFile("empty.cho", "");
    WriteFile("blank.txt", " \n\t\n");
    const CliRun r = Cli("import book.ctp le16.cho empty.cho be16.cho le32.cho blank.txt be32.cho");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 song(s) imported into book.ctp\n");
    EXPECT_EQ(r.err,
              "cantorel-cli: empty.cho: the file is empty; skipped\n"
              "cantorel-cli: blank.txt: the file is empty; skipped\n");
    BookSettings opts;
    std::vector<Song> songs;
    ASSERT_FALSE(LoadFileInto("book.ctp", opts, songs));
    ASSERT_EQ(songs.size(), 4u);
    for (const auto& song : songs) {
        EXPECT_EQ(song.title, "Città 𝄞");
        EXPECT_EQ(song.sheet, "Am     G\nPerché no");
    }

    // Only empty files: nothing is written, not even an empty project.
    const CliRun none = Cli("import new.ctp empty.cho");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_FALSE(FileExists("new.ctp"));
}

TEST_F(OwnFiles, SongReadsAUtf16Sheet) {
    const std::string le = std::string("\xFF\xFE", 2) + std::string("C\0\n\0l\0\xE0\0\n\0", 10);
    WriteFile("s.txt", le);
    const CliRun r = Cli("song s.txt out.tex");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile("out.tex").find("\\Ch{C}{là}"), std::string::npos) << ReadFile("out.tex");
}

// A UTF-16 or UTF-32 sheet says what the song file leaves out, as a UTF-8
// one does; one without its byte-order mark is refused, never read as
// bytes with NULs.
TEST_F(OwnFiles, WideSheetsSayWhatIsLeftOutOrAreRefused) {
    auto wide = [](const std::string& text, int width, bool big) {
        std::string out;
        for (unsigned char c : text)
            for (int k = 0; k < width; ++k)
                out += static_cast<char>((big ? k == width - 1 : k == 0) ? c : 0);
        return out;
    };
    const std::string text = "C\nla\nno chords here\n";
    const struct {
        const char* what;
        std::string bytes;
    } sheets[] = {
        {"UTF-16LE", std::string("\xFF\xFE", 2) + wide(text, 2, false)},
        {"UTF-16BE", std::string("\xFE\xFF", 2) + wide(text, 2, true)},
        {"UTF-32LE", std::string("\xFF\xFE\0\0", 4) + wide(text, 4, false)},
        {"UTF-8", text},
    };
    for (const auto& sheet : sheets) {
        WriteFile("s.txt", sheet.bytes);
        const CliRun r = Cli("song s.txt out.tex");
        ASSERT_EQ(r.status, 0) << sheet.what << ": " << r.err;
        EXPECT_NE(r.err.find("s.txt: 1 line without chords is not printed (text lines are off)"),
                  std::string::npos)
            << sheet.what << ": " << r.err;
    }
    for (const auto& sheet : {wide(text, 2, false), wide(text, 4, true)}) {
        WriteFile("s.txt", sheet);
        std::remove("out.tex");
        const CliRun r = Cli("song s.txt out.tex");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("looks like UTF-16 or UTF-32 text without a byte-order mark"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(FileExists("out.tex"));
        const CliRun imported = Cli("import new.ctp s.txt");
        EXPECT_EQ(imported.status, 1);
        EXPECT_NE(imported.err.find("looks like UTF-16 or UTF-32 text without a byte-order mark"),
                  std::string::npos)
            << imported.err;
        EXPECT_FALSE(FileExists("new.ctp"));
    }
}

// ---- export ----

TEST_F(OwnFiles, ExportNeverWritesThroughALinkAndAsksBeforeReplacing) {
    WriteBook("book.ctp", "book.tex", {MakeSong("A", "T", "C\nla"), MakeSong("B", "U", "G\nli")});
    mkdir("out", 0777);
    ASSERT_EQ(symlink("../outside/victim.txt", "out/A - T.cho"), 0);
    WriteFile("out/B - U.cho", "my own edit\n");
    WriteFile("out/keep.txt", "unrelated\n");
    const auto before = Entries();
    CliRun r = Cli("export book.ctp out");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"A - T.cho\", \"B - U.cho\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Entries() == before);

    r = Cli("export book.ctp out --force");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("outside/victim.txt"), "someone else's file\n");
    struct stat st;
    ASSERT_EQ(lstat("out/A - T.cho", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(ReadFile("out/A - T.cho").find("[C]la"), std::string::npos);
    EXPECT_NE(ReadFile("out/B - U.cho").find("[G]li"), std::string::npos);
    EXPECT_EQ(ReadFile("out/keep.txt"), "unrelated\n");
    for (const auto& entry : Entries())
        EXPECT_EQ(entry.first.find(".tmp-"), std::string::npos) << entry.first;
    // A dangling link of such a name is a file that is there, too.
    ASSERT_EQ(symlink("nowhere", "out/C - V.cho"), 0);
    WriteBook("book.ctp", "book.tex", {MakeSong("C", "V", "C\nla")});
    r = Cli("export book.ctp out");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"C - V.cho\""), std::string::npos) << r.err;
}

// ---- import ----

// The project is replaced by a new file: a link of its name becomes a file
// and what it pointed to stays; what a killed import left beside it goes.
TEST_F(OwnFiles, ImportReplacesALinkAndRemovesWhatAKilledRunLeft) {
    WriteFile("outside/theirs.ctp", ProjectBytes(BookOf(Book(), kOneSong)));
    ASSERT_EQ(symlink("outside/theirs.ctp", "book.ctp"), 0);
    WriteFile("book.ctp.tmp-Ab12Cd", "PROJECT_BEGIN\nhalf a proj");
    WriteFile("book.ctp.tmp-notmine", "not of that shape\n");
    WriteFile("new.cho", "{title: New}\n[G]li\n");
    const CliRun r = Cli("import book.ctp new.cho");
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat("book.ctp", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile("outside/theirs.ctp"), ProjectBytes(BookOf(Book(), kOneSong)));
    BookSettings opts;
    std::vector<Song> songs;
    ASSERT_FALSE(LoadFileInto("book.ctp", opts, songs));
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs.back().title, "New");
    EXPECT_FALSE(FileExists("book.ctp.tmp-Ab12Cd"));
    EXPECT_TRUE(FileExists("book.ctp.tmp-notmine"));
}

// Two imports into one project at the same time: each retries while the
// other holds the folder, and no song is lost.
TEST_F(OwnFiles, ConcurrentImportsIntoOneProjectLoseNoSong) {
    const int kEach = 6;
    for (int i = 0; i < kEach; ++i) {
        WriteFile("a" + std::to_string(i) + ".cho", "{title: A" + std::to_string(i) + "}\n[C]la\n");
        WriteFile("b" + std::to_string(i) + ".cho", "{title: B" + std::to_string(i) + "}\n[G]li\n");
    }
    WriteFile("imports.sh",
              "cli=\"$1\"\n"
              "run() { for i in 0 1 2 3 4 5; do\n"
              "  until \"$cli\" import book.ctp \"$1$i.cho\" >/dev/null 2>>\"$1.err\"; do :; done\n"
              "done; }\n"
              "run a & run b; wait\n");
    ASSERT_EQ(
        std::system(("timeout 120 sh imports.sh '" + std::string(CANTOREL_CLI) + "'").c_str()), 0);
    BookSettings opts;
    std::vector<Song> songs;
    ASSERT_FALSE(LoadFileInto("book.ctp", opts, songs));
    EXPECT_EQ(songs.size(), 2u * kEach);
    std::string errors = ReadFile("a.err") + ReadFile("b.err");
    for (size_t at = 0; (at = errors.find('\n')) != std::string::npos; errors.erase(0, at + 1))
        EXPECT_EQ(errors.substr(0, at), "cantorel-cli: Another Cantorel run is using this folder");
    EXPECT_FALSE(FileExists(".cantorel.lock"));
}

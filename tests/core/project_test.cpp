/*
 * Tests the songbook project file, which is line-oriented text. They check writing against the
 * hymn fixture byte for byte, and reading against hand-built byte strings, including the line
 * number a format error reports and what a failed read has already replaced. Further tests cover
 * the optional book switch lines, atoi-like numbers, whole-file UTF-8 or Windows-1252 decoding,
 * exact text round trips, and refusal of values that could not read back. They also check saves
 * that fail, permissions and symlinks, and a seeded random round trip. The helpers in the
 * anonymous namespaces build records and compare projects field by field; each test that writes
 * files works inside its own TempDir.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "TempDir.h"
#include "ProjectOutcome.h"
#include "Utilities/project.h"

namespace {

// The trailing slash lets a fixture name be appended directly, as in kFixtures + "hymn.ctp".
const std::string kFixtures = std::string(CANTOREL_FIXTURES) + "/project/";

// Sets the visible title and author and the header's copies to the same values, so one call gives
// both the song to save and the song expected back; every other field keeps its Song default.
Song TitledSong(const std::string& title, const std::string& author, const std::string& text) {
    Song s;
    s.title = s.header.title = title;
    s.author = s.header.authors = author;
    s.sheet = text;
    return s;
}

// These are the values the hymn.ctp fixture holds; extended, index and paper stay at their
// BookSettings defaults, and the fixture has no EXT, INDEX or PAPER lines, which the byte-for-byte
// test relies on.
BookSettings DefaultBook() {
    BookSettings b;
    b.figures = false;
    b.chordLines = true;
    b.textLines = false;
    b.name = "songbook.tex";
    b.transposition = 0;
    return b;
}

// The songbook header of a file (lines 1-8) and one song record of 17 lines
// plus one per further text line.
const std::string kHead =
    "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:1\nONLYC:0\nONLYW:1\nNAME:book.tex\nTRANSP:5\nOPTIONS_END\n";

// Every option line has a fixed value, so a test can break one key with Replace and know which
// line it is: COPY is the record's eighth line and AUTHOR its fifteenth. The text is inserted raw,
// so line ends inside it reach the file unchanged.
std::string Record(const std::string& title, const std::string& text) {
    return "SONG_BEGIN\nOPTIONS_BEGIN\nCH:1\nONLYC:0\nONLYW:1\nTRANSP:2\nTITLE:h\nCOPY:c\nKEY:k\n"
           "AUT:a\nLIC:l\nSCRIPT:s\nOPTIONS_END\nTITLE:" +
           title + "\nAUTHOR:x\nTEXT:" + text + "\nSONG_END\n";
}

// A record cut just after its text, as if the file ended there.
std::string Unterminated(const std::string& record) {
    // Removes the final line feed together with SONG_END, so the file's last byte is the last byte
    // of the text.
    return record.substr(0, record.size() - std::string("\nSONG_END\n").size());
}

// The next search starts after the inserted text, so a replacement that contains the searched
// string is not matched again. For example, Replace("a\nb", "\n", "\r\n") gives "a\r\nb" and then
// searches from the "b", instead of looping forever on the new "\n".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Lists the names in a folder, sorted, without "." and "..", or returns an empty list when the
// folder cannot be opened. Tests compare it whole to show that a save left no extra file behind.
std::vector<std::string> FolderEntries(const std::string& dir = ".") {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Turns each CR LF pair and each lone CR into one LF, the form the reader returns. For example,
// "a\r\nb\rc" becomes "a\nb\nc".
std::string WithLf(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Skips the CR of a CR LF pair so that the pair yields a single LF rather than two.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        out += s[i] == '\r' ? '\n' : s[i];
    }
    return out;
}

// Both projects hold the same values; song texts are compared with LF line ends.
void ExpectSameProject(const BookSettings& wantBook, const std::vector<Song>& want,
                       const BookSettings& gotBook, const std::vector<Song>& got) {
    EXPECT_EQ(gotBook.figures, wantBook.figures);
    EXPECT_EQ(gotBook.chordLines, wantBook.chordLines);
    EXPECT_EQ(gotBook.textLines, wantBook.textLines);
    EXPECT_EQ(gotBook.transposition, wantBook.transposition);
    EXPECT_EQ(gotBook.name, wantBook.name);
    EXPECT_EQ(gotBook.extended, wantBook.extended);
    EXPECT_EQ(gotBook.index, wantBook.index);
    EXPECT_EQ(gotBook.paper, wantBook.paper);
    // ASSERT stops this helper before the loop, so g never runs past the end of got when the
    // counts differ.
    ASSERT_EQ(got.size(), want.size());
    auto g = got.begin();
    for (const auto& w : want) {
        const Song& gs = *g++;
        EXPECT_EQ(gs.title, w.title);
        EXPECT_EQ(gs.author, w.author);
        // Only the expected side is normalised: the read side must already hold LF line ends.
        EXPECT_EQ(gs.sheet, WithLf(w.sheet));
        EXPECT_EQ(gs.header, w.header);
        EXPECT_EQ(gs.figures, w.figures);
        EXPECT_EQ(gs.chordLines, w.chordLines);
        EXPECT_EQ(gs.textLines, w.textLines);
        EXPECT_EQ(gs.transposition, w.transposition);
    }
}

// One input to ReadInto and everything the read should leave behind. Because the test fills book
// and songs beforehand, texts and transposition show which parts of the old project a failed read
// kept or replaced.
struct ReadCase {
    const char* what;
    std::string bytes;
    ProjectRead result;
    int errorLine;                   // 0 when read without error
    std::vector<std::string> texts;  // the texts of the songs read, UTF-8
    int transposition;               // of the songbook afterwards
};

}  // namespace

// The project of one song added from the main window, with the default songbook.
TEST(ProjectFile, WritesTheHymnExampleByteForByte) {
    // Checks the in-memory bytes first and then the file WriteProject makes, so the two paths must
    // agree with the fixture and with each other.
    TempDir tmp;
    std::vector<Song> songs{TitledSong("Hymn", "Anon", "C G\nla la")};
    const std::string expected = ReadFile(kFixtures + "hymn.ctp");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ProjectBytes(BookOf(DefaultBook(), songs)), expected);

    std::string message;
    // A path with an accent is a UTF-8 file name.
    ASSERT_TRUE(
        WriteProject(std::string("inn\xC3\xAC.ctp"), BookOf(DefaultBook(), songs), &message))
        << message;
    EXPECT_EQ(ReadFile("inn\xC3\xAC.ctp"), expected);
}

// The target already holds an "old" song, so a successful read must replace the list rather than
// append to it; line is also reset from -1 to 0.
TEST(ProjectFile, ReadsTheHymnExample) {
    BookSettings book;
    std::vector<Song> songs{TitledSong("old", "old", "old")};
    int line = -1;
    ASSERT_EQ(ReadFileInto(std::string(kFixtures + "hymn.ctp"), book, songs, &line),
              ProjectRead::Ok);
    EXPECT_EQ(line, 0);
    ExpectSameProject(DefaultBook(), {TitledSong("Hymn", "Anon", "C G\nla la")}, book, songs);
}

TEST(ProjectFile, ReadingRules) {
    const std::string song1 = Record("one", "C G\nla la");  // lines 9-25
    const std::string song2 = Record("two", "Am");          // lines 26-42
    const std::vector<ReadCase> cases = {
        {"LF",
         kHead + song1 + song2 + "PROJECT_END\n",
         ProjectRead::Ok,
         0,
         {"C G\nla la", "Am"},
         5},
        {"CR LF",
         Replace(kHead + song1 + "PROJECT_END\n", "\n", "\r\n"),
         ProjectRead::Ok,
         0,
         {"C G\nla la"},
         5},
        {"lone CR",
         Replace(kHead + song1 + "PROJECT_END", "\n", "\r"),
         ProjectRead::Ok,
         0,
         {"C G\nla la"},
         5},
        {"mixed line ends in a text",
         kHead + Record("m", "a\r\nb\rc\n\nd") + "PROJECT_END",
         ProjectRead::Ok,
         0,
         {"a\nb\nc\n\nd"},
         5},
        {"text of the old program ending with a line break",
         kHead + Record("t", "a\n") + "PROJECT_END\n",
         ProjectRead::Ok,
         0,
         {"a\n"},
         5},
        {"lines after PROJECT_END are ignored",
         kHead + song1 + "PROJECT_END\ngarbage\n",
         ProjectRead::Ok,
         0,
         {"C G\nla la"},
         5},
        {"eight lines, no songs", kHead, ProjectRead::Ok, 0, {}, 5},
        {"eight lines without a last terminator",
         kHead.substr(0, kHead.size() - 1),
         ProjectRead::Ok,
         0,
         {},
         5},
        {"OPTIONS markers by their start",
         Replace(Replace(kHead + song1 + "PROJECT_END\n", "OPTIONS_BEGIN\n", "OPTIONS_BEGIN:x\n"),
                 "OPTIONS_END\n", "OPTIONS_END;\n"),
         ProjectRead::Ok,
         0,
         {"C G\nla la"},
         5},
        {"text lines like SONG_END but not exactly it",
         kHead + Record("s", "x\nSONG_END \n SONG_END\nsong_end") + "PROJECT_END\n",
         ProjectRead::Ok,
         0,
         {"x\nSONG_END \n SONG_END\nsong_end"},
         5},
        {"text runs to the end of the file",
         kHead + song1 + Unterminated(Record("z", "x\n\ny")),
         ProjectRead::Ok,
         0,
         {"C G\nla la", "x\n\ny"},
         5},
        {"text runs to a line feed at the end of the file",
         kHead + Unterminated(Record("z", "x")) + "\n",
         ProjectRead::Ok,
         0,
         {"x"},
         5},
        {"empty file", "", ProjectRead::FormatError, 1, {"old"}, 77},
        {"blank before PROJECT_BEGIN", " " + kHead, ProjectRead::FormatError, 1, {"old"}, 77},
        {"PROJECT_BEGIN with more after it",
         "PROJECT_BEGIN!\n" + kHead.substr(14),
         ProjectRead::FormatError,
         1,
         {"old"},
         77},
        {"bad header key keeps the options before it",
         Replace(kHead, "TRANSP:5", "TRANS:5") + song1 + "PROJECT_END\n",
         ProjectRead::FormatError,
         7,
         {},
         77},
        {"file ends inside the header", kHead.substr(0, 33), ProjectRead::FormatError, 4, {}, 77},
        {"SONG_BEGIN with more after it",
         kHead + "SONG_BEGIN \n" + song1.substr(11) + "PROJECT_END\n",
         ProjectRead::FormatError,
         9,
         {},
         5},
        {"PROJECT_END with more after it",
         kHead + song1 + "PROJECT_END \n",
         ProjectRead::FormatError,
         27,
         {"C G\nla la"},
         5},
        {"bad key in the second song keeps the first",
         kHead + song1 + Replace(song2, "COPY:", "COPYRIGHT") + "PROJECT_END\n",
         ProjectRead::FormatError,
         34,
         {"C G\nla la"},
         5},
        {"song author key missing",
         kHead + Replace(song1, "AUTHOR:", "AUTH:") + "PROJECT_END\n",
         ProjectRead::FormatError,
         23,
         {},
         5},
        {"SONG_BEGIN as the last line",
         kHead + song1 + "SONG_BEGIN\n",
         ProjectRead::FormatError,
         28,
         {"C G\nla la"},
         5},
        {"file ends inside a song's options",
         kHead + song1 + song2.substr(0, 55),
         ProjectRead::FormatError,
         33,
         {"C G\nla la"},
         5},
        {"missing PROJECT_END keeps all songs but the last",
         kHead + song1 + song2,
         ProjectRead::FormatError,
         44,
         {"C G\nla la"},
         5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        BookSettings book;
        book.transposition = 77;
        std::vector<Song> songs{TitledSong("old", "old", "old")};
        int line = -1;
        EXPECT_EQ(ReadInto(c.bytes, book, songs, &line), c.result);
        EXPECT_EQ(line, c.errorLine);
        EXPECT_EQ(book.transposition, c.transposition);
        std::vector<std::string> texts;
        for (const auto& s : songs) texts.push_back(s.sheet);
        EXPECT_EQ(texts, c.texts);
    }
}

// The book's own switches: a line each between "TRANSP:" and "OPTIONS_END",
// in the order "EXT:", "INDEX:", "PAPER:", written only when set.
TEST(ProjectFile, BookSwitchesAreOptionalLinesInOrder) {
    // The song records and end marker that follow a modified kHead in the tests below.
    const std::string songs = Record("one", "C\nla") + "PROJECT_END\n";
    for (int ext = 0; ext < 2; ++ext)
        for (int index = 0; index < 2; ++index)
            for (Paper paper : {Paper::Letter, Paper::A4, Paper::A5}) {
                // Runs through all 12 combinations of the three switches. The written file must be
                // the fixture with exactly the lines for the set switches inserted after TRANSP:0,
                // so a switch that is off or on Letter adds no line at all.
                BookSettings book = DefaultBook();
                book.extended = ext == 1;
                book.index = index == 1;
                book.paper = paper;
                std::string lines = std::string(ext ? "EXT:1\n" : "") + (index ? "INDEX:1\n" : "") +
                                    (paper == Paper::A4   ? "PAPER:a4\n"
                                     : paper == Paper::A5 ? "PAPER:a5\n"
                                                          : "");
                SCOPED_TRACE(lines);
                const std::vector<Song> list{TitledSong("Hymn", "Anon", "C G\nla la")};
                const std::string bytes = ProjectBytes(BookOf(book, list));
                EXPECT_EQ(bytes, Replace(ReadFile(kFixtures + "hymn.ctp"), "TRANSP:0\nOPTIONS_END",
                                         "TRANSP:0\n" + lines + "OPTIONS_END"));
                // Read back over a book that held the opposite values, as
                // "Open" does after another songbook.
                BookSettings got;
                // Starts from the opposite of each value (A4 for A5, otherwise A5). Reading must
                // therefore set every switch, and an absent line must mean off or Letter rather
                // than leaving the earlier value.
                got.extended = ext == 0;
                got.index = index == 0;
                got.paper = paper == Paper::A5 ? Paper::A4 : Paper::A5;
                std::vector<Song> gotSongs;
                ASSERT_EQ(ReadInto(bytes, got, gotSongs), ProjectRead::Ok);
                ExpectSameProject(book, list, got, gotSongs);
                // Writing what was read must give the same bytes again, so reading and writing
                // agree on every combination.
                EXPECT_EQ(ProjectBytes(BookOf(got, gotSongs)), bytes);
            }

    // Read as written by hand: the paper in capitals, "letter" for the
    // package's own paper, "EXT:0" as off.
    const std::vector<std::pair<std::string, Paper>> papers = {
        {"PAPER:A4", Paper::A4}, {"PAPER:a5", Paper::A5}, {"PAPER:Letter", Paper::Letter}};
    // Starting with extended on, "EXT:0" must switch it off, and the paper word is matched without
    // regard to case.
    for (const auto& p : papers) {
        BookSettings book;
        book.extended = true;
        std::vector<Song> list;
        ASSERT_EQ(
            ReadInto(Replace(kHead, "TRANSP:5\n", "TRANSP:5\nEXT:0\n" + p.first + "\n") + songs,
                     book, list),
            ProjectRead::Ok)
            << p.first;
        EXPECT_EQ(book.paper, p.second) << p.first;
        EXPECT_FALSE(book.extended);
    }

    // In any order: the same book.
    for (const char* lines : {"INDEX:1\nEXT:1\nPAPER:a4\n", "PAPER:A4\nINDEX:1\nEXT:1\n"}) {
        BookSettings book;
        std::vector<Song> list;
        ASSERT_EQ(ReadInto(Replace(kHead, "TRANSP:5\n", std::string("TRANSP:5\n") + lines) + songs,
                           book, list),
                  ProjectRead::Ok)
            << lines;
        // The order of the switch lines does not change the book they read into.
        EXPECT_TRUE(book.extended && book.index && book.paper == Paper::A4) << lines;
    }

    // Twice, unknown, or a value the book does not know: a format error at
    // that line; the options before it stay.
    const std::vector<std::pair<std::string, int>> bad = {
        {"EXT:1\nEXT:1\n", 9}, {"INDEX:1\nPAPER:a4\nPAPER:a5\n", 10},
        {"COLOR:red\n", 8},    {"PAPER:b5\n", 8},
        {"PAPER:\n", 8},       {"LAYOUT:abc\n", 8},
        {"EXT:2\n", 8},        {"EXT:1\nTRANSP:3\n", 9},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.first);
        BookSettings book;
        std::vector<Song> list;
        int line = -1;
        EXPECT_EQ(ReadInto(Replace(kHead, "TRANSP:5\n", "TRANSP:5\n" + b.first) + songs, book, list,
                           &line),
                  ProjectRead::FormatError);
        EXPECT_EQ(line, b.second);
        EXPECT_EQ(book.transposition, 5);
        EXPECT_TRUE(list.empty());
    }
}

// The spelling in the key is the book's last optional line; by degree the
// file has none, and either word is read in any case.
TEST(ProjectFile, SpellingLine) {
    // Sets spelling, diagrams and print notes away from their defaults, so the writer must emit
    // all three lines, in the order FIG, SPELL, PRINTNOTES, just before OPTIONS_END.
    const std::string songs = Record("one", "C\nla") + "PROJECT_END\n";
    BookSettings book = DefaultBook();
    book.spelling = Spelling::Key;
    book.diagrams = Diagrams::Play;
    book.printNotes = PrintNotes::Numbers;
    const std::vector<Song> list{TitledSong("Hymn", "Anon", "C G\nla la")};
    const std::string bytes = ProjectBytes(BookOf(book, list));
    EXPECT_NE(bytes.find("FIG:play\nSPELL:key\nPRINTNOTES:numbers\nOPTIONS_END\n"),
              std::string::npos)
        << bytes;
    BookSettings got;
    std::vector<Song> gotSongs;
    ASSERT_EQ(ReadInto(bytes, got, gotSongs), ProjectRead::Ok);
    // Compares the whole BookSettings with ==, so every field the writer emits must read back, not
    // just the three set here.
    EXPECT_EQ(got, book);
    for (const auto& [line, want] : std::vector<std::pair<std::string, Spelling>>{
             {"SPELL:Key", Spelling::Key}, {"SPELL:degree", Spelling::Degree}}) {
        BookSettings read;
        // Starts from the other spelling so that a line which changed nothing would fail the
        // check.
        read.spelling = want == Spelling::Key ? Spelling::Degree : Spelling::Key;
        std::vector<Song> l;
        ASSERT_EQ(
            ReadInto(Replace(kHead, "TRANSP:5\n", "TRANSP:5\n" + line + "\n") + songs, read, l),
            ProjectRead::Ok)
            << line;
        EXPECT_EQ(read.spelling, want) << line;
    }
    int at = 0;
    BookSettings read;
    std::vector<Song> l;
    EXPECT_EQ(
        ReadInto(Replace(kHead, "TRANSP:5\n", "TRANSP:5\nSPELL:sharp\n") + songs, read, l, &at),
        ProjectRead::FormatError);
    EXPECT_EQ(at, 8);
}

// A value that a line cannot hold is named with the values it takes.
TEST(ProjectFile, FormatErrorsSayWhatTheLineTakes) {
    const std::string songs = Record("one", "C\nla") + "PROJECT_END\n";
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"PAPER:b5\n", "Format error: \"PAPER:b5\": PAPER takes letter, a4 or a5"},
        {"SPELL:sharp\n", "Format error: \"SPELL:sharp\": SPELL takes degree or key"},
        {"LAYOUT:abc\n", "Format error: \"LAYOUT:abc\": LAYOUT takes 0 or 1"},
        {"EXT:1\nEXT:1\n", "Format error: \"EXT:\" given twice"},
        {"COLOR:red\n", "Format error: \"COLOR:red\" is no setting of this block"},
    };
    // Goes through LoadProjectBytes into a Songbook, which returns an Error with a message, rather
    // than through ReadInto, which gives only a result and a line.
    for (const auto& c : cases) {
        Songbook book;
        const Error e = LoadProjectBytes(
            Replace(kHead, "TRANSP:5\n", std::string("TRANSP:5\n") + c.lines) + songs, book);
        EXPECT_EQ(e.message, c.message) << c.lines;
    }
}

// The same string is used as the book's TRANSP and as the song's CH value. TRANSP shows the number
// read, and CH shows that chord figures are on only when that number is exactly 1.
TEST(ProjectFile, NumbersAreReadAsAtoiDoes) {
    // Leading whitespace and one sign are allowed, and the digits stop at the first non-digit
    // ("\t-3x" gives -3). A sign followed by a blank, text without digits, and the empty string
    // all give 0. Values out of range stop at INT_MAX or INT_MIN, and only ASCII digits count.
    const std::vector<std::pair<std::string, int>> cases = {
        {"12", 12},
        {" 7", 7},
        {"\t-3x", -3},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"- 4", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"\xD9\xA3", 0} /* an Arabic-Indic digit */,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        BookSettings book;
        std::vector<Song> songs;
        const std::string bytes =
            Replace(kHead + Record("n", "x") + "PROJECT_END\n", "TRANSP:5", "TRANSP:" + c.first);
        // Only the record holds the CH...TRANSP:2 run, because kHead has NAME before its TRANSP,
        // so this replaces the song's CH and leaves the header alone.
        ASSERT_EQ(ReadInto(Replace(bytes, "CH:1\nONLYC:0\nONLYW:1\nTRANSP:2",
                                   "CH:" + c.first + "\nONLYC:0\nONLYW:1\nTRANSP:2"),
                           book, songs),
                  ProjectRead::Ok);
        EXPECT_EQ(book.transposition, c.second);
        ASSERT_EQ(songs.size(), 1u);
        EXPECT_EQ(songs.front().figures, std::optional<bool>(c.second == 1));
    }
}

// The whole file is UTF-8, or Windows-1252 when it is not valid UTF-8.
TEST(ProjectFile, ReadsUtf8AndWindows1252Files) {
    // A file is decoded as UTF-8 only if all of it is valid. Otherwise every byte is taken as
    // Windows-1252, so in the third case a valid UTF-8 é in the title becomes two characters.
    // Overlong forms, surrogates, lead bytes above F4 and cut-short sequences all count as
    // invalid, and bytes that Windows-1252 leaves undefined become the C1 control with the same
    // number.
    TempDir tmp;
    const struct {
        const char* what;
        std::string title, text;  // bytes in the file
        const char* wantTitle;    // UTF-8
        const char* wantText;
    } cases[] = {
        {"UTF-8", "Perch\xC3\xA9 \xF0\x9D\x84\x9E", "Citt\xC3\xA0 \xE2\x82\xAC",
         "Perch\xC3\xA9 \xF0\x9D\x84\x9E", "Citt\xC3\xA0 \xE2\x82\xAC"},
        {"Windows-1252", "Perch\xE9", "Citt\xE0 \x80", "Perch\xC3\xA9",
         "Citt\xC3\xA0 \xE2\x82\xAC"},
        {"one invalid byte makes the whole file Windows-1252", "Perch\xC3\xA9", "Citt\xE0",
         "Perch\xC3\x83\xC2\xA9", "Citt\xC3\xA0"},
        {"overlong form", "\xC0\xAF", "x", "\xC3\x80\xC2\xAF", "x"},
        {"surrogate", "\xED\xA0\x80", "x", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "x"},
        {"no such lead byte", "\xF5\x80", "x", "\xC3\xB5\xE2\x82\xAC", "x"},
        {"bytes undefined in Windows-1252", "\x81\x80\x9D", "x", "\xC2\x81\xE2\x82\xAC\xC2\x9D",
         "x"},
        {"sequence cut short", "\xE2\x82 ", "x", "\xC3\xA2\xE2\x80\x9A ", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("p.ctp", kHead + Record(c.title, c.text) + "PROJECT_END\n");
        BookSettings book;
        std::vector<Song> songs;
        ASSERT_EQ(ReadFileInto("p.ctp", book, songs), ProjectRead::Ok);
        ASSERT_EQ(songs.size(), 1u);
        EXPECT_EQ(songs.front().title, c.wantTitle);
        EXPECT_EQ(songs.front().sheet, c.wantText);
    }
}

// A missing file and a folder both give CannotRead before anything is parsed, so the name and the
// song list stay as they were.
TEST(ProjectFile, UnreadableFileChangesNothing) {
    TempDir tmp;
    BookSettings book;
    book.name = "kept.tex";
    std::vector<Song> songs{TitledSong("old", "old", "old")};
    EXPECT_EQ(ReadFileInto("missing.ctp", book, songs), ProjectRead::CannotRead);
    EXPECT_EQ(ReadFileInto(".", book, songs), ProjectRead::CannotRead);  // a folder
    EXPECT_EQ(book.name, "kept.tex");
    EXPECT_EQ(songs.size(), 1u);
}

// Save and open give back each text exactly; line ends come back as LF.
TEST(ProjectFile, SaveAndOpenRoundTripTexts) {
    TempDir tmp;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"C G\nla la", "C G\nla la"},
        {"C G\nla la\n", "C G\nla la\n"},
        {"a\n\n", "a\n\n"},
        {"\n", "\n"},
        {"\n\nstart", "\n\nstart"},
        {"  blanks  \n\t", "  blanks  \n\t"},
        {"Citt\xC3\xA0 \xC2\xBF D\xC3\xB3nde \xE2\x82\xAC \xF0\x9D\x84\x9E",
         "Citt\xC3\xA0 \xC2\xBF D\xC3\xB3nde \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r", "a\nb\n"},
        {"PROJECT_END\nSONG_BEGIN\n SONG_END", "PROJECT_END\nSONG_BEGIN\n SONG_END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<Song> saved{TitledSong("t", "a", std::string(c.first))};
        std::string message;
        ASSERT_TRUE(WriteProject("p.ctp", BookOf(DefaultBook(), saved), &message)) << message;
        BookSettings book;
        std::vector<Song> songs;
        ASSERT_EQ(ReadFileInto("p.ctp", book, songs), ProjectRead::Ok);
        ASSERT_EQ(songs.size(), 1u);
        EXPECT_EQ(songs.front().sheet, c.second);
    }
}

// A value that would not read back is refused before anything is written,
// with a message that names the song and the field.
TEST(ProjectFile, RefusesValuesThatWouldNotReadBack) {
    // A one-line field that holds CR or LF, or a text with a line that is exactly SONG_END under
    // any line end, is refused. CheckProject and WriteProject must give the same message and leave
    // the earlier file and the folder as they were.
    TempDir tmp;
    using Edit = void (*)(BookSettings&, Song&);
    const struct {
        const char* what;
        Edit edit;
        const char* field;  // in the message
    } cases[] = {
        {"songbook name", [](BookSettings& b, Song&) { b.name = "a\nb.tex"; }, "songbook name"},
        {"title", [](BookSettings&, Song& s) { s.title = "Second\rpart"; }, "its title"},
        {"author", [](BookSettings&, Song& s) { s.author = "A\r\nB"; }, "its author"},
        {"header title", [](BookSettings&, Song& s) { s.header.title = "x\n"; }, "header title"},
        {"key", [](BookSettings&, Song& s) { s.header.key = "\nG"; }, "key"},
        {"copyright", [](BookSettings&, Song& s) { s.header.copyright = "c\r"; }, "copyright"},
        {"header authors", [](BookSettings&, Song& s) { s.header.authors = "a\nb"; },
         "header authors"},
        {"scriptures", [](BookSettings&, Song& s) { s.header.scriptures = "Ps\n23"; },
         "scriptures"},
        {"licensing", [](BookSettings&, Song& s) { s.header.licensing = "l\r\n"; }, "licensing"},
        {"SONG_END line", [](BookSettings&, Song& s) { s.sheet = "a\nSONG_END\nb"; }, "SONG_END"},
        {"SONG_END line with CR LF", [](BookSettings&, Song& s) { s.sheet = "a\r\nSONG_END\r\n"; },
         "SONG_END"},
        {"SONG_END line with lone CR", [](BookSettings&, Song& s) { s.sheet = "SONG_END\rb"; },
         "SONG_END"},
        {"SONG_END as the whole text", [](BookSettings&, Song& s) { s.sheet = "SONG_END"; },
         "SONG_END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BookSettings book = DefaultBook();
        // The edit goes to the second song, so the message must number it "Song 2". It must also
        // hold "Second", which the title case keeps too because its bad title starts with it.
        std::vector<Song> songs{TitledSong("First", "a", "x"), TitledSong("Second", "b", "y")};
        c.edit(book, songs.back());
        WriteFile("p.ctp", "earlier");
        std::string checked, written;
        EXPECT_FALSE(CheckProject(BookOf(book, songs), &checked));
        EXPECT_FALSE(WriteProject("p.ctp", BookOf(book, songs), &written));
        EXPECT_EQ(written, checked);
        EXPECT_NE(written.find(std::string(c.field)), std::string::npos) << written;
        if (std::string(c.what) != "songbook name") {
            EXPECT_NE(written.find("Song 2"), std::string::npos) << written;
            EXPECT_NE(written.find("Second"), std::string::npos) << written;
        }
        EXPECT_EQ(ReadFile("p.ctp"), "earlier");
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"p.ctp"});
    }
}

// A save that fails says so, leaves no temporary file behind and keeps the
// file that was there before.
TEST(ProjectFile, FailedSaveKeepsTheEarlierFile) {
    TempDir tmp;
    // The 4096-byte text makes the file larger than the 1000-byte limit set below.
    std::vector<Song> songs{TitledSong("Hymn", "Anon", std::string(4096, 'x'))};
    std::string message;

    // No such folder.
    EXPECT_FALSE(WriteProject("no/such/folder/p.ctp", BookOf(DefaultBook(), songs), &message));
    EXPECT_NE(message.find("no/such/folder/p.ctp"), std::string::npos) << message;

    // The path is a folder: the rename over it fails.
    ASSERT_EQ(mkdir("taken.ctp", 0755), 0);
    WriteFile("taken.ctp/inside", "kept");
    message.clear();
    EXPECT_FALSE(WriteProject("taken.ctp", BookOf(DefaultBook(), songs), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ReadFile("taken.ctp/inside"), "kept");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"taken.ctp"});

    // The disk takes no more than 1000 bytes (a file size limit works for
    // root too): the write fails.
    WriteFile("p.ctp", "earlier");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would end the test process by default; ignoring
    // it makes the write fail with an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    message.clear();
    const bool saved = WriteProject("p.ctp", BookOf(DefaultBook(), songs), &message);
    // Restores the limit and the handler right after the save, before WriteFile or gtest output
    // could hit the 1000-byte cap.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_NE(message.find("unchanged"), std::string::npos) << message;
    EXPECT_EQ(ReadFile("p.ctp"), "earlier");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"p.ctp", "taken.ctp"}));
}

// The saved file has the permissions of the file it replaces, or those of a
// newly created file; a link to a project stays a link.
TEST(ProjectFile, SaveKeepsPermissionsAndLinks) {
    TempDir tmp;
    std::vector<Song> songs{TitledSong("Hymn", "Anon", "x")};
    // Under umask 022 a new file gets 0666 & ~022 = 0644. The old file is set to 0640 to show that
    // a replaced file keeps its own mode rather than getting the umask's.
    const mode_t oldMask = umask(022);
    ASSERT_TRUE(WriteProject("new.ctp", BookOf(DefaultBook(), songs), nullptr));
    WriteFile("old.ctp", "earlier");
    chmod("old.ctp", 0640);
    ASSERT_TRUE(WriteProject("old.ctp", BookOf(DefaultBook(), songs), nullptr));
    umask(oldMask);
    struct stat st;
    ASSERT_EQ(stat("new.ctp", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(stat("old.ctp", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Saving through the link must write the project into old.ctp and leave link.ctp a symlink;
    // the folder must then hold exactly the three names.
    ASSERT_EQ(symlink("old.ctp", "link.ctp"), 0);
    ASSERT_TRUE(WriteProject("link.ctp", BookOf(DefaultBook(), {}), nullptr));
    ASSERT_EQ(lstat("link.ctp", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile("old.ctp"), ProjectBytes(BookOf(DefaultBook(), {})));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"link.ctp", "new.ctp", "old.ctp"}));
}

namespace {

// Random projects: texts of letters, blanks, accents and other scripts, with
// LF, CR LF and lone CR line ends, now and then a line break in a one-line
// value or a text line that is exactly "SONG_END".
class RandomProject {
public:
    // The generator has a fixed seed, so each run produces the same sequence of projects and a
    // failing round can be reproduced by its number.
    explicit RandomProject(unsigned seed) : rng_(seed) {}

    // The order of the random calls sets every later value, so inserting, removing or reordering a
    // call changes all the projects that follow.
    void Make(BookSettings& book, std::vector<Song>& songs) {
        book.figures = Number() == 1;
        book.chordLines = Number() != 0;
        book.textLines = Number() != 0;
        book.transposition = Number();
        book.name = Value();
        book.extended = Pick(2) == 0;
        book.index = Pick(2) == 0;
        book.paper = static_cast<Paper>(Pick(3));
        songs.clear();
        for (int n = Pick(5); n > 0; --n) {
            Song song;
            for (std::string* v :
                 {&song.header.title, &song.header.key, &song.header.copyright,
                  &song.header.authors, &song.header.scriptures, &song.header.licensing})
                *v = Value();
            // -1 follows the songbook; chord figures are on only at 1.
            const int figures = Number(), chordLines = Number(), textLines = Number();
            // Number() returns -1 about one time in nine; that leaves the optional unset so the
            // song follows the book, and each other value sets it.
            if (figures != -1) song.figures = figures == 1;
            if (chordLines != -1) song.chordLines = chordLines != 0;
            if (textLines != -1) song.textLines = textLines != 0;
            if (const int t = Number(); t != -1) song.transposition = t;
            song.title = Value();
            song.author = Value();
            song.sheet = Text();
            songs.push_back(std::move(song));
        }
    }

private:
    // Returns a uniform value from 0 to n-1; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Two times in three (Pick(3) is 1 or 2) gives one of the edge values, including the int
    // limits, and otherwise any int.
    int Number() {
        static const int special[] = {-1, 0, 1, 11, INT_MIN, INT_MAX};
        return Pick(3) ? special[Pick(6)] : std::uniform_int_distribution<int>()(rng_);
    }

    // Builds a string of 0 to max pieces. The marker words and "TEXT:" appear in the middle of
    // values and lines, and the multi-byte pieces cover 2-, 3- and 4-byte UTF-8.
    std::string Chars(int max) {
        static const char* const pieces[] = {"a",
                                             "Z",
                                             "7",
                                             " ",
                                             "\t",
                                             ":",
                                             "#",
                                             "C#m7",
                                             "la",
                                             "\xC3\xA0",
                                             "\xC3\xA9",
                                             "\xC2\xBF",
                                             "\xE2\x82\xAC",
                                             "\xE3\x81\x82",
                                             "\xF0\x9D\x84\x9E",
                                             "SONG_END",
                                             "PROJECT_END",
                                             "TEXT:"};
        std::string s;
        // The 18 passed to Pick must equal the number of pieces.
        for (int n = Pick(max + 1); n > 0; --n) s += std::string(pieces[Pick(18)]);
        return s;
    }

    std::string Value() {
        std::string s = Chars(6);
        // One value in 60 gets a line end at any position from 0 to its length inclusive; saving
        // must refuse such a one-line value.
        if (Pick(60) == 0) s.insert(Pick(static_cast<int>(s.length()) + 1), LineEnd());
        return s;
    }

    std::string LineEnd() {
        static const char* const ends[] = {"\n", "\r\n", "\r"};
        return ends[Pick(3)];
    }

    // Builds 0 to 5 lines with a random line end between them and, half the time, after the last
    // one. One line in 25 is exactly "SONG_END", which saving must refuse.
    std::string Text() {
        std::string s;
        for (int n = Pick(6); n > 0; --n) {
            s += Pick(25) == 0 ? std::string("SONG_END") : Chars(8);
            if (n > 1 || Pick(2)) s += LineEnd();
        }
        return s;
    }

    std::mt19937 rng_;
};

}  // namespace

// Whatever saving accepts opens back identical; whatever it refuses is
// refused with a message and writes nothing.
TEST(ProjectFile, RandomProjectsRoundTripOrAreRefused) {
    TempDir tmp;
    // A fixed seed, so the 3000 rounds are the same on every run.
    RandomProject random(20261216);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        BookSettings book;
        std::vector<Song> songs;
        random.Make(book, songs);
        std::string message;
        // A refused project must also be refused by WriteProject, with nothing written; the folder
        // is empty because each earlier round that wrote p.ctp unlinked it.
        if (!CheckProject(BookOf(book, songs), &message)) {
            ++refused;
            EXPECT_FALSE(message.empty());
            EXPECT_FALSE(WriteProject("p.ctp", BookOf(book, songs), &message));
            EXPECT_TRUE(FolderEntries().empty());
            continue;
        }
        ++accepted;
        std::string bytes = ProjectBytes(BookOf(book, songs));
        // Every hundredth round goes through a real file, so the file path and the in-memory bytes
        // are checked against the same reader.
        if (round % 100 == 0) {  // through the file now and then (each save is flushed to disk)
            ASSERT_TRUE(WriteProject("p.ctp", BookOf(book, songs), &message)) << message;
            bytes = ReadFile("p.ctp");
            ASSERT_EQ(unlink("p.ctp"), 0);
        }
        BookSettings gotBook;
        std::vector<Song> got;
        int line = -1;
        ASSERT_EQ(ReadInto(bytes, gotBook, got, &line), ProjectRead::Ok) << line;
        ExpectSameProject(book, songs, gotBook, got);
        // Stops at the first round that fails, so the report shows that round instead of thousands
        // of follow-on failures.
        if (HasFailure()) break;
    }
    // Both kinds of project came up often enough to mean something.
    EXPECT_GT(accepted, 500);
    EXPECT_GT(refused, 500);
}

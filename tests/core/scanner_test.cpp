// Chord-sheet scanner: tokens, columns, line kinds and the character unit.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Translate.h"

namespace {

struct ScanCase {
    const char* input;
    const char* tokens;
};

class ScannerTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ScannerTest, TokenGrammarLongestMatchAndPriority) {
    const ScanCase cases[] = {
        {"A\n", "c:A@1"},
        {"Am\n", "c:Am@1"},
        {"Do\n", "w:Do@1"},
        {"E7sus4\n", "c:E7sus4@1"},
        {"Bb/F\n", "c:Bb/F@1"},
        {"(C)\n", "c:C@2"},
        {"C#m7\n", "c:C#m7@1"},
        {"Cmaj7\n", "c:Cmaj7@1"},
        {"Cmaj\n", "w:Cmaj@1"},
        {"C#maj\n", "c:C#ma@1 w:j@5"},
        {"C#add\n", "c:C#@1 w:add@3"},
        // A bass takes one accidental.
        {"Bb/Ab\n", "c:Bb/Ab@1"},
        {"D/F#\n", "c:D/F#@1"},
        {"D/F#m G/Bbb\n", "c:D/F#@1 w:m@5 c:G/Bb@7 w:b@11"},
        {"F#m7b5\n", "c:F#m7@1 w:b5@5"},
        {"Cm7b5\n", "w:Cm7b5@1"},
        {"C6 A2 A11 Cm9\n", "w:C6@1 w:A2@4 w:A11@7 w:Cm9@11"},
        {"C7sus2\n", "w:C7sus2@1"},
        {"C7+\n", "c:C7@1"},
        {"Dm7-5\n", "c:Dm7@1 w:5@5"},
        {"am H La Sol\n", "w:am@1 w:H@4 w:La@6 w:Sol@9"},
        {"Do#\n", "w:Do@1"},
        {"E'\n", "w:E'@1"},
        {"Gb/E C#777/A\n", "c:Gb/E@1 c:C#777/A@6"},
        {"C777 C7sus C77sus\n", "c:C777@1 c:C7sus@6 w:C77sus@12"},
        {"CM CM7 CMA CMA7 CMa\n", "c:CM@1 c:CM7@4 c:CMA@8 c:CMA7@12 c:CMa@17"},
        {"Cmi Cmi7 Cma7 Cdim Cdim7\n", "c:Cmi@1 c:Cmi7@5 c:Cma7@10 c:Cdim@15 c:Cdim7@20"},
        {"Csus Csus2 Csus4 Cadd9 C5 C9\n",
         "c:Csus@1 c:Csus2@6 c:Csus4@12 c:Cadd9@18 c:C5@24 c:C9@27"},
        {"Cadd Caug C13 C7b9\n", "w:Cadd@1 w:Caug@6 w:C13@11 w:C7b9@15"},
        {"Cb/ Cb/x\n", "c:Cb@1 c:Cb@5 w:x@8"},  // "/" without a bass letter is no bass
    };
    for (const ScanCase& c : cases) EXPECT_EQ(ScanToString(c.input), c.tokens) << c.input;
}

TEST_F(ScannerTest, LinesColumnsAndKinds) {
    const std::string text =
        "C  G  Am  F\n"      // chord line
        "Intro: C G\n"       // mixed
        "  \t ,.;\n"         // empty
        "\n"                 // empty
        "Hello, world!\r\n"  // text, CR LF ends the line once
        "a\rb\n"             // a lone CR takes one column
        "tail without end";  // no line record
    WriteFile("kinds.txt", text);
    Arena arena;
    Scanner scanner(arena);
    scanner.input = std::fopen("kinds.txt", "rb");
    ASSERT_EQ(scan_file(scanner), 0);
    std::fclose(scanner.input);
    struct Kind {
        int noWords, noChords;
        bool tokens;
    };
    const Kind want[] = {{1, 0, true},  {0, 0, true}, {1, 1, false},
                         {1, 1, false}, {0, 1, true}, {0, 1, true}};
    int n = 0;
    for (struct line* l = scanner.lines; l; l = l->next, ++n) {
        ASSERT_LT(n, 6);
        EXPECT_EQ(l->noWords, want[n].noWords) << "line " << n;
        EXPECT_EQ(l->noChords, want[n].noChords) << "line " << n;
        EXPECT_EQ(l->tokens != nullptr, want[n].tokens) << "line " << n;
        EXPECT_EQ(l->line, n + 1);
    }
    EXPECT_EQ(n, 6);
    EXPECT_EQ(ScanToString(text),
              "c:C@1 c:G@4 c:Am@7 c:F@11 | w:Intro@1 c:C@8 c:G@10 |  |  | "
              "w:Hello@1 w:world@8 | w:a@1 w:b@3");
    EXPECT_EQ(ScanToString(""), "");
    EXPECT_EQ(ScanToString("A te\nE poi\nAm  x2\n"),
              "c:A@1 w:te@3 | c:E@1 w:poi@3 | c:Am@1 w:x2@5");
}

TEST_F(ScannerTest, LineNumbersKeepCountingAcrossRuns) {
    Arena arena;
    Scanner s(arena);
    scan_text(s, "a\nb\n", 4);
    const int first = s.lines->next->line;
    s.reset();
    scan_text(s, "c\n", 2);
    EXPECT_EQ(s.lines->line, first + 1);
    EXPECT_EQ(s.line_no, first + 2);
}

TEST_F(ScannerTest, CharacterUnitUtf8And8BitBytes) {
    const ScanCase cases[] = {
        // Letters of any script are word characters; "Amé" is a word, not "Am".
        {"citt\xC3\xA0 mia\n", "w:citt\xC3\xA0@1 w:mia@7"},
        {"\xC2\xBF"
         "D\xC3\xB3nde\n",
         "w:D\xC3\xB3nde@2"},
        {"Am\xC3\xA9 \xC3\x86r\xC3\xB8 \xE6\x97\xA5\xE6\x9C\xAC G\n",
         "w:Am\xC3\xA9@1 w:\xC3\x86r\xC3\xB8@5 w:\xE6\x97\xA5\xE6\x9C\xAC@9 c:G@12"},
        // A decomposed accent is composed first: one column.
        {"e\xCC\x81 Am\n", "w:\xC3\xA9@1 c:Am@3"},
        // Old 8-bit text: every byte that is no UTF-8 is one Windows-1252
        // character, taken as UTF-8.
        {"perch\xE9 D\n", "w:perch\xC3\xA9@1 c:D@8"},
        // U+00B4 and U+00C2 are word characters, as UTF-8 and as single bytes.
        {"l\xC2\xB4"
         "amore \xC3\x82x\n",
         "w:l\xC2\xB4"
         "amore@1 w:\xC3\x82x@9"},
        {"l\xB4"
         "amore \xC2"
         "x\n",
         "w:l\xC2\xB4"
         "amore@1 w:\xC3\x82x@9"},
        // Symbols: one column, no token.
        {"\xF0\x9F\x8E\xB8 Em\n", "c:Em@3"},
        // Invalid sequences: overlong, surrogate, truncated, stray continuation.
        {"\xC0\xAF"
         "A\n",
         "w:\xC3\x80@1 c:A@3"},
        {"\xED\xA0\x80"
         "A\n",
         "w:\xC3\xAD@1 c:A@4"},
        {"\xE2\x82"
         "A\n",
         "w:\xC3\xA2@1 c:A@3"},
        {"\x80"
         "A\n",
         "c:A@2"},
        {"\xF4\x90\x80\x80"
         "A\n",
         "w:\xC3\xB4@1 c:A@5"},
    };
    for (const ScanCase& c : cases) EXPECT_EQ(ScanToString(c.input), c.tokens) << c.input;
    EXPECT_EQ(ScanToString(std::string("a\0b\n", 4)), "w:a@1 w:b@3");
}

TEST_F(ScannerTest, TokensOfAnyLength) {
    std::string word(200000, 'x');
    EXPECT_EQ(ScanToString(word + " C\n"), "w:" + word + "@1 c:C@200002");
    std::string chord = "C#" + std::string(100000, '7') + "/A";
    EXPECT_EQ(ScanToString(chord + "\n"), "c:" + chord + "@1");
}

TEST_F(ScannerTest, TokenTraceGoesToYyout) {
    WriteFile("in.txt", "Am sole\n");
    Arena arena;
    Scanner s(arena);
    s.input = std::fopen("in.txt", "rb");
    s.trace_out = std::fopen("trace.txt", "w");
    scan_file(s);
    std::fclose(s.input);
    std::fclose(s.trace_out);
    std::string trace = ReadFile("trace.txt");
    EXPECT_NE(trace.find("c:Am riga:"), std::string::npos);
    EXPECT_NE(trace.find(" colonna:1\nw:sole riga:"), std::string::npos);
    EXPECT_NE(trace.find(" colonna:4\n"), std::string::npos);
}

// The whole trace, for tokens of every length the trace writer copies in
// its own way (up to 8 bytes, up to 16, more), columns and line numbers of
// one to five digits, and a line that is converted before it is scanned.
TEST_F(ScannerTest, TokenTraceOfLongTokensAndLargeNumbers) {
    const std::string p16 = "abcdefghijklmnop", p17 = p16 + "q", x40(40, 'x');
    const std::string sheet =
        "x\n"
        "abcdefgh abcdefghi\n" +
        std::string(94, ' ') + p16 + " " + p17 +
        "\n"
        "C#m7/G# " +
        x40 +
        "\n"
        "cafe\xCC\x81\n";
    struct Token {
        char type;
        std::string name;
        int col;
    };
    const std::vector<std::vector<Token>> lines = {
        {{'w', "x", 1}},
        {{'w', "abcdefgh", 1}, {'w', "abcdefghi", 10}},
        {{'w', p16, 95}, {'w', p17, 112}},
        {{'c', "C#m7/G#", 1}, {'w', x40, 9}},
        {{'w', "caf\xC3\xA9", 1}},
    };
    for (const int first : {1, 98, 9998}) {
        std::string expected;
        for (size_t k = 0; k < lines.size(); ++k)
            for (const Token& t : lines[k])
                expected += std::string(1, t.type) + ":" + t.name +
                            " riga:" + std::to_string(first + static_cast<int>(k)) +
                            " colonna:" + std::to_string(t.col) + "\n";
        WriteFile("in.txt", sheet);
        Arena arena;
        Scanner s(arena);
        s.line_no = first;
        s.input = std::fopen("in.txt", "rb");
        s.trace_out = std::fopen("trace.txt", "w");
        scan_file(s);
        std::fclose(s.input);
        std::fclose(s.trace_out);
        EXPECT_EQ(ReadFile("trace.txt"), expected) << "from line " << first;
    }
}

}  // namespace

/*
 * Tests the text layer: strict UTF-8 checks, decoding that falls back to Windows-1252, encoding,
 * line splitting, atoi-like number parsing, whole-file reads and writes, byte-order-mark decoding,
 * replacing writes around links and left temporaries, and the buffered writer's error reporting.
 * Two small helpers turn the cursor-style and pointer-range interfaces into values that the tests
 * can compare. Tests that touch files create a TempDir first, so the relative paths they use land
 * in a fresh folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <vector>

#include "TempDir.h"
#include "Text/text.h"

namespace {

// Collects every line that NextLine yields; NextLine advances `pos` itself and returns false once
// the text is used up.
std::vector<std::string> Lines(const std::string& text, LineEnds ends) {
    std::vector<std::string> out;
    std::string_view view = text, line;
    for (size_t pos = 0; NextLine(view, &pos, &line, ends);) out.emplace_back(line);
    return out;
}

// Passes the bytes as an unsigned range whose end is known, so bytes above 0x7F keep their values
// and a sequence cut short by the end of the input is rejected rather than read past.
size_t SequenceLength(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return Utf8SequenceLength(p, p + bytes.size());
}

}  // namespace

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF,
// no sequence cut short.
TEST(Text, Utf8SequenceLengthIsStrict) {
    // A length of 0 means rejected; only the first sequence of each string is measured.
    const struct {
        const char* bytes;
        size_t length;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},          // é
        {"\xE2\x82\xAC", 3},      // €
        {"\xF0\x9F\x8E\xB8", 4},  // a guitar
        {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
        {"\xC0\x80", 0},          // overlong NUL
        {"\xC1\xBF", 0},          // overlong
        {"\xE0\x9F\xBF", 0},      // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
        {"\xED\xA0\x80", 0},      // surrogate U+D800
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\x80", 0},      // stray continuation byte
        {"\xE9", 0},      // Windows-1252 é
        {"\xE2\x82", 0},  // cut short by the end
        {"\xC3"
         "a",
         0},
    };
    // Each case goes through a std::string built from a C string, so no case may hold a NUL byte;
    // the overlong NUL case encodes NUL without containing one.
    for (const auto& c : cases)
        EXPECT_EQ(SequenceLength(c.bytes), c.length) << testing::PrintToString(c.bytes);

    // IsUtf8 checks the whole text, so one bad sequence anywhere, even the last one, makes it
    // false.
    EXPECT_TRUE(IsUtf8("citt\xC3\xA0 \xE2\x82\xAC"));
    EXPECT_FALSE(IsUtf8("citt\xE0"));
    EXPECT_FALSE(IsUtf8("ok\xED\xBF\xBF"));
}

TEST(Text, DecodesUtf8OrElseWindows1252) {
    // Valid UTF-8 decodes one code point per sequence, the four-byte one included.
    EXPECT_EQ(DecodeText("Perch\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x8E\xB8"), L"Perché €\U0001F3B8");
    // One invalid byte makes the whole text Windows-1252, also its valid-looking pairs.
    EXPECT_EQ(DecodeText("\xC3\xA9\x80\x81\x8D\x8F\x90\x9D\x9F\xE9\xFF"),
              L"Ã©€\u0081\u008D\u008F\u0090\u009DŸéÿ");
    // Bytes below 0x80 and from 0xA0 up map to the same code point; bytes 0x80 to 0x9F map to
    // something at or above 0x80, which for some of them is the byte's own value, as the expected
    // string above shows.
    for (int b = 0; b < 0x100; ++b) {
        const char32_t cp = Windows1252CodePoint(static_cast<unsigned char>(b));
        if (b < 0x80 || b >= 0xA0)
            EXPECT_EQ(cp, static_cast<char32_t>(b));
        else
            EXPECT_GE(cp, 0x80u);
    }
}

TEST(Text, EncodesUtf8AndReplacesWhatIsNoCharacter) {
    // Round trip: each code point is encoded into at most four bytes, the strict checker must
    // accept exactly those n bytes, and decoding them gives the code point back.
    for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F3B8', U'\U0010FFFF'}) {
        char buf[4];
        const size_t n = EncodeUtf8(cp, buf);
        const auto* p = reinterpret_cast<const unsigned char*>(buf);
        ASSERT_EQ(Utf8SequenceLength(p, p + n), n);
        EXPECT_EQ(Utf8CodePoint(p, n), cp);
    }
    // A lone surrogate and a value above U+10FFFF are no characters; each becomes EF BF BD, the
    // UTF-8 form of U+FFFD.
    std::wstring odd = L"a";
    odd += static_cast<wchar_t>(0xD800);
    odd += static_cast<wchar_t>(0x110000);
    EXPECT_EQ(EncodeText(odd), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    // With true, CR LF and a lone CR each become LF, so the trailing "\n\r" gives two LFs; with
    // false, the line ends pass through unchanged.
    EXPECT_EQ(EncodeText(L"a\r\nb\rc\n\r", true), "a\nb\nc\n\n");
    EXPECT_EQ(EncodeText(L"a\r\nb", false), "a\r\nb");
}

TEST(Text, SplitsLines) {
    using V = std::vector<std::string>;
    // With Any, CR LF, a lone CR and LF each end a line, and a last line without an end is still
    // returned.
    EXPECT_EQ(Lines("a\r\nb\rc\nd", LineEnds::Any), (V{"a", "b", "c", "d"}));
    // A final line end adds no empty line after it, while two ends in a row give one empty line.
    EXPECT_EQ(Lines("a\n\nb\n", LineEnds::Any), (V{"a", "", "b"}));
    // CR followed by CR LF gives two empty lines, not three: the LF belongs to the second CR.
    EXPECT_EQ(Lines("\r\r\n", LineEnds::Any), (V{"", ""}));
    // Empty text yields no line at all.
    EXPECT_EQ(Lines("", LineEnds::Any), V{});
    // Lf: a lone CR stays in the line; CR LF is one line end.
    EXPECT_EQ(Lines("a\rb\r\nc\r", LineEnds::Lf), (V{"a\rb", "c\r"}));
    // CR LF counts as one end and the LF after it as a second one, so two empty lines.
    EXPECT_EQ(Lines("\r\n\n", LineEnds::Lf), (V{"", ""}));

    // LfLines rejoins the lines with an LF after each one, adding a final LF where it is missing;
    // empty text stays empty.
    EXPECT_EQ(LfLines("a\r\nb\rc"), "a\nb\nc\n");
    EXPECT_EQ(LfLines("a\n"), "a\n");
    EXPECT_EQ(LfLines(""), "");
    // HasLine matches only a whole line, with CR LF ends allowed; the token inside a line or after
    // a leading blank does not count.
    EXPECT_TRUE(HasLine(L"x\r\nSONG_END\r\n", L"SONG_END"));
    EXPECT_FALSE(HasLine(L"SONG_END x\n SONG_END", L"SONG_END"));
}

// ParseInt skips leading blanks, takes one optional sign, then digits up to the first non-digit;
// no digits give 0, and values out of range are clamped to INT_MAX or INT_MIN.
TEST(Text, ParsesNumbersAsAtoi) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"  -3x", -3},
        {"\t+7", 7},
        {"", 0},
        {"abc", 0},
        {"- 4", 0},
        {"3 4", 3},
        {"0012", 12},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInt(std::string_view(c.text)), c.value) << c.text;
        const std::string s = c.text;
        // The wide overload gets the same text widened byte by byte; all inputs are ASCII, so it
        // must give the same value.
        EXPECT_EQ(ParseInt(std::wstring(s.begin(), s.end())), c.value) << c.text;
    }
}

TEST(Text, WholeFiles) {
    TempDir tmp;
    // Five bytes with an embedded NUL and a non-UTF-8 byte: the length is given explicitly, and
    // reading must be byte-exact.
    const std::string bytes("a\0b\xE9\n", 5);
    // An Error is true on failure, so ASSERT_FALSE asserts success.
    ASSERT_FALSE(WriteWholeFile("f.bin", bytes));
    // Starting from "old" shows that the read replaces the string rather than appending to it.
    std::string back = "old";
    ASSERT_FALSE(ReadWholeFile("f.bin", &back));
    EXPECT_EQ(back, bytes);

    // The message carries the system error text; `line` stays 0 because a file error has no line.
    Error e = ReadWholeFile("missing", &back);
    EXPECT_TRUE(e);
    EXPECT_NE(e.message.find("No such file"), std::string::npos) << e.message;
    EXPECT_EQ(e.line, 0);
    // Plain ReadWholeFile fails on a folder; ReadRegularFile also names the kind of file.
    EXPECT_TRUE(ReadWholeFile(".", &back));  // a folder
    e = ReadRegularFile(".", &back);
    EXPECT_EQ(e.message, "it is not a regular file but a folder");
    ASSERT_EQ(mkfifo("fifo", 0666), 0);
    e = ReadRegularFile("fifo", &back);  // at once, without a writer
    EXPECT_EQ(e.message, "it is not a regular file but a FIFO");
    ASSERT_FALSE(ReadRegularFile("f.bin", &back));
    EXPECT_EQ(back, bytes);
    // Writing into a folder that does not exist fails instead of creating the folders.
    EXPECT_TRUE(WriteWholeFile("no/such/folder/f", "x"));

    // ReplaceFile overwrites an existing file; on a missing folder the failure is reported while
    // creating the temporary file, so the new contents go into a temporary beside the target
    // first.
    ASSERT_FALSE(ReplaceFile("f.bin", "new"));
    ASSERT_FALSE(ReadWholeFile("f.bin", &back));
    EXPECT_EQ(back, "new");
    e = ReplaceFile("no/such/folder/f", "x");
    EXPECT_NE(e.message.find("creating a temporary file"), std::string::npos) << e.message;
}

// UTF-16 and UTF-32 in both byte orders, as the byte-order mark says; a
// unit that is no character becomes U+FFFD; no mark: UTF-8 or else
// Windows-1252.
TEST(Text, DecodesAFileAsItsByteOrderMarkSays) {
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {std::string("\xFF\xFE"
                     "a\0\xE9\0\x34\xD8\x1E\xDD",
                     10),
         L"a\u00E9\U0001D11E"},
        {std::string("\xFE\xFF"
                     "\0a\0\xE9\xD8\x34\xDD\x1E",
                     10),
         L"a\u00E9\U0001D11E"},
        {std::string("\xFF\xFE\0\0"
                     "a\0\0\0\x1E\xD1\x01\0",
                     12),
         L"a\U0001D11E"},
        {std::string("\0\0\xFE\xFF"
                     "\0\0\0a\0\x01\xD1\x1E",
                     12),
         L"a\U0001D11E"},
        {"\xEF\xBB\xBF"
         "citt\xC3\xA0",
         L"citt\u00E0"},
        {"citt\xE0", L"citt\u00E0"},
        // A lone surrogate, a value beyond U+10FFFF, a last unit cut short.
        {std::string("\xFF\xFE"
                     "\x00\xDCx\0y",
                     7),
         L"\uFFFDx\uFFFD"},
        {std::string("\xFF\xFE\0\0"
                     "\0\0\x11\0",
                     8),
         L"\uFFFD"},
    };
    // The bytes are printed when a case fails.
    for (const auto& c : cases) EXPECT_EQ(DecodeFileText(c.bytes), c.text) << c.bytes;
    // FF FE followed by two zero bytes is taken as the UTF-32 little-endian mark, not as the
    // UTF-16 mark followed by a NUL.
    EXPECT_EQ(FindByteOrderMark(std::string("\xFF\xFE\0\0", 4)), ByteOrderMark::Utf32LE);
    EXPECT_EQ(FindByteOrderMark("plain"), ByteOrderMark::None);
}

// A replacing write never writes through a link: with Links::Replace the link
// itself is replaced, with Links::Follow the file it points to is renamed
// over. Temporary files that a killed write left are removed by the next
// write of the same file; one that a running write holds stays.
TEST(Text, ReplacingWritesAndLeftTemporaries) {
    TempDir tmp;
    WriteFile("victim", "theirs");
    ASSERT_EQ(symlink("victim", "link"), 0);
    // With Links::Replace, "link" turns into a regular file holding the new text while its old
    // target keeps its contents.
    ASSERT_FALSE(ReplaceFile("link", "mine", Links::Replace));
    struct stat st;
    ASSERT_EQ(lstat("link", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile("link"), "mine");
    EXPECT_EQ(ReadFile("victim"), "theirs");

    // With Links::Follow, the link stays a link and the file it points to gets the new contents.
    ASSERT_EQ(symlink("victim", "followed"), 0);
    ASSERT_FALSE(ReplaceFile("followed", "new", Links::Follow));
    ASSERT_EQ(lstat("followed", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile("victim"), "new");

    // An open NewFile holds its own temporary for f.ctp; the cleanup done by ReplaceFile must
    // leave it alone.
    NewFile running;
    ASSERT_FALSE(running.Open("f.ctp"));
    // Only the first name fits the temporary-name form and is removed; the one with a suffix one
    // character shorter stays.
    WriteFile("f.ctp.tmp-a1B2c3", "left by a killed run");
    WriteFile("f.ctp.tmp-a1B2c", "another name");
    // A link with a fitting name is not removed, and its target is not touched.
    ASSERT_EQ(symlink("victim", "f.ctp.tmp-zzzzzz"), 0);
    ASSERT_FALSE(ReplaceFile("f.ctp", "project"));
    EXPECT_FALSE(FileExists("f.ctp.tmp-a1B2c3"));
    EXPECT_TRUE(FileExists("f.ctp.tmp-a1B2c"));
    EXPECT_EQ(lstat("f.ctp.tmp-zzzzzz", &st), 0);
    EXPECT_EQ(ReadFile("victim"), "new");
    // The running write can still finish after ReplaceFile; its commit lands last, so f.ctp ends
    // up holding "late".
    std::fputs("late", running.file());
    ASSERT_FALSE(running.Commit());
    EXPECT_EQ(ReadFile("f.ctp"), "late");
}

// A write that fails is remembered, not lost in the buffer.
TEST(Text, BufferedWriterWritesEverythingAndKeepsTheFirstError) {
    TempDir tmp;
    FILE* f = std::fopen("out.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::string want;
    {
        // The writer does not close the FILE; the test closes it after the writer's scope ends.
        BufferedWriter w(f);
        // A single put far larger than any earlier one, mixed with many small writes.
        const std::string big(200000, 'x');
        for (int i = 0; i < 3000; ++i) {
            w.lit("ab");
            w.put(static_cast<long>(i - 1500));
            w.put('\n');
            want += "ab" + std::to_string(i - 1500) + "\n";
        }
        w.put(big);
        want += big;
        // reserve gives room for 3 bytes inside the writer; commit takes the end of what was
        // filled in.
        char* d = w.reserve(3);
        ASSERT_NE(d, nullptr);
        d[0] = 'e', d[1] = 'n', d[2] = 'd';
        w.commit(d + 3);
        want += "end";
        // LONG_MIN has no positive counterpart in a long; it must still print as std::to_string
        // does.
        w.put(LONG_MIN);
        want += std::to_string(LONG_MIN);
        // flush comes before error() so that every buffered byte has been handed to the file.
        w.flush();
        EXPECT_EQ(w.error(), 0);
    }
    std::fclose(f);
    std::string got;
    ASSERT_FALSE(ReadWholeFile("out.txt", &got));
    EXPECT_EQ(got, want);

    // A file-size limit makes the writes fail.
    struct rlimit old;
    // The old limit and signal handler are saved so they can be restored below; with SIGXFSZ
    // ignored, a write past the limit fails with EFBIG instead of killing the process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 1000-byte soft limit: the 100000-byte put cannot fit.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f = std::fopen("limited.txt", "wb");
    ASSERT_NE(f, nullptr);
    int err = 0;
    {
        BufferedWriter w(f);
        w.put(std::string(100000, 'y'));
        // A later put after the failure must not replace the first error, which stays EFBIG.
        w.put(std::string(10, 'z'));
        w.flush();
        err = w.error();
    }
    std::fclose(f);
    // Both are restored before the expectation, so a failing check cannot leave them set for later
    // tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(err, EFBIG);
}

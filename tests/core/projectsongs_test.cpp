/*
 * Checks that ForEachProjectSong, which hands each song of a project text to a callback, matches
 * ReadInto, which reads the whole text at once. The first test runs both readers on sound and
 * broken inputs and turns the stream's return into a ProjectRead and error line through Outcome.
 * Describe flattens every output into one string, so one comparison covers result, line, book
 * options and all song fields. The second test checks that a callback returning false stops the
 * walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectOutcome.h"
#include "Utilities/projectsongs.h"
#include "Text/text.h"

namespace {

// Project header shared by most inputs; its options block is closed, so songs can follow directly.
const std::string kHead =
    "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:1\nONLYC:0\nONLYW:1\nNAME:Libro "
    "è.tex\nTRANSP:3\nOPTIONS_END\n";

// The options title gets an "h" prefix, so header and song titles differ and a reader that mixes
// them up fails the comparison. ch defaults to -1, and TRANSP has a space after its colon.
std::string Record(const std::string& title, const std::string& text, int ch = -1) {
    return "SONG_BEGIN\nOPTIONS_BEGIN\nCH:" + std::to_string(ch) +
           "\nONLYC:0\nONLYW:-1\nTRANSP: 2\nTITLE:h" + title +
           "\nCOPY:c\nKEY:k\nAUT:a\nLIC:l\nSCRIPT:s\nOPTIONS_END\nTITLE:" + title +
           "\nAUTHOR:Anon\nTEXT:" + text + "\nSONG_END\n";
}

// Everything the reader gives back, as one comparable text.
std::string Own(const std::optional<bool>& v) { return v ? (*v ? "1" : "0") : "-"; }
// Options are joined without separators. Each song takes one line, with unset optional values
// shown as "-".
std::string Describe(ProjectRead result, int line, BookSettings& opts,
                     const std::vector<Song>& songs) {
    std::string out = std::to_string(static_cast<int>(result)) + " line " + std::to_string(line) +
                      " | " + std::to_string(opts.figures) + std::to_string(opts.chordLines) +
                      std::to_string(opts.textLines) + std::to_string(opts.transposition) +
                      opts.name + "\n";
    for (const Song& s : songs) {
        const SongHeader& h = s.header;
        out += s.title + "|" + s.author + "|" + s.sheet + "|" + h.title + h.key + h.copyright +
               h.authors + h.scriptures + h.licensing + "|" + Own(s.figures) + Own(s.chordLines) +
               Own(s.textLines) + (s.transposition ? std::to_string(*s.transposition) : "-") + "\n";
    }
    return out;
}

}  // namespace

// Song by song, a project reads exactly as it does whole: the same songs,
// options, result and error line, for sound and broken files alike.
TEST(ProjectSongs, ReadsEveryFileAsTheWholeFileReader) {
    const std::string two = Record("One", "C G\nla la") + Record("Two", "Am\nsole mio", 1);
    // Same sound file with every '\n' turned into "\r\n", so both readers must treat CRLF line
    // endings alike.
    const std::string crlf = [&] {
        std::string s;
        for (char c : kHead + two + "PROJECT_END\n")
            s += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return s;
    }();
    // Inputs cover a sound file, trailing text, header-only, missing final newline, truncated
    // blocks, a leading space, empty input, an unknown record, an unterminated song, a misspelled
    // KEY, empty text, a marker inside text, lone CRs and raw byte escapes. The KEY offset is
    // found in a record with empty text; it still fits because KEY comes before the text.
    const std::vector<std::string> files = {
        kHead + two + "PROJECT_END\n",
        kHead + two + "PROJECT_END\ngarbage after the end\n",
        kHead,
        kHead + "PROJECT_END",
        "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\n",
        " PROJECT_BEGIN\n",
        "",
        kHead + Record("One", "C\nla") + "SONG_BEGIN\n",
        kHead + Record("One", "C\nla") + "SONG_BEGIN\nOPTIONS_BEGIN\nCH:0\n",
        kHead + Record("One", "C\nla") + "NOT_A_SONG\n",
        kHead + two,  // ends on "SONG_END"
        kHead + Record("One", "C\nla") +
            "SONG_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:0\nONLYW:0\n"
            "TRANSP:0\nTITLE:\nCOPY:\nKEY:\nAUT:\nLIC:\nSCRIPT:\nOPTIONS_END\nTITLE:T\n"
            "AUTHOR:A\nTEXT:runs to the end\nwithout an end marker",
        kHead + Record("One", "C\nla").replace(Record("One", "").find("KEY:"), 4, "KYE:") +
            "PROJECT_END\n",
        kHead + Record("One", "C\n\nla\n") + Record("Two", "") + "PROJECT_END\n",
        kHead + Record("One", "SONG_END\nafter") + "PROJECT_END\n",
        crlf,
        kHead + Record("One", "C\rla\r\rx") + "PROJECT_END\r",
        kHead + Record("Perch\xe9", "G\ncitt\xe0 \x81") + "PROJECT_END\n",  // Windows-1252
        kHead + Record("Perché", "G\ncittà") + Record("Né", "x\xff") + "PROJECT_END\n",
    };
    for (size_t i = 0; i < files.size(); ++i) {
        BookSettings wholeOpts, partOpts;
        std::vector<Song> whole;
        // Both lines start at -1, so a reader that leaves its line untouched still compares equal.
        int wholeLine = -1, partLine = -1;
        ProjectRead a = ReadInto(files[i], wholeOpts, whole, &wholeLine);
        std::vector<Song> parts;
        ProjectRead b = Outcome(ForEachProjectSong(files[i], partOpts,
                                                   [&](Song& s) {
                                                       // Copies each song and returns true so the walk goes
                                                       // on to the end.
                                                       parts.push_back(s);
                                                       return true;
                                                   }),
                                &partLine);
        // The file index in the message shows which input made the readers disagree.
        EXPECT_EQ(Describe(b, partLine, partOpts, parts), Describe(a, wholeLine, wholeOpts, whole))
            << "file " << i;
    }
}

TEST(ProjectSongs, StopsWhenAsked) {
    const std::string file = kHead + Record("One", "C") + Record("Two", "D") + "PROJECT_END\n";
    BookSettings opts;
    int seen = 0;
    // ++seen < 1 is false on the first song, so the callback asks to stop at once. The test
    // expects a false return and exactly one call.
    EXPECT_FALSE(ForEachProjectSong(file, opts, [&](Song&) { return ++seen < 1; }));
    EXPECT_EQ(seen, 1);
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectOutcome.h"
#include "Utilities/projectsongs.h"
#include "Utilities/utils.h"

namespace {

const std::string kHead =
    "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:1\nONLYC:0\nONLYW:1\nNAME:Libro "
    "è.tex\nTRANSP:3\nOPTIONS_END\n";

std::string Record(const std::string& title, const std::string& text, int ch = -1) {
    return "SONG_BEGIN\nOPTIONS_BEGIN\nCH:" + std::to_string(ch) +
           "\nONLYC:0\nONLYW:-1\nTRANSP: 2\nTITLE:h" + title +
           "\nCOPY:c\nKEY:k\nAUT:a\nLIC:l\nSCRIPT:s\nOPTIONS_END\nTITLE:" + title +
           "\nAUTHOR:Anon\nTEXT:" + text + "\nSONG_END\n";
}

// Everything the reader gives back, as one comparable text.
std::string Describe(ProjectRead result, int line, SongbookOptions& opts,
                     const std::vector<std::shared_ptr<Song>>& songs) {
    std::string out = std::to_string(static_cast<int>(result)) + " line " + std::to_string(line) +
                      " | " + std::to_string(opts.getCh()) + std::to_string(opts.getOnlyC()) +
                      std::to_string(opts.getOnlyW()) + std::to_string(opts.getTransposition()) +
                      ToUtf8(opts.getName()) + "\n";
    for (const auto& s : songs) {
        SongOptions* o = s->getOptions();
        out += ToUtf8(s->getTitle() + "|" + s->getAuthor() + "|" + s->getText() + "|" +
                      o->getTitle() + o->getKey() + o->getCopyright() + o->getAuthors() +
                      o->getScriptures() + o->getLicensing()) +
               "|" + std::to_string(o->getCh()) + std::to_string(o->getOnlyC()) +
               std::to_string(o->getOnlyW()) + std::to_string(o->getTransposition()) + "\n";
    }
    return out;
}

}  // namespace

// Song by song, a project reads exactly as it does whole: the same songs,
// options, result and error line, for sound and broken files alike.
TEST(ProjectSongs, ReadsEveryFileAsTheWholeFileReader) {
    const std::string two = Record("One", "C G\nla la") + Record("Two", "Am\nsole mio", 1);
    const std::string crlf = [&] {
        std::string s;
        for (char c : kHead + two + "PROJECT_END\n")
            s += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return s;
    }();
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
        SongbookOptions wholeOpts, partOpts;
        SongList whole;
        int wholeLine = -1, partLine = -1;
        ProjectRead a = ReadProjectBytes(files[i], wholeOpts, whole, &wholeLine);
        std::vector<std::shared_ptr<Song>> parts;
        ProjectRead b = Outcome(ForEachProjectSong(files[i], partOpts,
                                                   [&](const std::shared_ptr<Song>& s) {
                                                       parts.push_back(s);
                                                       return true;
                                                   }),
                                &partLine);
        EXPECT_EQ(Describe(b, partLine, partOpts, parts),
                  Describe(a, wholeLine, wholeOpts, {whole.begin(), whole.end()}))
            << "file " << i;
    }
}

TEST(ProjectSongs, StopsWhenAsked) {
    const std::string file = kHead + Record("One", "C") + Record("Two", "D") + "PROJECT_END\n";
    SongbookOptions opts;
    int seen = 0;
    EXPECT_FALSE(
        ForEachProjectSong(file, opts, [&](const std::shared_ptr<Song>&) { return ++seen < 1; }));
    EXPECT_EQ(seen, 1);
}

// Recovery copies of the songbook: where they go, what they hold, how their
// names are chosen and how many stay.
#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Books.h"
#include "EnvVar.h"
#include "TempDir.h"
#include "ProjectOutcome.h"
#include "Utilities/project.h"
#include "Utilities/recovery.h"
#include "Utilities/session.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A local time as seconds.
std::time_t At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// "Title|Author|Text|header title|key|copyright|authors|scriptures|licensing|ch..."
std::string Own(const std::optional<bool>& v) { return v ? (*v ? "1" : "0") : "-"; }
std::string Describe(const BookSettings& book, const std::vector<Song>& songs) {
    std::string out = Fmt("%d %d %d %d %s\n", book.figures, book.chordLines, book.textLines,
                          book.transposition, book.name.c_str());
    for (const Song& s : songs) {
        const SongHeader& h = s.header;
        out += s.title + "|" + s.author + "|" + s.sheet + "|" + h.title + "|" + h.key + "|" +
               h.copyright + "|" + h.authors + "|" + h.scriptures + "|" + h.licensing + "|" +
               Own(s.figures) + Own(s.chordLines) + Own(s.textLines) +
               (s.transposition ? std::to_string(*s.transposition) : "-") + "\n";
    }
    return out;
}

class Recovery : public ::testing::Test {
protected:
    // A recovery copy in folder_: its path, or empty with the reason in *error.
    std::string SaveCopy(const BookSettings& book, const std::vector<Song>& songs, std::time_t when,
                         std::string* error = nullptr) {
        std::string path;
        const Error e = recovery::Save(BookOf(book, songs), folder_, when, &path);
        if (error) *error = e.message;
        return path;
    }

    TempDir dir_;
    std::string folder_ = dir_.path() + "/state/cantorel/recovered";
};

TEST_F(Recovery, FolderFollowsXdgStateHome) {
    EnvVar home("HOME", "/home/someone");
    const struct {
        const char* state;
        const char* folder;
    } cases[] = {
        {"/var/st", "/var/st/cantorel/recovered"},
        {nullptr, "/home/someone/.local/state/cantorel/recovered"},
        {"", "/home/someone/.local/state/cantorel/recovered"},
        {"relative/st", "/home/someone/.local/state/cantorel/recovered"},  // not absolute: ignored
    };
    for (const auto& c : cases) {
        EnvVar state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(recovery::Folder(), c.folder) << (c.state ? c.state : "(unset)");
    }
}

TEST_F(Recovery, SavedSongbookReadsBackExactlyUnderItsTimeName) {
    BookSettings book = Book("mine.tex", 1);
    book.transposition = 3;
    std::vector<Song> songs = {MakeSong("Anon", "Hymn", "C G\nla la"),
                               MakeSong("Bard", "Città", "Am\nsole\n\n", 1)};
    songs.back().header.key = "A minor";

    const std::time_t when = At(2024, 3, 9, 14, 5, 7);
    std::string error;
    const std::string path = SaveCopy(book, songs, when, &error);
    ASSERT_FALSE(path.empty()) << error;
    EXPECT_EQ(path, folder_ + "/2024-03-09_14-05-07.ctp");
    EXPECT_EQ(ReadFile(path), ProjectBytes(BookOf(book, songs)));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the user's songs are private";

    BookSettings read;
    std::vector<Song> back;
    ASSERT_EQ(ReadFileInto(std::string(path), read, back), ProjectRead::Ok);
    EXPECT_EQ(Describe(read, back), Describe(book, songs));

    // A second copy within the same second takes the next free second.
    EXPECT_EQ(SaveCopy(book, songs, when), folder_ + "/2024-03-09_14-05-08.ctp");
    EXPECT_EQ(SaveCopy(book, songs, when), folder_ + "/2024-03-09_14-05-09.ctp");
}

TEST_F(Recovery, RefusedValuesAreSavedWithBlanksAndTheRecordsStayAsTheyWere) {
    BookSettings book = Book("two\nlines.tex");
    std::vector<Song> songs = {MakeSong("Anon", "Hymn\r\nsecond", "C\nSONG_END\nla\nSONG_END")};
    songs.front().header.copyright = "(c)\r1900\nX";
    ASSERT_FALSE(CheckProject(BookOf(book, songs), nullptr));

    const std::string path = SaveCopy(book, songs, At(2024, 1, 1, 0, 0, 0));
    ASSERT_FALSE(path.empty());
    BookSettings read;
    std::vector<Song> back;
    ASSERT_EQ(ReadFileInto(std::string(path), read, back), ProjectRead::Ok);
    EXPECT_EQ(read.name, "two lines.tex");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front().title, "Hymn second");
    EXPECT_EQ(back.front().sheet, "C\nSONG_END \nla\nSONG_END ");
    EXPECT_EQ(back.front().header.copyright, "(c) 1900 X");

    EXPECT_EQ(book.name, "two\nlines.tex");
    EXPECT_EQ(songs.front().title, "Hymn\r\nsecond");
    EXPECT_EQ(songs.front().header.copyright, "(c)\r1900\nX");
}

TEST_F(Recovery, TwentyNewestStayAndOtherFilesAreLeftAlone) {
    ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "'").c_str()), 0);
    for (int i = 0; i < 25; ++i) WriteFile(folder_ + Fmt("/2023-01-01_00-00-%02d.ctp", i), "x");
    WriteFile(folder_ + "/my notes.txt", "kept");
    WriteFile(folder_ + "/2000-01-01_00-00-00.ctp.bak", "kept");

    const std::string path = SaveCopy(Book(), {MakeSong("A", "T", "x")}, At(2024, 1, 1, 0, 0, 0));
    std::vector<std::string> names = Names(folder_);
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(names.front(), "2000-01-01_00-00-00.ctp.bak");
    EXPECT_EQ(names[1], "2023-01-01_00-00-06.ctp");  // 0 to 5 went
    EXPECT_EQ(folder_ + "/" + names[20], path);
    EXPECT_EQ(names.back(), "my notes.txt");

    // With the clock set back, the new copy still stays.
    const std::string early = SaveCopy(Book(), {MakeSong("A", "T", "y")}, At(2020, 1, 1, 0, 0, 0));
    names = Names(folder_);
    EXPECT_EQ(names.size(), 22u);
    EXPECT_EQ(folder_ + "/" + names[1], early);
    EXPECT_EQ(names[2], "2023-01-01_00-00-07.ctp");
}

// A recovery folder that is a link: nothing is written into it and nothing
// of it is deleted; the reason names it.
TEST_F(Recovery, ALinkedFolderIsNeitherWrittenNorPruned) {
    const std::string elsewhere = dir_.path() + "/elsewhere";
    ASSERT_EQ(
        std::system(("mkdir -p '" + elsewhere + "' '" + dir_.path() + "/state/cantorel'").c_str()),
        0);
    for (int i = 0; i < 25; ++i) WriteFile(elsewhere + Fmt("/2023-01-01_00-00-%02d.ctp", i), "x");
    ASSERT_EQ(symlink(elsewhere.c_str(), folder_.c_str()), 0);
    const Error e =
        recovery::Save(BookOf(Book(), {MakeSong("A", "T", "x")}), folder_, At(2024, 1, 1, 0, 0, 0));
    EXPECT_NE(e.message.find(folder_ + " is a link"), std::string::npos) << e.message;
    EXPECT_EQ(Names(elsewhere).size(), 25u);
}

// A copy now goes into the state folder; when that cannot be made, the
// error names it.
TEST_F(Recovery, SaveNowWritesIntoTheStateFolderOrSaysWhyNot) {
    const std::string state = dir_.path() + "/state";
    EnvVar var("XDG_STATE_HOME", state.c_str());
    const Songbook book = BookOf(Book(), {MakeSong("A", "T", "x")});

    EXPECT_FALSE(recovery::SaveNow(book));
    EXPECT_EQ(Names(folder_).size(), 1u);

    // A state folder that cannot be made: a plain file is in the way.
    WriteFile("blocker", "");
    EnvVar blocked("XDG_STATE_HOME", (dir_.path() + "/blocker").c_str());
    const Error error = recovery::SaveNow(book);
    ASSERT_TRUE(error);
    EXPECT_NE(error.message.find("blocker"), std::string::npos) << error.message;
    EXPECT_NE(error.file.find("blocker"), std::string::npos) << error.file;
}

}  // namespace

// ---- copies of unsaved work ----

// The whole state comes back: the songbook (what a project file cannot hold
// with blanks for its line breaks), its project file, the fields as typed.
TEST_F(Recovery, CopyOfUnsavedWorkReadsBack) {
    session::Work work;
    work.book.settings = FreshBookSettings();
    Song song;
    song.title = "Città";
    song.author = "Bard";
    song.sheet = "Am\nsole\nSONG_END\n";
    song.header.key = "Am";
    song.transposition = 2;
    work.book.songs = {song};
    work.projectPath = "/home/me/My Book.ctp";
    work.title = "Typed\ntitle";
    work.author = "";
    work.sheet = "C\nla 5 \nPROJECT 3\nxyz\n\n";  // what looks like the copy's own lines
    work.loaded = 0;
    work.when = 1766000000;
    session::Work back;
    ASSERT_FALSE(session::Parse(session::Bytes(work), &back));
    EXPECT_EQ(back.projectPath, work.projectPath);
    EXPECT_EQ(back.title + "|" + back.author + "|" + back.sheet,
              work.title + "|" + work.author + "|" + work.sheet);
    EXPECT_EQ(back.loaded, 0);
    EXPECT_EQ(back.when, work.when);
    ASSERT_EQ(back.book.songs.size(), 1u);
    EXPECT_EQ(back.book.songs[0].sheet, "Am\nsole\nSONG_END \n");
    EXPECT_EQ(back.book.songs[0].title, "Città");
    EXPECT_EQ(back.book.songs[0].transposition, 2);

    // Cut short or not a copy at all: refused.
    const std::string bytes = session::Bytes(work);
    for (const std::string& broken :
         {bytes.substr(0, bytes.size() / 2), std::string("PROJECT_BEGIN\n"), std::string()}) {
        session::Work none;
        EXPECT_TRUE(session::Parse(broken, &none)) << broken.size();
    }
}

// A copy is offered only once its window is gone; Remove and Discard leave
// nothing behind.
TEST_F(Recovery, CopiesOfRunningWindowsAreNotLeftBehind) {
    session::Work work;
    work.book.settings = FreshBookSettings();
    work.title = "typed";
    {
        session::Copy running(folder_);
        ASSERT_FALSE(running.Write(work));
        EXPECT_TRUE(session::LeftBehind(folder_).empty());
        session::Copy saved(folder_);
        ASSERT_FALSE(saved.Write(work));
        saved.Remove();
        ASSERT_EQ(Names(folder_).size(), 3u);  // the copy and the lock of each
    }
    std::vector<session::Left> left = session::LeftBehind(folder_);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].work.title, "typed");
    session::Discard(left[0].path);
    EXPECT_TRUE(Names(folder_).empty());
}

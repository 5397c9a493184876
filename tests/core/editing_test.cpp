// The undo history of the songbook, the key transposed with the chords and
// the page of the preview.
#include <gtest/gtest.h>
#include <algorithm>
#include "Utilities/history.h"
#include "Utilities/preview.h"
#include "Utilities/songbook.h"
#include "Utilities/songfile.h"

namespace {

Song MakeSong(const char* title) {
    Song s;
    s.title = s.header.title = title;
    s.author = s.header.authors = "A";
    s.sheet = "C\nla";
    return s;
}

std::vector<std::string> Titles(const std::vector<Song>& songs) {
    std::vector<std::string> t;
    for (const auto& s : songs) t.push_back(s.title);
    return t;
}

}  // namespace

// Undo gives back the songs with their old values, their own settings
// too, and the songbook's settings; Redo the new ones.
TEST(History, UndoPutsBackTheSongsWithTheirValues) {
    Songbook book{FreshBookSettings(), {MakeSong("One"), MakeSong("Two")}};
    History h;
    h.Reset(book);
    EXPECT_FALSE(h.Modified());
    EXPECT_FALSE(h.Record(book));  // nothing changed: no step

    Song& one = book.songs.front();
    one.sheet = "D\nnew";
    one.header.key = "G";
    one.figures = true;
    std::reverse(book.songs.begin(), book.songs.end());
    book.settings.name = "mine.tex";
    ASSERT_TRUE(h.Record(book));
    EXPECT_TRUE(h.Modified());

    ASSERT_TRUE(h.Undo(book));
    EXPECT_EQ(Titles(book.songs), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(book.songs.front().sheet, "C\nla");
    EXPECT_EQ(book.songs.front().header.key, "");
    EXPECT_FALSE(book.songs.front().figures.has_value());
    EXPECT_EQ(book.settings.name, "songbook.tex");
    EXPECT_FALSE(h.Modified());
    EXPECT_FALSE(h.Undo(book));

    ASSERT_TRUE(h.Redo(book));
    EXPECT_EQ(Titles(book.songs), (std::vector<std::string>{"Two", "One"}));
    EXPECT_EQ(book.songs.back().header.key, "G");
    EXPECT_EQ(book.songs.back().sheet, "D\nnew");
    EXPECT_EQ(book.songs.back().figures, std::optional<bool>(true));
    EXPECT_EQ(book.settings.name, "mine.tex");
    EXPECT_FALSE(h.Redo(book));
}

// A song that did not change is shared with the step before, so that a
// long history of a large book stays small: also when a song was added or
// removed before it.
TEST(History, UnchangedSongsAreSharedBetweenSteps) {
    Songbook book{FreshBookSettings(), {}};
    for (int i = 0; i < 500; ++i) book.songs.push_back(MakeSong(std::to_string(i).c_str()));
    History h;
    h.Reset(book);
    const SongbookState before = h.Now();
    book.songs.front().title = "First";
    ASSERT_TRUE(h.Record(book));
    const SongbookState first = h.Now();
    EXPECT_NE(first.songs[0], before.songs[0]);
    for (size_t i = 1; i < book.songs.size(); ++i) ASSERT_EQ(first.songs[i], before.songs[i]) << i;

    book.songs.insert(book.songs.begin(), MakeSong("New"));
    ASSERT_TRUE(h.Record(book));
    for (size_t i = 1; i < book.songs.size(); ++i)
        ASSERT_EQ(h.Now().songs[i], first.songs[i - 1]) << i;
    book.songs.erase(book.songs.begin() + 10);
    const SongbookState added = h.Now();
    ASSERT_TRUE(h.Record(book));
    for (size_t i = 10; i < book.songs.size(); ++i)
        ASSERT_EQ(h.Now().songs[i], added.songs[i + 1]) << i;
}

TEST(History, KeepsAtMostItsDepthOfSteps) {
    Songbook book{FreshBookSettings(), {MakeSong("0")}};
    History h;
    h.Reset(book);
    for (size_t i = 1; i <= History::kDepth + 10; ++i) {
        book.songs.front().title = std::to_string(i);
        ASSERT_TRUE(h.Record(book));
    }
    size_t undone = 0;
    while (h.Undo(book)) ++undone;
    EXPECT_EQ(undone, History::kDepth);
    EXPECT_EQ(book.songs.front().title, "10");
}

TEST(TransposedKey, MovesAKeyThatIsAChordName) {
    const struct {
        const char* key;
        int tr;
        const char* want;
    } cases[] = {
        {"G", 2, "A"},
        {"Am", 3, "Cm"},
        {"F#m", 1, "Gm"},
        {"Bb", 2, "C"},
        {"Eb major", 2, "F major"},
        {" D ", 5, " G "},
        {"C", 12, "C"},
        {"C", -1, "B"},
        {"", 4, ""},
        {"Dorian", 2, "Dorian"},
        {"do maggiore", 2, "do maggiore"},
        {"G", 0, "G"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransposedKey(c.key, c.tr, false), c.want) << c.key << " " << c.tr;
    // An extended name is a chord only with extended chord names.
    EXPECT_EQ(TransposedKey("Am7b5", 2, false), "Am7b5");
    EXPECT_EQ(TransposedKey("Am7b5", 2, true), "Bm7b5");
}

// pdflatex's output, in pieces as they come: each page as "[N" in order;
// other brackets count nothing.
TEST(PageCounter, CountsThePagesInOrderAcrossPieces) {
    const std::string out =
        "(./book.tex [Loading MPS to PDF converter (version 2006.09.02).]\n"
        "Overfull \\hbox (1.0pt too wide) [] []\n"
        "[1{/var/lib/texmf/fonts/map/pdftex/updmap/pdftex.map}] [2] [10pt] [3\n"
        "] (./book.aux) [5]";
    for (size_t piece : {out.size(), size_t{1}, size_t{7}}) {
        PageCounter counter;
        for (size_t i = 0; i < out.size(); i += piece)
            counter.Feed(out.data() + i, std::min(piece, out.size() - i));
        counter.Feed("", 0);
        EXPECT_EQ(counter.pages(), 3) << piece;  // "[5]" is no next page
    }
}

// The preview makes the page of a song in Latin letters and of one in
// another script (with the engine the book would use), and only in its own
// folder.
TEST(Preview, MakesThePageOfASongInEveryScript) {
    const struct {
        const char* title;
        const char* sheet;
        const char* engine;
    } cases[] = {
        {"Road", "C        G\nDown the long road\n", "pdflatex"},
        {"Дорога", "Am       E\nПо дороге домой\n", "pdflatex"},
        {"Ճանապարհ", "Am       E\nԱրև\n", "lualatex"},
    };
    for (const auto& c : cases) {
        PreviewFolder folder;
        ASSERT_FALSE(folder.path().empty());
        Song song;
        song.title = c.title;
        song.author = "A";
        song.sheet = c.sheet;
        const PreviewPage page = RenderPreview(song, FreshBookSettings(), folder.path(), 40);
        EXPECT_FALSE(page.error) << c.title << ": " << page.error.message;
        EXPECT_EQ(page.engine, c.engine) << c.title;
        EXPECT_EQ(page.image.rfind(folder.path() + "/", 0), 0u) << page.image;
    }
}

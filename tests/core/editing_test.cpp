// The undo history of the songbook, the key transposed with the chords and
// the page of the preview.
#include <gtest/gtest.h>
#include <algorithm>
#include "Utilities/history.h"
#include "Utilities/preview.h"
#include "Utilities/songbook.h"
#include "Utilities/songfile.h"

namespace {

std::shared_ptr<Song> MakeSong(const char* title) {
    return std::make_shared<Song>(
        title, "A", "C\nla",
        std::make_shared<SongOptions>(title, "", "", "A", "", "", -1, -1, -1, -1));
}

std::vector<wxString> Titles(const SongList& songs) {
    std::vector<wxString> t;
    for (const auto& s : songs) t.push_back(s->getTitle());
    return t;
}

}  // namespace

// Undo gives back the same song records with their old values, also those
// of their settings, and the songbook's options; Redo the new ones.
TEST(History, UndoPutsBackTheSameRecordsWithTheirValues) {
    SongbookOptions opts = FreshSongbookOptions();
    SongList songs = {MakeSong("One"), MakeSong("Two")};
    History h;
    h.Reset(opts, songs);
    EXPECT_FALSE(h.Modified());
    EXPECT_FALSE(h.Record(opts, songs));  // nothing changed: no step

    std::shared_ptr<Song> one = songs.front();
    SongOptions* settings = one->getOptions();
    one->setText("D\nnew");
    settings->setKey("G");
    settings->setCh(1);
    songs.reverse();
    opts.setName("mine.tex");
    ASSERT_TRUE(h.Record(opts, songs));
    EXPECT_TRUE(h.Modified());

    ASSERT_TRUE(h.Undo(opts, songs));
    EXPECT_EQ(Titles(songs), (std::vector<wxString>{"One", "Two"}));
    EXPECT_EQ(songs.front(), one);
    EXPECT_EQ(one->getOptions(), settings);  // the record a dialog may hold
    EXPECT_EQ(one->getText(), "C\nla");
    EXPECT_EQ(settings->getKey(), "");
    EXPECT_EQ(settings->getCh(), -1);
    EXPECT_EQ(opts.getName(), "songbook.tex");
    EXPECT_FALSE(h.Modified());
    EXPECT_FALSE(h.Undo(opts, songs));

    ASSERT_TRUE(h.Redo(opts, songs));
    EXPECT_EQ(Titles(songs), (std::vector<wxString>{"Two", "One"}));
    EXPECT_EQ(settings->getKey(), "G");
    EXPECT_EQ(one->getText(), "D\nnew");
    EXPECT_EQ(opts.getName(), "mine.tex");
    EXPECT_FALSE(h.Redo(opts, songs));
}

// A song that did not change shares its values with the step before, so
// that a long history of a large book stays small.
TEST(History, UnchangedSongsShareTheirValuesBetweenSteps) {
    SongbookOptions opts = FreshSongbookOptions();
    SongList songs;
    for (int i = 0; i < 500; ++i) songs.push_back(MakeSong("Song"));
    History h;
    h.Reset(opts, songs);
    const SongbookState before = h.Now();
    songs.front()->setTitle("First");
    ASSERT_TRUE(h.Record(opts, songs));
    const SongbookState& now = h.Now();
    EXPECT_NE(now.songs[0].values, before.songs[0].values);
    for (size_t i = 1; i < songs.size(); ++i)
        ASSERT_EQ(now.songs[i].values, before.songs[i].values) << i;
}

TEST(History, KeepsAtMostItsDepthOfSteps) {
    SongbookOptions opts = FreshSongbookOptions();
    SongList songs = {MakeSong("0")};
    History h;
    h.Reset(opts, songs);
    for (size_t i = 1; i <= History::kDepth + 10; ++i) {
        songs.front()->setTitle(wxString::Format("%zu", i));
        ASSERT_TRUE(h.Record(opts, songs));
    }
    size_t undone = 0;
    while (h.Undo(opts, songs)) ++undone;
    EXPECT_EQ(undone, History::kDepth);
    EXPECT_EQ(songs.front()->getTitle(), "10");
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
        {"Дорога", "Am       E\nПо дороге домой\n", "lualatex"},
    };
    for (const auto& c : cases) {
        PreviewFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const Song song(wxString::FromUTF8(c.title), "A", wxString::FromUTF8(c.sheet), nullptr);
        const PreviewPage page = RenderPreview(song, FreshSongbookOptions(), folder.path(), 40);
        EXPECT_FALSE(page.error) << c.title << ": " << page.error.message;
        EXPECT_EQ(page.engine, c.engine) << c.title;
        EXPECT_EQ(page.image.rfind(folder.path() + "/", 0), 0u) << page.image;
    }
}

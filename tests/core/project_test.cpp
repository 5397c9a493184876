#include <gtest/gtest.h>

#include "TempDir.h"
#include "Utilities/project.h"
#include "Utilities/utils.h"

namespace {

const std::string kFixtures = std::string(CANTOREL_FIXTURES) + "/project/";

std::shared_ptr<Song> MakeSong(const wxString& title, const wxString& author, const wxString& text) {
    auto o = std::make_shared<SongOptions>(title, wxT(""), wxT(""), author, wxT(""), wxT(""), -1,
                                           -1, -1, -1);
    return std::make_shared<Song>(title, author, text, o);
}

SongbookOptions DefaultBook() {
    SongbookOptions b;
    b.setCh(0);
    b.setOnlyC(1);
    b.setOnlyW(0);
    b.setName(wxT("songbook.tex"));
    b.setTransposition(0);
    return b;
}

}  // namespace

// The project of one song added from the main window, with the default songbook.
TEST(ProjectFile, WritesTheHymnExampleByteForByte) {
    TempDir tmp;
    SongList songs{MakeSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"))};
    const std::string expected = ReadFile(kFixtures + "hymn.ctp");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ProjectBytes(DefaultBook(), songs), expected);

    wxString message;
    ASSERT_TRUE(WriteProject(wxT("hymn.ctp"), DefaultBook(), songs, &message)) << message;
    EXPECT_EQ(ReadFile("hymn.ctp"), expected);
}

TEST(ProjectFile, ReadsTheHymnExample) {
    SongbookOptions book;
    SongList songs{MakeSong(wxT("old"), wxT("old"), wxT("old"))};
    int line = -1;
    ASSERT_EQ(ReadProject(wxString(kFixtures + "hymn.ctp"), book, songs, &line), ProjectRead::Ok);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(book.getCh(), 0);
    EXPECT_EQ(book.getOnlyC(), 1);
    EXPECT_EQ(book.getOnlyW(), 0);
    EXPECT_EQ(book.getName(), wxT("songbook.tex"));
    EXPECT_EQ(book.getTransposition(), 0);
    ASSERT_EQ(songs.size(), 1u);
    const Song& s = *songs.front();
    EXPECT_EQ(s.getTitle(), wxT("Hymn"));
    EXPECT_EQ(s.getAuthor(), wxT("Anon"));
    EXPECT_EQ(s.getText(), wxT("C G\nla la"));
    SongOptions* o = s.getOptions();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getTitle(), wxT("Hymn"));
    EXPECT_EQ(o->getAuthors(), wxT("Anon"));
    EXPECT_EQ(o->getKey(), wxT(""));
    EXPECT_EQ(o->getCh(), -1);
    EXPECT_EQ(o->getOnlyC(), -1);
    EXPECT_EQ(o->getOnlyW(), -1);
    EXPECT_EQ(o->getTransposition(), -1);
}

// A long headless build: 200 songs with chord figures. Under the sanitizer
// build the tool runs with LeakSanitizer, so a leak fails this test there.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include "TempDir.h"
#include "Utilities/project.h"

TEST(LongBuild, TwoHundredSongsWithFigures) {
    TempDir dir;
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    SongbookOptions book;
    book.setCh(1);
    book.setOnlyC(1);
    book.setName("long.tex");
    SongList songs;
    const char* sheets[] = {"Am   F        C\nThis is the first line\n",
                            "G   D/F#  Em7  C#m7\nwalking down   the  river\n\nD  A\n",
                            "E7sus4   Bbdim7\ncitt\xC3\xA0 perch\xC3\xA9 l'alba\n"};
    for (int i = 0; i < 200; ++i) {
        auto opt = std::make_shared<SongOptions>();
        opt->setTitle(wxString::Format("Song %d", i));
        opt->setTransposition(i % 3 == 0 ? -1 : i % 12);
        songs.push_back(std::make_shared<Song>(wxString::Format("Song %d", i), wxString("Anon"),
                                               wxString::FromUTF8(sheets[i % 3]), opt));
    }
    WriteFile("long.ctp", ProjectBytes(book, songs));
    std::string cmd =
        std::string("'") + CANTOREL_CLI + "' build long.ctp --no-pdf >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile("err.txt");
    EXPECT_TRUE(FileExists("Anon - Song 199.tex"));
    const std::string master = ReadFile("long.tex");
    EXPECT_NE(master.find("\\usepackage{gchords}"), std::string::npos);
    EXPECT_EQ(master.substr(master.size() - 14), "\\end{document}");
}

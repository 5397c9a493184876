// A long headless build: 200 songs with chord figures. Under the sanitizer
// build the tool runs with LeakSanitizer, so a leak fails this test there.
#include <gtest/gtest.h>
#include "Books.h"
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include "TempDir.h"
#include "Utilities/project.h"

TEST(LongBuild, TwoHundredSongsWithFigures) {
    TempDir dir;
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    BookSettings book;
    book.figures = true;
    book.chordLines = true;
    book.name = "long.tex";
    std::vector<Song> songs;
    const char* sheets[] = {"Am   F        C\nThis is the first line\n",
                            "G   D/F#  Em7  C#m7\nwalking down   the  river\n\nD  A\n",
                            "E7sus4   Bbdim7\ncitt\xC3\xA0 perch\xC3\xA9 l'alba\n"};
    // Songs cycle through the three sheets by i % 3. Only songs whose index is not a multiple of 3
    // get a transposition, i % 12: song 13 uses sheet 1 moved by 1, while song 12 uses sheet 0
    // with the default transposition.
    for (int i = 0; i < 200; ++i) {
        Song song;
        song.title = song.header.title = "Song " + std::to_string(i);
        song.author = "Anon";
        song.sheet = sheets[i % 3];
        if (i % 3 != 0) song.transposition = i % 12;
        songs.push_back(std::move(song));
    }
    WriteFile("long.ctp", ProjectBytes(BookOf(book, songs)));
    // Single quotes keep a CLI path containing spaces intact for the shell. Output goes to files
    // so that err.txt can be printed when the exit code is nonzero.
    std::string cmd =
        std::string("'") + CANTOREL_CLI + "' build long.ctp --no-pdf >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    // If the process was killed by a signal, WEXITSTATUS means nothing, so this stops the test
    // before that value is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile("err.txt");
    // The last song has index 199, so this checks that a per-song file named "author - title" was
    // written for the whole run and not just the first few songs.
    EXPECT_TRUE(FileExists("Anon - Song 199.tex"));
    const std::string master = ReadFile("long.tex");
    EXPECT_NE(master.find("\\usepackage{gchords}"), std::string::npos);
    // The literal is 14 characters long, so this requires the master file to end exactly with it,
    // with nothing after it. A master shorter than 14 characters makes substr throw out_of_range
    // instead of failing the check.
    EXPECT_EQ(master.substr(master.size() - 14), "\\end{document}");
}

// Not a test: pictures of the main window and the settings dialogs for the
// documentation. Run by scripts/screenshots.sh, which sets
// CANTOREL_SCREENSHOT_DIR and asks for the disabled tests.
#include "GuiTest.h"
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"

namespace {

void Capture(wxWindow* w, const wxString& file) {
    const wxString path = wxString(std::getenv("CANTOREL_SCREENSHOT_DIR")) + "/" + file;
    EXPECT_TRUE(SaveScreenshot(w, path)) << path.ToStdString();
}

}  // namespace

using Screenshots = FrameTest;

TEST_F(Screenshots, DISABLED_MainWindowAndSettingsDialogs) {
    if (!std::getenv("CANTOREL_SCREENSHOT_DIR")) GTEST_SKIP() << "CANTOREL_SCREENSHOT_DIR not set";
    AddSong("Morning Hymn", "Anon", "C       G\nla la la la\n");
    AddSong("Harbour Lights", "J. Smith", "Am  F  C  G\nlights on the water");
    AddSong("The Ballad of the Harbour Master's Daughter (live at the old town hall)", "J. Smith",
            "G  D\nout on the pier");
    AddSong("Road Song", "The Travellers",
            "D          A          Bm        G\n"
            "Down the long road, under the evening sky\n"
            "D          A          G     A    D\n"
            "singing of the places we have passed by\n");
    Select(3);
    // The fields hold the song added last, unchanged: no question.
    EXPECT_NO_DIALOG(DoubleClickList());
    // With the song's page in the preview (a minute at most).
    for (int i = 0; i < 6000 && frame->PreviewsShown() == 0; ++i) {
        Flush();
        wxMilliSleep(10);
    }
    Capture(frame, "main-window.png");

    SongAt(1)->header.key = "A minor";
    SongAt(1)->transposition = 2;
    SongAt(1)->chordLines = true;
    Select(1);
    Click(frame, ID_EDIT);
    auto song = OpenWindows<SongOptionsDlg>();
    ASSERT_EQ(song.size(), 1u);
    Capture(song[0], "song-settings.png");
    song[0]->Close();

    Click(frame, ID_OPTIONS);
    auto book = OpenWindows<SongbookOptionsDlg>();
    ASSERT_EQ(book.size(), 1u);
    Capture(book[0], "songbook-settings.png");
}

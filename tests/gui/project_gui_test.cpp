// "Save" and "Open" of a project, and "Save Tex" of one song, through the
// real file dialogs and message boxes.
#include "GuiTest.h"
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include <wx/filedlg.h>
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"
#include "Utilities/project.h"

namespace {

// This joins the fixture's temporary folder with a file name to give a full path, as the dialogs
// are answered with full paths.
wxString InDir(const TempDir& dir, const char* name) { return wxString(dir.path()) + "/" + name; }

// This is a one-song project with no closing PROJECT_END line. The tests use it as the start of
// broken or truncated files.
const char kOneSong[] =
    "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:1\nONLYC:0\nONLYW:1\nNAME:read.tex\nTRANSP:4\nOPTIONS_END\n"
    "SONG_BEGIN\nOPTIONS_BEGIN\nCH:-1\nONLYC:-1\nONLYW:-1\nTRANSP:-1\nTITLE:Read\nCOPY:\nKEY:\n"
    "AUT:Me\nLIC:\nSCRIPT:\nOPTIONS_END\nTITLE:Read\nAUTHOR:Me\nTEXT:C\nla\nSONG_END\n";

}  // namespace

class OpenSave : public FrameTest {
protected:
    // Clicks "Save" and answers the file dialog with `path`; returns the
    // message shown afterwards, if any (a save that works shows none).
    Shown Save(const wxString& path) {
        // Shown stays empty when no message box appears. Optional lets the sequence pass either
        // way, so one helper serves both successful and failed saves.
        Shown shown;
        wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile(path), ExpectMessage(&shown).Optional());
        return shown;
    }
    // Clicks "Open" and answers the file dialog with `path`, expecting the
    // format error message or no message at all (but "Don't Save" to the
    // question about unsaved work, when there is some).
    void Open(const wxString& path, Shown* error = nullptr) {
        // The order of dialogs depends on unsaved work. With some, the file dialog is followed by
        // the save question, answered wxID_NO, and then possibly an error.
        if (frame->Unsaved()) {
            Shown asked, none;
            wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(path), ExpectMessage(&asked, wxID_NO),
                          ExpectMessage(error ? error : &none).Optional());
            EXPECT_TRUE(asked.message.StartsWith("Save changes to ")) << asked.message;
            if (!error) {
                // Without an expected error, the optional box must not appear at all, or the open
                // is counted as failed.
                EXPECT_TRUE(none.message.empty()) << none.message;
            }
        } else if (error) {
            wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(path), ExpectMessage(error));
        } else {
            wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(path));
        }
    }
    // The list box shows the book's songs, entry by entry.
    void ExpectListInStep() {
        // This is an ASSERT, so a length mismatch stops the check before the loop compares entries
        // that do not exist.
        ASSERT_EQ(frame->listBox->GetCount(), frame->book().songs.size());
        int i = 0;
        for (const Song& song : frame->book().songs)
            EXPECT_EQ(frame->listBox->GetString(i++),
                      wxString::FromUTF8(song.title + " - " + song.author));
    }
};

TEST_F(OpenSave, SaveWithoutSongsSaysNothingToSaveAndAsksForNoFile) {
    Shown shown;
    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectMessage(&shown));
    EXPECT_EQ(shown.message, "Nothing to save");
    EXPECT_EQ(shown.caption, "Message");
}

TEST_F(OpenSave, CancelledDialogsChangeNothing) {
    AddSong("Hymn", "Anon", "C G\nla la");
    FileDialogSeen save, open;
    // The empty answer is used for a cancelled dialog. The settings seen by each dialog are
    // captured for the checks below.
    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile("", &save));
    EXPECT_EQ(save.message, "Choose a file");
    EXPECT_TRUE(save.wildcard.StartsWith("CTP files *.CTP|")) << save.wildcard;
    EXPECT_TRUE(save.style & wxFD_SAVE);
    EXPECT_FALSE(save.style & wxFD_CHANGE_DIR);

    wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile("", &open));
    // The open wildcard's label is spelled differently from the save one, and both are checked
    // literally.
    EXPECT_TRUE(open.wildcard.StartsWith("CTP files (*.ctp)|")) << open.wildcard;
    EXPECT_TRUE(open.style & wxFD_OPEN);
    EXPECT_FALSE(open.style & wxFD_CHANGE_DIR);

    // Neither dialog may change the working folder, because neither has wxFD_CHANGE_DIR. ls -A
    // also lists hidden entries, so any file left behind fails the check.
    EXPECT_EQ(wxGetCwd(), dir->path());
    EXPECT_EQ(system("test -z \"$(ls -A)\""), 0) << "the folder should be empty";
    EXPECT_EQ(frame->book().songs.size(), 1u);
}

TEST_F(OpenSave, SavedProjectOpensWithTheSameSongsAndOptions) {
    UsePlainSettings();
    AddSong("Hymn", "Anon", "C G\nla la");
    AddSong("Ballad", "Bard", "Am\nsole\n\n");  // ends with line breaks
    AddSong(wxString::FromUTF8("Città"), "Autore", wxString::FromUTF8("D\ncittà mia"));
    Select(1);
    Click(frame, ID_EDIT);
    SongOptionsDlg* song = OpenWindows<SongOptionsDlg>().at(0);
    song->keyCtrl->SetValue("A minor");
    song->scriptCtrl->SetValue("Ps 23");
    // Item 7 is expected to mean a transposition of 7, which is checked again after the reopen.
    song->transpBox->SetSelection(7);
    song->figureBox->Set3StateValue(wxCHK_CHECKED);
    Click(song, SongOptionsDlg::ID_OKBUTTON);
    Click(frame, ID_OPTIONS);
    SongbookOptionsDlg* book = OpenWindows<SongbookOptionsDlg>().at(0);
    book->nameCtrl->SetValue("mine.tex");
    book->transpBox->SetSelection(2);
    book->indexBox->SetValue(true);
    book->paperChoice->SetSelection(1);  // A4
    Click(book, SongbookOptionsDlg::ID_OKBUTTON);
    Flush();

    wxString path = InDir(*dir, "book.ctp");
    // A file already exists at the target, so the save must replace it.
    WriteFile("book.ctp", "an older file, replaced once the dialog has asked");
    Shown saved = Save(path);
    EXPECT_TRUE(saved.message.empty()) << saved.message;
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Successfully saved on: " + path);
    std::string bytes = ReadFile("book.ctp");
    const std::string head =
        "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nONLYC:1\nONLYW:0\nNAME:mine.tex\nTRANSP:2\n"
        "INDEX:1\nPAPER:a4\nOPTIONS_END\nSONG_BEGIN\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);

    // The songs are copied by value, because Clear and Open replace the vector and SongAt pointers
    // would dangle.
    const std::vector<Song> before = frame->book().songs;
    std::vector<wxString> entries = Entries();
    // Each setting, the list and the typed title are changed so the reopen has to restore or reset
    // every one of them.
    Click(frame, ID_CLEAR);
    AddSong("Other", "X", "y");
    BookSettings& settings = frame->book().settings;
    settings.name = "changed.tex";
    settings.transposition = 9;
    settings.index = false;
    settings.paper = Paper::A5;
    settings.extended = true;
    frame->titleCtrl->SetValue("typed");

    Open(path);
    EXPECT_EQ(Entries(), entries);
    ExpectListInStep();
    EXPECT_EQ(settings.name, "mine.tex");
    EXPECT_EQ(settings.transposition, 2);
    EXPECT_TRUE(settings.chordLines);
    EXPECT_TRUE(settings.index);
    EXPECT_EQ(settings.paper, Paper::A4);
    EXPECT_FALSE(settings.extended);  // no "EXT:" line: off
    ASSERT_EQ(frame->book().songs.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const Song &a = before[i], &b = *SongAt(static_cast<int>(i));
        EXPECT_EQ(b.title, a.title);
        EXPECT_EQ(b.author, a.author);
        EXPECT_EQ(b.sheet, a.sheet) << "texts come back exactly";
        const SongHeader &x = a.header, &y = b.header;
        // The header fields are joined with "|" so one comparison reports every field at once.
        EXPECT_EQ(y.title + "|" + y.key + "|" + y.copyright + "|" + y.authors + "|" + y.scriptures +
                      "|" + y.licensing,
                  x.title + "|" + x.key + "|" + x.copyright + "|" + x.authors + "|" + x.scriptures +
                      "|" + x.licensing);
        EXPECT_EQ(b.figures, a.figures);
        EXPECT_EQ(b.chordLines, a.chordLines);
        EXPECT_EQ(b.textLines, a.textLines);
        EXPECT_EQ(b.transposition, a.transposition);
    }
    EXPECT_EQ(SongAt(1)->transposition, 7);
    EXPECT_TRUE(frame->titleCtrl->IsEmpty());  // the typed title was let go
}

TEST_F(OpenSave, SaveRefusesAProjectThatWouldNotReadBack) {
    AddSong("Hymn", "Anon", "C G\nla la");
    Select(0);
    Click(frame, ID_EDIT);
    SongOptionsDlg* song = OpenWindows<SongOptionsDlg>().at(0);
    // A line break in a header field cannot round-trip through the line-based format, so the save
    // must be refused and name the song.
    song->copyCtrl->SetValue("first line\nsecond line");  // a rich text field takes Enter
    Click(song, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    ASSERT_NE(SongAt(0)->header.copyright.find('\n'), std::string::npos);

    WriteFile("book.ctp", "kept");
    Shown refused = Save(InDir(*dir, "book.ctp"));
    EXPECT_FALSE(refused.message.empty());
    EXPECT_TRUE(refused.message.Contains("Hymn")) << refused.message;
    EXPECT_EQ(refused.caption, "Message");
    // The refused save leaves the existing file byte for byte as it was.
    EXPECT_EQ(ReadFile("book.ctp"), "kept");
}

TEST_F(OpenSave, FailedSaveIsReportedNotCelebrated) {
    AddSong("Hymn", "Anon", "C G\nla la");
    // The target folder does not exist. The save must fail without creating the folder and without
    // the success status text.
    Shown failed = Save(InDir(*dir, "no-such-folder/book.ctp"));
    EXPECT_FALSE(failed.message.empty());
    EXPECT_FALSE(frame->GetStatusBar()->GetStatusText().StartsWith("Successfully"));
    EXPECT_FALSE(FileExists("no-such-folder"));
}

TEST_F(OpenSave, FormatErrorKeepsWhatWasReadAndTheListInStep) {
    AddSong("Old", "One", "x");
    const struct {
        std::string bytes;
        std::vector<wxString> entries;
    } cases[] = {
        // a broken second song: the first stays
        {std::string(kOneSong) + "SONG_BEGIN\nOPTIONS_BEGIN\nCH:0\nbroken\n", {"Read - Me"}},
        // no final PROJECT_END: every song but the last stays
        {std::string(kOneSong), {}},
        // the header breaks: the list is emptied
        {"PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nNAME:x\n", {}},
    };
    // The same frame is reused for every case, so the list left by one case is the starting point
    // of the next. Open copes with either unsaved state.
    for (const auto& c : cases) {
        WriteFile("bad.ctp", c.bytes);
        Shown error;
        Open(InDir(*dir, "bad.ctp"), &error);
        // The specified message, then where the file breaks.
        EXPECT_TRUE(error.message.StartsWith("Format error\n\n")) << error.message;
        EXPECT_NE(error.message.Find(InDir(*dir, "bad.ctp") + ", line "), wxNOT_FOUND)
            << error.message;
        EXPECT_EQ(error.caption, "Message");
        // Each case checks exactly which songs remain after the format error, and that the list
        // still matches the book.
        EXPECT_EQ(Entries(), c.entries);
        ExpectListInStep();
    }
}

TEST_F(OpenSave, WrongFirstLineKeepsTheCurrentList) {
    AddSong("Old", "One", "x");
    WriteFile("bad.ctp", std::string(" ") + kOneSong + "PROJECT_END\n");
    Shown error;
    Open(InDir(*dir, "bad.ctp"), &error);
    EXPECT_EQ(error.message, "Format error\n\nThe project file does not follow its layout: " +
                                 InDir(*dir, "bad.ctp") + ", line 1.");
    EXPECT_EQ(Entries(), std::vector<wxString>{"Old - One"});
    ExpectListInStep();
    // The book settings keep their value from before the failed open.
    EXPECT_EQ(frame->book().settings.name, "songbook.tex");
}

TEST_F(OpenSave, UnreadableFileChangesNothingAndSaysWhy) {
    AddSong("Old", "One", "x");
    // A folder with a project name gives a file that exists but cannot be read. The expected
    // reasons are the system error texts for a missing path and a folder.
    ASSERT_EQ(mkdir("folder.ctp", 0755), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"missing.ctp", "No such file or directory"}, {"folder.ctp", "Is a directory"}};
    for (const auto& c : cases) {
        Shown error;
        Open(InDir(*dir, c.name), &error);
        EXPECT_EQ(error.message, "Could not open " + InDir(*dir, c.name) + ": " + c.reason);
        EXPECT_EQ(Entries(), std::vector<wxString>{"Old - One"});
        ExpectListInStep();
    }
}

TEST_F(OpenSave, FileOfTheOldProgramOpens) {
    // CANTOREL_FIXTURES is a build-time path to a stored sample project.
    Open(wxString(CANTOREL_FIXTURES) + "/project/hymn.ctp");
    ASSERT_EQ(Entries(), std::vector<wxString>{"Hymn - Anon"});
    ExpectListInStep();
    EXPECT_EQ(SongAt(0)->sheet, "C G\nla la");
    // A file without a per-song figures setting leaves the optional empty rather than on or off.
    EXPECT_FALSE(SongAt(0)->figures.has_value());
}

// ---- "Save Tex" ----

using SaveTex = OpenSave;

TEST_F(SaveTex, WithoutSelectionShowsNothing) {
    AddSong("Hymn", "Anon", "Am\nsole");
    Select(wxNOT_FOUND);
    // With no song selected, the command must open neither a file dialog nor a message box.
    EXPECT_NO_DIALOG(Click(frame, ID_SAVE_TEX));
}

TEST_F(SaveTex, CancelledDialogWritesNothing) {
    AddSong("Hymn", "Anon", "Am\nsole");
    Select(0);
    FileDialogSeen seen;
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile("", &seen));
    EXPECT_EQ(seen.message, "Choose a file");
    EXPECT_TRUE(seen.wildcard.StartsWith("TEX files *.tex|")) << seen.wildcard;
    EXPECT_TRUE(seen.style & wxFD_SAVE);
    // Cancelling also skips the plain-text copy of the sheet, which the next test shows is written
    // on success.
    EXPECT_FALSE(FileExists("input.txt"));
}

TEST_F(SaveTex, WritesTheSelectedSongFile) {
    UsePlainSettings();
    AddSong("Other", "X", "G\nno");
    AddSong("Hymn", "Anon", "Am\nsole");
    Select(1);
    wxString path = InDir(*dir, "hymn.tex");
    Shown shown;
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(path), ExpectMessage(&shown));
    EXPECT_EQ(shown.message, "Saved on:" + path);
    EXPECT_EQ(shown.caption, "Message");
    EXPECT_EQ(ReadFile("hymn.tex"),
              "\\begin{song}{Hymn}{}{}{Anon}{}{}\n\n\\Ch{Am}{sole}\n\n\n\\end{song}");
    // The copy holds the selected song's sheet followed by one line break.
    EXPECT_EQ(ReadFile("input.txt"), "Am\nsole\n");
}

// What the song file leaves out is said under the message; the songbook's
// extended chord names read the sheet whole.
TEST_F(SaveTex, SaysWhatIsLeftOutAndReadsExtendedChords) {
    UsePlainSettings();
    AddSong("Hymn", "Anon", "Am7b5   C6     G\nHello there my friend");
    Select(0);
    const wxString path = InDir(*dir, "hymn.tex");
    Shown shown;
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(path), ExpectMessage(&shown));
    // Each thing left out is reported on its own line after a blank line. With extended chord
    // names off, the chord line becomes lyrics and is dropped.
    EXPECT_EQ(shown.message,
              "Saved on:" + path +
                  "\n\nHymn, line 1: \"Am7b5   C6     G\" is read as lyrics; Am7b5 and C6 are no "
                  "chord names here (extended chord names are off)\n"
                  "Hymn: 2 lines without chords are not printed (text lines are off)");
    EXPECT_EQ(ReadFile("hymn.tex"), "\\begin{song}{Hymn}{}{}{Anon}{}{}\n\n\n\\end{song}");

    // Turning the songbook option on, with the same sheet, gives a clean message and places chords
    // over words.
    frame->book().settings.extended = true;
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(path), ExpectMessage(&shown));
    EXPECT_EQ(shown.message, "Saved on:" + path);
    EXPECT_EQ(ReadFile("hymn.tex"),
              "\\begin{song}{Hymn}{}{}{Anon}{}{}\n\n"
              "\\Ch{Am7b5}{Hello} \\Ch{C6}{there} my \\Ch{G}{friend}\n\n\n\\end{song}");
}

TEST_F(SaveTex, SongOptionsAndSongbookDecideTogether) {
    UsePlainSettings();
    AddSong("C# blues", "Anon", "F#\nla");
    Select(0);
    const struct {
        std::optional<bool> songFigures;
        bool bookFigures;
        const char* header;
    } cases[] = {
        // the songbook asks for figures
        {std::nullopt, true, "\\begin{song}{C\\# blues}{}{}{Anon}{}{}\n\n\\upchord"},
        // the song's own "off" wins
        {false, true, "\\begin{song}{C\\# blues}{}{}{Anon}{}{}\n\n\\Ch{F#}{la}"},
    };
    for (const auto& c : cases) {
        // Both fields are set in every round, so one case cannot leak into the next.
        SongAt(0)->figures = c.songFigures;
        frame->book().settings.figures = c.bookFigures;
        Shown shown;
        wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(InDir(*dir, "out.tex")),
                      ExpectMessage(&shown));
        EXPECT_TRUE(shown.message.StartsWith("Saved on:")) << shown.message;
        // rfind with a start of 0 only matches at position 0, so the check is a prefix test.
        EXPECT_EQ(ReadFile("out.tex").rfind(c.header, 0), 0u) << ReadFile("out.tex");
    }
}

TEST_F(SaveTex, FailureIsReported) {
    AddSong("Hymn", "Anon", "Am\nsole");
    Select(0);
    Shown shown;
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(InDir(*dir, "no-such-folder/h.tex")),
                  ExpectMessage(&shown));
    // The specified message, then the reason.
    EXPECT_TRUE(shown.message.StartsWith("Traduction failed\n\n")) << shown.message;
    // The message has to carry both the target path and the system's reason.
    EXPECT_NE(shown.message.Find("no-such-folder/h.tex"), wxNOT_FOUND) << shown.message;
    EXPECT_NE(shown.message.Find("No such file or directory"), wxNOT_FOUND) << shown.message;
    EXPECT_EQ(shown.caption, "Message");
}

// ---- the command line ----

// The program started with a project file (as a file manager starts it)
// opens that project and works in its folder.
TEST(CommandLine, AProjectGivenIsOpenedAndItsFolderIsTheWorkingFolder) {
    TempDir project, home;
    const std::string path = project.path() + "/book.ctp";
    // The project is written through the library, not the window. SaveProject gives a false value
    // on success.
    Songbook book{FreshBookSettings(), {Song()}};
    book.songs[0].title = "Opened";
    book.songs[0].author = "B";
    book.songs[0].sheet = "G\nli";
    ASSERT_FALSE(SaveProject(path, book));
    // The variables are set before the spawn, and environ passes them on, so the child keeps its
    // recent list in the temporary home.
    EnvVar config("XDG_CONFIG_HOME", (home.path() + "/config").c_str());
    EnvVar state("XDG_STATE_HOME", (home.path() + "/state").c_str());
    char* argv[] = {const_cast<char*>(CANTOREL_WINDOW), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, CANTOREL_WINDOW, nullptr, nullptr, argv, environ), 0);
    // Opening a project puts it first among the recent ones.
    const std::string recent = home.path() + "/config/cantorel/recent.conf";
    bool opened = false, ended = false;
    int status = 0;
    // The loop polls up to 3000 times at 20 ms, about a minute. It stops once the recent list
    // names the project or the child has exited.
    for (int i = 0; i < 3000 && !opened && !ended; ++i) {
        wxMilliSleep(20);
        opened = ReadFile(recent).find(path) != std::string::npos;
        // With WNOHANG, waitpid returns 0 while the child is still running and returns the pid
        // once it has ended.
        ended = waitpid(pid, &status, WNOHANG) == pid;  // it refused the command line
    }
    char cwd[4096] = "";
    // The working folder is read through /proc before the child is killed. readlink adds no
    // terminator, hence the spare byte and the explicit one.
    const ssize_t n =
        readlink(("/proc/" + std::to_string(pid) + "/cwd").c_str(), cwd, sizeof cwd - 1);
    if (n > 0) cwd[n] = '\0';
    // Only a child still running is killed. Waiting reaps it either way, so no process outlives
    // the test.
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    EXPECT_FALSE(ended) << "exit status " << status;
    EXPECT_TRUE(opened) << ReadFile(recent);
    EXPECT_EQ(std::string(cwd), project.path());
}

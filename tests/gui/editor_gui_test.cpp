// The window as an editor: Update Song, the order of the list, Undo and
// Redo of every change, the menus, the title bar, Ctrl+S, the search field
// and count, dropped files, Open PDF.
#include "GuiTest.h"
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <wx/filename.h>
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"
#include "Utilities/project.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class Editor : public FrameTest {
protected:
    void Menu(int id) {
        wxCommandEvent ev(wxEVT_MENU, id);
        ev.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(ev);
    }
    // The songs' titles in list order.
    std::vector<wxString> Titles() const {
        std::vector<wxString> titles;
        for (const Song& song : frame->book().songs)
            titles.push_back(wxString::FromUTF8(song.title));
        return titles;
    }
    void AltKey(int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.m_altDown = true;
        key.SetEventObject(frame->listBox);
        frame->listBox->GetEventHandler()->ProcessEvent(key);
    }
    // A point inside list row `item`.
    bool RowPoint(int item, wxPoint* at) {
        for (int y = 1; y < frame->listBox->GetClientSize().y; ++y)
            if (frame->listBox->HitTest(wxPoint(10, y)) == item) {
                *at = wxPoint(10, y + 2);
                return true;
            }
        return false;
    }
    void Mouse(wxEventType type, const wxPoint& at) {
        wxMouseEvent ev(type);
        ev.SetPosition(at);
        ev.SetEventObject(frame->listBox);
        frame->listBox->GetEventHandler()->ProcessEvent(ev);
    }
};

// Update Song writes into the song loaded into the fields, wherever the
// list's selection stands and wherever that song has moved, and says which.
TEST_F(Editor, UpdateSongWritesIntoTheLoadedSongAndKeepsItsSettings) {
    AddSong("One", "A", "C\none");
    AddSong("Two", "B", "G\ntwo");  // added: the loaded song
    {
        Song& two = *SongAt(1);
        two.header.key = "G";
        two.transposition = 2;
        two.figures = true;
        two.header.authors = "B and friends";  // set apart from the song's author: stays
    }
    frame->titleCtrl->SetValue("Two (live)");
    frame->authorCtrl->SetValue("Bee");
    frame->songCtrl->SetValue("A\ntwo again");
    ClickEntry(0);  // the fields hold unsaved text: the click only selects
    EXPECT_NO_DIALOG(Click(frame, ID_UPDATE_SONG));
    EXPECT_EQ(Entries(), (std::vector<wxString>{"One - A", "Two (live) - Bee"}));
    ASSERT_EQ(frame->book().songs.size(), 2u);
    EXPECT_EQ(SongAt(0)->sheet, "C\none");
    const Song& two = *SongAt(1);  // the same song, in its place
    EXPECT_EQ(two.title, "Two (live)");
    EXPECT_EQ(two.sheet, "A\ntwo again");
    EXPECT_EQ(two.author, "Bee");
    EXPECT_EQ(two.header.title, "Two (live)");  // it followed the song's title
    EXPECT_EQ(two.header.authors, "B and friends");
    EXPECT_EQ(two.header.key, "G");
    EXPECT_EQ(two.transposition, 2);
    EXPECT_EQ(two.figures, true);
    EXPECT_EQ(frame->listBox->GetSelection(), 1);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Updated \"Two - B\" (song 2 of 2).");
    EXPECT_FALSE(frame->FieldsUnsaved());

    // The fields are checked as for Add Song.
    Shown said;
    frame->authorCtrl->SetValue("");
    wxTEST_DIALOG(Click(frame, ID_UPDATE_SONG), ExpectMessage(&said));
    EXPECT_EQ(said.message, "Nothing was updated: the author (Autore) is empty.");
    EXPECT_EQ(SongAt(1)->author, "Bee");

    // The loaded song moved: Update follows it; Undo of the move too.
    frame->authorCtrl->SetValue("Bee");
    Click(frame, ID_MOVE_UP);
    EXPECT_EQ(frame->LoadedIndex(), 0);
    Menu(wxID_UNDO);
    EXPECT_EQ(frame->LoadedIndex(), 1);
    frame->songCtrl->SetValue("A\nthird take");
    Select(0);
    Click(frame, ID_UPDATE_SONG);
    EXPECT_EQ(SongAt(1)->sheet, "A\nthird take");
    EXPECT_EQ(SongAt(0)->sheet, "C\none");

    // Deleted: no song is loaded, and Update says so.
    Select(1);
    Click(frame, ID_DELETE);
    EXPECT_EQ(frame->LoadedIndex(), -1);
    EXPECT_TRUE(frame->FieldsUnsaved());
    wxTEST_DIALOG(Click(frame, ID_UPDATE_SONG), ExpectMessage(&said));
    EXPECT_TRUE(
        said.message.StartsWith("Nothing was updated: no song of the list is in the fields"))
        << said.message;
    EXPECT_EQ(Entries(), (std::vector<wxString>{"One - A"}));
}

// What a project file could not keep is refused at once, and an empty
// field is named.
TEST_F(Editor, AddSongSaysWhyItAddsNothing) {
    const struct {
        const char *title, *author, *text, *said;
    } cases[] = {
        {"", "Anon", "C", "Nothing was added: the title (Titolo) is empty."},
        {"Hymn", "", "C", "Nothing was added: the author (Autore) is empty."},
        {"Hymn", "Anon", "", "Nothing was added: the song text (Canzone) is empty."},
        {"Hymn", "Line one\nline two", "C", "holds a line break"},
        {"Hymn\r\nagain", "Anon", "C", "holds a line break"},
        {"Hymn", "Anon", "C\nSONG_END\nla", "SONG_END"},
    };
    for (const auto& c : cases) {
        Shown said;
        wxTEST_DIALOG(AddSong(c.title, c.author, c.text), ExpectMessage(&said));
        EXPECT_NE(said.message.find(c.said), wxString::npos) << said.message;
        EXPECT_TRUE(said.message.StartsWith("Nothing was added")) << said.message;
        EXPECT_TRUE(frame->book().songs.empty());
    }
}

TEST_F(Editor, MoveButtonsAltKeysAndDraggingReorderTheList) {
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    AddSong("Three", "C", "z");
    EXPECT_EQ(frame->btnPanel->m_upb->GetLabel(), "Move Up");
    EXPECT_EQ(frame->btnPanel->m_downb->GetLabel(), "Move Down");

    Select(2);
    Click(frame, ID_MOVE_UP);
    EXPECT_EQ(Titles(), (std::vector<wxString>{"One", "Three", "Two"}));
    EXPECT_EQ(Entries(), (std::vector<wxString>{"One - A", "Three - C", "Two - B"}));
    EXPECT_EQ(frame->listBox->GetSelection(), 1);  // the selection goes with the song
    AltKey(WXK_UP);
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Three", "One", "Two"}));
    Click(frame, ID_MOVE_UP);  // at the top: nothing moves
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Three", "One", "Two"}));
    AltKey(WXK_DOWN);
    Click(frame, ID_MOVE_DOWN);
    EXPECT_EQ(Titles(), (std::vector<wxString>{"One", "Two", "Three"}));
    Click(frame, ID_MOVE_DOWN);  // at the bottom
    EXPECT_EQ(Titles(), (std::vector<wxString>{"One", "Two", "Three"}));

    // Dragging the first entry onto the last.
    frame->Layout();
    Flush();
    wxPoint first, last;
    ASSERT_TRUE(RowPoint(0, &first));
    ASSERT_TRUE(RowPoint(2, &last));
    Mouse(wxEVT_LEFT_DOWN, first);
    Mouse(wxEVT_LEFT_UP, last);
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Two", "Three", "One"}));
    EXPECT_EQ(frame->listBox->GetSelection(), 2);
    // A click without moving moves nothing.
    Mouse(wxEVT_LEFT_DOWN, first);
    Mouse(wxEVT_LEFT_UP, first);
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Two", "Three", "One"}));
}

// Each change is a step of Undo: add, update, delete, clear, move, the
// settings' "Ok", an import. Undo walks them back one by one to the
// start, Redo forward again; a new change forgets what Redo had.
TEST_F(Editor, UndoAndRedoWalkEveryChange) {
    const std::string cho = dir->path() + "/song.cho";
    WriteFile(cho, "{title: Imported}\n{artist: Bard}\n[C]la la\n");
    std::vector<std::vector<wxString>> lists;
    std::vector<wxString> names;
    auto state = [&] {
        lists.push_back(Entries());
        names.push_back(wxString::FromUTF8(frame->book().settings.name));
    };
    state();
    AddSong("One", "A", "x");
    state();
    AddSong("Two", "B", "y");
    state();
    ClickEntry(0);  // loads "One"
    frame->titleCtrl->SetValue("Uno");
    Click(frame, ID_UPDATE_SONG);
    state();
    Select(1);
    Click(frame, ID_MOVE_UP);
    state();
    // The song settings: the same song gets its values back.
    Select(0);
    Click(frame, ID_EDIT);
    Flush();
    ASSERT_EQ(OpenWindows<SongOptionsDlg>().size(), 1u);
    SongOptionsDlg* song = OpenWindows<SongOptionsDlg>()[0];
    song->keyCtrl->SetValue("Am");
    Click(song, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    state();
    const Song two = *SongAt(0);
    Click(frame, ID_OPTIONS);
    Flush();
    ASSERT_EQ(OpenWindows<SongbookOptionsDlg>().size(), 1u);
    SongbookOptionsDlg* book = OpenWindows<SongbookOptionsDlg>()[0];
    book->nameCtrl->SetValue("mine.tex");
    Click(book, SongbookOptionsDlg::ID_OKBUTTON);
    Flush();
    state();
    Shown said;
    wxArrayString imported;
    imported.Add(cho);
    wxTEST_DIALOG(frame->ImportFiles(imported), ExpectMessage(&said));
    EXPECT_EQ(said.message, "1 song added.");
    state();
    Select(1);
    Click(frame, ID_DELETE);
    state();
    DONT_SAVE(Click(frame, ID_CLEAR));
    state();
    ASSERT_EQ(lists.size(), 10u);
    EXPECT_EQ(lists[4], (std::vector<wxString>{"Two - B", "Uno - A"}));
    EXPECT_EQ(lists[7], (std::vector<wxString>{"Two - B", "Uno - A", "Imported - Bard"}));
    EXPECT_EQ(names[6], "mine.tex");
    EXPECT_TRUE(lists[9].empty());

    for (size_t i = lists.size() - 1; i-- > 0;) {
        Menu(wxID_UNDO);
        EXPECT_EQ(Entries(), lists[i]) << "undo to step " << i;
        EXPECT_EQ(frame->book().settings.name, names[i]) << i;
        if (i == 4 || i == 5) {
            ASSERT_FALSE(frame->book().songs.empty());
            EXPECT_EQ(SongAt(0)->header.key, i == 5 ? "Am" : "") << i;
        }
    }
    Menu(wxID_UNDO);  // nothing more to undo
    EXPECT_TRUE(frame->book().songs.empty());
    for (size_t i = 1; i < lists.size(); ++i) {
        Menu(wxID_REDO);
        EXPECT_EQ(Entries(), lists[i]) << "redo to step " << i;
    }
    // Back to the two songs, then a new change: Redo has nothing left.
    for (int i = 0; i < 4; ++i) Menu(wxID_UNDO);
    EXPECT_EQ(Entries(), lists[5]);
    EXPECT_TRUE(*SongAt(0) == two);  // the same song came back, with its settings
    AddSong("Three", "C", "z");
    Menu(wxID_REDO);
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Two - B", "Uno - A", "Three - C"}));
}

TEST_F(Editor, MenusHoldTheirItemsWithShortcuts) {
    ASSERT_EQ(frame->menubar->GetMenuCount(), 4u);
    const struct {
        const char* menu;
        std::vector<const char*> items;  // label and shortcut as shown
    } menus[] = {
        {"&File",
         {"&New\tCtrl+N", "&Open...\tCtrl+O", "Open &Recent", "&Save\tCtrl+S",
          "Save &As...\tCtrl+Shift+S", "&Import ChordPro...", "&Export ChordPro...",
          "&Quit\tCtrl+Q"}},
        {"&Edit",
         {"&Undo\tCtrl+Z", "&Redo\tCtrl+Shift+Z", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V",
          "&Find Song...\tCtrl+F"}},
        {"&Songbook",
         {"&Add Song\tCtrl+Enter", "&Update Song\tCtrl+U", "Song &Settings...\tCtrl+E",
          "Songbook Se&ttings...\tCtrl+T", "&Generate Songbook\tCtrl+B", "Open &PDF\tCtrl+P",
          "Show Pre&view\tCtrl+Shift+P", "Tab Site and &Proxy..."}},
        {"&Help", {"&Manual\tF1", "&About Cantorel"}},
    };
    for (size_t m = 0; m < 4; ++m) {
        EXPECT_EQ(frame->menubar->GetMenuLabel(m), menus[m].menu);
        std::vector<wxString> items;
        for (wxMenuItem* item : frame->menubar->GetMenu(m)->GetMenuItems())
            if (!item->IsSeparator()) items.push_back(item->GetItemLabel());
        EXPECT_EQ(items, std::vector<wxString>(menus[m].items.begin(), menus[m].items.end()))
            << menus[m].menu;
    }
    EXPECT_EQ(frame->file, frame->menubar->GetMenu(0));
    EXPECT_EQ(frame->edit, frame->menubar->GetMenu(1));
    EXPECT_EQ(frame->help, frame->menubar->GetMenu(3));

    // Find Song goes to the search field; New starts an empty songbook.
    AddSong("One", "A", "x");
    frame->book().settings.name = "mine.tex";
    Menu(ID_FIND);
    EXPECT_EQ(wxWindow::FindFocus(), frame->searchCtrl);
    Shown asked;
    wxTEST_DIALOG(Menu(ID_NEW), ExpectMessage(&asked, wxID_NO));
    EXPECT_EQ(asked.message, "Save changes to Untitled?");
    EXPECT_TRUE(frame->book().songs.empty());
    EXPECT_EQ(frame->listBox->GetCount(), 0u);
    EXPECT_EQ(frame->book().settings.name, "songbook.tex");
    EXPECT_TRUE(frame->titleCtrl->IsEmpty());
    EXPECT_EQ(frame->GetTitle(), "Cantorel");

    // Song settings and Songbook settings open their dialogs.
    AddSong("One", "A", "x");
    Select(0);
    Menu(ID_EDIT);
    Menu(ID_OPTIONS);
    Flush();
    EXPECT_EQ(OpenWindows<SongOptionsDlg>().size(), 1u);
    EXPECT_EQ(OpenWindows<SongbookOptionsDlg>().size(), 1u);
}

// The title bar names the project and shows "*" while it has unsaved
// changes; Ctrl+S saves to the project's file without asking once it has
// one; Save adds ".ctp" to a name without an extension.
TEST_F(Editor, TitleBarAndCtrlS) {
    EXPECT_EQ(frame->GetTitle(), "Cantorel");
    AddSong("One", "A", "x");
    EXPECT_EQ(frame->GetTitle(), "*Cantorel");
    const std::string base = dir->path() + "/mybook";
    FileDialogSeen seen;
    Shown said;
    // Ctrl+S without a project file asks for a name, as Save does.
    wxTEST_DIALOG(Menu(ID_SAVE_AGAIN), ExpectFile(base, &seen));
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.name.empty()) << seen.name;  // no name yet
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Successfully saved on: " + base + ".ctp");
    EXPECT_EQ(frame->projectPath, base + ".ctp");
    struct stat st;
    EXPECT_NE(stat(base.c_str(), &st), 0);  // no file without the extension
    EXPECT_EQ(frame->GetTitle(), "mybook.ctp - Cantorel");

    AddSong("Two", "B", "y");
    EXPECT_EQ(frame->GetTitle(), "*mybook.ctp - Cantorel");
    frame->SetStatusText("");
    Menu(ID_SAVE_AGAIN);  // no file dialog, no message
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Successfully saved on: " + base + ".ctp");
    EXPECT_EQ(frame->GetTitle(), "mybook.ctp - Cantorel");
    EXPECT_NE(ReadAll(base + ".ctp").find("TITLE:Two"), std::string::npos);

    // Undo back past the save is a change; Redo onto it is the saved state.
    Menu(wxID_UNDO);
    EXPECT_EQ(frame->GetTitle(), "*mybook.ctp - Cantorel");
    Menu(wxID_REDO);
    EXPECT_EQ(frame->GetTitle(), "mybook.ctp - Cantorel");

    // A dialog's "Ok" marks it too.
    Select(0);
    Click(frame, ID_EDIT);
    Flush();
    ASSERT_EQ(OpenWindows<SongOptionsDlg>().size(), 1u);
    Click(OpenWindows<SongOptionsDlg>()[0], SongOptionsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_EQ(frame->GetTitle(), "mybook.ctp - Cantorel");  // nothing changed
    Click(frame, ID_EDIT);
    Flush();
    OpenWindows<SongOptionsDlg>()[0]->keyCtrl->SetValue("D");
    Click(OpenWindows<SongOptionsDlg>()[0], SongOptionsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_EQ(frame->GetTitle(), "*mybook.ctp - Cantorel");

    // Save As proposes the project's file; to an existing name without its
    // extension: asked first.
    WriteFile(dir->path() + "/other.ctp", "keep");
    FileDialogSeen again;
    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile(dir->path() + "/other", &again),
                  ExpectMessage(&said, wxID_NO));
    EXPECT_EQ(again.directory, dir->path());
    EXPECT_EQ(again.name, "mybook.ctp");
    EXPECT_NE(said.message.find("other.ctp"), wxString::npos);
    EXPECT_EQ(ReadAll(dir->path() + "/other.ctp"), "keep");
    EXPECT_EQ(frame->projectPath, base + ".ctp");
}

TEST_F(Editor, SaveTexAddsTexToANameWithoutExtension) {
    AddSong("One", "A", "C\nla");
    Select(0);
    const std::string base = dir->path() + "/song";
    Shown said;
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(base), ExpectMessage(&said));
    EXPECT_EQ(said.message, "Saved on:" + base + ".tex");
    EXPECT_NE(ReadAll(base + ".tex").find("\\begin{song}"), std::string::npos);
}

TEST_F(Editor, SearchFieldFiltersTheListAndTheCountFollows) {
    EXPECT_EQ(frame->countText->GetLabel(), "No songs");
    AddSong("Amazing Grace", "Newton", "x");
    EXPECT_EQ(frame->countText->GetLabel(), "1 song");
    AddSong("Red River Valley", "Trad", "y");
    AddSong("Grace Notes", "Anon", "z");
    EXPECT_EQ(frame->countText->GetLabel(), "3 songs");

    frame->searchCtrl->SetValue("grace");
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Amazing Grace - Newton", "Grace Notes - Anon"}));
    EXPECT_EQ(frame->countText->GetLabel(), "2 of 3 songs");
    // The entries shown stand for their own songs.
    Select(1);
    Click(frame, ID_DELETE);
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Amazing Grace", "Red River Valley"}));
    EXPECT_EQ(Entries(), std::vector<wxString>{"Amazing Grace - Newton"});
    AddSong("Saving Grace", "Anon", "w");
    Select(1);
    Click(frame, ID_MOVE_UP);  // above the entry shown above it
    EXPECT_EQ(Titles(),
              (std::vector<wxString>{"Saving Grace", "Amazing Grace", "Red River Valley"}));
    frame->searchCtrl->SetValue("");
    EXPECT_EQ(frame->listBox->GetCount(), 3u);
    EXPECT_EQ(frame->countText->GetLabel(), "3 songs");
}

TEST_F(Editor, DroppedFilesOpenAProjectOrAddSongs) {
    const std::string sheet = dir->path() + "/Blue Moon.txt";
    WriteFile(sheet, "C     G\nla la la\n");
    const std::string cho = dir->path() + "/two.chordpro";
    WriteFile(cho, "{title: First}\n[G]one\n{new_song}\n{title: Second}\n[D]two\n");
    const std::string other = dir->path() + "/picture.png";
    WriteFile(other, "png");
    // The event owns its list of names.
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 3, new wxString[3]{sheet, cho, other});
    Shown refused, added;
    wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(drop), ExpectMessage(&refused),
                  ExpectMessage(&added));
    EXPECT_NE(refused.message.find("picture.png"), wxString::npos);
    EXPECT_EQ(added.message, "3 songs added.");
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Blue Moon", "First", "Second"}));
    EXPECT_EQ(SongAt(0)->sheet, "C     G\nla la la\n");

    // A project file opens (after the question about the songs before it).
    Songbook one;
    one.settings = FreshBookSettings();
    Song kept;
    kept.title = kept.header.title = "Kept";
    kept.author = kept.header.authors = "K";
    kept.sheet = "C\nla";
    one.songs.push_back(kept);
    const std::string project = dir->path() + "/book.ctp";
    ASSERT_FALSE(SaveProject(project, one));
    wxDropFilesEvent open(wxEVT_DROP_FILES, 1, new wxString[1]{project});
    DONT_SAVE(frame->GetEventHandler()->ProcessEvent(open));
    EXPECT_EQ(Titles(), std::vector<wxString>{"Kept"});
    EXPECT_EQ(frame->projectPath, project);
    EXPECT_EQ(frame->GetTitle(), "book.ctp - Cantorel");
}

// The sheet field never wraps a line: a chord far right on a long line stands
// over the same column of the lyric line below it, which scrolls sideways.
TEST_F(Editor, SheetFieldKeepsLongLinesWhole) {
    const int col = 150;
    const wxString chords = wxString(' ', col) + "G";
    const wxString lyrics = wxString('a', col + 20);
    frame->songCtrl->SetValue(chords + "\n" + lyrics);
    Flush();
    const long below = chords.length() + 1 + col;
    const wxPoint first = frame->songCtrl->PositionToCoords(0);
    const wxPoint chord = frame->songCtrl->PositionToCoords(col);
    const wxPoint syllable = frame->songCtrl->PositionToCoords(below);
    ASSERT_NE(chord, wxDefaultPosition);
    EXPECT_EQ(chord.y, first.y);  // on the first line
    EXPECT_GT(chord.x, frame->songCtrl->GetClientSize().x);
    EXPECT_EQ(syllable.x, chord.x);
    EXPECT_GT(syllable.y, chord.y);
}

// Open PDF starts the desktop's viewer (xdg-open, found on PATH) with the
// PDF's full path as its one argument.
TEST_F(Editor, OpenPdfStartsTheViewerWithThePdf) {
    Shown said;
    wxTEST_DIALOG(Click(frame, ID_OPEN_PDF), ExpectMessage(&said));
    EXPECT_TRUE(said.message.StartsWith("There is no PDF yet: Generate Songbook makes "))
        << said.message;

    const std::string bin = dir->path() + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string seen = dir->path() + "/seen.txt";
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + seen + ".tmp' && mv '" +
                                     seen + ".tmp' '" + seen + "'\n");
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    EnvVar path("PATH", (bin + ":" + std::string(getenv("PATH"))).c_str());
    frame->book().settings.name = "my book.tex";
    WriteFile(dir->path() + "/my book.pdf", "%PDF-1.5\n");
    EXPECT_NO_DIALOG(Click(frame, ID_OPEN_PDF));
    struct stat st;
    // Waits for the viewer to have run (a minute at most, so that a viewer
    // never started fails the test instead of hanging it).
    for (int i = 0; i < 6000 && stat(seen.c_str(), &st) != 0; ++i) {
        Flush();
        wxMilliSleep(10);
    }
    EXPECT_EQ(ReadAll(seen), dir->path() + "/my book.pdf|");

    // No program for PDF files (xdg-open fails): said, naming the PDF.
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nexit 3\n");
    Shown none;
    const auto openAndWait = [&] {
        Click(frame, ID_OPEN_PDF);
        for (int i = 0; i < 6000 && none.message.empty(); ++i) {
            Flush();
            wxMilliSleep(10);
        }
    };
    wxTEST_DIALOG(openAndWait(), ExpectMessage(&none));
    EXPECT_TRUE(none.message.StartsWith("No program could open " + dir->path() + "/my book.pdf"))
        << none.message;
}

// The "Preview" panel shows the song being typed as its page prints, made
// beside the window after a pause in typing, with what the book leaves out
// under it; the menu hides it.
TEST_F(Editor, PreviewShowsThePageOfTheSongBeingTyped) {
    if (std::system("command -v pdflatex >/dev/null && command -v pdftoppm >/dev/null") != 0)
        GTEST_SKIP() << "pdflatex or pdftoppm is not installed";
    UsePlainSettings();
    ASSERT_NE(frame->previewPanel, nullptr);
    EXPECT_EQ(frame->previewPanel->GetName(), "Preview");
    EXPECT_TRUE(frame->previewPanel->IsShown());
    const unsigned long before = frame->PreviewsShown();
    frame->titleCtrl->SetValue("Hymn");
    frame->authorCtrl->SetValue("Anon");
    frame->songCtrl->SetValue("C       G\nAmazing grace\nhow sweet the sound\n");
    // Waits for the page (two minutes at most, so that a preview never
    // made fails the test instead of hanging it).
    for (int i = 0; i < 12000 && frame->PreviewsShown() == before; ++i) {
        Flush();
        wxMilliSleep(10);
    }
    ASSERT_GT(frame->PreviewsShown(), before) << frame->previewStatus->GetLabel();
    const wxBitmap page = frame->previewImage->GetBitmap();
    EXPECT_GT(page.GetWidth(), 50);
    EXPECT_GT(page.GetHeight(), 50);
    // The lyric line without chords is left out with the start values.
    EXPECT_NE(frame->leftOutText->GetValue().find("1 line without chords"), wxString::npos)
        << frame->leftOutText->GetValue();
    // The working folder holds no file of the preview.
    EXPECT_TRUE(FolderContents(dir->path()).empty());

    wxCommandEvent hide(wxEVT_MENU, ID_SHOW_PREVIEW);
    hide.SetInt(0);
    frame->GetEventHandler()->ProcessEvent(hide);
    EXPECT_FALSE(frame->previewPanel->IsShown());
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SHOW_PREVIEW));
}

// The sash between the text side and the list: dragging it to the left
// widens the list; a double click gives it back its width.
TEST_F(Editor, DraggingTheSashWidensTheList) {
    wxWindow* sash = wxWindow::FindWindowByName("listSash", frame);
    ASSERT_NE(sash, nullptr);
    EXPECT_FALSE(sash->AcceptsFocusFromKeyboard());
    const int start = frame->listBox->GetSize().x;
    const wxPoint at(2, 20);
    auto mouse = [&](wxEventType type, int x) {
        wxMouseEvent ev(type);
        ev.SetPosition(wxPoint(x, at.y));
        ev.SetLeftDown(type != wxEVT_LEFT_UP);
        ev.SetEventObject(sash);
        sash->GetEventHandler()->ProcessEvent(ev);
    };
    mouse(wxEVT_LEFT_DOWN, at.x);
    mouse(wxEVT_MOTION, at.x - 60);
    mouse(wxEVT_MOTION, at.x - 100);
    mouse(wxEVT_LEFT_UP, at.x - 100);
    Flush();
    EXPECT_GT(frame->listBox->GetSize().x, start + 30);
    mouse(wxEVT_LEFT_DCLICK, at.x);
    Flush();
    EXPECT_EQ(frame->listBox->GetSize().x, start);
}

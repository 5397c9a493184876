// The main window: its controls at start, the song list editing and the
// close request.
#include "GuiTest.h"
#include "Dialogs/Accessible.h"
#include "Utilities/project.h"
#include <wx/toolbar.h>

using MainWindow = FrameTest;

TEST_F(MainWindow, StartsEmptyWithTheSongbookDefaults) {
    EXPECT_EQ(frame->GetTitle(), "Cantorel");
    EXPECT_EQ(frame->GetId(), 1);
    EXPECT_EQ(frame->GetSize(), wxSize(823, 518));
    EXPECT_EQ(frame->listBox->GetCount(), 0u);
    EXPECT_TRUE(frame->book().songs.empty());
    EXPECT_TRUE(frame->titleCtrl->IsEmpty());
    EXPECT_TRUE(frame->authorCtrl->IsEmpty());
    ASSERT_NE(frame->songCtrl, nullptr);
    EXPECT_TRUE(frame->songCtrl->IsEmpty());
    EXPECT_TRUE(frame->songCtrl->IsMultiLine());
    const BookSettings& book = frame->book().settings;
    EXPECT_FALSE(book.figures);
    EXPECT_TRUE(book.chordLines);
    EXPECT_TRUE(book.textLines);
    EXPECT_TRUE(book.extended);
    EXPECT_TRUE(book.layout);
    EXPECT_EQ(book.notes, NoteNames::Auto);
    EXPECT_EQ(book.spelling, Spelling::Key);
    EXPECT_EQ(book.name, "songbook.tex");
    EXPECT_EQ(book.transposition, 0);
    EXPECT_FALSE(frame->proxySettings().getEnabled());

    // Chord lines stay over their lyric lines only with a fixed pitch.
    wxFont font = frame->songCtrl->GetFont();
    EXPECT_TRUE(font.IsFixedWidth());
    EXPECT_EQ(font.GetPointSize(), 10);

    // The menus and their items: see editor_gui_test.
    ASSERT_EQ(frame->menubar->GetMenuCount(), 4u);
    const char* menus[] = {"&File", "&Edit", "&Songbook", "&Help"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(frame->menubar->GetMenuLabel(i), menus[i]);
}

TEST_F(MainWindow, ToolbarHoldsSixButtonsWithSeparators) {
    wxToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    // label and id of each button; 0 marks a separator
    const struct {
        const char* label;
        int id;
    } expected[] = {{"Open", 8},   {nullptr, 0},     {"Save", 13},
                    {nullptr, 0},  {"Download", 10}, {"Filter Tags", 9},
                    {"Proxy", 14}, {nullptr, 0},     {"Options", 12}};
    ASSERT_EQ(bar->GetToolsCount(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(i);
        if (!expected[i].label) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            continue;
        }
        ASSERT_TRUE(tool->IsControl()) << i;
        auto* button = dynamic_cast<wxButton*>(tool->GetControl());
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->GetLabel(), expected[i].label);
        EXPECT_EQ(button->GetId(), expected[i].id);
    }
}

TEST_F(MainWindow, ListButtonsSitOnTheirPanel) {
    const struct {
        int id;
        const char* label;
    } buttons[] = {{ID_ADD_SONG, "Add Song"}, {ID_GEN_SONGBOOK, "Generate Songbook"},
                   {ID_SAVE_TEX, "Save Tex"}, {ID_EDIT, "Edit"},
                   {ID_DELETE, "Delete"},     {ID_CLEAR, "Clear"}};
    for (const auto& b : buttons) {
        wxButton* button = FindButton(frame, b.id);
        ASSERT_NE(button, nullptr) << b.label;
        EXPECT_EQ(button->GetLabel(), b.label);
        // Only the buttons whose ids lie from ID_SAVE_TEX to ID_CLEAR must sit on btnPanel, so the
        // test depends on the numeric order of the ids: Save Tex, Edit, Delete and Clear fall
        // inside, while Add Song and Generate Songbook must fall outside and have another parent.
        bool onPanel = button->GetParent() == frame->btnPanel;
        EXPECT_EQ(onPanel, b.id >= ID_SAVE_TEX && b.id <= ID_CLEAR) << b.label;
    }
    EXPECT_EQ(frame->listBox->GetId(), ID_LISTBOX);
    // btnPanel keeps its own pointer to the list, and it must be the frame's listBox.
    EXPECT_EQ(frame->btnPanel->lb, frame->listBox);
}

TEST_F(MainWindow, ResizingGrowsTheSongTextInBothDirections) {
    wxSize text = frame->songCtrl->GetSize(), title = frame->titleCtrl->GetSize();
    wxSize list = frame->listBox->GetSize();
    // Grows the window by 200 pixels each way from its starting 823x518 and lays it out again
    // before the new sizes are read.
    frame->SetSize(1023, 718);
    frame->Layout();
    Flush();
    EXPECT_GT(frame->songCtrl->GetSize().x, text.x);
    EXPECT_GT(frame->songCtrl->GetSize().y, text.y);
    EXPECT_GT(frame->titleCtrl->GetSize().x, title.x);
    // The title field may only widen: a grown window must not make it taller.
    EXPECT_EQ(frame->titleCtrl->GetSize().y, title.y);
    EXPECT_GT(frame->listBox->GetSize().y, list.y);
}

namespace {

// The controls of the window's form (panels entered), with their places in
// the window's client area.
void Leaves(wxWindow* parent, std::vector<wxWindow*>* out) {
    // Walks the window tree depth first and skips top-level windows (dialogs) and hidden ones, so
    // only controls the user can see are collected.
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel() || !w->IsShown()) continue;
        // Panels are entered rather than collected, so a panel is never checked for overlap with
        // its own children.
        if (dynamic_cast<wxPanel*>(w))
            Leaves(w, out);
        else
            out->push_back(w);
    }
}

// Where a control stands in the window's client area, as the window laid
// it out.
wxRect InWindow(wxWindow* frame, wxWindow* w) {
    // GetRect is relative to the parent, so each ancestor's position plus its client-area origin
    // is added until the frame is reached. For example, a button at (5,5) in a panel at (10,40)
    // with origin (0,0) ends up at (15,45).
    wxRect r = w->GetRect();
    for (wxWindow* p = w->GetParent(); p && p != frame; p = p->GetParent())
        r.Offset(p->GetPosition() + p->GetClientAreaOrigin());
    return r;
}

// Every control of the form inside the window and on none of the others.
void ExpectNoOverlap(CantorelFrm* frame, const std::string& when) {
    std::vector<wxWindow*> controls;
    Leaves(frame, &controls);
    // The client rectangle starts at (0,0), the same origin that InWindow measures from.
    const wxRect client(frame->GetClientSize());
    for (size_t i = 0; i < controls.size(); ++i) {
        wxWindow* a = controls[i];
        // Toolbars, menu bars and status bars are skipped as they are not part of the form.
        if (dynamic_cast<wxToolBar*>(a) || dynamic_cast<wxMenuBar*>(a) ||
            dynamic_cast<wxStatusBar*>(a))
            continue;
        const wxRect r = InWindow(frame, a);
        const wxString name = a->GetLabel().empty() ? a->GetName() : a->GetLabel();
        if (r.IsEmpty()) continue;  // the empty labels of the grid
        EXPECT_TRUE(client.Contains(r)) << name << " " << when;
        // Beyond fitting inside the window, every control must keep at least 20 pixels of width,
        // so a squeezed control still fails the test.
        EXPECT_GE(r.width, 20) << name << " " << when;
        // Starting at i+1 checks each pair of controls once.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            wxWindow* b = controls[j];
            if (dynamic_cast<wxToolBar*>(b) || dynamic_cast<wxMenuBar*>(b) ||
                dynamic_cast<wxStatusBar*>(b))
                continue;
            const wxRect q = InWindow(frame, b);
            if (q.IsEmpty()) continue;
            EXPECT_FALSE(r.Intersects(q))
                << name << " overlaps " << (b->GetLabel().empty() ? b->GetName() : b->GetLabel())
                << " " << when;
        }
    }
}

}  // namespace

// A long title neither widens the list nor pushes the list's buttons onto
// it; the window never gets smaller than at start.
TEST_F(MainWindow, LayoutHoldsWithALongTitleAtAnySize) {
    const wxSize start = frame->GetSize();
    // The minimum size equals the starting size, so the 400x300 request below must be held at
    // 823x518 or larger.
    EXPECT_EQ(frame->GetMinSize(), wxSize(823, 518));
    const int listWidth = frame->listBox->GetSize().x;
    const int songWidth = frame->songCtrl->GetSize().x;
    ExpectNoOverlap(frame, "at start");

    const wxString longTitle =
        "A Very Long Song Title That Somebody Pasted From The Web Including Its Subtitle";
    AddSong(longTitle, "The Band With A Long Name", "C\nla");
    AddSong("Short", "A", "C\nla");
    // Sizes above, below and at the start, so the layout is checked while growing, while clamped
    // and when back at the start.
    const struct { int width, height; } sizes[] = {{1200, 800}, {400, 300}, {823, 518}, {900, 600}};
    for (const auto& size : sizes) {
        frame->SetSize(size.width, size.height);
        frame->Layout();
        Flush();
        const std::string when = std::to_string(size.width) + "x" + std::to_string(size.height);
        EXPECT_GE(frame->GetSize().x, start.x) << when;
        EXPECT_GE(frame->GetSize().y, start.y) << when;
        ExpectNoOverlap(frame, when);
        // Widths are compared only when the window is back at its starting size, so a long title
        // must not have widened the list.
        if (frame->GetSize() == start) {
            EXPECT_EQ(frame->listBox->GetSize().x, listWidth) << when;
            EXPECT_EQ(frame->songCtrl->GetSize().x, songWidth) << when;
        }
    }

    // The long entry is cut in the list and shown whole as its row's
    // tooltip; a short one needs none.
    frame->SetSize(start);
    frame->Layout();
    Flush();
    // Scans the list from y=1 down at x=10 until HitTest finds the row, then sends a motion event
    // straight to the list's handler as a hover would. It returns false if no visible row has that
    // index.
    auto hover = [this](int item) {
        for (int y = 1; y < frame->listBox->GetClientSize().y; ++y) {
            const wxPoint at(10, y);
            if (frame->listBox->HitTest(at) != item) continue;
            wxMouseEvent move(wxEVT_MOTION);
            move.SetPosition(at);
            move.SetEventObject(frame->listBox);
            frame->listBox->GetEventHandler()->ProcessEvent(move);
            return true;
        }
        return false;
    };
    ASSERT_TRUE(hover(0));
    // The tooltip holds the full entry, title and author joined by " - ".
    EXPECT_EQ(frame->listBox->GetToolTipText(), longTitle + " - The Band With A Long Name");
    ASSERT_TRUE(hover(1));
    EXPECT_EQ(frame->listBox->GetToolTipText(), "");
}

TEST_F(MainWindow, FieldsAreNamedByTheirLabelsForScreenReaders) {
    // Each field's accessible name comes from its label text, which here is in Italian.
    EXPECT_EQ(AccessibleName(frame->titleCtrl), "Titolo");
    EXPECT_EQ(AccessibleName(frame->authorCtrl), "Autore");
    EXPECT_EQ(AccessibleName(frame->songCtrl), "Canzone");
}

// Closing with unsaved work asks "Save changes to NAME?": Cancel keeps
// the window, Don't Save closes it, Save writes the songbook (the fields'
// text in it) and closes. Nothing unsaved: it closes at once.
TEST_F(MainWindow, CloseAsksBeforeDroppingUnsavedWork) {
    // With nothing unsaved, Close shows no dialog and the frame is destroyed at once.
    EXPECT_NO_DIALOG(frame->Close());
    Flush();
    EXPECT_TRUE(OpenWindows<CantorelFrm>().empty());

    const std::string saved = dir->path() + "/book.ctp";
    const struct {
        int answer;
        bool closes;
    } cases[] = {{wxID_CANCEL, false}, {wxID_NO, true}, {wxID_YES, true}};
    for (const auto& c : cases) {
        // A new frame is made on each pass because the previous pass closed its frame.
        frame = new CantorelFrm(nullptr);
        frame->Show();
        AddSong("Hymn", "Anon", "C G\nla la");
        // The extra text leaves the fields different from the stored song, so Close must count
        // field edits as unsaved work.
        frame->songCtrl->AppendText("\nmore");  // typed, not updated
        Shown q;
        if (c.answer == wxID_YES) {
            // Save on a songbook that has never been saved also needs a file dialog, and
            // ExpectFile answers it with the saved path.
            wxTEST_DIALOG(frame->Close(), ExpectMessage(&q, c.answer),
                          ExpectFile(wxString::FromUTF8(saved)));
        } else {
            wxTEST_DIALOG(frame->Close(), ExpectMessage(&q, c.answer));
        }
        Flush();
        // The songbook has no name yet, so the question says Untitled.
        EXPECT_EQ(q.message, "Save changes to Untitled?");
        EXPECT_TRUE(q.style & wxCANCEL);
        EXPECT_EQ(OpenWindows<CantorelFrm>().empty(), c.closes) << c.answer;
        // After Cancel the frame is still open; it is closed here without saving so the next pass
        // starts with no frame.
        if (!c.closes) DONT_SAVE(frame->Close());
        Flush();
    }
    Songbook book;
    // The test expects LoadProject to return false when it reads the file written in the Save
    // case.
    ASSERT_FALSE(LoadProject(saved, book));
    ASSERT_EQ(book.songs.size(), 1u);
    // The saved sheet includes "\nmore", so Save first copied the fields' text into the song.
    EXPECT_EQ(book.songs[0].sheet, "C G\nla la\nmore");
    EXPECT_TRUE(RecoveryFiles().empty());
}

// ---- song list editing ----

TEST_F(MainWindow, AddSongAppendsAnEntryAndASongThatLeavesItsOptionsToTheSongbook) {
    // The title itself contains " - ", and the list entry is simply title, " - ", author.
    AddSong("Hymn - two", "Anon", "C G\nla la");
    EXPECT_EQ(Entries(), std::vector<wxString>{"Hymn - two - Anon"});
    ASSERT_EQ(frame->book().songs.size(), 1u);
    const Song& song = *SongAt(0);
    EXPECT_EQ(song.title, "Hymn - two");
    EXPECT_EQ(song.author, "Anon");
    EXPECT_EQ(song.sheet, "C G\nla la");
    const SongHeader& h = song.header;
    EXPECT_EQ(h.title, "Hymn - two");
    EXPECT_EQ(h.authors, "Anon");
    // Joining the four strings checks that all of them are empty in a single comparison.
    EXPECT_EQ(h.key + h.copyright + h.scriptures + h.licensing, "");
    // None of the song's own options is set, so each falls back to the songbook settings.
    EXPECT_FALSE(song.figures.has_value());
    EXPECT_FALSE(song.chordLines.has_value());
    EXPECT_FALSE(song.textLines.has_value());
    EXPECT_FALSE(song.transposition.has_value());

    // The fields keep the song, which is the one being edited and the one
    // selected; a second click adds it again.
    EXPECT_EQ(frame->titleCtrl->GetValue(), "Hymn - two");
    EXPECT_EQ(frame->listBox->GetSelection(), 0);
    EXPECT_EQ(frame->LoadedIndex(), 0);
    EXPECT_FALSE(frame->FieldsUnsaved());
    // The fields still hold the same song, so a second click appends an equal copy rather than
    // doing nothing.
    Click(frame, ID_ADD_SONG);
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Hymn - two - Anon", "Hymn - two - Anon"}));
    ASSERT_EQ(frame->book().songs.size(), 2u);
    EXPECT_TRUE(*SongAt(0) == *SongAt(1));
    EXPECT_EQ(frame->listBox->GetSelection(), 1);
}

// (What it says: editor_gui_test.)
TEST_F(MainWindow, AddSongWithAnEmptyFieldAddsNothing) {
    const struct {
        const char *title, *author, *text;
    } cases[] = {{"", "Anon", "C"}, {"Hymn", "", "C"}, {"Hymn", "Anon", ""}};
    for (const auto& c : cases) {
        Shown said;
        // Each case leaves exactly one field empty; a message is shown and neither the list nor
        // the songbook changes.
        wxTEST_DIALOG(AddSong(c.title, c.author, c.text), ExpectMessage(&said));
        EXPECT_EQ(frame->listBox->GetCount(), 0u) << c.title << "/" << c.author;
        EXPECT_TRUE(frame->book().songs.empty());
    }
    // Fields holding only spaces count as filled.
    AddSong(" ", " ", " ");  // blanks are a value
    EXPECT_EQ(frame->book().songs.size(), 1u);
}

// A click loads the song when the fields hold nothing unsaved; a double
// click (or Enter) asks first when they do.
TEST_F(MainWindow, ClickLoadsASongUnlessTheFieldsHoldUnsavedText) {
    AddSong("First", "A", "C\none");
    AddSong("Second", "B", "G\ntwo");
    ASSERT_EQ(frame->LoadedIndex(), 1);
    // The fields match the loaded song, so a single click loads entry 0 without asking.
    EXPECT_NO_DIALOG(ClickEntry(0));
    EXPECT_EQ(frame->titleCtrl->GetValue(), "First");
    EXPECT_EQ(frame->songCtrl->GetValue(), "C\none");
    EXPECT_EQ(frame->LoadedIndex(), 0);

    // Typed into: a click only selects.
    frame->songCtrl->AppendText("\nmore");
    EXPECT_TRUE(frame->FieldsUnsaved());
    // Once the fields hold edits, a click only moves the selection to entry 1; the fields and
    // LoadedIndex stay the same.
    EXPECT_NO_DIALOG(ClickEntry(1));
    EXPECT_EQ(frame->titleCtrl->GetValue(), "First");
    EXPECT_EQ(frame->songCtrl->GetValue(), "C\none\nmore");
    EXPECT_EQ(frame->LoadedIndex(), 0);

    const struct {
        int answer;
        bool loads;
    } cases[] = {{wxID_NO, false}, {wxID_CANCEL, false}, {wxID_YES, true}};
    for (const auto& c : cases) {
        Shown q;
        wxTEST_DIALOG(DoubleClickList(), ExpectMessage(&q, c.answer));
        EXPECT_EQ(q.message, "Replace the song in the fields?");
        // wxNO_DEFAULT makes No the default button, so pressing Enter does not throw away the
        // edits.
        EXPECT_TRUE(q.style & wxNO_DEFAULT);
        EXPECT_EQ(frame->titleCtrl->GetValue(), c.loads ? "Second" : "First");
        EXPECT_EQ(frame->authorCtrl->GetValue(), c.loads ? "B" : "A");
        EXPECT_EQ(frame->songCtrl->GetValue(), c.loads ? "G\ntwo" : "C\none\nmore");
        EXPECT_EQ(frame->LoadedIndex(), c.loads ? 1 : 0);
    }
    // Nothing unsaved now: a double click loads without a question, and
    // with nothing selected does nothing.
    Select(0);
    EXPECT_NO_DIALOG(DoubleClickList());
    EXPECT_EQ(frame->titleCtrl->GetValue(), "First");
    // With no row selected, a double click leaves even edited fields unchanged.
    Select(wxNOT_FOUND);
    frame->titleCtrl->SetValue("typed");
    EXPECT_NO_DIALOG(DoubleClickList());
    EXPECT_EQ(frame->titleCtrl->GetValue(), "typed");
    EXPECT_EQ(frame->book().songs.size(), 2u);  // loading changes no song
}

TEST_F(MainWindow, DeleteRemovesTheSelectedSongFromBothLists) {
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    AddSong("Three", "C", "z");
    // Delete with nothing selected shows no dialog and removes nothing.
    Select(wxNOT_FOUND);
    EXPECT_NO_DIALOG(Click(frame, ID_DELETE));  // nothing selected
    EXPECT_EQ(frame->book().songs.size(), 3u);

    Select(1);
    // Delete asks no question and removes the entry and the song at the same index.
    EXPECT_NO_DIALOG(Click(frame, ID_DELETE));
    EXPECT_EQ(Entries(), (std::vector<wxString>{"One - A", "Three - C"}));
    ASSERT_EQ(frame->book().songs.size(), 2u);
    EXPECT_EQ(SongAt(0)->title, "One");
    EXPECT_EQ(SongAt(1)->title, "Three");
    // The fields still hold Three from the last AddSong, even though another song was deleted.
    EXPECT_EQ(frame->titleCtrl->GetValue(), "Three");  // fields untouched
}

TEST_F(MainWindow, ClearEmptiesBothListsAskingAboutUnsavedWork) {
    // An empty songbook has nothing to lose, so Clear asks nothing.
    EXPECT_NO_DIALOG(Click(frame, ID_CLEAR));
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    // A name is set so the test can check afterwards that Clear keeps the songbook settings.
    frame->book().settings.name = "mine.tex";
    Shown q;
    // Cancel leaves both songs in place.
    wxTEST_DIALOG(Click(frame, ID_CLEAR), ExpectMessage(&q, wxID_CANCEL));
    EXPECT_EQ(frame->book().songs.size(), 2u);
    // After Don't Save both lists are empty, but the fields keep Two and the settings keep their
    // name.
    DONT_SAVE(Click(frame, ID_CLEAR));
    EXPECT_EQ(frame->listBox->GetCount(), 0u);
    EXPECT_TRUE(frame->book().songs.empty());
    EXPECT_EQ(frame->titleCtrl->GetValue(), "Two");
    EXPECT_EQ(frame->book().settings.name, "mine.tex");
}

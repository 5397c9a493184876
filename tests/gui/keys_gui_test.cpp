// The keyboard, with real key presses under a window manager: Escape and
// Enter in every dialog, Tab in the order of the screen (dialogs and the
// main window's toolbar), Escape and Enter in message boxes.
#include "GuiTest.h"
#include <algorithm>
#include <wx/uiaction.h>
#include "Dialogs/ProgressDialog.h"
#include "Dialogs/ProxySettingsDlg.h"
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"
#include "WindowManager.h"

namespace {

// What a control is called on screen: its label, else its window name.
wxString Called(wxWindow* w) {
    if (!w) return "(no focus)";
    if (dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w)) return w->GetLabel();
    return w->GetName();
}

// Should a key not reach a message box, the test fails instead of waiting
// for a user: after a few seconds every modal dialog is ended.
class Rescue {
public:
    Rescue() {
        timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w))
                    if (d->IsModal()) {
                        ADD_FAILURE() << "a modal dialog did not take the key";
                        d->EndModal(wxID_CANCEL);
                    }
        });
        timer_.Start(5000, wxTIMER_ONE_SHOT);
    }

private:
    wxTimer timer_;
};

}  // namespace

class KeyPresses : public FrameTest {
protected:
    void SetUp() override {
        wm = std::make_unique<WindowManager>();
        FrameTest::SetUp();
    }
    void TearDown() override {
        FrameTest::TearDown();
        wm.reset();
    }
    void Settle() {
        for (int i = 0; i < 8; ++i) {
            Flush();
            wxMilliSleep(15);
        }
    }
    // Makes `top` the active window with the keyboard focus on `control`.
    void FocusOn(wxTopLevelWindow* top, wxWindow* control) {
        top->Raise();
        Settle();
        control->SetFocus();
        Settle();
        ASSERT_EQ(wxWindow::FindFocus(), control) << Called(control);
    }
    void Press(int key, int modifiers = wxMOD_NONE) {
        sim.Char(key, modifiers);
        Settle();
    }
    // The controls that Tab (or Shift+Tab) reaches from the focus, `n` times.
    std::vector<wxWindow*> Reached(size_t n, int modifiers = wxMOD_NONE) {
        std::vector<wxWindow*> seen;
        for (size_t i = 0; i < n; ++i) {
            Press(WXK_TAB, modifiers);
            seen.push_back(wxWindow::FindFocus());
        }
        return seen;
    }
    std::vector<wxString> Walk(size_t n, int modifiers = wxMOD_NONE) {
        std::vector<wxString> names;
        for (wxWindow* w : Reached(n, modifiers)) names.push_back(Called(w));
        return names;
    }
    // Tab from the first control of the dialog: every control that takes
    // the focus once, each below the one before or right of it in its row,
    // and round to the first.
    void ExpectTabInScreenOrder(wxDialog* dlg, wxWindow* first) {
        std::vector<wxWindow*> controls;
        for (wxWindow* w : dlg->GetChildren())
            if (w->IsEnabled() && w->AcceptsFocusFromKeyboard()) controls.push_back(w);
        FocusOn(dlg, first);
        std::vector<wxWindow*> walk = Reached(controls.size());
        ASSERT_EQ(walk.back(), first) << Called(walk.back());
        walk.insert(walk.begin(), first);
        for (size_t i = 1; i + 1 < walk.size(); ++i) {
            const wxRect a = walk[i - 1]->GetRect(), b = walk[i]->GetRect();
            const bool sameRow = b.y + b.height / 2 >= a.y && b.y + b.height / 2 <= a.GetBottom();
            EXPECT_TRUE(sameRow ? b.x > a.x : b.y > a.y)
                << Called(walk[i - 1]) << " then " << Called(walk[i]);
        }
        std::sort(walk.begin() + 1, walk.end());
        std::sort(controls.begin(), controls.end());
        EXPECT_EQ(std::vector<wxWindow*>(walk.begin() + 1, walk.end()), controls);
    }
    template <class Dialog>
    Dialog* Opened(int id) {
        Click(frame, id);
        Settle();
        auto open = OpenWindows<Dialog>();
        return open.empty() ? nullptr : open.back();
    }
    SongOptionsDlg* EditFirst() {
        Select(0);
        return Opened<SongOptionsDlg>(ID_EDIT);
    }

    std::unique_ptr<WindowManager> wm;
    wxUIActionSimulator sim;
};

TEST_F(KeyPresses, EscapeDiscardsAndEnterPressesOkInTheSettingsDialogs) {
    AddSong("Hymn", "Anon", "C");
    // Escape: as the close box, nothing written.
    SongOptionsDlg* song = EditFirst();
    ASSERT_NE(song, nullptr);
    FocusOn(song, song->keyCtrl);
    sim.Text("Am");
    Settle();
    EXPECT_EQ(song->keyCtrl->GetValue(), "Am");
    Press(WXK_ESCAPE);
    EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty());
    EXPECT_EQ(SongAt(0)->header.key, "");

    // Enter in a field, and on a check box: "Ok". (The focus selects the
    // field's text, so typing replaces it.)
    for (bool onCheckBox : {false, true}) {
        song = EditFirst();
        ASSERT_NE(song, nullptr);
        FocusOn(song, song->keyCtrl);
        sim.Text(onCheckBox ? "G" : "Am");
        Settle();
        if (onCheckBox) FocusOn(song, song->figureBox);
        Press(WXK_RETURN);
        EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty()) << onCheckBox;
        EXPECT_EQ(SongAt(0)->header.key, onCheckBox ? "G" : "Am");
        EXPECT_FALSE(SongAt(0)->figures.has_value()) << "Enter toggles no box";
    }

    // Enter on "Delete" presses "Delete".
    song = EditFirst();
    ASSERT_NE(song, nullptr);
    song->keyCtrl->SetValue("changed");
    FocusOn(song, song->DeleteButton);
    Press(WXK_RETURN);
    EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty());
    EXPECT_EQ(SongAt(0)->header.key, "G");

    SongbookOptionsDlg* book = Opened<SongbookOptionsDlg>(ID_OPTIONS);
    ASSERT_NE(book, nullptr);
    FocusOn(book, book->nameCtrl);
    book->nameCtrl->SetValue("");
    sim.Text("escaped.tex");
    Settle();
    Press(WXK_ESCAPE);
    EXPECT_TRUE(OpenWindows<SongbookOptionsDlg>().empty());
    EXPECT_EQ(frame->book().settings.name, "songbook.tex");

    book = Opened<SongbookOptionsDlg>(ID_OPTIONS);
    ASSERT_NE(book, nullptr);
    FocusOn(book, book->nameCtrl);
    book->nameCtrl->SetValue("");
    sim.Text("book.tex");
    Settle();
    Press(WXK_RETURN);
    EXPECT_TRUE(OpenWindows<SongbookOptionsDlg>().empty());
    EXPECT_EQ(frame->book().settings.name, "book.tex");
}

TEST_F(KeyPresses, EscapeAndEnterInTheProxyDialogAndTheProgressWindow) {
    ProxySettingsDlg* proxy = Opened<ProxySettingsDlg>(ID_PROXY);
    ASSERT_NE(proxy, nullptr);
    FocusOn(proxy, proxy->enabledBox);
    Press(' ');  // ticks the box, which enables the fields
    EXPECT_TRUE(proxy->enabledBox->IsChecked());
    EXPECT_TRUE(proxy->portCtrl->IsEnabled());
    FocusOn(proxy, proxy->proxyCtrl);
    sim.Text("proxy.test");
    Press(WXK_ESCAPE);
    EXPECT_TRUE(OpenWindows<ProxySettingsDlg>().empty());
    EXPECT_FALSE(frame->proxySettings().getEnabled());
    EXPECT_EQ(frame->proxySettings().getProxy(), "");

    proxy = Opened<ProxySettingsDlg>(ID_PROXY);
    ASSERT_NE(proxy, nullptr);
    FocusOn(proxy, proxy->enabledBox);
    Press(' ');
    FocusOn(proxy, proxy->proxyCtrl);
    sim.Text("proxy.test");
    FocusOn(proxy, proxy->portCtrl);
    sim.Text("abc");
    Shown refused;
    wxTEST_DIALOG(Press(WXK_RETURN), ExpectMessage(&refused));
    EXPECT_EQ(refused.message, "The port must be a number from 1 to 65535.");
    ASSERT_EQ(OpenWindows<ProxySettingsDlg>().size(), 1u);
    EXPECT_FALSE(frame->proxySettings().getEnabled());
    proxy->portCtrl->SetValue("3128");
    FocusOn(proxy, proxy->portCtrl);
    Press(WXK_RETURN);
    EXPECT_TRUE(OpenWindows<ProxySettingsDlg>().empty());
    EXPECT_TRUE(frame->proxySettings().getEnabled());
    EXPECT_EQ(frame->proxySettings().getProxy(), "proxy.test");
    EXPECT_EQ(frame->proxySettings().getPort(), "3128");

    // The progress window has no "Ok": Enter leaves it open, Escape closes it.
    ProgressDialog* progress = new ProgressDialog();
    progress->Show();
    FocusOn(progress, progress->text);
    Press(WXK_RETURN);
    EXPECT_FALSE(Closing(progress));
    Press(WXK_ESCAPE);
    EXPECT_TRUE(OpenWindows<ProgressDialog>().empty());
}

// With a window manager's frame around it, the progress window still shows
// its whole text and its whole Cancel button.
TEST_F(KeyPresses, ProgressWindowShowsItsCancelButtonWhole) {
    ProgressDialog* progress = new ProgressDialog();
    progress->Show();
    Settle();
    const wxSize inside = progress->GetClientSize();
    const wxRect cancel = progress->cancelButton->GetRect();
    EXPECT_TRUE(wxRect(inside).Contains(cancel))
        << "Cancel at " << cancel.x << "," << cancel.y << " " << cancel.width << "x"
        << cancel.height << " in " << inside.x << "x" << inside.y;
    EXPECT_TRUE(wxRect(inside).Contains(progress->text->GetRect()));
    progress->Destroy();
    Settle();
}

TEST_F(KeyPresses, TabFollowsTheScreenInEveryDialog) {
    AddSong("Hymn", "Anon", "C");
    SongOptionsDlg* song = EditFirst();
    ASSERT_NE(song, nullptr);
    FocusOn(song, song->titleCtrl);
    const std::vector<wxString> songOrder = {"keyCtrl",
                                             "copyCtrl",
                                             "autCtrl",
                                             "scriptCtrl",
                                             "licCtrl",
                                             "transpBox",
                                             "capoChoice",
                                             "notesChoice",
                                             "printChoice",
                                             "Process alone chord lines  ",
                                             "Process alone text lines",
                                             "Chord figures",
                                             "Ok",
                                             "Delete",
                                             "titleCtrl"};
    EXPECT_EQ(Walk(songOrder.size()), songOrder);
    EXPECT_EQ(Walk(2, wxMOD_SHIFT), (std::vector<wxString>{"Delete", "Ok"}));
    song->Close();

    // Whatever controls the songbook settings hold, Tab takes them as they
    // stand on screen.
    SongbookOptionsDlg* book = Opened<SongbookOptionsDlg>(ID_OPTIONS);
    ASSERT_NE(book, nullptr);
    ExpectTabInScreenOrder(book, book->WxCheckBox1);
    FocusOn(book, book->WxCheckBox1);
    EXPECT_EQ(Walk(1), std::vector<wxString>{"Process alone chord lines  "});
    FocusOn(book, book->nameCtrl);
    EXPECT_EQ(Walk(2), (std::vector<wxString>{"Ok", "Delete"}));
    book->Close();
    song = EditFirst();
    ASSERT_NE(song, nullptr);
    ExpectTabInScreenOrder(song, song->titleCtrl);
    song->Close();

    ProxySettingsDlg* proxy = Opened<ProxySettingsDlg>(ID_PROXY);
    ASSERT_NE(proxy, nullptr);
    FocusOn(proxy, proxy->enabledBox);
    // The proxy's fields greyed; the tab site's is always there.
    EXPECT_EQ(Walk(4), (std::vector<wxString>{"tabSiteCtrl", "OK", "Cancel", "Enabled"}));
    Press(' ');
    EXPECT_EQ(Walk(8), (std::vector<wxString>{"proxyCtrl", "portCtrl", "userCtrl", "passCtrl",
                                              "tabSiteCtrl", "OK", "Cancel", "Enabled"}));
}

TEST_F(KeyPresses, TabWalksTheToolbarLeftToRightThenTheForm) {
    wxButton* open = FindButton(frame, ID_OPEN);
    ASSERT_NE(open, nullptr);
    FocusOn(frame, open);
    EXPECT_EQ(Walk(15),
              (std::vector<wxString>{"Save", "Download", "Filter Tags", "Proxy", "Options", "text",
                                     "text", "text", "leftOutText", "Add Song", "Update Song",
                                     "searchCtrl", "listBox", "Save Tex", "Edit"}));
    EXPECT_EQ(wxWindow::FindFocus()->GetParent(), frame->btnPanel);
    EXPECT_EQ(Walk(7), (std::vector<wxString>{"Delete", "Clear", "Move Up", "Move Down",
                                              "Generate Songbook", "Open PDF", "Open"}));
    EXPECT_EQ(Walk(4, wxMOD_SHIFT),
              (std::vector<wxString>{"Open PDF", "Generate Songbook", "Move Down", "Move Up"}));
    FocusOn(frame, frame->titleCtrl);
    EXPECT_EQ(Walk(2, wxMOD_SHIFT), (std::vector<wxString>{"Options", "Proxy"}));
}

// Ctrl+Z in a text field undoes the typing there, a word at a time, and
// Ctrl+Shift+Z does it again; on the song list it undoes the list's last
// change.
TEST_F(KeyPresses, CtrlZUndoesTypingInTheFieldAndListChangesOnTheList) {
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    Click(frame, ID_MOVE_UP);
    FocusOn(frame, frame->songCtrl);
    frame->songCtrl->SetInsertionPointEnd();
    sim.Text("xyz abc");
    Settle();
    ASSERT_EQ(frame->songCtrl->GetValue(), "yxyz abc");
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(frame->songCtrl->GetValue(), "yxyz");
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(frame->songCtrl->GetValue(), "y");
    Press('z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(frame->songCtrl->GetValue(), "yxyz");
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Two - B", "One - A"}));  // the move stays

    FocusOn(frame, frame->titleCtrl);
    frame->titleCtrl->SetInsertionPointEnd();
    sim.Text("s");
    Settle();
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(frame->titleCtrl->GetValue(), "Two");

    FocusOn(frame, frame->listBox);
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Entries(), (std::vector<wxString>{"One - A", "Two - B"}));
    EXPECT_EQ(frame->songCtrl->GetValue(), "yxyz");
}

// Ctrl+Enter in the sheet adds the song as Add Song does, with no line
// break; Ctrl+F on the song list goes to "Find song".
TEST_F(KeyPresses, CtrlEnterInTheSheetAddsAndCtrlFOnTheListFinds) {
    frame->titleCtrl->SetValue("One");
    frame->authorCtrl->SetValue("A");
    frame->songCtrl->SetValue("C\nla");
    FocusOn(frame, frame->songCtrl);
    frame->songCtrl->SetInsertionPointEnd();
    Press(WXK_RETURN, wxMOD_CONTROL);
    EXPECT_EQ(Entries(), std::vector<wxString>{"One - A"});
    ASSERT_EQ(frame->book().songs.size(), 1u);
    EXPECT_EQ(frame->book().songs[0].sheet, "C\nla");
    EXPECT_EQ(frame->songCtrl->GetValue(), "C\nla");

    FocusOn(frame, frame->listBox);
    Press('f', wxMOD_CONTROL);
    EXPECT_EQ(wxWindow::FindFocus(), frame->searchCtrl) << Called(wxWindow::FindFocus());
    sim.Text("zz");
    Settle();
    EXPECT_EQ(frame->searchCtrl->GetValue(), "zz");
    EXPECT_TRUE(Entries().empty());
}

// The message boxes are the toolkit's own: Escape answers as their close
// box (the question's Cancel), Enter presses the default button.
TEST_F(KeyPresses, MessageBoxesTakeEscapeAndEnter) {
    AddSong("First", "A", "C\none");
    frame->titleCtrl->SetValue("typed");
    Select(0);
    const struct {
        int key;
        const char* expectTitle;
    } cases[] = {{WXK_ESCAPE, "typed"}, {WXK_RETURN, "typed"}};  // Enter: the default No
    for (const auto& c : cases) {
        bool pressed = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (pressed) return;
            pressed = true;
            sim.Char(c.key);
        });
        timer.Start(400, wxTIMER_ONE_SHOT);
        Rescue rescue;
        DoubleClickList();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(frame->titleCtrl->GetValue(), c.expectTitle) << c.key;
    }
    bool pressed = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        pressed = true;
        sim.Char(WXK_RETURN);
    });
    frame->book().songs.clear();
    frame->listBox->Clear();
    timer.Start(400, wxTIMER_ONE_SHOT);
    Rescue rescue;
    Click(frame, ID_SAVE);  // "Nothing to save", OK only: Enter closes it
    EXPECT_TRUE(pressed);
}

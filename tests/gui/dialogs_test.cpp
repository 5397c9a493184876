// The song settings ("Edit") and songbook settings ("Options") dialogs:
// what they show, what "Ok" writes back, what "Delete" and the close box
// discard, and a layout in which every control is readable.
#include "GuiTest.h"
#include <wx/uiaction.h>
#include <utility>
#include "Dialogs/Accessible.h"
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"

namespace {

// The size a control of the same kind and text takes on its own.
wxSize NaturalSize(wxWindow* w) {
    // The probe starts out null, so a control of any kind not listed below gets a natural size of
    // 0 by 0.
    wxWindow* probe = nullptr;
    // The probe is made under the same parent so that it takes that parent's font. For a text
    // field the probe's text is fixed to "Ag" and its width to 100, so a field must be at least
    // 100 pixels wide and one line high, whatever it holds.
    wxWindow* parent = w->GetParent();
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        probe = new wxCheckBox(parent, wxID_ANY, c->GetLabel());
    else if (auto* b = dynamic_cast<wxButton*>(w))
        probe = new wxButton(parent, wxID_ANY, b->GetLabel());
    else if (auto* t = dynamic_cast<wxStaticText*>(w))
        probe = new wxStaticText(parent, wxID_ANY, t->GetLabel());
    else if (dynamic_cast<wxTextCtrl*>(w))
        probe = new wxTextCtrl(parent, wxID_ANY, "Ag", wxDefaultPosition, wxSize(100, -1));
    else if (auto* box = dynamic_cast<wxComboBox*>(w))
        probe = new wxComboBox(parent, wxID_ANY, box->GetValue(), wxDefaultPosition, wxDefaultSize,
                               box->GetStrings());
    // With 0 by 0 the width and height checks in ExpectReadableLayout always pass for unlisted
    // kinds, while the containment and overlap checks still apply to them.
    if (!probe) return wxSize(0, 0);
    wxSize best = probe->GetBestSize();
    // The size is read before Destroy, which takes the probe off the parent again.
    probe->Destroy();
    return best;
}

// Every child at least its natural size, inside the dialog, overlapping none.
void ExpectReadableLayout(wxDialog* dlg) {
    // Children's rectangles are in client coordinates, so wxRect(client) starts at the origin and
    // has exactly the client size.
    wxSize client = dlg->GetClientSize();
    // The children are copied into a vector before any probe is made, so NaturalSize's temporary
    // children never appear in this list, and indexes allow the pairwise loop below.
    std::vector<wxWindow*> kids(dlg->GetChildren().begin(), dlg->GetChildren().end());
    for (size_t i = 0; i < kids.size(); ++i) {
        wxRect r = kids[i]->GetRect();
        wxSize natural = NaturalSize(kids[i]);
        std::string name = kids[i]->GetName().ToStdString();
        // Each message carries the control's name, so a failure says which control is too small,
        // outside the dialog or overlapping.
        EXPECT_GE(r.width, natural.x) << name;
        EXPECT_GE(r.height, natural.y) << name;
        EXPECT_TRUE(wxRect(client).Contains(r)) << name;
        // The inner loop starts at i + 1, so each pair is checked once: the 25 controls of either
        // dialog give 300 overlap checks.
        for (size_t j = i + 1; j < kids.size(); ++j)
            EXPECT_FALSE(r.Intersects(kids[j]->GetRect()))
                << name << " overlaps " << kids[j]->GetName().ToStdString();
    }
}

// The controls' names from top to bottom, left before right.
std::vector<wxString> ScreenOrder(wxDialog* dlg) {
    std::vector<wxWindow*> kids(dlg->GetChildren().begin(), dlg->GetChildren().end());
    // stable_sort keeps the dialog's child order for controls that compare equal, such as two in
    // one row at the same x.
    std::stable_sort(kids.begin(), kids.end(), [](wxWindow* a, wxWindow* b) {
        int ya = a->GetRect().GetBottom(), yb = b->GetRect().GetBottom();
        // Bottom edges within 12 pixels count as one row, ordered left to right. With a label's
        // bottom at 30 and its field's at 38 they differ by 8, so the label, being further left,
        // comes first. Bottoms 20 apart put the upper control first.
        if (std::abs(ya - yb) > 12) return ya < yb;
        return a->GetPosition().x < b->GetPosition().x;
    });
    std::vector<wxString> names;
    // The names are the wx window names, which the tests compare against the dialogs' member
    // names.
    for (wxWindow* w : kids) names.push_back(w->GetName());
    return names;
}

}  // namespace

// SongSettings drives the song dialog through the main frame, whose songs are read back with
// SongAt after each "Ok".
class SongSettings : public FrameTest {
protected:
    // Adds a song, selects it and clicks "Edit"; returns the dialog it opened.
    SongOptionsDlg* Edit(int index = 0) {
        // EXPECT_NO_DIALOG requires that the "Edit" click raises no message box. The song dialog
        // is not modal, so the click returns while the dialog stays open.
        Select(index);
        EXPECT_NO_DIALOG(Click(frame, ID_EDIT));
        // When several song dialogs are open, the last one in the list is taken as the one just
        // opened. The result is null when none opened, so each caller asserts on it before use.
        auto open = OpenWindows<SongOptionsDlg>();
        return open.empty() ? nullptr : open.back();
    }
};

TEST_F(SongSettings, EditWithoutSelectionOpensNothing) {
    // "Edit" is tried twice, first with an empty list and then with a song present but the
    // selection cleared through wxNOT_FOUND. Neither try may open a message box or a dialog.
    EXPECT_NO_DIALOG(Click(frame, ID_EDIT));
    AddSong("Hymn", "Anon", "C");
    Select(wxNOT_FOUND);
    EXPECT_NO_DIALOG(Click(frame, ID_EDIT));
    EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty());
}

// A fresh song's switches follow the songbook: each box shows its third
// state, and "Ok" keeps them following.
TEST_F(SongSettings, FreshSongOpensFollowingTheSongbookAndOkKeepsIt) {
    AddSong("Hymn", "Anon", "C");
    SongOptionsDlg* dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Song settings");
    // The dialog has no parent and is not modal, so the frame stays usable while it is open. Later
    // tests rely on this to delete, move or clear songs under an open dialog.
    EXPECT_EQ(dlg->GetParent(), nullptr);
    EXPECT_FALSE(dlg->IsModal());
    EXPECT_EQ(dlg->titleCtrl->GetValue(), "Hymn");
    EXPECT_EQ(dlg->autCtrl->GetValue(), "Anon");
    // The third argument of AddSong is not the key: the key field opens empty.
    EXPECT_EQ(dlg->keyCtrl->GetValue(), "");
    // The transposition box shows "semitones" as text with no item chosen. It offers 12 items.
    EXPECT_EQ(dlg->transpBox->GetValue(), "semitones");
    EXPECT_EQ(dlg->transpBox->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dlg->transpBox->GetCount(), 12u);
    // Each switch has three states, and the user may click it into the third. wxCHK_UNDETERMINED
    // is the state that follows the songbook.
    for (wxCheckBox* box : {dlg->figureBox, dlg->onlyChBox, dlg->OnlyWBox}) {
        EXPECT_TRUE(box->Is3State());
        EXPECT_TRUE(box->Is3rdStateAllowedForUser());
        EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED) << box->GetLabel();
    }

    dlg->keyCtrl->SetValue("G");  // only the key typed
    Click(dlg, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    // "Ok" closes the dialog. Every switch left in its third state, and the transposition left
    // unchosen, come back as optionals without a value.
    EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty());
    const Song& song = *SongAt(0);
    EXPECT_EQ(song.header.key, "G");
    EXPECT_FALSE(song.figures.has_value());
    EXPECT_FALSE(song.chordLines.has_value());
    EXPECT_FALSE(song.textLines.has_value());
    EXPECT_FALSE(song.transposition.has_value());
    EXPECT_EQ(song.header.title, "Hymn");
}

TEST_F(SongSettings, OkWritesEveryFieldIntoTheRecord) {
    AddSong("Hymn", "Anon", "C");
    // These are set before "Edit", so the dialog must show them: transposition 5 as the item "5",
    // and chordLines true as a checked box.
    SongAt(0)->transposition = 5;
    SongAt(0)->chordLines = true;
    SongOptionsDlg* dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->transpBox->GetStringSelection(), "5");
    EXPECT_EQ(dlg->onlyChBox->Get3StateValue(), wxCHK_CHECKED);

    // The spaces around the title and the empty author are written back exactly as typed (see
    // below).
    dlg->titleCtrl->SetValue(" New title ");
    dlg->keyCtrl->SetValue("G");
    dlg->copyCtrl->SetValue("(c) 1900 & co");
    dlg->autCtrl->SetValue("");
    dlg->scriptCtrl->SetValue("Ps 23");
    dlg->licCtrl->SetValue("free");
    // Item 0 stands for transposition 0. The items run from 0 to 11, so item 11 would give 11.
    dlg->transpBox->SetSelection(0);
    dlg->figureBox->Set3StateValue(wxCHK_CHECKED);
    dlg->onlyChBox->Set3StateValue(wxCHK_UNCHECKED);
    dlg->OnlyWBox->Set3StateValue(wxCHK_CHECKED);
    Click(dlg, SongOptionsDlg::ID_OKBUTTON);
    Flush();

    // A switch set back to its third state follows the songbook again.
    dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    // The second dialog reads back what the first "Ok" stored, including an explicit unchecked
    // state, which differs from "follow the songbook".
    EXPECT_EQ(dlg->figureBox->Get3StateValue(), wxCHK_CHECKED);
    EXPECT_EQ(dlg->onlyChBox->Get3StateValue(), wxCHK_UNCHECKED);
    dlg->figureBox->Set3StateValue(wxCHK_UNDETERMINED);
    Click(dlg, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    // Setting the box back to its third state and pressing "Ok" removes the song's own value
    // again.
    EXPECT_FALSE(SongAt(0)->figures.has_value());
    dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    dlg->figureBox->Set3StateValue(wxCHK_CHECKED);
    Click(dlg, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    // The header fields still hold the first dialog's values, because each later dialog opened
    // with them and wrote them back unchanged.
    const Song& o = *SongAt(0);
    EXPECT_EQ(o.header.title, " New title ");
    EXPECT_EQ(o.header.key, "G");
    EXPECT_EQ(o.header.copyright, "(c) 1900 & co");
    EXPECT_EQ(o.header.authors, "");
    EXPECT_EQ(o.header.scriptures, "Ps 23");
    EXPECT_EQ(o.header.licensing, "free");
    EXPECT_EQ(o.transposition, 0);
    EXPECT_EQ(o.figures, true);
    EXPECT_EQ(o.chordLines, false);
    EXPECT_EQ(o.textLines, true);
    EXPECT_EQ(o.title, "Hymn");  // the song itself keeps its title
}

// The song's capo, note names and printed names: "as the songbook" (or
// "none") follows the book; a choice is the song's own.
TEST_F(SongSettings, CapoAndNoteNamesShowAndWriteBack) {
    // The song's third argument carries chords and lyrics. Only the dialog's choices matter here.
    AddSong("Hymn", "Anon", "C G\nla la");
    SongOptionsDlg* dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    // With nothing stored, the capo shows "none", and the note and print names show "as the
    // songbook".
    EXPECT_EQ(dlg->capoChoice->GetStringSelection(), "none");
    EXPECT_EQ(dlg->notesChoice->GetStringSelection(), "as the songbook");
    EXPECT_EQ(dlg->printChoice->GetStringSelection(), "as the songbook");
    // Capo item 3 is written as capo 3. Note item 3 is written as NoteNames::German and print item
    // 5 as PrintNotes::Numbers, as the next reopen's labels confirm.
    dlg->capoChoice->SetSelection(3);
    dlg->notesChoice->SetSelection(3);  // C D E H
    dlg->printChoice->SetSelection(5);  // numbers
    Click(dlg, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_EQ(SongAt(0)->capo, 3);
    EXPECT_EQ(SongAt(0)->notes, NoteNames::German);
    EXPECT_EQ(SongAt(0)->printNotes, PrintNotes::Numbers);
    dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->capoChoice->GetStringSelection(), "3");
    EXPECT_EQ(dlg->notesChoice->GetStringSelection(), "C D E H");
    EXPECT_EQ(dlg->printChoice->GetStringSelection(), "numbers");
    // Item 0 of each choice writes back a value that tests false, so the song again has no capo
    // and follows the songbook's note and print names.
    dlg->capoChoice->SetSelection(0);
    dlg->notesChoice->SetSelection(0);
    dlg->printChoice->SetSelection(0);
    Click(dlg, SongOptionsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_FALSE(SongAt(0)->capo);
    EXPECT_FALSE(SongAt(0)->notes);
    EXPECT_FALSE(SongAt(0)->printNotes);
}

TEST_F(SongSettings, TranspositionWithoutMatchingItemShowsNoSelectionAndIsKept) {
    AddSong("Hymn", "Anon", "C");
    // Neither 12 nor -3 matches any of the items 0 to 11, so the box opens without a selection.
    // "Ok" with nothing chosen must leave the stored value as it was.
    for (int tr : {12, -3}) {
        SongAt(0)->transposition = tr;
        SongOptionsDlg* dlg = Edit();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->transpBox->GetSelection(), wxNOT_FOUND) << tr;
        Click(dlg, SongOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_EQ(SongAt(0)->transposition, tr);
    }
}

TEST_F(SongSettings, DeleteButtonAndCloseBoxDiscardTheChanges) {
    AddSong("Hymn", "Anon", "C");
    // Both ways of leaving are tried on the same song: the "Delete" button first, then the
    // window's close box.
    for (bool closeBox : {false, true}) {
        SongOptionsDlg* dlg = Edit();
        ASSERT_NE(dlg, nullptr);
        dlg->titleCtrl->SetValue("changed");
        dlg->figureBox->Set3StateValue(wxCHK_CHECKED);
        // Three kinds of change are made (text, switch and transposition item), and all three must
        // be dropped.
        dlg->transpBox->SetSelection(3);
        if (closeBox)
            dlg->Close();
        else
            Click(dlg, SongOptionsDlg::ID_DELETEBUTTON);
        Flush();
        EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty()) << closeBox;
        const Song& o = *SongAt(0);
        EXPECT_EQ(o.header.title, "Hymn");
        EXPECT_FALSE(o.figures.has_value());
        EXPECT_FALSE(o.transposition.has_value());
        EXPECT_EQ(frame->book().songs.size(), 1u);  // "Delete" deletes no song
    }
}

// The song leaves the list (Delete, Clear, or Open of another project)
// while its dialog is open: "Ok" says so and changes nothing.
TEST_F(SongSettings, OkOfADeletedSongSaysSoAndChangesNothing) {
    // Round 0 removes the first song with the frame's Delete command. Round 1 clears the whole
    // list.
    for (int how = 0; how < 2; ++how) {
        AddSong("One", "A", "x");
        AddSong("Two", "B", "y");
        // Two song dialogs are open at once, one for each song.
        SongOptionsDlg* a = Edit(0);
        SongOptionsDlg* other = Edit(1);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(other, nullptr);
        // With index 0 selected, Delete removes "One", whose dialog is `a`.
        Select(0);
        if (how == 0)
            Click(frame, ID_DELETE);
        else
            DONT_SAVE(Click(frame, ID_CLEAR));
        // The history position and a copy of the book are taken after the removal, so that they
        // show the rejected "Ok" adds no step and changes no setting.
        const unsigned long step = frame->history().Now().id;
        const Songbook before = frame->book();

        a->keyCtrl->SetValue("A");
        a->figureBox->Set3StateValue(wxCHK_CHECKED);
        Shown said;
        // wxTEST_DIALOG requires exactly one message box during the click and records its text and
        // caption in `said`.
        wxTEST_DIALOG(Click(a, SongOptionsDlg::ID_OKBUTTON), ExpectMessage(&said));
        Flush();
        EXPECT_EQ(said.message,
                  "This song is no longer in the list: its settings were not changed.");
        EXPECT_EQ(said.caption, "Message");
        EXPECT_TRUE(frame->book() == before);
        EXPECT_EQ(frame->history().Now().id, step) << how;  // no step of Undo
        // The rejected dialog still closes. Only `other` remains open.
        EXPECT_EQ(OpenWindows<SongOptionsDlg>().size(), 1u);

        // The song that is still listed takes its changes.
        other->keyCtrl->SetValue("B");
        // After Delete, "Two" has moved up to index 0, and its dialog still finds it there. After
        // Clear, "Two" is gone as well, so its "Ok" shows the same message.
        if (how == 0) {
            EXPECT_NO_DIALOG(Click(other, SongOptionsDlg::ID_OKBUTTON));
            EXPECT_EQ(SongAt(0)->header.key, "B");
        } else {
            wxTEST_DIALOG(Click(other, SongOptionsDlg::ID_OKBUTTON), ExpectMessage(&said));
        }
        Flush();
        EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty());
        // Each round ends with an empty list, so the next round's AddSong calls again fill indexes
        // 0 and 1.
        DONT_SAVE(Click(frame, ID_CLEAR));
    }
}

// The dialog finds its song wherever the list holds it when "Ok" is
// pressed: moved, brought back by Undo, its settings changed meanwhile by
// another dialog; after a new songbook it is gone.
TEST_F(SongSettings, OkFindsItsSongWhereverTheListHoldsIt) {
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    // This dialog is opened for "Two" while it sits at index 1.
    SongOptionsDlg* dlg = Edit(1);
    ASSERT_NE(dlg, nullptr);
    Select(1);
    // Moving "Two" up puts it at index 0. The open dialog must follow it there.
    Click(frame, ID_MOVE_UP);
    SongOptionsDlg* first = Edit(0);  // "Two" again, now on top
    ASSERT_NE(first, nullptr);
    first->scriptCtrl->SetValue("Ps 1");
    EXPECT_NO_DIALOG(Click(first, SongOptionsDlg::ID_OKBUTTON));
    // `dlg` was opened before "Ps 1" was written, so its scripture field is still empty. Its "Ok"
    // writes that empty value over "Ps 1".
    dlg->keyCtrl->SetValue("D");
    EXPECT_NO_DIALOG(Click(dlg, SongOptionsDlg::ID_OKBUTTON));
    Flush();
    EXPECT_EQ(SongAt(0)->title, "Two");
    EXPECT_EQ(SongAt(0)->header.key, "D");
    EXPECT_EQ(SongAt(0)->header.scriptures, "");  // the last "Ok" holds all its fields
    // "One", now at index 1, is not touched by either "Ok".
    EXPECT_EQ(SongAt(1)->header.key, "");

    // Cleared while the dialog is open, brought back by Undo.
    dlg = Edit(0);
    ASSERT_NE(dlg, nullptr);
    // Undo is sent as a menu event straight to the frame's handler. It brings back both songs, and
    // the dialog, opened before the clear, finds its song again.
    DONT_SAVE(Click(frame, ID_CLEAR));
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    frame->GetEventHandler()->ProcessEvent(undo);
    ASSERT_EQ(frame->book().songs.size(), 2u);
    dlg->keyCtrl->SetValue("E");
    EXPECT_NO_DIALOG(Click(dlg, SongOptionsDlg::ID_OKBUTTON));
    Flush();
    EXPECT_EQ(SongAt(0)->header.key, "E");

    // A new songbook (which starts a new history) lets it go.
    dlg = Edit(0);
    ASSERT_NE(dlg, nullptr);
    // After ID_NEW a song is added at index 0 again. The message shows that the dialog does not
    // simply take whatever song now sits at its old index.
    wxCommandEvent fresh(wxEVT_MENU, ID_NEW);
    DONT_SAVE(frame->GetEventHandler()->ProcessEvent(fresh));
    Flush();
    AddSong("Other", "C", "z");
    Shown said;
    wxTEST_DIALOG(Click(dlg, SongOptionsDlg::ID_OKBUTTON), ExpectMessage(&said));
    EXPECT_EQ(said.message, "This song is no longer in the list: its settings were not changed.");
    EXPECT_EQ(SongAt(0)->header.key, "");
}

TEST_F(SongSettings, ControlsAreReadableInOrderWithTheirIds) {
    AddSong("Hymn", "Anon", "C");
    SongOptionsDlg* dlg = Edit();
    ASSERT_NE(dlg, nullptr);
    // ExpectReadableLayout checks size, containment and overlap for each of the 25 controls.
    // ScreenOrder checks that they read as label then field, row by row.
    ExpectReadableLayout(dlg);
    EXPECT_EQ(ScreenOrder(dlg),
              (std::vector<wxString>{
                  "titleText",  "titleCtrl", "keyText",     "keyCtrl",    "copyText",
                  "copyCtrl",   "autText",   "autCtrl",     "scriptText", "scriptCtrl",
                  "licText",    "licCtrl",   "transpText",  "transpBox",  "capoText",
                  "capoChoice", "notesText", "notesChoice", "printText",  "printChoice",
                  "onlyChBox",  "OnlyWBox",  "figureBox",   "OkButton",   "DeleteButton"}));
    const struct {
        wxWindow* w;
        int id;
        const char* label;
    } controls[] = {
        {dlg->transpText, 1033, "Transposition"},
        {dlg->DeleteButton, 1030, "Delete"},
        {dlg->OkButton, 1029, "Ok"},
        {dlg->OnlyWBox, 1028, "Process alone text lines"},
        {dlg->onlyChBox, 1027, "Process alone chord lines  "},
        {dlg->figureBox, 1026, "Chord figures"},
        {dlg->licText, 1006, "Licensing"},
        {dlg->scriptText, 1005, "Scriptures"},
        {dlg->autText, 1004, "Author(s)"},
        {dlg->copyText, 1003, "Copyright"},
        {dlg->keyText, 1002, "Key"},
        {dlg->titleText, 1001, "Title"},
    };
    // Labels are compared verbatim, including the two trailing spaces of the chord-lines label.
    for (const auto& c : controls) {
        EXPECT_EQ(c.w->GetId(), c.id) << c.label;
        EXPECT_EQ(c.w->GetLabel(), c.label);
    }
    EXPECT_EQ(dlg->titleCtrl->GetId(), 1010);
    EXPECT_EQ(dlg->licCtrl->GetId(), 1015);
    EXPECT_EQ(dlg->transpBox->GetId(), 1032);
    // A screen reader announces each field by its label.
    for (auto [field, name] : {std::pair<wxWindow*, const char*>{dlg->titleCtrl, "Title"},
                               {dlg->keyCtrl, "Key"},
                               {dlg->copyCtrl, "Copyright"},
                               {dlg->autCtrl, "Author(s)"},
                               {dlg->scriptCtrl, "Scriptures"},
                               {dlg->licCtrl, "Licensing"},
                               {dlg->transpBox, "Transposition"}})
        EXPECT_EQ(AccessibleName(field), name);
    // the keyboard follows the screen
    EXPECT_EQ(dlg->GetChildren().GetFirst()->GetData(), dlg->titleText);
    EXPECT_EQ(dlg->GetChildren().GetLast()->GetData(), dlg->DeleteButton);
}

// ---- songbook settings ----

class SongbookSettings : public FrameTest {
protected:
    // This works like Edit: the "Options" click must raise no message box, and the newest
    // SongbookOptionsDlg, or null, is returned.
    SongbookOptionsDlg* Options() {
        EXPECT_NO_DIALOG(Click(frame, ID_OPTIONS));
        auto open = OpenWindows<SongbookOptionsDlg>();
        return open.empty() ? nullptr : open.back();
    }
};

TEST_F(SongbookSettings, OpensWithTheStartDefaults) {
    SongbookOptionsDlg* dlg = Options();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Songbook settings");
    EXPECT_EQ(dlg->GetParent(), nullptr);
    // Every line as written, note names found for each song, transposed
    // chords in the key.
    EXPECT_FALSE(dlg->WxCheckBox1->IsChecked());
    EXPECT_TRUE(dlg->WxCheckBox2->IsChecked());
    EXPECT_TRUE(dlg->WxCheckBox3->IsChecked());
    EXPECT_TRUE(dlg->extChordsBox->IsChecked());
    EXPECT_TRUE(dlg->layoutBox->IsChecked());
    EXPECT_EQ(dlg->notesChoice->GetStringSelection(), "auto");
    EXPECT_EQ(dlg->spellingChoice->GetStringSelection(), "in the key");
    EXPECT_EQ(dlg->nameCtrl->GetValue(), "songbook.tex");
    EXPECT_EQ(dlg->transpBox->GetValue(), "semitones");
    EXPECT_EQ(dlg->transpBox->GetSelection(), wxNOT_FOUND);
}

TEST_F(SongbookSettings, OkWritesSwitchesNameAndChosenTransposition) {
    // figures is true, so WxCheckBox1 opens checked and unchecking it shows that "Ok" writes
    // false.
    frame->book().settings.transposition = 3;
    frame->book().settings.figures = true;
    const struct {
        const char* name;
        int item;  // -1: none chosen
        const char* expectName;
        int expectTr;
    } cases[] = {
        {"", -1, "songbook.tex", 3},  // empty name and no choice keep both
        {"book", 0, "book", 0},       // any text becomes the name, no ".tex" added
        {" my book.tex ", 11, " my book.tex ", 11},
    };
    for (const auto& c : cases) {
        // Each round resets the name and the transposition, so each case starts from
        // "songbook.tex" and 3.
        frame->book().settings.name = "songbook.tex";
        frame->book().settings.transposition = 3;
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->transpBox->GetSelection(), wxNOT_FOUND);  // never shown
        EXPECT_TRUE(dlg->WxCheckBox1->IsChecked());
        dlg->nameCtrl->SetValue(c.name);
        if (c.item >= 0) dlg->transpBox->SetSelection(c.item);
        dlg->WxCheckBox1->SetValue(false);
        dlg->WxCheckBox2->SetValue(false);
        dlg->WxCheckBox3->SetValue(true);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_TRUE(OpenWindows<SongbookOptionsDlg>().empty());
        // Case by case: an empty name keeps "songbook.tex" and no choice keeps 3; item 0 gives 0;
        // item 11 gives 11, and a name with spaces around it is stored as typed.
        EXPECT_EQ(frame->book().settings.name, c.expectName);
        EXPECT_EQ(frame->book().settings.transposition, c.expectTr);
        EXPECT_FALSE(frame->book().settings.figures);
        EXPECT_FALSE(frame->book().settings.chordLines);
        EXPECT_TRUE(frame->book().settings.textLines);
        // figures is restored so the next round again opens with WxCheckBox1 checked.
        frame->book().settings.figures = true;
    }
}

TEST_F(SongbookSettings, DeleteButtonAndCloseBoxDiscardTheChanges) {
    // These run on a fresh frame: the name "songbook.tex", figures off and transposition 0 must
    // survive both ways of leaving.
    for (bool closeBox : {false, true}) {
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        dlg->nameCtrl->SetValue("other.tex");
        dlg->WxCheckBox1->SetValue(true);
        dlg->transpBox->SetSelection(4);
        if (closeBox)
            dlg->Close();
        else
            Click(dlg, SongbookOptionsDlg::ID_DELETEBUTTON);
        Flush();
        EXPECT_TRUE(OpenWindows<SongbookOptionsDlg>().empty());
        EXPECT_EQ(frame->book().settings.name, "songbook.tex");
        EXPECT_FALSE(frame->book().settings.figures);
        EXPECT_EQ(frame->book().settings.transposition, 0);
    }
}

// The book's own switches: shown as stored, written by "Ok" only.
TEST_F(SongbookSettings, BookSwitchesShowAndWriteBack) {
    // The four cases cover each combination of extended and index, each of the three papers, and
    // three of the note names.
    const struct {
        bool ext, index;
        Paper paper;
        NoteNames notes;
    } cases[] = {{false, false, Paper::Letter, NoteNames::Letters},
                 {true, false, Paper::A4, NoteNames::Solfege},
                 {false, true, Paper::A5, NoteNames::German},
                 {true, true, Paper::Letter, NoteNames::Letters}};
    for (const auto& c : cases) {
        frame->book().settings.extended = c.ext;
        frame->book().settings.index = c.index;
        frame->book().settings.paper = c.paper;
        frame->book().settings.notes = c.notes;
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->extChordsBox->IsChecked(), c.ext);
        EXPECT_EQ(dlg->indexBox->IsChecked(), c.index);
        // The paper is shown by its label, among exactly three items.
        EXPECT_EQ(dlg->paperChoice->GetStringSelection(), c.paper == Paper::A4   ? "A4"
                                                          : c.paper == Paper::A5 ? "A5"
                                                                                 : "Letter");
        EXPECT_EQ(dlg->paperChoice->GetCount(), 3u);
        EXPECT_EQ(dlg->notesChoice->GetStringSelection(), c.notes == NoteNames::Solfege ? "Do Re Mi"
                                                          : c.notes == NoteNames::German ? "C D E H"
                                                                                         : "C D E");
        EXPECT_EQ(dlg->notesChoice->GetCount(), 4u);
        // Changed and dropped: nothing moves.
        dlg->extChordsBox->SetValue(!c.ext);
        dlg->indexBox->SetValue(!c.index);
        // (v + 1) % 3 picks the next of three values and wraps the last back to 0. The item index
        // is later read as the enum's int value, so the items follow the enum's order.
        dlg->paperChoice->SetSelection((static_cast<int>(c.paper) + 1) % 3);
        dlg->notesChoice->SetSelection((static_cast<int>(c.notes) + 1) % 3);
        // "Delete" after the changes must leave all four stored values as they were.
        Click(dlg, SongbookOptionsDlg::ID_DELETEBUTTON);
        Flush();
        EXPECT_EQ(frame->book().settings.extended, c.ext);
        EXPECT_EQ(frame->book().settings.index, c.index);
        EXPECT_EQ(frame->book().settings.paper, c.paper);
        EXPECT_EQ(frame->book().settings.notes, c.notes);
        // Changed and kept.
        dlg = Options();
        ASSERT_NE(dlg, nullptr);
        dlg->extChordsBox->SetValue(!c.ext);
        dlg->indexBox->SetValue(!c.index);
        dlg->paperChoice->SetSelection((static_cast<int>(c.paper) + 1) % 3);
        dlg->notesChoice->SetSelection((static_cast<int>(c.notes) + 1) % 3);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_TRUE(OpenWindows<SongbookOptionsDlg>().empty());
        EXPECT_EQ(frame->book().settings.extended, !c.ext);
        EXPECT_EQ(frame->book().settings.index, !c.index);
        EXPECT_EQ(static_cast<int>(frame->book().settings.paper),
                  (static_cast<int>(c.paper) + 1) % 3);
        EXPECT_EQ(static_cast<int>(frame->book().settings.notes),
                  (static_cast<int>(c.notes) + 1) % 3);
    }
}

// "Layout as written" shows and writes back like the other book switches;
// "As written" turns on, at once, what a sheet pasted from the web needs
// (text lines, chord lines, extended chord names, the layout), not the
// figures, and writes nothing before "Ok".
TEST_F(SongbookSettings, LayoutAsWrittenAndTheAsWrittenButton) {
    for (bool on : {false, true}) {
        // Both starting values are tried, and "Ok" must write the flipped box back each time.
        frame->book().settings.layout = on;
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->layoutBox->IsChecked(), on);
        dlg->layoutBox->SetValue(!on);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_EQ(frame->book().settings.layout, !on);
    }
    UsePlainSettings();
    // chordLines is set to false so the "As written" button's effect on it is visible.
    frame->book().settings.chordLines = false;
    for (bool keep : {false, true}) {
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        // The button only sets the dialog's boxes. The values stored in the book change only on
        // "Ok".
        Click(dlg, SongbookOptionsDlg::ID_ASWRITTENBUTTON);
        Flush();
        EXPECT_TRUE(dlg->WxCheckBox3->IsChecked());
        EXPECT_TRUE(dlg->WxCheckBox2->IsChecked());
        EXPECT_TRUE(dlg->extChordsBox->IsChecked());
        EXPECT_TRUE(dlg->layoutBox->IsChecked());
        EXPECT_FALSE(dlg->WxCheckBox1->IsChecked());
        EXPECT_FALSE(frame->book().settings.layout);  // nothing written yet
        Click(dlg, keep ? SongbookOptionsDlg::ID_OKBUTTON : SongbookOptionsDlg::ID_DELETEBUTTON);
        Flush();
        // Each of the four settings equals `keep`: false after "Delete" and true after "Ok". The
        // figures stay off in both rounds.
        EXPECT_EQ(frame->book().settings.layout, keep);
        EXPECT_EQ(frame->book().settings.textLines, keep);
        EXPECT_EQ(frame->book().settings.chordLines, keep);
        EXPECT_EQ(frame->book().settings.extended, keep);
        EXPECT_FALSE(frame->book().settings.figures);
    }
}

// How chord diagrams are drawn: shown as stored, written by "Ok".
TEST_F(SongbookSettings, ChordDiagramsChoiceShowsAndWritesBack) {
    // The labels are listed in the order of the Diagrams values 0 to 3, and stored value k shows
    // as item k.
    const wxString labels[] = {"first fit", "playable", "playable, ukulele",
                               "playable, left-handed"};
    for (int k = 0; k < 4; ++k) {
        frame->book().settings.diagrams = static_cast<Diagrams>(k);
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->diagramsChoice->GetCount(), 4u);
        EXPECT_EQ(dlg->diagramsChoice->GetString(k), labels[k]);
        EXPECT_EQ(dlg->diagramsChoice->GetSelection(), k);
        // (k + 1) % 4 writes the next value, wrapping 3 back to 0.
        dlg->diagramsChoice->SetSelection((k + 1) % 4);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_EQ(static_cast<int>(frame->book().settings.diagrams), (k + 1) % 4);
    }
}

// The diagrams choice is greyed out while "Chord figures" is unchecked.
TEST_F(SongbookSettings, DiagramsChoiceOnlyWithChordFigures) {
    for (const bool figures : {false, true}) {
        frame->book().settings.figures = figures;
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->diagramsChoice->IsEnabled(), figures);
        // SetValue on a wx check box sends no wxEVT_CHECKBOX. The event is therefore built by
        // hand, with the new state in SetInt, and sent to the box's handler, so the dialog can
        // enable or disable the diagrams choice.
        dlg->WxCheckBox1->SetValue(!figures);
        wxCommandEvent ev(wxEVT_CHECKBOX, SongbookOptionsDlg::ID_WXCHECKBOX1);
        ev.SetEventObject(dlg->WxCheckBox1);
        ev.SetInt(!figures);
        dlg->WxCheckBox1->GetEventHandler()->ProcessEvent(ev);
        EXPECT_EQ(dlg->diagramsChoice->IsEnabled(), !figures);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        // The hand-sent event must not stand in for "Ok": only the click stores the flipped
        // figures value.
        EXPECT_EQ(frame->book().settings.figures, !figures);
    }
}

// The spelling of transposed chords: shown as stored, written by "Ok".
TEST_F(SongbookSettings, SpellingChoiceShowsAndWritesBack) {
    // "Print chords in" and "Chords with a capo" the same way.
    for (int k : {4, 0}) {
        // k = 4 is the "numbers" print item, paired with capoSounding true, which shows as capo
        // item 1. k = 0 pairs with false and shows as item 0.
        frame->book().settings.printNotes = static_cast<PrintNotes>(k);
        frame->book().settings.capoSounding = k == 4;
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->printChoice->GetSelection(), k);
        EXPECT_EQ(dlg->printChoice->GetString(4), "numbers");
        EXPECT_EQ(dlg->capoChoice->GetSelection(), k == 4 ? 1 : 0);
        // For k = 4, print item 2 and capo item 0 are chosen, which must store PrintNotes::Solfege
        // and capoSounding false. For k = 0, items 3 and 1 store German and true.
        dlg->printChoice->SetSelection(k == 4 ? 2 : 3);
        dlg->capoChoice->SetSelection(k == 4 ? 0 : 1);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_EQ(frame->book().settings.printNotes,
                  k == 4 ? PrintNotes::Solfege : PrintNotes::German);
        EXPECT_EQ(frame->book().settings.capoSounding, k != 4);
    }
    // Spelling has two items, Degree as item 0 and "in the key" (Key) as item 1. Each round stores
    // the other one.
    for (Spelling s : {Spelling::Degree, Spelling::Key}) {
        frame->book().settings.spelling = s;
        SongbookOptionsDlg* dlg = Options();
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->spellingChoice->GetCount(), 2u);
        EXPECT_EQ(dlg->spellingChoice->GetString(1), "in the key");
        EXPECT_EQ(dlg->spellingChoice->GetSelection(), s == Spelling::Key ? 1 : 0);
        dlg->spellingChoice->SetSelection(s == Spelling::Key ? 0 : 1);
        Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
        EXPECT_EQ(frame->book().settings.spelling,
                  s == Spelling::Key ? Spelling::Degree : Spelling::Key);
    }
}

TEST_F(SongbookSettings, ControlsAreReadableInOrderWithTheirIds) {
    SongbookOptionsDlg* dlg = Options();
    ASSERT_NE(dlg, nullptr);
    // The songbook dialog must meet the same layout rules as the song dialog, with its 25 controls
    // in the order below.
    ExpectReadableLayout(dlg);
    EXPECT_EQ(
        ScreenOrder(dlg),
        (std::vector<wxString>{
            "WxCheckBox1", "WxCheckBox2",   "asWrittenButton", "WxCheckBox3",  "extChordsBox",
            "indexBox",    "paperText",     "paperChoice",     "notesText",    "notesChoice",
            "layoutBox",   "diagramsText",  "diagramsChoice",  "spellingText", "spellingChoice",
            "printText",   "printChoice",   "capoText",        "capoChoice",   "transpText",
            "transpBox",   "WxStaticText1", "nameCtrl",        "OkButton",     "DeleteButton"}));
    const struct {
        wxWindow* w;
        int id;
        const char* label;
    } controls[] = {
        {dlg->transpText, 1009, "Transposition"},
        {dlg->WxStaticText1, 1007, "Songbook's name"},
        {dlg->WxCheckBox3, 1006, "Process alone text lines"},
        {dlg->WxCheckBox2, 1005, "Process alone chord lines  "},
        {dlg->WxCheckBox1, 1004, "Chord figures"},
        {dlg->DeleteButton, 1002, "Delete"},
        {dlg->OkButton, 1001, "Ok"},
        {dlg->extChordsBox, 1014, "Extended chord names (C6, Am7b5, Cadd11, N.C.)"},
        {dlg->indexBox, 1015, "Index of titles and authors"},
        {dlg->paperText, 1016, "Paper"},
        {dlg->notesText, 1018, "Note names"},
        {dlg->layoutBox, 1030, "Layout as written"},
        {dlg->asWrittenButton, 1031, "As written"},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.w->GetId(), c.id) << c.label;
        EXPECT_EQ(c.w->GetLabel(), c.label);
    }
    // The choices and fields have no label of their own, so each is checked for its id and for the
    // name a screen reader announces.
    EXPECT_EQ(dlg->paperChoice->GetId(), 1017);
    EXPECT_EQ(AccessibleName(dlg->paperChoice), "Paper");
    EXPECT_EQ(dlg->notesChoice->GetId(), 1019);
    EXPECT_EQ(AccessibleName(dlg->notesChoice), "Note names");
    EXPECT_EQ(dlg->diagramsChoice->GetId(), 1023);
    EXPECT_EQ(AccessibleName(dlg->diagramsChoice), "Chord diagrams");
    EXPECT_EQ(AccessibleName(dlg->spellingChoice), "Spelling");
    // The three switches and the rows below them keep their columns.
    EXPECT_EQ(dlg->WxCheckBox1->GetPosition().x, 87);
    EXPECT_EQ(dlg->extChordsBox->GetPosition().x, 86);
    EXPECT_EQ(dlg->transpBox->GetPosition().x, 164);
    EXPECT_EQ(dlg->OkButton->GetPosition().x, 39);
    EXPECT_EQ(dlg->transpBox->GetId(), 1013);
    EXPECT_EQ(dlg->nameCtrl->GetId(), 1008);
    EXPECT_EQ(AccessibleName(dlg->nameCtrl), "Songbook's name");
    EXPECT_EQ(AccessibleName(dlg->transpBox), "Transposition");
}

// ---- one-line fields ----

class OneLineFields : public FrameTest {
protected:
    void ClickOn(wxWindow* w) {
        // The real pointer is moved to the control's centre, converted to screen coordinates.
        // Flush lets the move be handled before the click, and again after it, so focus has moved
        // before the next keys.
        sim.MouseMove(
            w->ClientToScreen(wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2)));
        Flush();
        sim.MouseClick();
        Flush();
    }
    void Settle() {
        // Five rounds of Flush and a 10 ms sleep give about 50 ms for events from the simulated
        // input to arrive and be handled.
        for (int i = 0; i < 5; ++i) {
            Flush();
            wxMilliSleep(10);
        }
    }
    // wxUIActionSimulator produces real system input, so it reaches whichever window is on top and
    // has focus.
    wxUIActionSimulator sim;
};

// A long value stays on its one line, where it scrolls: the field is as high
// as one line and gives back the whole value. Typed text, with real keys,
// leaves no line break, and Enter presses "Ok". CANTOREL_SCREENSHOT_DIR keeps
// pictures of both dialogs to look at.
TEST_F(OneLineFields, LongValuesStayOnOneLine) {
    const wxString copyright =
        "(c) 1998 The Very Long Name Music Publishing Company of Somewhere, all rights reserved";
    const wxString name = "a-rather-long-songbook-name-for-the-winter-concert-of-1998.tex";
    AddSong("Hymn", "Anon", "C");
    SongAt(0)->header.copyright = ToUtf8(copyright);
    frame->book().settings.name = ToUtf8(name);
    // The pictures are saved only when the variable is set; unset, getenv returns null.
    const char* shots = std::getenv("CANTOREL_SCREENSHOT_DIR");
    Click(frame, ID_OPTIONS);
    // at(0) throws if no dialog opened, which ends the test.
    SongbookOptionsDlg* book = OpenWindows<SongbookOptionsDlg>().at(0);
    if (shots) {
        EXPECT_TRUE(SaveScreenshot(book, wxString(shots) + "/songbook-settings-long.png"));
    }
    Select(0);
    Click(frame, ID_EDIT);
    SongOptionsDlg* song = OpenWindows<SongOptionsDlg>().at(0);
    if (shots) {
        EXPECT_TRUE(SaveScreenshot(song, wxString(shots) + "/song-settings-long.png"));
    }

    const std::vector<std::pair<wxTextCtrl*, wxString>> fields = {
        {song->copyCtrl, copyright}, {song->titleCtrl, "Hymn"}, {book->nameCtrl, name}};
    for (const auto& f : fields) {
        EXPECT_TRUE(f.first->IsSingleLine()) << f.first->GetName();
        EXPECT_EQ(f.first->GetValue(), f.second);
        EXPECT_EQ(f.first->GetNumberOfLines(), 1) << f.first->GetName();
        // A field must be lower than two character heights plus 12 pixels. With a character height
        // of 16 the limit is 44, so a field grown to two lines fails.
        EXPECT_LT(f.first->GetSize().y, 2 * f.first->GetCharHeight() + 12) << f.first->GetName();
    }

    // Both dialogs are open, so the song dialog is raised to put it on top of the songbook dialog
    // before the real click.
    song->Raise();
    Settle();
    // Clicking the key field gives it the focus, so the simulated keys are typed into it.
    ClickOn(song->keyCtrl);
    sim.Text("G major");
    Settle();
    EXPECT_EQ(song->keyCtrl->GetValue(), "G major");
    sim.Char(WXK_RETURN);  // presses "Ok"
    Settle();
    EXPECT_TRUE(OpenWindows<SongOptionsDlg>().empty());
    EXPECT_EQ(SongAt(0)->header.key, "G major");
    EXPECT_EQ(SongAt(0)->header.copyright, ToUtf8(copyright));
}

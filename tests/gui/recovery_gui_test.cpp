// The window never drops work unasked: closing, "Open", "New" and "Clear"
// ask to save what is unsaved; the file dialogs' patterns and overwrite
// question; the keys of the main window, pressed for real.
#include "GuiTest.h"
#include <dlfcn.h>
#include <unistd.h>
#include <functional>
#include <wx/filedlg.h>
#include <wx/uiaction.h>
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"
#include "Utilities/project.h"
#include "Utilities/session.h"

class UnsavedWork : public FrameTest {
protected:
    void Menu(int id) {
        wxCommandEvent ev(wxEVT_MENU, id);
        ev.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(ev);
    }
    // A window as at a new start of the program.
    void Restart() {
        frame->Destroy();
        Flush();
        frame = new CantorelFrm(nullptr);
        frame->Show();
        Flush();
    }
    // A project of one song, "Opened - B", in the test's folder.
    std::string Project(const char* name) {
        Songbook book{FreshBookSettings(), {Song()}};
        book.songs[0].title = "Opened";
        book.songs[0].author = "B";
        book.songs[0].sheet = "G\nli";
        WriteFile(name, ProjectBytes(book));
        return dir->path() + "/" + name;
    }
    void Open(const std::string& path) {
        wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(wxString::FromUTF8(path)));
    }
};

// Open, Open Recent, a dropped project, New and Clear ask before they drop
// unsaved work: Cancel keeps everything, the fields too; Don't Save goes on.
TEST_F(UnsavedWork, EveryWayOfLeavingTheSongbookAsksFirst) {
    const std::string other = Project("other.ctp");
    const std::vector<wxString> opened{"Opened - B"};
    const struct {
        const char* what;
        std::function<void(Shown*, int)> act;
        std::vector<wxString> after;
    } cases[] = {
        {"Open",
         [&](Shown* q, int answer) {
             wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(wxString::FromUTF8(other)),
                           ExpectMessage(q, answer));
         },
         opened},
        {"Open Recent",
         [&](Shown* q, int answer) { wxTEST_DIALOG(Menu(wxID_FILE1), ExpectMessage(q, answer)); },
         opened},
        {"a dropped project",
         [&](Shown* q, int answer) {
             wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{wxString::FromUTF8(other)});
             wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(drop), ExpectMessage(q, answer));
         },
         opened},
        {"New",
         [&](Shown* q, int answer) { wxTEST_DIALOG(Menu(ID_NEW), ExpectMessage(q, answer)); },
         {}},
        {"Clear",
         [&](Shown* q, int answer) {
             wxTEST_DIALOG(Click(frame, ID_CLEAR), ExpectMessage(q, answer));
         },
         {}},
    };
    for (const auto& c : cases) {
        Restart();
        Open(other);  // nothing to lose yet: no question
        AddSong("Hymn", "Anon", "C G\nla la");
        frame->songCtrl->AppendText("\nmore");
        Shown q;
        c.act(&q, wxID_CANCEL);
        EXPECT_EQ(q.message, "Save changes to other.ctp?") << c.what;
        EXPECT_EQ(Entries(), (std::vector<wxString>{"Opened - B", "Hymn - Anon"})) << c.what;
        EXPECT_EQ(frame->songCtrl->GetValue(), "C G\nla la\nmore") << c.what;
        c.act(&q, wxID_NO);
        EXPECT_EQ(Entries(), c.after) << c.what;
    }
}

// Only what differs from the project as saved or opened asks: a change of
// the list or the settings, or the fields' text that no song holds.
TEST_F(UnsavedWork, AsksOnlyWhenSomethingIsUnsaved) {
    const std::string book = Project("book.ctp");
    const struct {
        const char* what;
        std::function<void()> change;
        bool asks;
    } changes[] = {
        {"nothing", [] {}, false},
        {"a song loaded by a click", [this] { ClickEntry(0); }, false},
        {"a change undone",
         [this] {
             Select(0);
             Click(frame, ID_DELETE);
             Menu(wxID_UNDO);
         },
         false},
        {"song settings Ok",
         [this] {
             Select(0);
             Click(frame, ID_EDIT);
             SongOptionsDlg* dlg = OpenWindows<SongOptionsDlg>().at(0);
             dlg->keyCtrl->SetValue("Am");
             Click(dlg, SongOptionsDlg::ID_OKBUTTON);
         },
         true},
        {"songbook settings Ok",
         [this] {
             Click(frame, ID_OPTIONS);
             SongbookOptionsDlg* dlg = OpenWindows<SongbookOptionsDlg>().at(0);
             dlg->nameCtrl->SetValue("other.tex");
             Click(dlg, SongbookOptionsDlg::ID_OKBUTTON);
         },
         true},
        {"Delete",
         [this] {
             Select(0);
             Click(frame, ID_DELETE);
         },
         true},
        {"typing into the loaded song",
         [this] {
             ClickEntry(0);
             frame->songCtrl->AppendText("x");
         },
         true},
        {"text with no song loaded", [this] { frame->titleCtrl->SetValue("New"); }, true},
    };
    for (const auto& c : changes) {
        Restart();
        Open(book);
        c.change();
        Flush();
        if (c.asks) {
            Shown q;
            wxTEST_DIALOG(Click(frame, ID_CLEAR), ExpectMessage(&q, wxID_CANCEL));
            EXPECT_EQ(q.message, "Save changes to book.ctp?") << c.what;
            EXPECT_EQ(frame->book().songs.size(), c.what == std::string("Delete") ? 0u : 1u);
        } else {
            EXPECT_NO_DIALOG(Click(frame, ID_CLEAR));
            EXPECT_TRUE(frame->book().songs.empty()) << c.what;
        }
    }
}

// Save in the question writes the project file, the fields' text in it,
// then goes on; a songbook without a file asks for one, and cancelling that
// keeps everything.
TEST_F(UnsavedWork, SaveInTheQuestionSavesThenGoesOn) {
    const std::string book = Project("book.ctp");
    const std::string other = Project("other.ctp");
    Open(book);
    ClickEntry(0);
    frame->songCtrl->SetValue("G\nli la");
    AddSong("Fresh", "F", "C\nnew");
    frame->titleCtrl->SetValue("Fresher");  // the added song, renamed
    Shown q;
    wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(wxString::FromUTF8(other)),
                  ExpectMessage(&q, wxID_YES));
    const wxString said = frame->GetStatusBar()->GetStatusText();
    EXPECT_TRUE(said.EndsWith("book.ctp")) << said;
    EXPECT_EQ(Entries(), std::vector<wxString>{"Opened - B"});
    EXPECT_EQ(frame->projectPath, wxString::FromUTF8(other));
    Songbook saved;
    ASSERT_FALSE(LoadProject(book, saved));
    ASSERT_EQ(saved.songs.size(), 2u);
    EXPECT_EQ(saved.songs[0].sheet, "G\nli");  // typed over, then another song added
    EXPECT_EQ(saved.songs[1].title, "Fresher");

    Menu(ID_NEW);
    AddSong("Hymn", "Anon", "C");
    wxTEST_DIALOG(Menu(ID_NEW), ExpectMessage(&q, wxID_YES), ExpectFile(""));
    EXPECT_EQ(q.message, "Save changes to Untitled?");
    EXPECT_EQ(Entries(), std::vector<wxString>{"Hymn - Anon"});
}

// ---- copies of unsaved work ----

class UnsavedCopies : public UnsavedWork {
protected:
    // Waits until the window has written its copy (or removed it).
    bool WaitForCopies(size_t n) {
        for (int i = 0; i < 1500 && RecoveryFiles().size() != n; ++i) {
            Flush();
            wxMilliSleep(20);
        }
        return RecoveryFiles().size() == n;
    }
    session::Work CopyOnDisk() {
        session::Work work;
        const std::vector<std::string> files = RecoveryFiles();
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return work;
        EXPECT_NE(files[0].find("/cantorel/recovered/unsaved-"), std::string::npos) << files[0];
        EXPECT_FALSE(session::Parse(ReadFile(files[0]), &work));
        return work;
    }
};

// A moment after a change the whole state is on disk, the fields' text
// too; Save and Don't Save remove it.
TEST_F(UnsavedCopies, TypedWorkIsKeptUntilSavedOrLetGo) {
    const std::string book = Project("book.ctp");
    Open(book);
    ClickEntry(0);
    frame->songCtrl->AppendText("\ntyped");
    ASSERT_TRUE(WaitForCopies(1));
    session::Work work = CopyOnDisk();
    EXPECT_EQ(work.sheet, "G\nli\ntyped");
    EXPECT_EQ(work.title, "Opened");
    EXPECT_EQ(work.loaded, 0);
    EXPECT_EQ(work.projectPath, book);
    ASSERT_EQ(work.book.songs.size(), 1u);
    EXPECT_EQ(work.book.songs[0].sheet, "G\nli");

    // Another change is written too.
    AddSong("Hymn", "Anon", "C\nla");
    frame->KeepNow();
    EXPECT_EQ(CopyOnDisk().book.songs.size(), 2u);

    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile(wxString::FromUTF8(book)));
    EXPECT_TRUE(RecoveryFiles().empty());

    frame->titleCtrl->AppendText("!");
    ASSERT_TRUE(WaitForCopies(1));
    DONT_SAVE(frame->Close());
    Flush();
    EXPECT_TRUE(RecoveryFiles().empty());
}

// A window that dies leaves its copy; the next start offers it: Later
// keeps it for the start after, Restore brings the songbook back unsaved
// with the fields as typed, Discard removes it. A copy whose window still
// runs, and an older recovery file, are never offered.
TEST_F(UnsavedCopies, ACopyLeftByAWindowThatDiedIsOfferedAtTheNextStart) {
    const std::string book = Project("book.ctp");
    Open(book);
    ClickEntry(0);
    frame->songCtrl->AppendText("\ntyped");
    frame->KeepNow();
    WriteFile(stateHome + "/cantorel/recovered/2023-01-01_00-00-00.ctp", ReadFile(book));
    CantorelFrm* running = frame;
    frame = new CantorelFrm(nullptr);
    EXPECT_NO_DIALOG(frame->OfferLeftCopies());  // its window runs

    running->Destroy();  // dies without a word
    Flush();
    Shown q;
    wxTEST_DIALOG(frame->OfferLeftCopies(), ExpectMessage(&q, wxID_CANCEL));
    EXPECT_TRUE(q.message.StartsWith(
        "Cantorel did not close properly. Restore the songbook book.ctp as of "))
        << q.message;
    EXPECT_TRUE(Entries().empty());
    wxTEST_DIALOG(frame->OfferLeftCopies(), ExpectMessage(&q, wxID_YES));
    EXPECT_EQ(Entries(), std::vector<wxString>{"Opened - B"});
    EXPECT_EQ(frame->songCtrl->GetValue(), "G\nli\ntyped");
    EXPECT_EQ(frame->LoadedIndex(), 0);
    EXPECT_TRUE(frame->Unsaved());
    EXPECT_EQ(frame->GetTitle(), "*book.ctp - Cantorel");
    // The copy is the new window's own now.
    EXPECT_EQ(RecoveryFiles().size(), 2u);
    EXPECT_NO_DIALOG(frame->OfferLeftCopies());

    frame->Destroy();
    Flush();
    frame = new CantorelFrm(nullptr);
    wxTEST_DIALOG(frame->OfferLeftCopies(), ExpectMessage(&q, wxID_NO));
    EXPECT_TRUE(Entries().empty());
    EXPECT_NO_DIALOG(frame->OfferLeftCopies());
    EXPECT_EQ(RecoveryFiles().size(), 1u);  // the older recovery file only
}

// ---- file dialogs ----

namespace {

// What GTK's own matcher says of file names under each filter of a file
// dialog (looked up at run time: the tests are built without GTK headers).
struct FilterInfo {
    int contains;
    const char *filename, *uri, *display_name, *mime_type;
};
struct SList {
    void* data;
    SList* next;
};

std::vector<std::string> GtkFilters(wxFileDialog* dlg, const std::vector<const char*>& names) {
    auto list =
        reinterpret_cast<SList* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_list_filters"));
    auto match = reinterpret_cast<int (*)(void*, const FilterInfo*)>(
        dlsym(RTLD_DEFAULT, "gtk_file_filter_filter"));
    auto name =
        reinterpret_cast<const char* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_file_filter_get_name"));
    auto freeList = reinterpret_cast<void (*)(SList*)>(dlsym(RTLD_DEFAULT, "g_slist_free"));
    if (!list || !match || !name || !freeList) return {"no GTK"};
    std::vector<std::string> out;
    SList* filters = list(dlg->GetHandle());
    for (SList* f = filters; f; f = f->next) {
        std::string line = std::string(name(f->data)) + ":";
        for (const char* n : names) {
            FilterInfo info{4 /* display name */, nullptr, nullptr, n, nullptr};
            if (match(f->data, &info)) line += std::string(" ") + n;
        }
        out.push_back(line);
    }
    freeList(filters);
    return out;
}

struct DialogSeen {
    wxString wildcard;
    long style = 0;
    std::vector<std::string> filters;
};

class InspectFile : public wxExpectModalBase<wxFileDialog, InspectFile> {
public:
    explicit InspectFile(DialogSeen* seen) : seen_(seen) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        seen_->wildcard = dlg->GetWildcard();
        seen_->style = dlg->GetWindowStyle();
        seen_->filters = GtkFilters(dlg, {"a.ctp", "B.CTP", "c.Ctp", "d.tex", "E.TEX", "f.txt"});
        return wxID_CANCEL;
    }

private:
    DialogSeen* seen_;
};

}  // namespace

using FileDialogs = FrameTest;

TEST_F(FileDialogs, PatternsMatchBothCasesAndSaveDialogsAskBeforeReplacing) {
    AddSong("Hymn", "Anon", "C");
    Select(0);
    DialogSeen save, open, tex;
    wxTEST_DIALOG(Click(frame, ID_SAVE), InspectFile(&save));
    wxTEST_DIALOG(Click(frame, ID_OPEN), InspectFile(&open));
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), InspectFile(&tex));

    EXPECT_EQ(save.wildcard, "CTP files *.CTP|*.[cC][tT][pP]");
    EXPECT_EQ(save.filters, std::vector<std::string>{"CTP files *.CTP: a.ctp B.CTP c.Ctp"});
    EXPECT_EQ(open.wildcard, "CTP files (*.ctp)|*.[cC][tT][pP]|All files (*.*)|*.*");
    EXPECT_EQ(open.filters,
              (std::vector<std::string>{"CTP files (*.ctp): a.ctp B.CTP c.Ctp",
                                        "All files (*.*): a.ctp B.CTP c.Ctp d.tex E.TEX f.txt"}));
    EXPECT_EQ(tex.wildcard, "TEX files *.tex|*.[tT][eE][xX]");
    EXPECT_EQ(tex.filters, std::vector<std::string>{"TEX files *.tex: d.tex E.TEX"});

    for (long style : {save.style, tex.style}) {
        EXPECT_TRUE(style & wxFD_SAVE);
        EXPECT_TRUE(style & wxFD_OVERWRITE_PROMPT);
        EXPECT_FALSE(style & wxFD_CHANGE_DIR);
    }
    EXPECT_TRUE(open.style & wxFD_OPEN);
    EXPECT_FALSE(open.style & wxFD_OVERWRITE_PROMPT);
}

// ---- keys, pressed on the real window ----

class Keys : public UnsavedWork {
protected:
    // A real click in the middle of a window, or at `at` inside it.
    void ClickOn(wxWindow* w, wxPoint at = wxDefaultPosition) {
        if (at == wxDefaultPosition)
            at = wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2);
        sim.MouseMove(w->ClientToScreen(at));
        Flush();
        sim.MouseClick();
        Flush();
    }
    void Press(int key, int modifiers = wxMOD_NONE) {
        sim.Char(key, modifiers);
        for (int i = 0; i < 5; ++i) {
            Flush();
            wxMilliSleep(10);
        }
    }
    wxUIActionSimulator sim;
};

TEST_F(Keys, DeleteOnTheListCtrlSOCtrlQ) {
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    frame->Raise();
    Flush();
    // Delete in a text field edits the field, not the list.
    ClickOn(frame->titleCtrl);
    frame->titleCtrl->SetInsertionPoint(0);
    Press(WXK_DELETE);
    EXPECT_EQ(frame->titleCtrl->GetValue(), "wo");
    EXPECT_EQ(frame->listBox->GetCount(), 2u);

    ClickOn(frame->listBox, wxPoint(20, 8));  // the first entry
    ASSERT_EQ(frame->listBox->GetSelection(), 0);
    Press(WXK_DELETE);
    EXPECT_EQ(Entries(), std::vector<wxString>{"Two - B"});
    EXPECT_EQ(frame->book().songs.size(), 1u);

    DialogSeen save, open;
    wxTEST_DIALOG(Press('s', wxMOD_CONTROL), InspectFile(&save));
    EXPECT_TRUE(save.style & wxFD_SAVE);
    wxTEST_DIALOG(Press('o', wxMOD_CONTROL), InspectFile(&open));
    EXPECT_TRUE(open.style & wxFD_OPEN);
    // The keys are those of the File menu's items.
    EXPECT_NE(frame->GetMenuBar()->FindItem(ID_SAVE_AGAIN), nullptr);

    DONT_SAVE(Press('q', wxMOD_CONTROL));  // as the close box does
    EXPECT_TRUE(OpenWindows<CantorelFrm>().empty());
}

// A real click on an entry loads its song while the fields hold nothing
// unsaved, and only selects it while they do; Enter then asks first.
TEST_F(Keys, AClickOnTheListLoadsAndEnterAsksFirst) {
    AddSong("One", "A", "x");
    AddSong("Two", "B", "y");
    frame->Raise();
    Flush();
    auto row = [this](int item) {
        for (int y = 1; y < frame->listBox->GetClientSize().y; ++y)
            if (frame->listBox->HitTest(wxPoint(20, y)) == item) return wxPoint(20, y + 3);
        return wxPoint(20, 8);
    };
    ClickOn(frame->listBox, row(0));
    EXPECT_EQ(frame->titleCtrl->GetValue(), "One");
    EXPECT_EQ(frame->LoadedIndex(), 0);

    frame->titleCtrl->AppendText("!");
    ClickOn(frame->listBox, row(1));
    ASSERT_EQ(frame->listBox->GetSelection(), 1);
    EXPECT_EQ(frame->titleCtrl->GetValue(), "One!");
    Shown q;
    wxTEST_DIALOG(Press(WXK_RETURN), ExpectMessage(&q, wxID_YES));
    EXPECT_EQ(q.message, "Replace the song in the fields?");
    EXPECT_EQ(frame->titleCtrl->GetValue(), "Two");
    EXPECT_EQ(frame->LoadedIndex(), 1);
}

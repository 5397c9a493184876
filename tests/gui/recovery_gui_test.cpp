// The window never loses work: recovery copies written before closing,
// "Open" and "Clear"; the file dialogs' patterns and overwrite question; the
// keys of the main window, pressed for real.
#include "GuiTest.h"
#include <dlfcn.h>
#include <unistd.h>
#include <functional>
#include <wx/filedlg.h>
#include <wx/uiaction.h>
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"
#include "Utilities/project.h"

namespace {

wxString InDir(const TempDir& dir, const char* name) { return wxString(dir.path()) + "/" + name; }

// Everything of the songbook that a project file keeps, and the list box.
std::string Snapshot(const CantorelFrm* frame) {
    std::string out = ProjectBytes(frame->book()) + "--\n";
    for (unsigned i = 0; i < frame->listBox->GetCount(); ++i)
        out += frame->listBox->GetString(i).utf8_string() + "\n";
    return out;
}

}  // namespace

class RecoveryCopies : public FrameTest {
protected:
    // Closes the window as its close box does and starts a new one, as a
    // new start of the program.
    void CloseAndRestart() {
        frame->Close();
        Flush();
        // The window may be gone already: only the list of open ones is asked.
        ASSERT_TRUE(OpenWindows<CantorelFrm>().empty());
        frame = new CantorelFrm(nullptr);
        frame->Show();
        Flush();
    }
    void Open(const std::string& path, Shown* error = nullptr) {
        if (error) {
            wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(wxString::FromUTF8(path)),
                          ExpectMessage(error));
        } else {
            wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(wxString::FromUTF8(path)));
        }
    }
    void FillList() {
        AddSong("Hymn", "Anon", "C G\nla la");
        AddSong(wxString::FromUTF8("Città"), "Bard", "Am\nsole\n\n");
        Click(frame, ID_OPTIONS);
        SongbookOptionsDlg* book = OpenWindows<SongbookOptionsDlg>().at(0);
        book->nameCtrl->SetValue("mine.tex");
        book->transpBox->SetSelection(4);
        Click(book, SongbookOptionsDlg::ID_OKBUTTON);
        Flush();
    }
};

TEST_F(RecoveryCopies, ClosingWithNewSongsLeavesACopyThatOpenRestores) {
    FillList();
    const std::string before = Snapshot(frame);
    CloseAndRestart();
    const std::vector<std::string> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find(stateHome + "/cantorel/recovered/20"), std::string::npos);

    Open(files[0]);
    EXPECT_EQ(Snapshot(frame), before);
    CloseAndRestart();  // just opened: nothing new to keep
    EXPECT_EQ(RecoveryFiles().size(), 1u);
}

TEST_F(RecoveryCopies, OpeningABrokenFileOverAChangedListKeepsACopy) {
    FillList();
    const std::string before = Snapshot(frame);
    WriteFile("broken.ctp", "PROJECT_BEGIN\nOPTIONS_BEGIN\nCH:0\nNAME:x\n");
    Shown error;
    Open(InDir(*dir, "broken.ctp").utf8_string(), &error);
    EXPECT_TRUE(error.message.StartsWith("Format error\n\n")) << error.message;
    EXPECT_EQ(frame->listBox->GetCount(), 0u);

    const std::vector<std::string> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    Open(files[0]);
    EXPECT_EQ(Snapshot(frame), before);
}

TEST_F(RecoveryCopies, ClearKeepsACopyAndLeavesNothingMoreToKeep) {
    FillList();
    const std::string before = Snapshot(frame);
    EXPECT_NO_DIALOG(Click(frame, ID_CLEAR));
    EXPECT_EQ(frame->listBox->GetCount(), 0u);
    ASSERT_EQ(RecoveryFiles().size(), 1u);
    const std::string file = RecoveryFiles()[0];
    CloseAndRestart();
    EXPECT_EQ(RecoveryFiles().size(), 1u);
    Open(file);
    EXPECT_EQ(Snapshot(frame), before);
}

TEST_F(RecoveryCopies, SavedOrOpenedSongbookLeavesNoneUntilItChanges) {
    AddSong("Hymn", "Anon", "C G\nla la");
    Shown saved;
    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile(InDir(*dir, "book.ctp")),
                  ExpectMessage(&saved));
    ASSERT_TRUE(saved.message.StartsWith("Succesfully")) << saved.message;
    Click(frame, ID_CLEAR);
    Open(InDir(*dir, "book.ctp").utf8_string());
    ASSERT_EQ(frame->listBox->GetCount(), 1u);
    CloseAndRestart();
    EXPECT_TRUE(RecoveryFiles().empty());

    // "Ok" of either settings dialog counts as a change, even with the same
    // values; so does "Delete".
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"song settings Ok",
         [this] {
             Select(0);
             Click(frame, ID_EDIT);
             Click(OpenWindows<SongOptionsDlg>().at(0), SongOptionsDlg::ID_OKBUTTON);
         }},
        {"songbook settings Ok",
         [this] {
             Click(frame, ID_OPTIONS);
             Click(OpenWindows<SongbookOptionsDlg>().at(0), SongbookOptionsDlg::ID_OKBUTTON);
         }},
        {"Delete",
         [this] {
             Select(0);
             Click(frame, ID_DELETE);
         }},
    };
    size_t expected = 0;
    for (const auto& c : changes) {
        Open(InDir(*dir, "book.ctp").utf8_string());
        c.change();
        Flush();
        CloseAndRestart();
        EXPECT_EQ(RecoveryFiles().size(), ++expected) << c.what;
    }
}

TEST_F(RecoveryCopies, UnwritableStateFolderDoesNotKeepTheWindowOpen) {
    WriteFile("blocker", "a file where the state folder should be");
    EnvVar state("XDG_STATE_HOME", (dir->path() + "/blocker").c_str());
    AddSong("Hymn", "Anon", "C");
    EXPECT_NO_DIALOG(frame->Close());
    Flush();
    EXPECT_TRUE(OpenWindows<CantorelFrm>().empty());
}

// A recovery copy that cannot be made (the folder is a link): "Clear" and
// "Open" ask before the unsaved songs go, "No" keeps the list; nothing of
// the linked folder is deleted; closing still closes.
TEST_F(RecoveryCopies, LinkedFolderMakesClearAndOpenAsk) {
    const std::string elsewhere = dir->path() + "/elsewhere";
    ASSERT_EQ(std::system(("mkdir -p '" + elsewhere + "' '" + stateHome + "/cantorel'").c_str()),
              0);
    for (int i = 0; i < 25; ++i)
        WriteFile(elsewhere + wxString::Format("/2023-01-01_00-00-%02d.ctp", i).utf8_string(), "x");
    const std::string folder = stateHome + "/cantorel/recovered";
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    Songbook opened{frame->book().settings, {Song()}};
    opened.songs[0].title = "Opened";
    opened.songs[0].author = "B";
    opened.songs[0].sheet = "G\nli";
    WriteFile("book.ctp", ProjectBytes(opened));
    AddSong("Hymn", "Anon", "C G\nla la");
    const wxString question = "The songbook could not be saved to a recovery file (the folder " +
                              wxString::FromUTF8(folder) +
                              " is a link; recovery files are written only into a folder of "
                              "their own). Continue and lose the unsaved songs?";

    Shown clear, open;
    wxTEST_DIALOG(Click(frame, ID_CLEAR), ExpectMessage(&clear, wxID_NO));
    EXPECT_EQ(clear.message, question);
    EXPECT_TRUE(clear.style & wxYES_NO);
    wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(InDir(*dir, "book.ctp")),
                  ExpectMessage(&open, wxID_NO));
    EXPECT_EQ(open.message, question);
    EXPECT_EQ(Entries(), std::vector<wxString>{"Hymn - Anon"});

    wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(InDir(*dir, "book.ctp")),
                  ExpectMessage(&open, wxID_YES));
    EXPECT_EQ(Entries(), std::vector<wxString>{"Opened - B"});
    AddSong("Hymn", "Anon", "C G\nla la");
    wxTEST_DIALOG(Click(frame, ID_CLEAR), ExpectMessage(&clear, wxID_YES));
    EXPECT_TRUE(Entries().empty());

    AddSong("Hymn", "Anon", "C G\nla la");
    EXPECT_NO_DIALOG(frame->Close());
    Flush();
    EXPECT_TRUE(OpenWindows<CantorelFrm>().empty());
    EXPECT_EQ(FolderContents(elsewhere).size(), 25u);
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

class Keys : public RecoveryCopies {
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

    Press('q', wxMOD_CONTROL);
    EXPECT_TRUE(OpenWindows<CantorelFrm>().empty());
    EXPECT_EQ(RecoveryFiles().size(), 1u);  // closed as by the close box
}

#pragma once
// Helpers for the window tests: a real main window in a fresh temp folder,
// clicks sent from the real buttons, and modal dialogs answered through the
// wxWidgets testing hooks. An unexpected modal dialog fails the test and is
// cancelled, so a test never waits for a user.
#include <wx/wx.h>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>

class GTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

#include "CantorelFrm.h"
#include "EnvVar.h"
#include "TempDir.h"
#include "Utilities/utils.h"

class GTestModalHook : public wxTestingModalHook {
public:
    GTestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func), where_(file ? file : ""), line_(line) {}

protected:
    int Enter(wxDialog* dlg) override {
        int r = wxTestingModalHook::Enter(dlg);
        return r == wxID_NONE ? wxID_CANCEL : r;
    }
    void ReportFailure(const wxString& msg) override {
        ADD_FAILURE_AT(where_.c_str(), line_) << msg.ToStdString();
    }

private:
    std::string where_;
    int line_;
};

// Runs code that must show no modal dialog at all.
#define EXPECT_NO_DIALOG(code)                                 \
    {                                                          \
        GTestModalHook no_dialog_hook(__FILE__, __LINE__, ""); \
        code;                                                  \
    }

// What a message box showed.
struct Shown {
    wxString message, caption;
    long style = 0;
};

// Runs code that asks "Save changes to ...?" about unsaved work, and
// answers "Don't Save".
#define DONT_SAVE(code)                                                     \
    {                                                                       \
        Shown dont_save_asked;                                              \
        wxTEST_DIALOG(code, ExpectMessage(&dont_save_asked, wxID_NO));      \
        EXPECT_TRUE(dont_save_asked.message.StartsWith("Save changes to ")) \
            << dont_save_asked.message;                                     \
    }

// Expects a message box, records it into *seen and answers `answer`.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    explicit ExpectMessage(Shown* seen, int answer = wxID_OK) : seen_(seen), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        seen_->message = dlg->GetMessage();
        seen_->caption = dlg->GetTitle();
        seen_->style = dlg->GetMessageDialogStyle();
        return answer_;
    }

private:
    Shown* seen_;
    int answer_;
};

// Expects a file dialog, records its settings and answers with `path`
// (OK) or, with an empty path, cancels it.
struct FileDialogSeen {
    wxString message, wildcard;
    wxString directory, name;  // proposed before it is shown
    long style = 0;
    bool shown = false;
};

class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile> {
public:
    ExpectFile(const wxString& path, FileDialogSeen* seen = nullptr) : path_(path), seen_(seen) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        if (seen_) {
            seen_->shown = true;
            seen_->message = dlg->GetMessage();
            seen_->wildcard = dlg->GetWildcard();
            seen_->style = dlg->GetWindowStyle();
            seen_->directory = dlg->GetDirectory();
            seen_->name = dlg->GetFilename();
        }
        if (path_.empty()) return wxID_CANCEL;
        dlg->SetPath(path_);
        return wxID_OK;
    }

private:
    wxString path_;
    FileDialogSeen* seen_;
};

// Lets pending events, idle handlers and delayed destruction run.
void Flush();

// The button with `id` among the children of `root` (the window itself
// also has id 1, so a plain id lookup is not enough).
wxButton* FindButton(wxWindow* root, int id);

// Sends a click from the real button: the event travels up to the window.
void Click(wxWindow* root, int id);

// Whether a window was destroyed (its deletion may wait for idle time).
inline bool Closing(wxWindow* w) { return w->IsBeingDeleted() || wxPendingDelete.Member(w); }

// The top-level windows of type T that are open and not being destroyed.
template <class T>
std::vector<T*> OpenWindows() {
    std::vector<T*> found;
    for (wxWindow* w : wxTopLevelWindows)
        if (T* t = dynamic_cast<T*>(w))
            if (!Closing(t)) found.push_back(t);
    return found;
}

// Closes every top-level window and lets them go.
void CloseAllWindows();

// Waits until the window is drawn, then saves its part of the screen as a
// PNG file; false when that failed.
bool SaveScreenshot(wxWindow* w, const wxString& path);

// A fresh main window, as at program start, working in a temp folder, with
// its own empty state folder (XDG_STATE_HOME) for recovery files.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the three fields and clicks "Add Song".
    void AddSong(const wxString& title, const wxString& author, const wxString& text);
    void Select(int index) { frame->listBox->SetSelection(index); }
    void DoubleClickList();
    // Selects entry `index` as a click on it does.
    void ClickEntry(int index);
    std::vector<wxString> Entries() const;
    // Song `index` of the window's book, or null; valid until the songs
    // change.
    Song* SongAt(int index) const;

    // Gives the window's book the settings that the expected song files of
    // many tests are written for: lone chord lines on, everything else off.
    void UsePlainSettings() {
        BookSettings plain;
        plain.chordLines = true;
        plain.name = "songbook.tex";
        frame->book().settings = plain;
    }

    // The files of the recovery folder that hold work (copies of unsaved
    // work, recovery files), by name (full paths).
    std::vector<std::string> RecoveryFiles() const;

    std::unique_ptr<TempDir> dir;
    std::string stateHome;
    std::unique_ptr<EnvVar> stateVar;
    std::unique_ptr<EnvVar> configVar;
    CantorelFrm* frame = nullptr;
};

// Runs the window tests inside a real wxWidgets application.
#include "GuiTest.h"
#include <dirent.h>
#include <dlfcn.h>
#include <algorithm>
#include <wx/app.h>

// OnInit creates no window, so each fixture builds its own frame. main calls CallOnInit itself,
// because wxEntryStart does not.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

namespace {

// A failed wxWidgets assertion is a failed test, not a dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    // The failure is recorded at the asserting source file and line, and the test keeps running.
    // No assertion dialog appears, so a run never stops to wait for input.
    ADD_FAILURE_AT(file.ToStdString().c_str(), line)
        << "wx assertion " << cond.ToStdString() << " in " << func.ToStdString() << ": "
        << msg.ToStdString();
}

}  // namespace

// This defines the application object but leaves main to this file. That lets Google Test take its
// own flags out of argv before wxWidgets sees them.
wxIMPLEMENT_APP_NO_MAIN(TestApp);

// Three rounds are made because handling one batch of pending or idle events can queue more. A
// single pass could leave work undone when a test checks the result.
void Flush() {
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

// The search is depth first and the root itself is never tested. A non-button child with a
// matching id is skipped, but its own children are still searched. It returns nullptr when nothing
// matches.
wxButton* FindButton(wxWindow* root, int id) {
    for (wxWindow* child : root->GetChildren()) {
        if (child->GetId() == id)
            if (auto* b = dynamic_cast<wxButton*>(child)) return b;
        if (wxButton* b = FindButton(child, id)) return b;
    }
    return nullptr;
}

// ASSERT_NE in a void helper returns from Click only, not from the calling test. The handlers run
// synchronously, so a modal dialog they open blocks inside this call; that is why tests wrap Click
// in wxTEST_DIALOG.
void Click(wxWindow* root, int id) {
    wxButton* button = FindButton(root, id);
    ASSERT_NE(button, nullptr) << "no button with id " << id;
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(ev);
}

// The 20 rounds of flushing with 25 ms pauses give the window about half a second to be mapped and
// painted before its pixels are read.
bool SaveScreenshot(wxWindow* w, const wxString& path) {
    w->Raise();
    for (int i = 0; i < 20; ++i) {
        Flush();
        wxMilliSleep(25);
    }
    // The window's own pixels as the X server holds them, through GDK (looked
    // up at run time: the tests are built without GTK headers).
    using GetWindow = void* (*)(void*);
    using FromWindow = void* (*)(void*, int, int, int, int);
    using Save = int (*)(void*, const char*, const char*, void*, ...);
    using Unref = void (*)(void*);
    auto window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto grab = reinterpret_cast<FromWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    auto save = reinterpret_cast<Save>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
    auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    // The function returns false when any symbol is absent from the process, as in a non-GTK
    // build, before anything is called.
    if (!window || !grab || !save || !unref) return false;
    // On wxGTK, GetHandle returns the GtkWidget whose GDK window holds the pixels.
    void* gdkWindow = window(w->GetHandle());
    const wxSize size = w->GetSize();
    void* pixbuf = gdkWindow ? grab(gdkWindow, 0, 0, size.x, size.y) : nullptr;
    if (!pixbuf) return false;
    // The variadic option list ends at the first nullptr. The error out-parameter is null, so a
    // failed save only shows as a zero result.
    const bool saved = save(pixbuf, path.utf8_str().data(), "png", nullptr, nullptr) != 0;
    // The pixbuf is released whether or not the save worked.
    unref(pixbuf);
    return saved;
}

void CloseAllWindows() {
    // The list is copied so the loop does not depend on wxTopLevelWindows changing while windows
    // are destroyed. Flush then lets the deferred deletions run.
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
        if (!Closing(w)) w->Destroy();
    Flush();
}

void FrameTest::SetUp() {
    dir = std::make_unique<TempDir>();
    ASSERT_FALSE(dir->path().empty());
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char state[] = "/tmp/cantorel-state-XXXXXX";
    ASSERT_NE(mkdtemp(state), nullptr);
    stateHome = state;
    stateVar = std::make_unique<EnvVar>("XDG_STATE_HOME", state);
    // The recent projects and the tab site's settings go there too.
    configVar = std::make_unique<EnvVar>("XDG_CONFIG_HOME", (stateHome + "/config").c_str());
    // The frame is built only after both variables point into the temporary folder, so anything it
    // reads or writes at start lands there. It has no parent and is destroyed by CloseAllWindows
    // in TearDown.
    frame = new CantorelFrm(nullptr);
    frame->Show();
    Flush();
}

void FrameTest::TearDown() {
    // Windows close while the folders and variables are still in place, so anything written on
    // closing goes to the temporary folders. The folders are removed afterwards.
    CloseAllWindows();
    dir.reset();
    stateVar.reset();
    configVar.reset();
    // The exit status of rm is ignored, so a leftover folder does not fail the test.
    if (std::system(("rm -rf '" + stateHome + "'").c_str()) != 0) { /* best effort */
    }
}

std::vector<std::string> FrameTest::RecoveryFiles() const {
    const std::string folder = stateHome + "/cantorel/recovered";
    std::vector<std::string> files;
    // A missing folder yields an empty list. Entries starting with '.' (including . and ..) and
    // lock files are skipped, and sorting gives a stable order for comparisons.
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.' && !wxString(e->d_name).EndsWith(".lock"))
                files.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void FrameTest::AddSong(const wxString& title, const wxString& author, const wxString& text) {
    frame->titleCtrl->SetValue(title);
    frame->authorCtrl->SetValue(author);
    frame->songCtrl->SetValue(text);
    Click(frame, ID_ADD_SONG);
}

void FrameTest::DoubleClickList() {
    wxCommandEvent ev(wxEVT_LISTBOX_DCLICK, ID_LISTBOX);
    ev.SetEventObject(frame->listBox);
    // With nothing selected, GetSelection gives wxNOT_FOUND, and that value is what the handler
    // receives.
    ev.SetInt(frame->listBox->GetSelection());
    frame->listBox->GetEventHandler()->ProcessEvent(ev);
}

void FrameTest::ClickEntry(int index) {
    // SetSelection sends no event of its own, so the selection event is built and sent by hand
    // after it.
    frame->listBox->SetSelection(index);
    wxCommandEvent ev(wxEVT_LISTBOX, ID_LISTBOX);
    ev.SetEventObject(frame->listBox);
    ev.SetInt(index);
    frame->listBox->GetEventHandler()->ProcessEvent(ev);
}

std::vector<wxString> FrameTest::Entries() const {
    std::vector<wxString> out;
    for (unsigned i = 0; i < frame->listBox->GetCount(); ++i)
        out.push_back(frame->listBox->GetString(i));
    return out;
}

// The pointer points into the songs vector and is left dangling once that vector grows or is
// replaced, for example by Open or Clear.
Song* FrameTest::SongAt(int index) const {
    std::vector<Song>& songs = frame->book().songs;
    if (index < 0 || static_cast<size_t>(index) >= songs.size()) return nullptr;
    return &songs[static_cast<size_t>(index)];
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests returns before wxWidgets starts, so it works without a display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display needed
    // The handler is installed before wxEntryStart, so assertions raised during start-up also
    // count as failures.
    wxSetAssertHandler(FailOnAssert);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    // Windows are closed before OnExit and wxEntryCleanup, while the application object still
    // exists.
    CloseAllWindows();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

// Runs the window tests inside a real wxWidgets application.
#include "GuiTest.h"
#include <iterator>
#include <wx/app.h>

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

namespace {

// A failed wxWidgets assertion is a failed test, not a dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.ToStdString().c_str(), line)
        << "wx assertion " << cond.ToStdString() << " in " << func.ToStdString() << ": "
        << msg.ToStdString();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

void Flush() {
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxTheApp->ProcessIdle();
    }
}

wxButton* FindButton(wxWindow* root, int id) {
    for (wxWindow* child : root->GetChildren()) {
        if (child->GetId() == id)
            if (auto* b = dynamic_cast<wxButton*>(child)) return b;
        if (wxButton* b = FindButton(child, id)) return b;
    }
    return nullptr;
}

void Click(wxWindow* root, int id) {
    wxButton* button = FindButton(root, id);
    ASSERT_NE(button, nullptr) << "no button with id " << id;
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(ev);
}

void CloseAllWindows() {
    for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
        if (!Closing(w)) w->Destroy();
    Flush();
}

void FrameTest::SetUp() {
    dir = std::make_unique<TempDir>();
    ASSERT_FALSE(dir->path().empty());
    songList.clear();
    songbookOpt = SongbookOptions();
    ps = ProxySettings();
    frame = new CantorelFrm(nullptr);
    frame->Show();
    Flush();
}

void FrameTest::TearDown() {
    CloseAllWindows();
    songList.clear();
    dir.reset();
}

void FrameTest::AddSong(const wxString& title, const wxString& author, const wxString& text) {
    frame->titleCtrl->SetValue(title);
    frame->authorCtrl->SetValue(author);
    songCtrl->SetValue(text);
    Click(frame, ID_ADD_SONG);
}

void FrameTest::DoubleClickList() {
    wxCommandEvent ev(wxEVT_LISTBOX_DCLICK, ID_LISTBOX);
    ev.SetEventObject(frame->listBox);
    ev.SetInt(frame->listBox->GetSelection());
    frame->listBox->GetEventHandler()->ProcessEvent(ev);
}

std::vector<wxString> FrameTest::Entries() const {
    std::vector<wxString> out;
    for (unsigned i = 0; i < frame->listBox->GetCount(); ++i)
        out.push_back(frame->listBox->GetString(i));
    return out;
}

std::shared_ptr<Song> FrameTest::SongAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= songList.size()) return nullptr;
    return *std::next(songList.begin(), index);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display needed
    wxSetAssertHandler(FailOnAssert);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    CloseAllWindows();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

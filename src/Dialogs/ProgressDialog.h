#pragma once
#include <functional>
#include <wx/wx.h>

// "Work in progress": the lines of a songbook build, one message per line,
// and a "Cancel" button that asks the build to stop. Modeless and without a
// parent; closing it destroys it, except while the build runs: then the
// close box asks the build to stop, as "Cancel" does, and the window stays
// to show how it ended.
class ProgressDialog : public wxDialog {
public:
    ProgressDialog();

    void CreateGUIControls();
    // Adds `line` and a line feed at the end of the text.
    void AppendText(wxString line);
    void OnClose(wxCloseEvent& event);

    // While a handler is set, the build runs: "Cancel" (and the close box)
    // call it. Finished() clears it and greys "Cancel".
    void SetStopHandler(std::function<void()> stop);
    // Moves the window beside `main` (right, else left, else to the right
    // edge of the screen), so that a message box over the middle of `main`
    // leaves its text in view.
    void PlaceBeside(wxWindow* main);
    void Finished();
    bool Running() const { return static_cast<bool>(stop_); }

    // While pdflatex runs: how many pages it has written ("pdflatex: 3
    // pages"), beside "Cancel".
    void SetPages(int pages);

    wxTextCtrl* text = nullptr;
    wxButton* cancelButton = nullptr;
    wxStaticText* pagesText = nullptr;

private:
    void OnCancel(wxCommandEvent& event);

    std::function<void()> stop_;
    wxDECLARE_EVENT_TABLE();
};

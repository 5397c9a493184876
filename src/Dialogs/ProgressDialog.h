#pragma once
#include <wx/wx.h>

// "Work in progress": the lines of a songbook build, one message per line.
// Modeless and without a parent; closing it destroys it.
class ProgressDialog : public wxDialog {
public:
    ProgressDialog();

    void CreateGUIControls();
    // Adds `line` and a line feed at the end of the text.
    void AppendText(wxString line);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* text = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};

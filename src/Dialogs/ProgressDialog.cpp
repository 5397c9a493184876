#include "Dialogs/ProgressDialog.h"
#include "Dialogs/Keys.h"

wxBEGIN_EVENT_TABLE(ProgressDialog, wxDialog)
    EVT_CLOSE(ProgressDialog::OnClose)
wxEND_EVENT_TABLE()

ProgressDialog::ProgressDialog()
    : wxDialog(nullptr, wxID_ANY, wxT("Work in progress"), wxDefaultPosition, wxSize(300, 300),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxT("dialog")) {
    CreateGUIControls();
    DialogKeys(this, nullptr);
}

void ProgressDialog::CreateGUIControls() {
    text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(300, 300),
                          wxTE_MULTILINE, wxDefaultValidator, wxT("text"));
    SetTitle(wxT("Work in progress"));
    SetIcon(wxNullIcon);
    SetSize(8, 8, 320, 334);
    Center();
}

void ProgressDialog::AppendText(wxString line) {
    text->AppendText(line);
    text->AppendText(wxT("\n"));
}

void ProgressDialog::OnClose(wxCloseEvent&) { Destroy(); }

#include "Dialogs/ProgressDialog.h"
#include "Dialogs/Keys.h"
#include <algorithm>
#include <wx/display.h>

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
    // Its own id: wxID_CANCEL would make the dialog hide itself.
    cancelButton = new wxButton(this, wxID_ANY, wxT("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxT("cancelButton"));
    cancelButton->Bind(wxEVT_BUTTON, &ProgressDialog::OnCancel, this);
    cancelButton->Disable();  // until a build runs
    SetTitle(wxT("Work in progress"));
    SetIcon(wxNullIcon);
    // The text keeps its 300 x 300 at the top; the button sits under it on
    // the right, and the window's inside grows by the button's row (set as
    // the inside's size: the frame's borders are not known before it shows).
    const wxSize button = cancelButton->GetBestSize();
    const int gap = 6;
    text->SetSize(0, 0, 300, 300);
    cancelButton->SetSize(300 - gap - button.x, 300 + gap, button.x, button.y);
    pagesText = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(gap, 300 + gap + 4),
                                 wxSize(300 - 3 * gap - button.x, -1), 0, wxT("pagesText"));
    SetClientSize(300, 300 + 2 * gap + button.y);
    SetMinClientSize(GetClientSize());
    Center();
}

void ProgressDialog::PlaceBeside(wxWindow* main) {
    if (!main) return;
    const int n = wxDisplay::GetFromWindow(main);
    const wxRect area = wxDisplay(n == wxNOT_FOUND ? 0 : static_cast<unsigned>(n)).GetClientArea();
    const wxRect m = main->GetScreenRect();
    const wxSize size = GetSize();
    int x;
    if (m.GetRight() + 1 + size.x <= area.GetRight() + 1)
        x = m.GetRight() + 1;  // to the right of the window
    else if (m.x - size.x >= area.x)
        x = m.x - size.x;  // to its left
    else
        x = area.GetRight() + 1 - size.x;  // at the right edge, clear of its middle
    const int y =
        std::max(area.y, std::min(m.y + (m.height - size.y) / 2, area.GetBottom() + 1 - size.y));
    Move(std::max(area.x, x), y);
}

void ProgressDialog::AppendText(wxString line) {
    text->AppendText(line);
    text->AppendText(wxT("\n"));
}

void ProgressDialog::SetPages(int pages) {
    const wxString label =
        wxString::Format(pages == 1 ? wxT("pdflatex: %d page") : wxT("pdflatex: %d pages"), pages);
    if (pagesText->GetLabel() != label) pagesText->SetLabel(label);
}

void ProgressDialog::SetStopHandler(std::function<void()> stop) {
    stop_ = std::move(stop);
    cancelButton->Enable(static_cast<bool>(stop_));
}

void ProgressDialog::Finished() { SetStopHandler(nullptr); }

void ProgressDialog::OnCancel(wxCommandEvent&) {
    if (!stop_) return;
    cancelButton->Disable();  // asked once; the build says "Stopped" when it has
    stop_();
}

void ProgressDialog::OnClose(wxCloseEvent& event) {
    if (Running() && event.CanVeto()) {
        wxCommandEvent click(wxEVT_BUTTON, cancelButton->GetId());
        OnCancel(click);
        event.Veto();
        return;
    }
    Destroy();
}

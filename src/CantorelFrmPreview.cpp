// The "Preview" panel beside the song text: the song being edited (or the
// one selected) as its page prints with the book's settings, made on a
// worker thread a moment after the typing pauses, so that typing never
// waits for it; under it, what the book leaves out of the sheet.
#include "CantorelFrm.h"
#include <algorithm>
#include <mutex>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include "Dialogs/Accessible.h"
#include "Utilities/preview.h"
#include "Utilities/worker.h"

// One preview at a time on its worker; a request made while one runs waits
// and is made when that one ends (only the newest).
struct PreviewRun {
    PreviewFolder folder;
    std::mutex mutex;
    bool done = false;
    PreviewPage page;
    unsigned long request = 0;  // the request being made
    std::unique_ptr<Worker> worker;
};

void CantorelFrm::PreviewRunDelete::operator()(PreviewRun* run) const { delete run; }

void CantorelFrm::CreatePreview(wxWindow* parent, wxSizer* beside) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    previewPanel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxNO_BORDER, wxT("Preview"));
    NameControl(previewPanel, wxT("Preview"));
    wxStaticText* heading = new wxStaticText(previewPanel, wxID_ANY, wxT("Preview"));
    heading->SetFont(heading->GetFont().Bold());
    previewImage = new wxStaticBitmap(previewPanel, wxID_ANY, wxBitmap(1, 1), wxDefaultPosition,
                                      wxDefaultSize, 0, wxT("previewImage"));
    NameControl(previewImage, wxT("Preview of the page"));
    previewStatus = new wxStaticText(
        previewPanel, wxID_ANY, wxT("Type a song, or select one in the list."), wxDefaultPosition,
        wxDefaultSize, wxST_NO_AUTORESIZE, wxT("previewStatus"));
    leftOutText = new wxTextCtrl(previewPanel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxSize(-1, 60), wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP,
                                 wxDefaultValidator, wxT("leftOutText"));
    NameControl(leftOutText, wxT("Lines the book leaves out"));
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(heading, 0, wxBOTTOM, 4);
    column->Add(previewImage, 1, wxEXPAND, 0);
    column->Add(previewStatus, 0, wxEXPAND | wxTOP, 4);
    column->Add(leftOutText, 0, wxEXPAND | wxTOP, 4);
    previewPanel->SetSizer(column);
    // The panel takes its share of the room, never more than it needs: its
    // texts may be cut, the list's buttons must not be.
    previewStatus->SetMinSize(wxSize(40, -1));
    leftOutText->SetMinSize(wxSize(40, 60));
    previewPanel->SetMinSize(wxSize(160, -1));
    beside->Add(previewPanel, 2, wxEXPAND | wxLEFT, 8);
    // Tab reaches it right after the song text, as it stands on screen.
    previewPanel->MoveAfterInTabOrder(songCtrl);
    // The image keeps to the panel's width when the window changes.
    previewImage->SetMinSize(wxSize(1, 1));
    previewPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
        ev.Skip();
        ShowPreviewImage();
    });

    // Each timer is its own owner, so that their events never mix.
    previewTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { StartPreview(); });
    pollTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollPreview(); });
    for (wxTextCtrl* field : {titleCtrl, authorCtrl, songCtrl})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent& ev) {
            ev.Skip();
            PreviewSoon();
        });
    listBox->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& ev) {
        ev.Skip();
        PreviewSoon();
    });
}

void CantorelFrm::ShowPreview(bool show) {
    if (!previewPanel) return;
    previewPanel->Show(show);
    if (wxMenuBar* bar = GetMenuBar()) bar->Check(ID_SHOW_PREVIEW, show);
    previewPanel->GetParent()->Layout();
    if (show) PreviewSoon();
}

void CantorelFrm::OnShowPreview(wxCommandEvent& event) { ShowPreview(event.IsChecked()); }

void CantorelFrm::PreviewSoon() {
    if (!previewPanel || !previewPanel->IsShown()) return;
    ++previewWanted_;
    // Restarted at each key: the preview is made once typing pauses.
    previewTimer_.StartOnce(kPreviewPause);
}

std::optional<Song> CantorelFrm::SongToPreview() const {
    const int index = SelectedIndex();
    // The song being typed; with empty fields, the one selected.
    if (!songCtrl->GetValue().empty()) {
        Song typed = FieldsSong();
        // A song loaded from the list keeps its settings in the preview.
        if (index >= 0) {
            const Song& listed = book_.songs[static_cast<size_t>(index)];
            if (listed.title == typed.title) TakeSettings(typed, listed);
        }
        return typed;
    }
    if (index < 0) return std::nullopt;
    return book_.songs[static_cast<size_t>(index)];
}

void CantorelFrm::StartPreview() {
    if (!previewPanel || !previewPanel->IsShown()) return;
    if (!preview_) preview_.reset(new PreviewRun());
    PreviewRun& run = *preview_;
    if (run.worker && run.worker->Running()) return;  // made again when it ends
    std::optional<Song> song = SongToPreview();
    if (!song) {
        previewStatus->SetLabel(wxT("Type a song, or select one in the list."));
        return;
    }
    if (run.worker) run.worker->Wait();
    run.worker.reset(new Worker());
    run.done = false;
    run.request = previewWanted_;
    previewStatus->SetLabel(wxT("Making the page..."));
    // The worker gets copies of the song and the settings.
    run.worker->Start([&run, song = std::move(*song), book = book_.settings,
                       folder = run.folder.path()](const StopFlag& stop) {
        PreviewPage page = RenderPreview(song, book, folder, 60, &stop);
        std::lock_guard<std::mutex> hold(run.mutex);
        run.page = std::move(page);
        run.done = true;
    });
    pollTimer_.Start(50);
}

void CantorelFrm::PollPreview() {
    if (!preview_) return;
    PreviewRun& run = *preview_;
    PreviewPage page;
    {
        std::lock_guard<std::mutex> hold(run.mutex);
        if (!run.done) return;
        run.done = false;
        page = std::move(run.page);
    }
    pollTimer_.Stop();
    run.worker->Wait();
    if (page.error) {
        previewStatus->SetLabel(wxString::FromUTF8(page.error.message.c_str()));
        previewStatus->SetToolTip(wxString::FromUTF8(page.error.message.c_str()));
    } else {
        wxImage image;
        wxLogNull quiet;  // a page that cannot be read is said in the panel
        if (!image.LoadFile(wxString::FromUTF8(page.image.c_str()), wxBITMAP_TYPE_PNG)) {
            previewStatus->SetLabel(wxT("The page's image could not be read."));
        } else {
            previewPage_ = image;
            ++previewShown_;
            previewStatus->SetLabel(wxT("Page 1 as it prints"));
            previewStatus->UnsetToolTip();
            ShowPreviewImage();
        }
    }
    wxString leftOut;
    for (const std::string& line : page.leftOut)
        leftOut += (leftOut.empty() ? wxString() : wxT("\n")) + wxString::FromUTF8(line.c_str());
    if (leftOutText->GetValue() != leftOut) leftOutText->ChangeValue(leftOut);
    // What was typed meanwhile is made now.
    if (run.request != previewWanted_) StartPreview();
}

void CantorelFrm::ShowPreviewImage() {
    if (!previewImage || !previewPage_.IsOk()) return;
    const wxSize room = previewImage->GetSize();
    if (room.x < 10 || room.y < 10) return;
    // The whole width of the panel; the page's top when it is taller.
    const double scale = static_cast<double>(room.x) / previewPage_.GetWidth();
    const int height = std::max(1, static_cast<int>(previewPage_.GetHeight() * scale));
    wxImage scaled = previewPage_.Scale(room.x, height, wxIMAGE_QUALITY_HIGH);
    if (height > room.y) scaled = scaled.GetSubImage(wxRect(0, 0, room.x, room.y));
    previewImage->SetBitmap(wxBitmap(scaled));
}

void CantorelFrm::StopPreview() {
    previewTimer_.Stop();
    pollTimer_.Stop();
    if (preview_ && preview_->worker) {
        preview_->worker->Stop();
        preview_->worker->Wait();
    }
    preview_.reset();
}

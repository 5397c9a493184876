#include "CantorelFrm.h"
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include "Dialogs/ProgressDialog.h"
#include "Utilities/folderlock.h"
#include "Utilities/songbook.h"

// "Generate Songbook": every song file, the master document and the PDF, in
// the working directory, with the progress shown line by line.
void CantorelFrm::OnGenSong(wxCommandEvent&) {
    if (songList.empty()) {
        wxMessageBox(wxT("Insert songs"), wxT("Message"), wxOK | wxCENTRE, nullptr);
        return;
    }
    const wxString refusal = MasterNameRefusal(songbookOpt, songList, projectPath);
    if (!refusal.empty()) {
        wxMessageBox(refusal, wxT("Message"), wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    FolderLock lock;
    if (!FolderLocked(lock)) return;
    ProgressDialog* dialog = new ProgressDialog();
    dialog->Show();
    wxWeakRef<ProgressDialog> progress(dialog);
    const BuildResult result = BuildSongbook(songbookOpt, songList, true, [&](const wxString& line) {
        if (!progress) return;
        progress->AppendText(line);
        // Repaint now: the build runs on this thread. Every window is
        // disabled meanwhile, so no click or close can come in between.
        progress->Update();
        wxSafeYield(nullptr, true);
    }, projectPath);

    switch (result.status) {
    case BuildStatus::Ok:
        wxMessageBox(wxT("fine trad"), wxT("Informazioni songList"), wxOK | wxICON_INFORMATION,
                     this);
        if (progress) progress->Destroy();
        break;
    case BuildStatus::SongFailed:
        // The progress window stays open; its last line names the song.
        break;
    default:
        // The progress window stays open with pdflatex's output.
        wxMessageBox(result.message, wxT("Message"), wxOK | wxICON_ERROR | wxCENTRE, this);
        break;
    }
}

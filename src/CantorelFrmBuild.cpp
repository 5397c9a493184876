#include "CantorelFrm.h"
#include <mutex>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include "Dialogs/ProgressDialog.h"
#include "Utilities/folderlock.h"
#include "Utilities/songbook.h"
#include "Utilities/utils.h"
#include "Utilities/worker.h"

namespace {

bool Closing(wxWindow* w) { return w->IsBeingDeleted() || wxPendingDelete.Member(w); }

// The buttons that start a translation or use the folder's scratch files.
const int kTranslating[] = {ID_GEN_SONGBOOK, ID_SAVE_TEX, ID_DOWNLOAD};

}  // namespace

// One build on its worker thread, with what it needs until its end: a copy
// of the songbook, so that the list and the settings can change meanwhile.
struct BuildRun {
    BuildRun(const Songbook& now, const std::string& projectFile)
        : book(now), project(projectFile) {}

    std::unique_ptr<FolderLock> lock;  // held for the whole run
    const Songbook book;
    const std::string project;
    wxWeakRef<ProgressDialog> progress;
    wxWeakRef<wxWindow> focus;  // the control that had the keyboard focus
    // What the worker hands over: the progress lines not shown yet and,
    // once `done`, the result. The window takes them at each tick of
    // `timer`, so that a build that makes lines fast never keeps the window
    // from its own events.
    std::mutex mutex;
    std::vector<std::string> lines;
    bool done = false;
    int pages = 0, pagesShown = 0;  // pdflatex's pages so far
    BuildResult result;
    wxTimer timer;
    Worker worker;  // last: it stops and is waited for first
};

void CantorelFrm::BuildRunDelete::operator()(BuildRun* run) const { delete run; }

bool CantorelFrm::BuildRunning() const { return static_cast<bool>(build_); }

void CantorelFrm::StopBuild() {
    if (!build_) return;
    build_->worker.Stop();
    build_->worker.Wait();
}

void CantorelFrm::CloseBuild() {
    StopBuild();
    if (lastProgress_) lastProgress_->Destroy();
    if (!build_) return;
    if (build_->progress) build_->progress->Destroy();
    build_.reset();
}

bool CantorelFrm::RefusedWhileBuilding() {
    if (!build_) return false;
    wxMessageBox(wxT("The songbook is being built. Wait until it is done, or press Cancel in "
                     "its progress window."),
                 wxT("Message"), wxOK | wxCENTRE, nullptr);
    return true;
}

// "Generate Songbook": every song file, the master document and the PDF, in
// the working directory, with the progress shown line by line. The work
// runs on a thread of its own, so the window keeps answering.
void CantorelFrm::OnGenSong(wxCommandEvent&) {
    if (RefusedWhileBuilding()) return;
    if (book_.songs.empty()) {
        wxMessageBox(wxT("Insert songs"), wxT("Message"), wxOK | wxCENTRE, nullptr);
        return;
    }
    const std::string project = NativePath(projectPath);
    const std::string refusal = MasterNameRefusal(book_, project);
    if (!refusal.empty()) {
        wxMessageBox(wxString::FromUTF8(refusal), wxT("Message"), wxOK | wxICON_ERROR | wxCENTRE,
                     this);
        return;
    }
    auto lock = std::make_unique<FolderLock>();
    if (!FolderLocked(*lock)) return;

    build_.reset(new BuildRun(book_, project));
    BuildRun& run = *build_;
    run.lock = std::move(lock);
    wxWindow* focus = wxWindow::FindFocus();
    run.focus = focus && wxGetTopLevelParent(focus) == this ? focus : FindWindow(ID_GEN_SONGBOOK);

    // The window of an earlier build goes; the new one stands beside this.
    if (lastProgress_) lastProgress_->Destroy();
    ProgressDialog* dialog = new ProgressDialog();
    lastProgress_ = dialog;
    dialog->PlaceBeside(this);
    run.progress = dialog;
    dialog->SetStopHandler([this] {
        if (build_) build_->worker.Stop();
    });
    // Beside the window, which keeps the keyboard.
    dialog->ShowWithoutActivating();
    for (int id : kTranslating)
        if (wxWindow* button = FindWindow(id)) button->Disable();

    run.timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollBuild(); });
    run.timer.Start(50);
    run.worker.Start([&run](const StopFlag& stop) {
        auto hand = [&run](const std::string& line) {
            std::lock_guard<std::mutex> hold(run.mutex);
            run.lines.push_back(line);
        };
        auto pages = [&run](int count) {
            std::lock_guard<std::mutex> hold(run.mutex);
            run.pages = count;
        };
        BuildResult result = BuildSongbook(run.book, true, hand, run.project, &stop, pages);
        std::lock_guard<std::mutex> hold(run.mutex);
        run.result = result;
        run.done = true;
    });
}

void CantorelFrm::PollBuild() {
    if (!build_) return;
    std::vector<std::string> lines;
    bool done;
    int pages;
    {
        std::lock_guard<std::mutex> hold(build_->mutex);
        lines.swap(build_->lines);
        done = build_->done;
        pages = build_->pages;
    }
    if (pages != build_->pagesShown && build_->progress) {
        build_->progress->SetPages(pages);
        build_->pagesShown = pages;
    }
    if (!lines.empty() && build_->progress) {
        wxString text;
        for (const std::string& line : lines)
            text += (text.empty() ? wxString() : wxT("\n")) + wxString::FromUTF8(line);
        build_->progress->AppendText(text);  // one line feed after each line
    }
    if (done) FinishBuild();
}

void CantorelFrm::FinishBuild() {
    build_->timer.Stop();
    build_->worker.Wait();
    std::unique_ptr<BuildRun, BuildRunDelete> run = std::move(build_);
    run->lock.reset();
    for (int id : kTranslating)
        if (wxWindow* button = FindWindow(id)) button->Enable();

    ProgressDialog* progress = run->progress;
    if (progress) progress->Finished();
    const BuildResult& result = run->result;
    const bool pdfRun = result.ok() || result.status == BuildStatus::PdfFailed;
    if (progress && pdfRun)
        progress->AppendText(result.pdf.empty() ? wxString(wxT("No PDF was made."))
                                                : wxT("PDF: ") + wxString::FromUTF8(result.pdf));

    // The progress window stays open with its last lines (what the book
    // leaves out, the PDF's path) until the user closes it; it stands
    // beside the main window, and the final box over the middle of the main
    // window, so the box covers none of its text.
    bool told = true;
    switch (result.status) {
        case BuildStatus::Ok:
            wxMessageBox(wxT("fine trad"), wxT("Informazioni songList"), wxOK | wxICON_INFORMATION,
                         this);
            break;
        case BuildStatus::SongFailed:
        case BuildStatus::Stopped:
            // Its last line says where it ended.
            told = false;
            break;
        default:
            // With pdflatex's output.
            wxMessageBox(wxString::FromUTF8(result.message()), wxT("Message"),
                         wxOK | wxICON_ERROR | wxCENTRE, this);
            break;
    }

    // Back to where the user was, so that the keys of the window work at once
    // (the progress window stays in view beside it). A progress window that
    // shows how a stopped build ended, with no box, stays in front.
    if (told || !progress || Closing(progress)) Raise();
    if (wxWindow* focus = run->focus) focus->SetFocus();
}

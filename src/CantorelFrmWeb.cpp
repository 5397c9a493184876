/*
 * Downloads a song's chord sheet from the tab site in two fetches, the search page and then the
 * song's page, without blocking the window. OnDownload checks the fields and the site address and
 * takes the folder lock. It then builds the DownloadRun held in download_, opens a progress dialog
 * whose Cancel stops the worker, disables the folder buttons and starts the first fetch.
 * StartFetch runs wget on a Worker thread, which hands its result over under the run's mutex.
 * PollDownload checks that result on a 50 ms timer, filters the search page's links and starts the
 * sheet fetch, or takes the page's longest pre block. FinishDownload ends every run: it releases
 * the lock, restores the song field when asked, re-enables the buttons and reports the outcome.
 */
#include "CantorelFrm.h"
#include <chrono>
#include <mutex>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include "Dialogs/ProgressDialog.h"
#include "Dialogs/ProxySettingsDlg.h"
#include "Utilities/fetch.h"
#include "Utilities/folderlock.h"
#include "Utilities/utils.h"
#include "Utilities/worker.h"

namespace {

// Passes the byte count, so the conversion covers the whole string without relying on a
// terminating NUL.
wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// Shows the proxy in use (before each fetch through it).
void ShowProxy(const ProxySettings& ps) {
    if (ps.getEnabled())
        wxMessageBox(FromUtf8(web::ProxyAddress(ps)), wxT("Message"), wxOK | wxCENTRE, nullptr);
}

// Shows the proxy in use and runs wget; the error says what went wrong.
Error Fetch(const wxString& url, const ProxySettings& ps, wxString* page) {
    ShowProxy(ps);
    // The busy cursor lasts for this scope, which is the whole blocking fetch.
    wxBusyCursor busy;
    std::string text;
    const Error e = web::FetchPage(ToUtf8(url), ps, &text);
    *page = FromUtf8(text);
    return e;
}

void TellDownload(wxWindow* parent, const wxString& text, long icon) {
    wxMessageBox(text, wxT("Download"), wxOK | icon, parent);
}

// The buttons that use the folder's scratch files.
const int kFolderButtons[] = {ID_GEN_SONGBOOK, ID_SAVE_TEX, ID_DOWNLOAD};

}  // namespace

// One download beside the window: the search page, then the song's page,
// each fetched by wget on a worker thread while the window answers.
struct DownloadRun {
    // PollDownload reads this to decide what a finished page means; it moves from Search to Sheet
    // once, just before the second fetch.
    enum class Step { Search, Sheet };

    std::unique_ptr<FolderLock> lock;  // held for the whole download
    wxString base, author, title;
    wxString before;  // the song field as it was
    wxString url;     // of the page being fetched
    Step step = Step::Search;
    // The weak reference goes null when the dialog is destroyed elsewhere, so the appends and the
    // Destroy in FinishDownload are skipped rather than reaching a dead window.
    wxWeakRef<ProgressDialog> progress;
    std::chrono::steady_clock::time_point deadline;
    // Both flags are written and read on the window's thread only, so they sit outside the mutex.
    bool cancelled = false, timedOut = false;
    // What the worker hands over once `done`.
    std::mutex mutex;
    // These four are written by the worker's lambda and read by PollDownload, always under
    // `mutex`; done is set in the same locked block as the others, so a poll sees all of them or
    // none.
    bool done = false;
    Error error;
    bool stopped = false;
    std::string bytes;
    wxTimer timer;
    // Members are destroyed in reverse order, so the thread, which writes into this run's mutex
    // and fields, ends before those are destroyed.
    Worker worker;  // last: it stops and is waited for first
};

// Defined here, where DownloadRun is complete, so the frame can hold a unique_ptr to a type its
// header only declares.
void CantorelFrm::DownloadRunDelete::operator()(DownloadRun* run) const { delete run; }

bool CantorelFrm::DownloadRunning() const { return static_cast<bool>(download_); }

// Blocks until wget ends; on failure it shows the error and still returns whatever text came back.
wxString CantorelFrm::GetURLPage(wxString URL) {
    wxString page;
    if (const Error e = Fetch(URL, proxy_, &page))
        TellDownload(this, FromUtf8(e.message), wxICON_ERROR);
    return page;
}

void CantorelFrm::OnDownload(wxCommandEvent&) {
    // Only one download at a time, and none while a build runs; an empty title or author below
    // also ends it without a message.
    if (RefusedWhileBuilding() || download_) return;
    const wxString title = titleCtrl->GetValue();
    const wxString author = authorCtrl->GetValue();
    if (title.empty() || author.empty()) return;
    const wxString base = FromUtf8(web::TabSiteAddress(proxy_.getTabSite()));
    if (base.empty()) {
        TellDownload(this,
                     wxT("No tab site address is set. Set it in Songbook > Tab Site and "
                         "Proxy... (scheme and host, for example http://tabs.example.org), "
                         "or in the environment variable CANTOREL_TAB_SITE."),
                     wxICON_ERROR);
        return;
    }
    auto lock = std::make_unique<FolderLock>();
    // Without the lock nothing starts; once taken, the lock moves into the run and is held until
    // FinishDownload.
    if (!FolderLocked(*lock)) return;

    // download_ is set before the dialog exists, so the stop handler and DownloadRunning see the
    // run at once.
    download_.reset(new DownloadRun);
    DownloadRun& run = *download_;
    run.lock = std::move(lock);
    run.base = base;
    run.author = author;
    run.title = title;
    // Kept so that a cancelled or failed run can put the field back, since the search step appends
    // links to it.
    run.before = songCtrl->GetValue();

    ProgressDialog* dialog = new ProgressDialog();
    dialog->SetTitle(wxT("Download"));
    run.progress = dialog;
    // The handler goes through download_ rather than a captured run, so a press after the run has
    // ended does nothing. Setting cancelled counts the press even if the page finishes before the
    // stop takes hold.
    dialog->SetStopHandler([this] {
        if (!download_) return;
        download_->cancelled = true;
        download_->worker.Stop();
    });
    dialog->Show();
    // These buttons stay disabled while the lock is held; FinishDownload enables them again.
    for (int id : kFolderButtons)
        if (wxWindow* button = FindWindow(id)) button->Disable();
    // Bound once per run; each StartFetch restarts the timer for its own page.
    run.timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollDownload(); });
    StartFetch(FromUtf8(web::SearchURL(ToUtf8(base), ToUtf8(author), ToUtf8(title))));
}

void CantorelFrm::StartFetch(const wxString& url) {
    // Requires a live download_; it is called from OnDownload and from PollDownload after the
    // search page.
    DownloadRun& run = *download_;
    run.url = url;
    if (run.progress) run.progress->AppendText(wxT("Fetching ") + url + wxT("..."));
    ShowProxy(proxy_);
    {
        // For the second page, done is still true from the first, so it is cleared here; otherwise
        // the next poll would take the old result.
        std::lock_guard<std::mutex> hold(run.mutex);
        run.done = false;
        run.bytes.clear();
    }
    // Each page gets the full time limit of its own.
    run.deadline = std::chrono::steady_clock::now() + downloadTimeLimit;
    // The worker gets bytes only, no text shared with the window.
    std::vector<std::string> argv = web::WgetArguments(ToUtf8(url), proxy_.getEnabled());
    std::vector<std::pair<std::string, std::string>> env = web::WgetEnvironment(proxy_);
    // The lambda holds a reference to the run; this stays valid because the worker is a member of
    // the run and is waited for before the run is deleted.
    run.worker.Start([&run, argv = std::move(argv), env = std::move(env)](const StopFlag& stop) {
        std::string bytes;
        bool stopped = false;
        Error e = web::FetchBytes(argv, env, &bytes, &stop, &stopped);
        std::lock_guard<std::mutex> hold(run.mutex);
        run.error = std::move(e);
        run.stopped = stopped;
        run.bytes = std::move(bytes);
        run.done = true;
    });
    run.timer.Start(50);
}

void CantorelFrm::PollDownload() {
    if (!download_) return;
    DownloadRun& run = *download_;
    {
        std::lock_guard<std::mutex> hold(run.mutex);
        if (!run.done) {
            // The stop is asked once, and timedOut keeps it from repeating; polling goes on until
            // the worker reports done, normally with stopped set.
            if (!run.timedOut && std::chrono::steady_clock::now() >= run.deadline) {
                run.timedOut = true;
                run.worker.Stop();
            }
            return;
        }
    }
    run.timer.Stop();
    // The thread has already handed over its result; waiting joins it, so the worker can start
    // again for the next page.
    run.worker.Wait();
    // Cancel pressed just as a page came in counts too.
    if (run.stopped || run.error || run.cancelled) {
        // A stop after the deadline is reported as a timeout rather than a cancel. The unit is
        // singular only for exactly one second, so a 60-second limit reads "60 seconds".
        if (run.stopped && run.timedOut) {
            const long seconds = static_cast<long>(
                std::chrono::duration_cast<std::chrono::seconds>(downloadTimeLimit).count());
            FinishDownload(wxString::Format(wxT("Download stopped: the tab site did not answer "
                                                "within the time limit of %ld %s. Try again "
                                                "later, or check the proxy settings."),
                                            seconds, seconds == 1 ? "second" : "seconds"),
                           wxICON_ERROR, true);
        } else if (run.stopped || run.cancelled) {
            FinishDownload(wxT("Download cancelled; the song text is as it was."),
                           wxICON_INFORMATION, true);
        } else {
            // A failure with no stop shows wget's own error message and restores the field.
            FinishDownload(FromUtf8(run.error.message), wxICON_ERROR, true);
        }
        return;
    }
    const std::string page = web::PageText(run.bytes);
    if (run.step == DownloadRun::Step::Search) {
        const std::vector<std::string> links =
            web::FilterLinks(web::Parse(page), ToUtf8(run.author), ToUtf8(run.title));
        if (links.empty()) {
            // Nothing has been appended to the field yet at this point, so there is nothing to
            // restore.
            FinishDownload(wxT("No chord sheet of this song was found on the tab site."),
                           wxICON_WARNING, false);
            return;
        }
        // While the sheet is fetched, the field lists the kept links and the URL.
        for (const std::string& link : links) songCtrl->AppendText(FromUtf8(link) + "\n");
        // The chosen link is appended to the site address, so links are taken as paths on that
        // site.
        const wxString url = run.base + FromUtf8(links[web::ChooseLink(links.size())]);
        songCtrl->AppendText(url);
        // The step changes before the fetch starts, so the next finished page is treated as the
        // sheet.
        run.step = DownloadRun::Step::Sheet;
        StartFetch(url);
        return;
    }
    songCtrl->AppendText(wxT("Post") + run.url);
    bool found = false;
    const wxString block = FromUtf8(web::GetLongestPRE(page, &found));
    if (!found) {
        // Restoring removes the listed links and the URL that the search step appended.
        FinishDownload(wxT("The song's page holds no chord sheet (no <pre> block): ") + run.url,
                       wxICON_WARNING, true);
        return;
    }
    // The block replaces the links and the URL, so there is no restore.
    songCtrl->SetValue(block);
    FinishDownload(wxT("Finished correctly"), wxICON_INFORMATION, false);
}

void CantorelFrm::FinishDownload(const wxString& message, long icon, bool restore) {
    // Moving download_ out first makes DownloadRunning false and turns a Cancel press during
    // teardown into a no-op; the run is deleted at the end of this scope.
    std::unique_ptr<DownloadRun, DownloadRunDelete> run = std::move(download_);
    run->timer.Stop();
    run->worker.Wait();
    // The lock is released before the message box, so the folder is free while the user reads it.
    run->lock.reset();
    if (restore) songCtrl->SetValue(run->before);
    if (ProgressDialog* progress = run->progress) {
        // Finished clears the stop handler, which disables Cancel before the dialog goes.
        progress->Finished();
        progress->Destroy();
    }
    for (int id : kFolderButtons)
        if (wxWindow* button = FindWindow(id)) button->Enable(!BuildRunning());
    TellDownload(this, message, icon);
}

void CantorelFrm::CloseDownload() {
    if (!download_) return;
    // Stops and joins the worker, then drops the run with no message and no restore of the field.
    download_->worker.Stop();
    download_->worker.Wait();
    if (download_->progress) download_->progress->Destroy();
    download_.reset();
}

wxArrayString CantorelFrm::Parse(wxString page) {
    wxArrayString links;
    for (const std::string& link : web::Parse(ToUtf8(page))) links.Add(FromUtf8(link));
    return links;
}

wxString CantorelFrm::GetLongestPRE(wxString page) {
    // Clears the song field as a side effect before the block is extracted.
    songCtrl->Clear();
    return FromUtf8(web::GetLongestPRE(ToUtf8(page)));
}

wxString CantorelFrm::FilterTags(wxString text) { return FromUtf8(web::FilterTags(ToUtf8(text))); }

void CantorelFrm::OnFilter(wxCommandEvent&) {
    // Without its tags the block is text: "&amp;" reads as "&", as on the page.
    songCtrl->SetValue(
        FromUtf8(web::DecodeReferences(web::FilterTags(ToUtf8(songCtrl->GetValue())))));
}

void CantorelFrm::OnProxy(wxCommandEvent&) {
    // The dialog may outlive the window; what it hands back then goes nowhere.
    wxWeakRef<CantorelFrm> window(this);
    // With no parent and wxDIALOG_NO_PARENT the dialog stands alone, and Show returns at once; the
    // settings arrive later through the callback.
    ProxySettingsDlg* dlg = new ProxySettingsDlg(
        nullptr, proxy_,
        [window](const ProxySettings& settings) {
            if (window) window->setProxySettings(settings);
        },
        1, wxT("Proxy Settings"), wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxDIALOG_NO_PARENT | wxMINIMIZE_BOX | wxCLOSE_BOX);
    dlg->Show(true);
}

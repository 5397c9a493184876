#include "CantorelFrm.h"
#include <wx/msgdlg.h>
#include "Dialogs/ProxySettingsDlg.h"
#include "Utilities/fetch.h"
#include "Utilities/folderlock.h"

namespace {

// Shows the proxy in use, runs wget and tells the user when wget cannot be
// started at all.
web::FetchResult Fetch(const wxString& url) {
    if (ps.getEnabled())
        wxMessageBox(web::ProxyAddress(ps), wxT("Message"), wxOK | wxCENTRE, nullptr);
    web::FetchResult r;
    {
        wxBusyCursor busy;
        r = web::FetchPage(url, ps);
    }
    if (!r.started)
        wxMessageBox(wxT("Could not start wget (") + wxString::FromUTF8(r.error) +
                         wxT("). Install wget and make sure it is on the PATH."),
                     wxT("Message"), wxOK | wxCENTRE | wxICON_ERROR, nullptr);
    return r;
}

void TellDownload(wxWindow* parent, const wxString& text, long icon) {
    wxMessageBox(text, wxT("Download"), wxOK | icon, parent);
}

}  // namespace

wxString CantorelFrm::GetURLPage(wxString URL) { return Fetch(URL).page; }

void CantorelFrm::OnDownload(wxCommandEvent&) {
    const wxString title = titleCtrl->GetValue();
    const wxString author = authorCtrl->GetValue();
    if (title.empty() || author.empty()) return;
    const wxString base = web::TabSiteAddress();
    if (base.empty()) {
        TellDownload(this,
                     wxT("No tab site address is set. Set the environment variable "
                         "CANTOREL_TAB_SITE to the tab site's address (scheme and host, "
                         "for example http://tabs.example.org), then start Cantorel again."),
                     wxICON_ERROR);
        return;
    }
    FolderLock lock;
    if (!FolderLocked(lock)) return;
    const wxString before = songCtrl->GetValue();

    web::FetchResult search = Fetch(web::SearchURL(base, author, title));
    if (!search.started) return;
    if (search.status != 0) {
        TellDownload(this, web::FailureText(search), wxICON_ERROR);
        return;
    }
    const wxArrayString links = web::FilterLinks(Parse(search.page), author, title);
    if (links.empty()) {
        TellDownload(this, wxT("No chord sheet of this song was found on the tab site."),
                     wxICON_WARNING);
        return;
    }
    for (const wxString& link : links) songCtrl->AppendText(link + "\n");

    const wxString url = base + links[web::ChooseLink(links.size())];
    songCtrl->AppendText(url);
    web::FetchResult song = Fetch(url);
    if (!song.started || song.status != 0) {
        songCtrl->SetValue(before);
        if (song.started) TellDownload(this, web::FailureText(song), wxICON_ERROR);
        return;
    }
    songCtrl->AppendText(wxT("Post") + url);

    bool found = false;
    const wxString block = web::GetLongestPRE(song.page, &found);
    if (!found) {
        songCtrl->SetValue(before);
        TellDownload(this, wxT("The song's page holds no chord sheet (no <pre> block): ") + url,
                     wxICON_WARNING);
        return;
    }
    songCtrl->SetValue(block);
    TellDownload(this, wxT("Finished correctly"), wxICON_INFORMATION);
}

wxArrayString CantorelFrm::Parse(wxString page) { return web::Parse(page); }

wxString CantorelFrm::GetLongestPRE(wxString page) {
    songCtrl->Clear();
    return web::GetLongestPRE(page);
}

wxString CantorelFrm::FilterTags(wxString text) { return web::FilterTags(text); }

void CantorelFrm::OnFilter(wxCommandEvent&) {
    // Without its tags the block is text: "&amp;" reads as "&", as on the page.
    songCtrl->SetValue(web::DecodeReferences(FilterTags(songCtrl->GetValue())));
}

void CantorelFrm::OnProxy(wxCommandEvent&) {
    ProxySettingsDlg* dlg = new ProxySettingsDlg(
        nullptr, &ps, 1, wxT("Proxy Settings"), wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxDIALOG_NO_PARENT | wxMINIMIZE_BOX | wxCLOSE_BOX);
    dlg->Show(true);
}

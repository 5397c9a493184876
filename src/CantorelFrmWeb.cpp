#include "CantorelFrm.h"
#include <wx/msgdlg.h>
#include "Dialogs/ProxySettingsDlg.h"
#include "Utilities/fetch.h"
#include "Utilities/folderlock.h"

namespace {

// Shows the proxy in use and runs wget; the error says what went wrong.
Error Fetch(const wxString& url, wxString* page) {
    if (ps.getEnabled())
        wxMessageBox(web::ProxyAddress(ps), wxT("Message"), wxOK | wxCENTRE, nullptr);
    wxBusyCursor busy;
    return web::FetchPage(url, ps, page);
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

void TellDownload(wxWindow* parent, const wxString& text, long icon) {
    wxMessageBox(text, wxT("Download"), wxOK | icon, parent);
}

}  // namespace

wxString CantorelFrm::GetURLPage(wxString URL) {
    wxString page;
    if (const Error e = Fetch(URL, &page)) TellDownload(this, FromUtf8(e.message), wxICON_ERROR);
    return page;
}

void CantorelFrm::OnDownload(wxCommandEvent&) {
    if (RefusedWhileBuilding()) return;
    const wxString title = titleCtrl->GetValue();
    const wxString author = authorCtrl->GetValue();
    if (title.empty() || author.empty()) return;
    const wxString base = web::TabSiteAddress();
    if (base.empty()) {
        TellDownload(this,
                     wxT("No tab site address is set. Set it in Songbook > Tab Site and "
                         "Proxy... (scheme and host, for example http://tabs.example.org), "
                         "or in the environment variable CANTOREL_TAB_SITE."),
                     wxICON_ERROR);
        return;
    }
    FolderLock lock;
    if (!FolderLocked(lock)) return;
    const wxString before = songCtrl->GetValue();

    wxString page;
    if (const Error e = Fetch(web::SearchURL(base, author, title), &page)) {
        TellDownload(this, FromUtf8(e.message), wxICON_ERROR);
        return;
    }
    const wxArrayString links = web::FilterLinks(Parse(page), author, title);
    if (links.empty()) {
        TellDownload(this, wxT("No chord sheet of this song was found on the tab site."),
                     wxICON_WARNING);
        return;
    }
    for (const wxString& link : links) songCtrl->AppendText(link + "\n");

    const wxString url = base + links[web::ChooseLink(links.size())];
    songCtrl->AppendText(url);
    if (const Error e = Fetch(url, &page)) {
        songCtrl->SetValue(before);
        TellDownload(this, FromUtf8(e.message), wxICON_ERROR);
        return;
    }
    songCtrl->AppendText(wxT("Post") + url);

    bool found = false;
    const wxString block = web::GetLongestPRE(page, &found);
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

#pragma once
#include <functional>
#include <wx/wx.h>
#include "Settings/ProxySettings.h"

// Whether `port` is a port number: digits only, 1 to 65535.
bool ProxyPortValid(const wxString& port);

// Whether a tab site address can be used: empty, or http:// or https://
// and a host.
bool TabSiteValid(const wxString& address);

// "Proxy Settings": edits the proxy of the page fetcher and the tab site's
// address, which "OK" also keeps in the user's configuration folder (the
// password only in the desktop's keyring). Modeless; the four
// fields can be edited while the "Enabled" box is checked. It edits a copy
// of the settings it is given; "OK" hands the copy back through `onOk` (the
// texts changed only with the box checked, and only with a valid port: else
// it says so and the dialog stays open) and closes, "Cancel" and the close
// box discard.
class ProxySettingsDlg : public wxDialog {
public:
    enum {
        ID_OKBUTTON = 1001,
        ID_WXBUTTON2 = 1002,
        ID_PROXYCTRL = 1003,
        ID_ENABLEDBOX = 1004,
        ID_PORTCTRL = 1005,
        ID_USERCTRL = 1006,
        ID_PASSCTRL = 1007,
        ID_PROXYTEXT = 1008,
        ID_PORTTEXT = 1009,
        ID_USERTEXT = 1010,
        ID_PASSTEXT = 1011,
        ID_TABSITETEXT = 1012,
        ID_TABSITECTRL = 1013,
        ID_NOTETEXT = 1014,
    };

    using Accepted = std::function<void(const ProxySettings&)>;

    ProxySettingsDlg(wxWindow* parent, const ProxySettings& settings, Accepted onOk,
                     wxWindowID id = 1, const wxString& title = wxT("Proxy Settings"),
                     const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize,
                     long style = wxCAPTION | wxSYSTEM_MENU | wxDIALOG_NO_PARENT | wxMINIMIZE_BOX |
                                  wxCLOSE_BOX);

    void CreateGUIControls();

    void OnClose(wxCloseEvent& event);
    void enabledBoxClick(wxCommandEvent& event);
    void WxButton2Click(wxCommandEvent& event);
    void okButtonClick(wxCommandEvent& event);

    wxStaticText* passText = nullptr;
    wxStaticText* userText = nullptr;
    wxStaticText* portText = nullptr;
    wxStaticText* proxyText = nullptr;
    wxTextCtrl* passCtrl = nullptr;
    wxTextCtrl* userCtrl = nullptr;
    wxTextCtrl* portCtrl = nullptr;
    wxCheckBox* enabledBox = nullptr;
    wxTextCtrl* proxyCtrl = nullptr;
    wxButton* WxButton2 = nullptr;
    wxButton* okButton = nullptr;
    // Below the proxy: the tab site's address, and where the settings are
    // kept.
    wxStaticText* tabSiteText = nullptr;
    wxTextCtrl* tabSiteCtrl = nullptr;
    wxStaticText* noteText = nullptr;

private:
    ProxySettings settings_;
    Accepted onOk_;

    void EnableFields(bool enable);

    wxDECLARE_EVENT_TABLE();
};

/*
 * Lets the user edit a copy of the proxy settings and the tab site's address, then hands the copy
 * back. The constructor builds the controls, fills them from the copy and greys the four proxy
 * fields to match the "Enabled" box; the box's click handler keeps them in step after that. "OK"
 * checks the port (only with the box ticked) and the trimmed tab site, writes the fields into the
 * copy, saves it, passes it to the callback and destroys the window. A failed check shows a
 * message and leaves the dialog open. "Cancel" and the close box only destroy the window, and the
 * copy goes with it.
 */
#include "Dialogs/ProxySettingsDlg.h"
#include "Dialogs/Accessible.h"
#include "Dialogs/FixedLayout.h"
#include "Dialogs/Keys.h"
#include "Utilities/utils.h"
#include "Utilities/websettings.h"
#include <cstdio>
#include <string>
#include <utility>

wxBEGIN_EVENT_TABLE(ProxySettingsDlg, wxDialog)
    EVT_CLOSE(ProxySettingsDlg::OnClose)
    EVT_CHECKBOX(ID_ENABLEDBOX, ProxySettingsDlg::enabledBoxClick)
    EVT_BUTTON(ID_WXBUTTON2, ProxySettingsDlg::WxButton2Click)
    EVT_BUTTON(ID_OKBUTTON, ProxySettingsDlg::okButtonClick)
wxEND_EVENT_TABLE()

namespace {

// A text field right after it is made: no length limit, the focus and the
// caret at its end.
template <class Field>
Field* Ready(Field* field) {
    // In wxWidgets a maximum length of 0 means no limit. Each field passed through Ready takes the
    // focus in turn, so the last one passed keeps it.
    field->SetMaxLength(0);
    field->SetFocus();
    field->SetInsertionPointEnd();
    return field;
}

}  // namespace

ProxySettingsDlg::ProxySettingsDlg(wxWindow* parent, const ProxySettings& settings, Accepted onOk,
                                   wxWindowID id, const wxString& title, const wxPoint& position,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style, wxT("dialog")),
      settings_(settings),
      onOk_(std::move(onOk)) {
    // The controls must exist before the values below are written into them.
    CreateGUIControls();
    enabledBox->SetValue(settings_.getEnabled());
    const std::pair<wxTextCtrl*, std::string> texts[] = {
        {proxyCtrl, settings_.getProxy()},
        {portCtrl, settings_.getPort()},
        {userCtrl, settings_.getUsername()},
        {passCtrl, settings_.getPassword()},
    };
    // An empty stored text leaves its field as it was created, that is, empty.
    for (const auto& [field, text] : texts)
        if (!text.empty()) field->SetValue(wxString::FromUTF8(text));
    // The tab site is written even when it is empty, so the hint set in CreateGUIControls shows
    // through.
    tabSiteCtrl->SetValue(wxString::FromUTF8(settings_.getTabSite()));
    // The fields can be edited whenever the box shows ticked.
    EnableFields(enabledBox->IsChecked());
    DialogKeys(this, okButton);
}

// Only digits are accepted, at most five of them, so the running value stays below 100000 and must
// then fall in 1 to 65535. For example, "8080" passes, "0" and "65536" fail on the range, and
// "+80" and " 80" fail on their first character.
bool ProxyPortValid(const wxString& port) {
    if (port.empty() || port.length() > 5) return false;
    long value = 0;
    for (wxUniChar c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// The tab site's row and the note take this much room above the buttons.
constexpr int kBelow = 85;

bool TabSiteValid(const wxString& address) {
    if (address.empty()) return true;
    for (const wxString scheme : {wxT("http://"), wxT("https://")})
        if (address.StartsWith(scheme) && address.length() > scheme.length() &&
            !address.Contains(" "))
            return true;
    return false;
}

void ProxySettingsDlg::CreateGUIControls() {
    passText = NewLabel(this, ID_PASSTEXT, wxT("Password"), "passText");
    userText = NewLabel(this, ID_USERTEXT, wxT("Username"), "userText");
    portText = NewLabel(this, ID_PORTTEXT, wxT("Port"), "portText");
    proxyText = NewLabel(this, ID_PROXYTEXT, wxT("Proxy"), "proxyText");
    passCtrl =
        Ready(new wxTextCtrl(this, ID_PASSCTRL, wxEmptyString, wxDefaultPosition, wxSize(224, 28),
                             wxTE_PASSWORD, wxDefaultValidator, "passCtrl"));
    userCtrl = Ready(NewField(this, ID_USERCTRL, 224, "userCtrl"));
    portCtrl = Ready(NewField(this, ID_PORTCTRL, 224, "portCtrl"));
    enabledBox = NewCheck(this, ID_ENABLEDBOX, wxT("Enabled"), 190, "enabledBox");
    // This is the last field passed through Ready, so the focus ends in the proxy field.
    proxyCtrl = Ready(NewField(this, ID_PROXYCTRL, 224, "proxyCtrl"));
    WxButton2 = NewButton(this, ID_WXBUTTON2, wxT("Cancel"), 102, "WxButton2");
    okButton = NewButton(this, ID_OKBUTTON, wxT("OK"), 102, "okButton");
    tabSiteText = NewLabel(this, ID_TABSITETEXT, wxT("Tab site"), "tabSiteText");
    tabSiteCtrl = NewField(this, ID_TABSITECTRL, 224, "tabSiteCtrl");
    tabSiteCtrl->SetHint(wxT("http://tabs.example.org"));
    noteText = NewLabel(this, ID_NOTETEXT,
                        wxT("Kept for the next start; the password only in the\n"
                            "desktop's keyring, or until Cantorel closes."),
                        "noteText");

    LabelControl(proxyText, proxyCtrl);
    LabelControl(portText, portCtrl);
    LabelControl(userText, userCtrl);
    LabelControl(passText, passCtrl);
    LabelControl(tabSiteText, tabSiteCtrl);

    // The two buttons sit kBelow lower, under the tab site row at 257 and the note at 296:
    // "Cancel" at 264 + 85 = 349 and "OK" at 348. The value PlaceFixed returns is passed on to
    // SizeFixedDialog.
    int grown = PlaceFixed({
        {passText, 23, 212, -1, -1},
        {userText, 24, 168, -1, -1},
        {portText, 23, 120, -1, -1},
        {proxyText, 24, 74, -1, -1},
        {passCtrl, 153, 209, 224, 28},
        {userCtrl, 154, 163, 224, 28},
        {portCtrl, 154, 115, 224, 28},
        {enabledBox, 28, 19, 190, 23},
        {proxyCtrl, 154, 72, 224, 28},
        {tabSiteText, 24, 262, -1, -1},
        {tabSiteCtrl, 154, 257, 224, 28},
        {noteText, 24, 296, -1, -1},
        {WxButton2, 208, 264 + kBelow, 102, 26},
        {okButton, 90, 263 + kBelow, 102, 26},
    });

    SetTitle(wxT("Proxy Settings"));
    SetIcon(wxNullIcon);
    // The height grows by the same kBelow as the buttons, 345 + 85 = 430, so the margin under them
    // is kept.
    SizeFixedDialog(this, 8, 8, 410, 345 + kBelow, grown);
}

void ProxySettingsDlg::EnableFields(bool enable) {
    // The tab site field is not in this list, so it stays editable whether or not the proxy is
    // enabled.
    for (wxTextCtrl* field : {proxyCtrl, portCtrl, userCtrl, passCtrl}) field->Enable(enable);
}

void ProxySettingsDlg::OnClose(wxCloseEvent&) { Destroy(); }

void ProxySettingsDlg::enabledBoxClick(wxCommandEvent&) { EnableFields(enabledBox->IsChecked()); }

void ProxySettingsDlg::WxButton2Click(wxCommandEvent&) { Destroy(); }

void ProxySettingsDlg::okButtonClick(wxCommandEvent&) {
    // The port is checked only for an enabled proxy. With the box clear, any text in the port
    // field is accepted and not stored.
    if (enabledBox->IsChecked() && !ProxyPortValid(portCtrl->GetValue())) {
        wxMessageBox(wxT("The port must be a number from 1 to 65535."), wxT("Message"),
                     wxOK | wxCENTRE | wxICON_ERROR, this);
        portCtrl->SetFocus();
        portCtrl->SelectAll();
        return;
    }
    wxString site = tabSiteCtrl->GetValue();
    site.Trim(true).Trim(false);
    if (!TabSiteValid(site)) {
        wxMessageBox(wxT("The tab site's address must start with http:// or https://, for "
                         "example http://tabs.example.org."),
                     wxT("Message"), wxOK | wxCENTRE | wxICON_ERROR, this);
        tabSiteCtrl->SetFocus();
        return;
    }
    // The tab site is stored whether or not the proxy is enabled.
    settings_.setTabSite(web::KeptTabSite(ToUtf8(site)));
    if (enabledBox->IsChecked()) {
        settings_.setProxy(ToUtf8(proxyCtrl->GetValue()));
        settings_.setPort(ToUtf8(portCtrl->GetValue()));
        settings_.setUsername(ToUtf8(userCtrl->GetValue()));
        settings_.setPassword(ToUtf8(passCtrl->GetValue()));
        settings_.setEnabled(true);
    } else {
        // With the box clear, the four proxy texts in the copy keep the values the dialog was
        // given; only the enabled flag changes.
        settings_.setEnabled(false);
    }
    // Kept for the next start; a failure is said on standard error only,
    // the settings hold for this run all the same.
    if (const Error e = web::SaveWebSettings(settings_))
        std::fprintf(stderr, "cantorel: %s\n", e.message.c_str());
    // The callback runs after the save whether or not the save succeeded, and only when a callback
    // was given.
    if (onOk_) onOk_(settings_);
    Destroy();
}

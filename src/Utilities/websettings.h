#pragma once
// The tab site's address and the proxy, kept between runs in the user's
// configuration folder (userconfig), in "web.conf". The proxy password is
// never written there: it goes to the desktop's keyring through
// `secret-tool` when a keyring runs (a session bus is there and the tool
// stores it), and is otherwise kept for the run only. GUI-free.
#include <wx/string.h>
#include "Settings/ProxySettings.h"
#include "Text/error.h"

namespace web {

// The tab site's address set in the window (empty: none). An address in
// CANTOREL_TAB_SITE wins over it (see TabSiteAddress).
wxString ConfiguredTabSite();
void SetConfiguredTabSite(const wxString& address);

// Reads web.conf (when there is one) into the configured tab site and `ps`,
// with the password from the keyring when one was stored there.
void LoadWebSettings(ProxySettings& ps);

// Writes the configured tab site and `ps` (all but the password) to
// web.conf, through a new file that replaces it; the password goes to the
// keyring when one runs. *passwordKept tells whether it did (an empty
// password needs no keeping: true).
Error SaveWebSettings(const ProxySettings& ps, bool* passwordKept = nullptr);

// The config file's text for these settings (no password in it).
std::string WebSettingsText(const wxString& tabSite, const ProxySettings& ps,
                            bool passwordInKeyring);

}  // namespace web

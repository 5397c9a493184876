#pragma once
// The tab site's address and the proxy, kept between runs in the user's
// configuration folder (userconfig), in "web.conf". The proxy password is
// never written there: it goes to the desktop's keyring through
// `secret-tool` when a keyring runs (a session bus is there and the tool
// stores it), and is otherwise kept for the run only. GUI-free.
#include <string>
#include <string_view>
#include "Settings/ProxySettings.h"
#include "Text/error.h"

namespace web {

// A tab site's address as it is kept: without the white space at both
// ends and without trailing "/". An address in CANTOREL_TAB_SITE wins over
// the one kept (see TabSiteAddress).
std::string KeptTabSite(std::string_view address);

// Reads web.conf (when there is one) into `ps` (the tab site and the
// proxy), with the password from the keyring when one was stored there.
// What the file does not name stays as it was.
void LoadWebSettings(ProxySettings& ps);

// Writes `ps` (the tab site and the proxy, all but the password) to
// web.conf, through a new file that replaces it; the password goes to the
// keyring when one runs. *passwordKept tells whether it did (an empty
// password needs no keeping: true).
Error SaveWebSettings(const ProxySettings& ps, bool* passwordKept = nullptr);

// The config file's text for these settings (no password in it).
std::string WebSettingsText(const ProxySettings& ps, bool passwordInKeyring);

}  // namespace web

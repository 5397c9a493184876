#pragma once
#include <wx/string.h>

// Proxy of the page fetcher; kept in memory only.
class ProxySettings {
public:
    ProxySettings() = default;
    ProxySettings(wxString pr, wxString po, wxString user, wxString pass, bool en)
        : proxy(pr), port(po), username(user), password(pass), enabled(en) {}
    virtual ~ProxySettings() = default;

    wxString getProxy() const { return proxy; }
    wxString getPort() const { return port; }
    wxString getUsername() const { return username; }
    wxString getPassword() const { return password; }
    bool getEnabled() const { return enabled; }

    void setProxy(wxString pr) { proxy = pr; }
    void setPort(wxString po) { port = po; }
    void setUsername(wxString user) { username = user; }
    void setPassword(wxString pass) { password = pass; }
    void setEnabled(bool en) { enabled = en; }

private:
    wxString proxy, port, username, password;
    bool enabled = false;
};

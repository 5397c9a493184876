#pragma once
#include <string>
#include <utility>

// The page fetcher's settings: the tab site's address and the proxy (texts
// in UTF-8, as typed). A value: the window keeps one, the proxy dialog edits
// a copy.
class ProxySettings {
public:
    ProxySettings() = default;
    ProxySettings(std::string pr, std::string po, std::string user, std::string pass, bool en)
        : proxy(std::move(pr)),
          port(std::move(po)),
          username(std::move(user)),
          password(std::move(pass)),
          enabled(en) {}

    const std::string& getProxy() const { return proxy; }
    const std::string& getPort() const { return port; }
    const std::string& getUsername() const { return username; }
    const std::string& getPassword() const { return password; }
    bool getEnabled() const { return enabled; }
    // The tab site's address set in the window (scheme and host, no
    // trailing "/"); empty: none.
    const std::string& getTabSite() const { return tabSite; }

    void setProxy(std::string pr) { proxy = std::move(pr); }
    void setPort(std::string po) { port = std::move(po); }
    void setUsername(std::string user) { username = std::move(user); }
    void setPassword(std::string pass) { password = std::move(pass); }
    void setEnabled(bool en) { enabled = en; }
    void setTabSite(std::string site) { tabSite = std::move(site); }

private:
    std::string proxy, port, username, password;
    bool enabled = false;
    std::string tabSite;
};

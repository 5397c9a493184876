/*
 * Keeps the tab site and proxy settings in web.conf as key=value lines, and the proxy password in
 * the desktop keyring through the secret-tool program. SaveWebSettings tries the keyring first, so
 * the file can record whether the password went there. LoadWebSettings reads the file first, then
 * looks the password up with attributes built from the host, port and user it just loaded.
 * SecretTool spawns the program with pipes for its standard input and output, and waits at most
 * five seconds for each piece of output.
 */
#include "Utilities/websettings.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>
#include "Text/text.h"
#include "Utilities/fetch.h"
#include "Utilities/userconfig.h"

// Passed to posix_spawnp so that the child gets this process's environment, including the session
// bus address.
extern char** environ;

namespace web {

namespace {

const char kFile[] = "web.conf";

// One line per value: no line break may reach the file.
std::string OneLine(const std::string& value) {
    std::string s = value;
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Runs secret-tool with `input` on its standard input and takes its output;
// false when it cannot be started, fails, or takes longer than a few
// seconds (a keyring that asks to be unlocked and nobody answers).
bool SecretTool(const std::vector<std::string>& args, const std::string& input,
                std::string* output) {
    // Without a session bus no keyring runs; asking would only start one.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    // `in` carries the input to the child and `out` its output back; O_CLOEXEC keeps these ends
    // out of other programs, while the dup2 actions still give the child fds 0 and 1.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child's standard error is discarded.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"secret-tool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    // ptrs points into the strings of argv, so argv must outlive the posix_spawnp call.
    for (std::string& a : argv) ptrs.push_back(&a[0]);
    ptrs.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "secret-tool", &actions, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends at once, so that reading `out` meets end of file when the
    // child exits.
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    // The secret is short: it fits the pipe at once.
    signal(SIGPIPE, SIG_IGN);
    const bool written =
        write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(in[1]);
    std::string got;
    char buf[512];
    bool timedOut = false;
    for (;;) {
        pollfd p = {out[0], POLLIN, 0};
        // Each read waits up to 5000 ms; a child that falls silent for that long counts as timed
        // out, even when some output came already.
        const int ready = poll(&p, 1, 5000);
        if (ready == 0) {
            timedOut = true;
            break;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // A timed-out child is killed before waitpid, so the wait cannot hang.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = got;
    // Success needs the whole input written, no timeout and exit status 0; the output is stored
    // even when the call fails.
    return written && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Load and save build these from the same fields, so a lookup matches only a password that was
// stored with the same host, port and user.
std::vector<std::string> SecretAttributes(const ProxySettings& ps) {
    return {"application", "cantorel",
            "proxy",       OneLine(ps.getProxy()) + ":" + OneLine(ps.getPort()),
            "user",        OneLine(ps.getUsername())};
}

}  // namespace

std::string KeptTabSite(std::string_view address) {
    std::string site = Trimmed(address);
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

std::string WebSettingsText(const ProxySettings& ps, bool passwordInKeyring) {
    std::string text = "# Cantorel: the tab site and the proxy (the password is never kept here)\n";
    text += "tab_site=" + OneLine(ps.getTabSite()) + "\n";
    text += std::string("proxy_enabled=") + (ps.getEnabled() ? "1" : "0") + "\n";
    text += "proxy_host=" + OneLine(ps.getProxy()) + "\n";
    text += "proxy_port=" + OneLine(ps.getPort()) + "\n";
    text += "proxy_user=" + OneLine(ps.getUsername()) + "\n";
    // The marker is written only when the keyring took the password, and it is what makes
    // LoadWebSettings look the password up.
    if (passwordInKeyring) text += "proxy_password=keyring\n";
    return text;
}

void LoadWebSettings(ProxySettings& ps) {
    std::string bytes;
    // Any failure to read leaves `ps` as it was.
    if (ReadRegularFile(userconfig::File(kFile), &bytes)) return;  // none yet
    if (!IsUtf8(bytes)) return;  // not written by Cantorel: nothing in it counts
    bool keyring = false;
    // `at <= size` lets a last line without a line feed be read; after a final line feed it yields
    // an empty line that is skipped. Example: "a=1\n" gives "a=1", then "" at 4, then at becomes 5
    // and the loop ends.
    for (size_t at = 0; at <= bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        // Lines starting with "#" or without "=" are skipped; the value is all after the first
        // "=", unknown keys are ignored, and a later repeated key overwrites an earlier one.
        if (line.compare(0, 1, "#") == 0 || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "tab_site")
            ps.setTabSite(KeptTabSite(value));
        else if (key == "proxy_enabled")
            ps.setEnabled(value == "1");
        else if (key == "proxy_host")
            ps.setProxy(value);
        else if (key == "proxy_port")
            ps.setPort(value);
        else if (key == "proxy_user")
            ps.setUsername(value);
        else if (key == "proxy_password")
            keyring = value == "keyring";
    }
    std::string secret;
    std::vector<std::string> args = {"lookup"};
    const std::vector<std::string> attrs = SecretAttributes(ps);
    args.insert(args.end(), attrs.begin(), attrs.end());
    // The lookup runs only when the file carries the keyring marker, and sends nothing on standard
    // input.
    if (keyring && SecretTool(args, "", &secret)) {
        secret.resize(std::char_traits<char>::length(secret.c_str()));  // up to a NUL
        // A secret that is not UTF-8 becomes an empty password; a failed lookup leaves the
        // password as it was.
        ps.setPassword(IsUtf8(secret) ? secret : std::string());
    }
}

Error SaveWebSettings(const ProxySettings& ps, bool* passwordKept) {
    bool inKeyring = false;
    // An empty password never touches the keyring, so inKeyring stays false and the file gets no
    // marker.
    if (!ps.getPassword().empty()) {
        std::vector<std::string> args = {"store", "--label=Cantorel proxy password"};
        const std::vector<std::string> attrs = SecretAttributes(ps);
        args.insert(args.end(), attrs.begin(), attrs.end());
        inKeyring = SecretTool(args, ps.getPassword(), nullptr);
    }
    // False only when a non-empty password could not be stored; this is set before the folder and
    // file are written, so it holds even when they fail.
    if (passwordKept) *passwordKept = ps.getPassword().empty() || inKeyring;
    if (Error e = userconfig::MakeFolder()) return e;
    return ReplaceFile(userconfig::File(kFile), WebSettingsText(ps, inKeyring), Links::Replace);
}

}  // namespace web

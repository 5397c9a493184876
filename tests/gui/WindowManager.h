#pragma once
// A window manager on the test display for tests that press real keys: as
// on a desktop, a window that is shown gets the keyboard focus. When the
// display has none, openbox is started (its files in a temp folder) and
// stopped with the object; when one already runs there, it is used. Start
// it before the windows of the test are made, so that it manages them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <wx/utils.h>

extern char** environ;

class WindowManager {
public:
    WindowManager() {
        char folder[] = "/tmp/cantorel-wm-XXXXXX";
        if (!mkdtemp(folder)) return;
        folder_ = folder;
        const std::string ready = folder_ + "/ready";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            if (var.rfind("XDG_CACHE_HOME=", 0) != 0 && var.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
                var.rfind("XDG_DATA_HOME=", 0) != 0)
                env.push_back(var);
        }
        for (const char* name : {"XDG_CACHE_HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME="})
            env.push_back(name + folder_);
        std::vector<std::string> args = {"openbox", "--sm-disable", "--startup", "touch " + ready};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        // Its notes (a missing menu file...) are not the test's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&pid_, "openbox", &quiet, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            pid_ = 0;
            return;
        }
        // Ready once it runs its start command; gone at once when another
        // window manager holds the display (or openbox is missing).
        for (int i = 0; i < 200; ++i) {
            struct stat st;
            if (stat(ready.c_str(), &st) == 0) {
                running_ = true;
                wxMilliSleep(100);  // let it finish taking the screen
                return;
            }
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                running_ = WIFEXITED(status) && WEXITSTATUS(status) != 127;
                return;
            }
            wxMilliSleep(25);
        }
    }
    ~WindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (!folder_.empty()) {
            const std::string rm = "rm -rf '" + folder_ + "'";
            if (std::system(rm.c_str()) != 0) { /* best effort */
            }
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether a window manager runs on the display (ours or another).
    bool running() const { return running_; }

private:
    std::string folder_;
    pid_t pid_ = 0;
    bool running_ = false;
};

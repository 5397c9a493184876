/*
 * Starts a program with posix_spawnp, with its standard output and standard error both sent into
 * one pipe and standard input read from /dev/null. The parent then reads that pipe until end of
 * file and only then reaps the child. End of file comes only once every holder of the write end
 * has closed it, so a descendant that keeps the pipe open also keeps the read loop going. With a
 * stop flag the loop polls in steps of 100 ms and escalates signals to the child's own process
 * group; without one it blocks in read. LastLines and CommandLine shape output and commands for
 * messages.
 */
#include "Utilities/process.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Text/text.h"

extern char** environ;

ProcessResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const StopFlag* stop, const OutputFn& onOutput) {
    ProcessResult r;
    if (argv.empty()) {
        r.error = Error("no program given");
        return r;
    }
    std::vector<char*> args;
    // The const_cast only fits the spawn call's signature; the pointers stay valid only while argv
    // lives.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::vector<std::string> envStrings;
    // An inherited entry is dropped when its name matches a key of env; the match includes the
    // '=', so a key "PATH" drops "PATH=/bin" but not "PATHEXT=x".
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& kv : env)
            if (entry.compare(0, kv.first.size() + 1, kv.first + "=") == 0) replaced = true;
        if (!replaced) envStrings.push_back(entry);
    }
    // The given pairs are appended after the inherited ones, e.g. {"TEXMFOUTPUT", "/t"} yields
    // "TEXMFOUTPUT=/t".
    for (const auto& kv : env) envStrings.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    // These pointers point into envStrings, which must not grow from here on.
    for (std::string& s : envStrings) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both ends out of any other program this process starts; the dup2 actions
    // give the child copies without the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.error = Error(SystemError(errno));
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one pipe, so output arrives interleaved in the order it was written.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The program ignores SIGXFSZ to report a file-size limit itself; the
    // child gets the default back, so a tool that does not check its writes
    // ends with a signal instead of leaving a short file behind.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    // A run that may be stopped gets a group of its own, so that stopping it
    // also ends what it started.
    if (stop) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child the leader of a new group whose id is its pid, which is why
        // kill(-pid, ...) reaches it and everything it starts.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must close here; otherwise read would never see end of
    // file.
    close(fds[1]);
    // posix_spawnp returns its error number rather than setting errno.
    if (rc != 0) {
        close(fds[0]);
        r.error = Error(SystemError(rc));
        return r;
    }
    char buf[8192];
    int stopSignal = 0;  // the signal sent last to the group
    int waited = 0;      // tenths of a second since then
    for (;;) {
        if (stop) {
            // SIGTERM is sent once, the first time the flag is seen raised.
            if (stop->load() && stopSignal == 0) {
                r.stopped = true;
                stopSignal = SIGTERM;
                kill(-pid, SIGTERM);
                // A stopped member (SIGSTOP, SIGTTOU) would otherwise keep
                // the signal pending until the SIGKILL.
                kill(-pid, SIGCONT);
            } else if (stopSignal == SIGTERM && ++waited > 10) {
                // waited counts passes through the loop after SIGTERM, each waiting at most 100 ms
                // in poll, so the eleventh pass sends SIGKILL.
                stopSignal = SIGKILL;
                kill(-pid, SIGKILL);
            }
            pollfd p = {fds[0], POLLIN, 0};
            // The 100 ms limit brings the loop back to the flag; a timeout or an interrupted poll
            // goes around again, anything else falls through to read.
            const int ready = poll(&p, 1, 100);
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        }
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            r.output.append(buf, static_cast<size_t>(n));
            if (onOutput) onOutput(std::string_view(buf, static_cast<size_t>(n)));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // n == 0 is end of file, when every write end is closed; any other read error also
            // ends the loop.
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    // Retried on EINTR so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        r.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.exitStatus = 128 + WTERMSIG(status);
    return r;
}

std::string LastLines(const std::string& text, int count) {
    // Trailing line ends are dropped first, so a text ending in "\n" does not count an empty last
    // line.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    size_t begin = end;
    // Each step moves begin back to the previous line feed; for "a\nb\nc\n" and count 2, end is 5,
    // begin goes to 3 and then 1, and the result is "b\nc".
    for (int k = 0; k < count && begin > 0; ++k) {
        size_t nl = text.rfind('\n', begin - 1);
        begin = nl == std::string::npos ? 0 : nl;
    }
    // begin rests on a line feed unless it reached the start, so that byte is skipped; count 0
    // gives an empty string.
    if (begin < end && text[begin] == '\n') ++begin;
    return text.substr(begin, end - begin);
}

std::string CommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        // An empty argument, or one with a blank, quote, backslash, dollar or backquote, is
        // wrapped in double quotes: {"pdflatex", "my song.tex"} gives pdflatex "my song.tex".
        bool plain = !a.empty() && a.find_first_of(" \t\"'\\$`") == std::string::npos;
        line += plain ? a : "\"" + a + "\"";
    }
    return line;
}

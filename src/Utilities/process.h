#pragma once
// Runs an external program (wget, pdflatex) found on PATH, with an argument
// vector (never through a shell), and waits for it.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Text/error.h"

struct ProcessResult {
    Error error;           // set when the program could not be started
    int exitStatus = -1;   // exit code; 128 + signal when it was killed
    std::string output;    // standard output and standard error, interleaved
    bool stopped = false;  // ended because `stop` was raised
    bool started() const { return !error; }
};

// Raised by another thread to ask a long run to end early.
using StopFlag = std::atomic<bool>;

// Receives the program's output as it comes, a piece at a time.
using OutputFn = std::function<void(std::string_view)>;

// `env` adds or replaces variables in the child's environment only. When
// `stop` is given, the program runs in a process group of its own, and
// raising `stop` ends that group (SIGTERM, then SIGKILL after a second).
// `onOutput`, when given, sees each piece of output as it is read.
ProcessResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const StopFlag* stop = nullptr, const OutputFn& onOutput = nullptr);

// The last `count` lines of a text.
std::string LastLines(const std::string& text, int count);

// The command as a user would type it, for messages.
std::string CommandLine(const std::vector<std::string>& argv);

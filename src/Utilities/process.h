#pragma once
// Runs an external program (wget, pdflatex) found on PATH, with an argument
// vector (never through a shell), and waits for it.
#include <string>
#include <utility>
#include <vector>
#include "Text/error.h"

struct ProcessResult {
    Error error;          // set when the program could not be started
    int exitStatus = -1;  // exit code; 128 + signal when it was killed
    std::string output;   // standard output and standard error, interleaved
    bool started() const { return !error; }
};

// `env` adds or replaces variables in the child's environment only.
ProcessResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env = {});

// The last `count` lines of a text.
std::string LastLines(const std::string& text, int count);

// The command as a user would type it, for messages.
std::string CommandLine(const std::vector<std::string>& argv);

#pragma once
// What went wrong, for every part of the program that has no window: a
// message for the user (UTF-8), the file it concerns where there is one, and,
// for a fault in a file, the 1-based line it was found on. No message means
// no error.
#include <string>
#include <utility>

struct Error {
    std::string message;
    std::string file;  // empty when no file applies
    int line = 0;      // 0 when no line applies

    Error() = default;
    explicit Error(std::string why, int at = 0) : message(std::move(why)), line(at) {}
    Error(std::string why, std::string in, int at = 0)
        : message(std::move(why)), file(std::move(in)), line(at) {}

    // True when something went wrong.
    explicit operator bool() const { return !message.empty(); }

    // Where it went wrong: "FILE, line N", "FILE", "line N", or empty.
    std::string Where() const {
        std::string where = file;
        if (line > 0) where += (where.empty() ? "line " : ", line ") + std::to_string(line);
        return where;
    }
    // The message and, after it, where: "MESSAGE (FILE, line N)".
    std::string Text() const {
        const std::string where = Where();
        return where.empty() ? message : message + " (" + where + ")";
    }
};

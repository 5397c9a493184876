#pragma once
// What went wrong, for every part of the program that has no window: a
// message for the user (UTF-8) and, for a fault in a file, the 1-based line
// it was found on. No message means no error.
#include <string>
#include <utility>

struct Error {
    std::string message;
    int line = 0;  // 0 when no line applies

    Error() = default;
    explicit Error(std::string why, int at = 0) : message(std::move(why)), line(at) {}

    // True when something went wrong.
    explicit operator bool() const { return !message.empty(); }
};

#pragma once
// The outcome of reading a project file as one comparable value, for the
// tables of the project tests: Ok, a format error (with its line) or a file
// that could not be read.
#include <string>
#include <vector>
#include "Books.h"
#include "Utilities/project.h"

enum class ProjectRead { Ok, FormatError, CannotRead };

inline ProjectRead Outcome(const Error& e, int* errorLine = nullptr) {
    if (errorLine) *errorLine = e.line;
    if (!e) return ProjectRead::Ok;
    return e.line > 0 ? ProjectRead::FormatError : ProjectRead::CannotRead;
}

inline ProjectRead ReadProjectBytes(const std::string& bytes, Songbook& book,
                                    int* errorLine = nullptr) {
    return Outcome(LoadProjectBytes(bytes, book), errorLine);
}

inline ProjectRead ReadProject(const std::string& path, Songbook& book, int* errorLine = nullptr) {
    return Outcome(LoadProject(path, book), errorLine);
}

inline ProjectRead ReadInto(const std::string& bytes, BookSettings& settings,
                            std::vector<Song>& songs, int* errorLine = nullptr) {
    return Outcome(LoadInto(bytes, settings, songs), errorLine);
}
inline ProjectRead ReadFileInto(const std::string& path, BookSettings& settings,
                                std::vector<Song>& songs, int* errorLine = nullptr) {
    return Outcome(LoadFileInto(path, settings, songs), errorLine);
}

// Saving as true or false, with the message in *message on failure.
inline bool Saved(const Error& e, std::string* message) {
    if (e && message) *message = e.message;
    return !e;
}
#ifndef CANTOREL_BOOK_OF
#define CANTOREL_BOOK_OF
inline Songbook BookOf(const BookSettings& settings, std::vector<Song> songs) {
    return Songbook{settings, std::move(songs)};
}
#endif
inline bool CheckProject(const Songbook& book, std::string* message) {
    return Saved(CheckSavable(book), message);
}
inline bool WriteProject(const std::string& path, const Songbook& book, std::string* message) {
    return Saved(SaveProject(path, book), message);
}

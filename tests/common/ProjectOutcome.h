#pragma once
// The outcome of reading a project file as one comparable value, for the
// tables of the project tests: Ok, a format error (with its line) or a file
// that could not be read.
#include "Utilities/project.h"

enum class ProjectRead { Ok, FormatError, CannotRead };

inline ProjectRead Outcome(const Error& e, int* errorLine = nullptr) {
    if (errorLine) *errorLine = e.line;
    if (!e) return ProjectRead::Ok;
    return e.line > 0 ? ProjectRead::FormatError : ProjectRead::CannotRead;
}

inline ProjectRead ReadProjectBytes(const std::string& bytes, SongbookOptions& opts,
                                    SongList& songs, int* errorLine = nullptr) {
    return Outcome(LoadProjectBytes(bytes, opts, songs), errorLine);
}

inline ProjectRead ReadProject(const wxString& path, SongbookOptions& opts, SongList& songs,
                               int* errorLine = nullptr) {
    return Outcome(LoadProject(path, opts, songs), errorLine);
}

// Saving as true or false, with the message in *message on failure.
inline bool Saved(const Error& e, wxString* message) {
    if (e && message) *message = wxString::FromUTF8(e.message.c_str());
    return !e;
}
inline bool CheckProject(const SongbookOptions& opts, const SongList& songs, wxString* message) {
    return Saved(CheckSavable(opts, songs), message);
}
inline bool WriteProject(const wxString& path, const SongbookOptions& opts, const SongList& songs,
                         wxString* message) {
    return Saved(SaveProject(path, opts, songs), message);
}

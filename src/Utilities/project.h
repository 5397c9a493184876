#pragma once
// The project file (.ctp): songbook options and every song with its options,
// as keyed lines between fixed markers. GUI-free: the window's "Save" and
// "Open" and the headless build call these.
#include <string>
#include <wx/string.h>
#include "Settings/Song.h"
#include "Settings/SongbookOptions.h"

enum class ProjectRead {
    Ok,           // read to its end, or to "PROJECT_END"
    FormatError,  // stopped at a line that breaks the layout (see *errorLine)
    CannotRead,   // the file could not be opened or read; nothing changed
};

// Reads a project file into `opts` and `songs` with the rules of the
// format: a first line other than "PROJECT_BEGIN" changes nothing; after it
// `songs` is emptied and refilled song by song, and the options are stored as
// they are read, so what came before a format error stays. The bytes are
// UTF-8, or Windows-1252 when they are not valid UTF-8. *errorLine gets the
// 1-based number of the offending line on a format error.
ProjectRead ReadProject(const wxString& path, SongbookOptions& opts, SongList& songs,
                        int* errorLine = nullptr);
ProjectRead ReadProjectBytes(const std::string& bytes, SongbookOptions& opts, SongList& songs,
                             int* errorLine = nullptr);

// Checks that the project can be written so that it reads back: no one-line
// value holds a line break, and no song text has a line that is exactly
// "SONG_END". Returns true when it can; otherwise false with a message that
// names the song and the field.
bool CheckProject(const SongbookOptions& opts, const SongList& songs, wxString* message);

// The file's bytes (UTF-8, LF line ends; line ends inside a song text become
// LF).
std::string ProjectBytes(const SongbookOptions& opts, const SongList& songs);

// Checks, then writes through a temporary file in the same folder that is
// flushed and renamed over `path`. On failure returns false with a message,
// and a file already at `path` stays as it was.
bool WriteProject(const wxString& path, const SongbookOptions& opts, const SongList& songs,
                  wxString* message);

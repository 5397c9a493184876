#pragma once
// The project file (.ctp): the songbook's settings and every song with its own,
// as keyed lines between fixed markers. GUI-free: the window's "Save" and
// "Open" and the headless build call these.
#include <string>
#include <string_view>
#include "Settings/Songbook.h"
#include "Text/error.h"

// One keyed line of an options block (see project.cpp).
template <typename Record>
struct ProjectKey;

// Reads a project file line by line, once, front to back: first the songbook
// options, then one song at a time, so that a caller can hold one song or
// all of them. The bytes are UTF-8, or Windows-1252 when they are not valid
// UTF-8; they must stay alive and unchanged while the reader is used.
class ProjectReader {
public:
    explicit ProjectReader(std::string_view bytes);

    // The first line and the songbook settings block. Each value is stored
    // into `settings` as soon as it is read, so what came before a format
    // error stays. False on a format error (see error()).
    bool ReadSettings(BookSettings& settings);
    // Whether the first line was "PROJECT_BEGIN": only then may a reader of
    // the whole file drop the songs it held.
    bool Started() const { return started_; }
    // The next song into `song`; false at "PROJECT_END", at the end of the
    // file, and on a format error (see error()). A song is given only once
    // its whole record has been read.
    bool NextSong(Song& song);

    // "Format error" and the 1-based line that breaks the layout (one past
    // the last line when the file ends too early); no message while the file
    // reads well.
    const Error& error() const { return error_; }

private:
    bool Next(std::string_view* line);
    bool Expect(const char* key, std::string_view* line);
    // The keyed lines of an options block, in the table's order, then
    // "OPTIONS_END".
    template <typename Record, size_t N>
    bool ReadKeys(const ProjectKey<Record> (&keys)[N], Record& record);
    std::string Value(std::string_view line, const char* key) const;
    // A format error at `line`; `detail` says what is wrong there.
    bool Fail(int line, const std::string& detail = std::string());

    std::string_view bytes_;
    bool utf8_;
    size_t pos_ = 0;  // where the next line starts
    int count_ = 0;   // lines read so far
    bool started_ = false, optionsRead_ = false, done_ = false;
    Error error_;
};

// A whole project file into `book` with the rules of the format: a first
// line other than "PROJECT_BEGIN" changes nothing; after it the songs are
// emptied and refilled song by song, so what came before a format error
// stays. A file that cannot be read changes nothing and gives the reason with
// line 0; a format error gives its line. LoadProject names the file.
Error LoadProject(const std::string& path, Songbook& book);
Error LoadProjectBytes(std::string_view bytes, Songbook& book);

// Whether the project can be written so that it reads back: no one-line
// value holds a line break, and no song text has a line that is exactly
// "SONG_END". Otherwise the message names the song and the field.
Error CheckSavable(const Songbook& book);

// The file's bytes (UTF-8, LF line ends; line ends inside a song text become
// LF).
std::string ProjectBytes(const Songbook& book);

// The note names "letters", "solfege" or "german" (any case), as the
// project line "NOTES:" and `--note-names` spell them; false for any other.
bool ParseNoteNames(std::string_view text, NoteNames* names);
// The word of note names in a project file: "letters", "solfege"...
const char* NoteNamesWord(NoteNames n);
// "key" or "degree", in any case.
bool ParseSpelling(std::string_view text, Spelling* spelling);
// "sounding" (true) or "played" (false), in any case.
bool ParseCapoChords(std::string_view text, bool* sounding);
// The word of a "Print chords in" choice ("letters", "numbers"...; "written"
// for the names as written), and the choice a word names, in any case.
const char* PrintNotesWord(PrintNotes p);
bool ParsePrintNotes(std::string_view text, PrintNotes* p);

// Checks, then writes through a temporary file in the same folder that is
// flushed and renamed over `path`. On failure a file already at `path` stays
// as it was.
Error SaveProject(const std::string& path, const Songbook& book);

#pragma once
// ChordPro files in and out. A ChordPro song ("{title: ...}", "[Am]lyrics")
// becomes a song of the list whose text is a chord sheet (each chord on a
// chord line over the lyric line), and a song of the list becomes a ChordPro
// file whose chords stand before the words the song file pairs them with.
// GUI-free: `cantorel-cli import` and `cantorel-cli export` call these.
#include <string>
#include <vector>
#include "Settings/Songbook.h"
#include "Text/error.h"

// A message about one line of an imported file (1-based line number).
struct SheetNote {
    int line = 0;
    std::string text;  // UTF-8
};

struct ImportedSongs {
    std::vector<Song> songs;
    std::vector<SheetNote> notes;  // skipped directives, unknown chords, moved chords
    Error refusal;                 // a song cannot be kept in a project file: why, and where
};

// Whether `name` is one chord for the chord-sheet scanner, as a whole (with
// extended chord names or not).
bool IsSheetChord(const std::string& name, bool extended = false);

// Whether a text is ChordPro: a line starts with a "{directive}", or a line
// holds a chord in brackets. Anything else is a chords-over-lyrics sheet.
bool IsChordPro(const std::wstring& text, bool extended = false);

// The songs of one file's text (already decoded). A ChordPro text may hold
// several songs ("{new_song}"); a chords-over-lyrics sheet is one song, its
// text taken as it is. A song without a title is called `fallbackTitle`.
// Chords in brackets are read with extended chord names or not. With
// `layout` (the book lays its sheets out as written) a chord goes over the
// column that an editor shows its character at (a tab to the next multiple
// of 8, a wide character two columns), inside a word where it stood there.
ImportedSongs ImportSongText(const std::wstring& text, const std::string& fallbackTitle,
                             bool extended = false, bool layout = false);

// The ChordPro file of one song (UTF-8): "{title}", "{artist}", "{key}" and
// "{copyright}" from the header fields, then every line of the sheet with
// the chords as the song file shows them (transposed by the song's effective
// transposition, and the key with them), each "[chord]" right before the
// word it is written with; with the book's layout as written, right before
// the character it stands on, inside a word too.
std::string ExportChordPro(const Song& song, const BookSettings& book);

// The ChordPro file name of a song: its song file name with ".cho".
std::string ChordProFileName(const std::string& songFileName);

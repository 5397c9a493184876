#pragma once
// One song of the list into one LaTeX song file: the scratch file
// "input.txt", the song header, the effective options, the translation and,
// with chord figures, the escaping of every "#".
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#include "Settings/Songbook.h"
#include "Text/error.h"
#include "chords/chordname.h"
#include "chords/latexwriter.h"

// The semitones a song's chords move: its transposition, and its capo when
// the book prints the chords as sounding.
int MovedBy(const EffectiveOptions& opt);

// The semitones from a song's key (its heading's, else its sheet's first
// chord, read in the notation) to the key `to` names, from -5 to 6; 0 when
// either is no key.
int SemitonesToKey(const std::string& key, std::string_view sheet, chordname::Notation n,
                   const std::string& to);

// What a song (as BookSong gives it) is written with: ResolveOptions, and
// the transposition to the book's --to-key when it has one.
EffectiveOptions SongOptions(const Song& song, const BookSettings& book);

// The song as the book prints it: the heading lines of its sheet (front
// matter, "Key: D", "Capo 2"...) fill its empty heading fields and capo and
// are no lines of its body; note names "auto" become those its sheet uses.
Song BookSong(const Song& song, const BookSettings& book);

// The note names of the chord code (the letters for auto).
chordname::Notation ChordNotation(NoteNames n);
// The note names a sheet's chords are read in: auto finds them from its
// chord lines.
chordname::Notation SheetNotation(NoteNames n, std::string_view sheet);

// Writes `text` plus a line feed to "input.txt" (a copy that nothing reads
// back) and translates the same text into the song file `path`, with chord
// figures "#"-escaped. With chord figures on, *warning tells when the chord
// dictionary gives no fingerings (see DictionaryWarning); the song is
// written all the same. The trace files go to the working directory, the
// progress traces to `progress` (none when null). *leftOut (when given) gets
// the messages about the lines of the sheet that the song file leaves out
// (lines without chords while text lines are off, lines of chords only
// while chord lines are off, a count each; lines that extended chord names
// would read as chord lines while they are off, at most three named), the
// song called `songName`.
Error WriteSong(std::string text, const std::string& header, const EffectiveOptions& opt,
                const std::string& path, std::string* warning = nullptr, FILE* progress = nullptr,
                std::vector<std::string>* leftOut = nullptr,
                const std::string& songName = std::string());
// WriteSong for a sheet read from a file, named by `sheetName`: `first` is
// what was read of `sheet` already, the rest is read before anything is
// written.
Error WriteSongFrom(const std::string& first, std::FILE* sheet, const std::string& sheetName,
                    const std::string& header, const EffectiveOptions& opt, const std::string& path,
                    std::string* warning = nullptr, std::vector<std::string>* leftOut = nullptr,
                    FILE* progress = nullptr);

// The key of a song transposed by `tr` semitones: a key that is a chord
// name ("G", "F#m", "Bb"), or starts with one before a blank ("Eb major"),
// moves with the chords (named as the key it lands in names itself when
// spelled in the key); any other key, and an empty one, stays as typed.
std::string TransposedKey(const std::string& key, int tr, bool extended,
                          Spelling spelling = Spelling::Degree);

// The whole preparation for a song of the list (the header's key
// transposed with the chords).
// *leftOut (when given) gets the messages about the lines of the sheet that
// the song file leaves out (see WriteSong), the song named by its title.
Error ProcessSong(const Song& song, const BookSettings& book, const std::string& path,
                  std::string* warning = nullptr, std::vector<std::string>* leftOut = nullptr);

// The song file of ProcessSong at `path`, and nothing else: no scratch file,
// no trace files (the window's preview, on a thread of its own).
Error PreviewSongFile(const Song& song, const BookSettings& book, const std::string& path,
                      std::vector<std::string>* leftOut = nullptr);

// Chord figures take their fingerings from "chords.txt" in the working
// directory, or from the installed dictionary when the folder has none
// (ChordDictionaryPath). Empty when the folder's file holds something; one
// line saying that the installed one is used; otherwise a warning that says
// the dictionary is missing, empty or unreadable and that the diagrams stay
// empty.
std::string DictionaryWarning();

// The "#" rewrite alone: every line end becomes a line feed, the text ends
// with one, and every "#" becomes "\#".
std::string EscapeHashes(const std::string& bytes);

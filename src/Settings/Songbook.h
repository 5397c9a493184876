#pragma once
// The songbook as a plain value: the settings of the whole book and its
// songs, in the order of the main window's list. The window owns one and
// hands it, or a copy, to the project file, the build, the preview, import
// and export; `cantorel-cli` reads and builds the same value. Text is UTF-8
// throughout.
#include <optional>
#include <string>
#include <vector>
#include "Settings/Diagrams.h"

// Paper of the printed book; Letter is the package's own default.
enum class Paper { Letter, A4, A5 };

// The note names the chord sheets write: "C D E" (the letters), "Do Re Mi"
// (solfège), "C D E H" (German: "H" is B, "B" is B flat), or found for
// each song from its chord lines (auto).
enum class NoteNames { Letters, Solfege, German, Auto };

// How a transposed chord is named: by degree (the moved note of the same
// letter distance, one alteration at most) or as the key the song lands in
// names it.
enum class Spelling { Degree, Key };

// The note names the book prints its chords in: as each sheet wrote them,
// or converted into the letters, solfège, German, or the degrees of the
// song's key (Nashville numbers: "1 4 5 6m").
enum class PrintNotes { AsWritten, Letters, Solfege, German, Numbers };

// The settings of the whole book. The four song switches (text lines, chord
// lines, chord figures, transposition) apply to every song that does not
// set its own; the others apply to the whole book only. `name` is the
// master document's file name.
// A default-constructed value is blank (switches off, no name), for readers
// that fill every value; a songbook that the user starts afresh begins with
// FreshBookSettings().
struct BookSettings {
    bool textLines = false;   // lone text lines too (project key "ONLYW:")
    bool chordLines = false;  // lone chord lines too ("ONLYC:")
    bool figures = false;     // chord figures ("CH:")
    int transposition = 0;    // semitones ("TRANSP:")
    std::string name;         // the master document ("NAME:")
    bool extended = false;    // extended chord names ("EXT:")
    bool index = false;       // the index pages ("INDEX:")
    Paper paper = Paper::Letter;
    NoteNames notes = NoteNames::Letters;
    // Layout as written: columns as an editor shows them, chords inside
    // words, verses, labels, marks and tablature ("LAYOUT:").
    bool layout = false;
    Diagrams diagrams = Diagrams::FirstFit;         // how figures are drawn ("FIG:")
    Spelling spelling = Spelling::Degree;           // transposed names ("SPELL:")
    PrintNotes printNotes = PrintNotes::AsWritten;  // printed names ("PRINTNOTES:")
    // Chords of a song with a capo: as played (the shapes written, the capo
    // in the heading) or as sounding ("CAPOCHORDS:sounding": moved up by
    // the capo, no capo printed).
    bool capoSounding = false;
    // The key every song is printed in (the command line's --to-key; empty:
    // none). No project line keeps it.
    std::string toKey;

    bool operator==(const BookSettings& o) const;
    bool operator!=(const BookSettings& o) const { return !(*this == o); }
};

// The values of a songbook started afresh (the window at start, a project
// that `cantorel-cli import` creates): every line printed as written (lone
// text and chord lines on, extended chord names, layout as written), note
// names found for each song, transposed chords spelled in the key; chord
// figures and the index off, no transposition, the master document
// "songbook.tex", Letter paper.
BookSettings FreshBookSettings();

// The six texts of a song's LaTeX heading, as typed.
struct SongHeader {
    std::string title, key, copyright, authors, scriptures, licensing;

    bool operator==(const SongHeader& o) const;
    bool operator!=(const SongHeader& o) const { return !(*this == o); }
};

// One song: its list entry (title and author, which also name its song
// file), its chord sheet, its heading and its own switches. A switch
// without a value follows the songbook.
struct Song {
    std::string title, author, sheet;
    SongHeader header;
    std::optional<bool> textLines, chordLines, figures;
    std::optional<int> transposition;
    // The fret of the capo ("CAPO:", after the song's TRANSP); none when
    // the sheet's own capo line (if any) says it.
    std::optional<int> capo;
    // The note names of this song's sheet ("NOTES:", after the capo); none
    // when it follows the songbook.
    std::optional<NoteNames> notes;
    // The note names this song's chords print in ("PRINTNOTES:", after its
    // note names); none when it follows the songbook.
    std::optional<PrintNotes> printNotes;

    bool operator==(const Song& o) const;
    bool operator!=(const Song& o) const { return !(*this == o); }
};

struct Songbook {
    BookSettings settings;
    std::vector<Song> songs;

    bool operator==(const Songbook& o) const { return settings == o.settings && songs == o.songs; }
    bool operator!=(const Songbook& o) const { return !(*this == o); }
};

// What a song is written with: its own switches where it has them, the
// songbook's otherwise, and the settings of the whole book.
struct EffectiveOptions {
    bool textLines = false;
    bool chordLines = false;
    bool figures = false;
    int transposition = 0;
    bool extended = false;
    NoteNames notes = NoteNames::Letters;
    bool layout = false;
    Diagrams diagrams = Diagrams::FirstFit;
    Spelling spelling = Spelling::Degree;
    PrintNotes printNotes = PrintNotes::AsWritten;
    bool capoSounding = false;
    int capo = 0;     // the song's capo, 0 for none
    std::string key;  // the song's key as its heading gives it
};

EffectiveOptions ResolveOptions(const Song& song, const BookSettings& book);

#pragma once
// One translation of a chord sheet into a LaTeX song file, as a value: it
// owns the records of the sheet, the transposition cache, the song's chords
// and the chord dictionary, and writes its traces through a sink. Two
// translations share nothing and may run at once on two threads.
//
// The song is written in one pass while the sheet is scanned: when a line is
// complete its chords are transposed and fingered, and the paragraph of the
// line before it is written, since pairing needs only a line and the one
// after it.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Text/error.h"
#include "Text/text.h"
#include "chords/arena.h"
#include "chords/charclass.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/scanner.h"
#include "chords/trace.h"
#include "chords/transposition.h"

struct TranslationOptions {
    bool figures = false;     // chord figures
    bool textLines = false;   // also lone text lines
    bool chordLines = false;  // also lone chord lines
    int transposition = 0;    // in semitones (any sign)
    // The song file written as the "#" rewrite leaves it: every "#" as
    // "\#", every line end a line feed, a line feed at the end.
    bool escape_hashes = false;
    // Extended chord names: chords read by their rule ("C6", "Am7b5", "N.C.").
    bool extended = false;
    // The note names of the sheet's chords; other than the letters, they
    // are read by the rule of extended chord names whatever `extended`.
    chordname::Notation notation = chordname::Notation::Letters;
    // Transposed chords named in the key the song lands in, the song's key
    // being `key` (the heading's) or, when that names no root, its first
    // chord.
    bool spell_in_key = false;
    std::string key;
    // The note names the chords are printed in; with chord figures the
    // diagrams' labels keep the letters.
    PrintNotes print_notes = PrintNotes::AsWritten;
    // Layout as written (chords/layout.h).
    bool layout = false;
    // The number of the sheet's first line, in the token trace.
    int first_line = 1;
    // The sheet's name in the progress traces.
    std::string sheet_name = "(stdin)";
    // With chord figures: the text of the chord dictionary, or null when it
    // could not be read (the diagrams are then empty).
    const std::string* dictionary = nullptr;
    // With chord figures: how the diagrams are drawn.
    Diagrams diagrams = Diagrams::FirstFit;
};

class Translation {
public:
    // Traces go to `traces` (none when null), which must outlive the
    // translation.
    explicit Translation(TraceSink* traces = nullptr);
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    // Translates `sheet` into the song file `songPath` with the song header
    // `header` ("{title}{key}..."). The file is created when the sheet's
    // first line is complete: a sheet without lines makes no file and
    // succeeds. Fails when the song file cannot be created or written. The
    // sheet must outlive the records (lines()).
    Error translate(const SheetText& sheet, const std::string& songPath, const std::string& header,
                    const TranslationOptions& opt);
    // Scans `text` (with extended chord names or not, in the notation) and
    // transposes the chords of its chord lines by tr semitones, leaving the
    // lines, with their tokens, in lines() and their chords' names in
    // names().
    void translate_lines(std::string_view text, int tr, bool extended = false, int firstLine = 1,
                         chordname::Notation notation = chordname::Notation::Letters);

    // The scanned lines of the last translation (their tokens are kept
    // only by translate_lines).
    struct line* lines() const {
        return scanner_.lines;
    }
    // Whether the last translation's sheet had a line.
    bool had_lines() const { return had_lines_; }
    // The number after the last line scanned.
    int next_line() const { return scanner_.line_no; }
    // The chords' transposed names, or null when they are as scanned.
    const Transposition* names() const { return transposed_ ? &transposition_ : nullptr; }
    const SongChords& song_chords() const { return chords_; }
    // With layout as written: the lines of lyrics and of chords only that
    // the last song file leaves out (text lines, chord lines off).
    std::pair<int, int> layout_left_out() const { return layout_out_; }
    Scanner& scanner() { return scanner_; }
    Transposition& transposition() { return transposition_; }
    Dictionary& dictionary() { return dictionary_; }
    Arena& arena() { return arena_; }

    // Releases the records of the last translation.
    void reset();

private:
    class Song;
    friend class Song;
    enum Section { Head, Lines, Transposed, Figures, Paragraphs, kSections };
    std::string* progress(Section s) { return progress_ ? &sections_[s] : nullptr; }
    void flush_progress(bool all);

    TraceSink* traces_;
    Arena arena_;
    Scanner scanner_{arena_};
    Transposition transposition_{arena_};
    SongChords chords_{arena_};
    Dictionary dictionary_;
    bool transposed_ = false;
    bool had_lines_ = false;
    std::pair<int, int> layout_out_{0, 0};
    FILE* progress_ = nullptr;
    std::string sections_[kSections];
};

// ---- The translation's entry points by their own names ----

// Translates the chord sheet `songFile` (standard input when null) into the
// song file `auttitle`, with the trace files in the working directory and
// the chord dictionary (ChordDictionaryPath) for chord figures. Returns 0 on success (also
// when the sheet has no lines and no file is written), non-zero when the
// sheet cannot be read or the song file cannot be created or written; the
// reason then goes to *why.
int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int textLines,
            int chordLines, int tr, Error* why = nullptr);
// traduci with the song file written as the chord-figure "#" rewrite
// leaves it.
int traduci_escaped(const char* songFile, const char* auttitle, const char* options, int ch,
                    int textLines, int chordLines, int tr, Error* why = nullptr);

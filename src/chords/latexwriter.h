#pragma once
// The LaTeX writer: everything the program writes as LaTeX. A song's
// paragraphs ("\Ch" chords over their words, or chord diagrams in figure
// mode), its heading, the master document that includes the songs, and the
// index pages. What the files are called and where they go is the build's
// business (Utilities/).
#include <string>
#include <string_view>
#include <vector>
#include "Settings/Songbook.h"
#include "Text/text.h"
#include "chords/arena.h"
#include "chords/fingerpos.h"
#include "chords/paragraph.h"

// A lyric text as LaTeX prints it: every special character escaped, "#" as
// "\#" in plain mode and bare in figure mode.
std::string latex_lyric(std::string_view text, bool figure);

// What figure mode draws a chord with: the song's chords and their
// fingerings, and the "intervals.txt" trace (null: none).
struct FigureSource {
    const SongChords* chords = nullptr;
    BufferedWriter* intervals = nullptr;
    chordname::Notation notation = chordname::Notation::Letters;
};

// Writes a paragraph as LaTeX to `out`: "\Ch" chords in plain mode (ch 0),
// chord diagrams in figure mode (ch 1). In figure mode a diagram stands
// before the whole run of characters between two blanks that holds its
// word ("Rock_n_Roll", "$5", "(Hello"), and the control spaces after it
// follow that run, so a word is never cut. finish() ends the paragraph.
class LatexParagraph : public ParagraphSink {
public:
    LatexParagraph(BufferedWriter& out, int ch, const FigureSource& figures = {})
        : out_(out), figure_(ch == 1), figures_(figures) {}

    void text(std::string_view s) override;
    void chord_alone(std::string_view chord) override;
    void word(std::string_view chord, std::string_view word, std::string_view tail) override;
    void finish() { end_run(); }

    // Layout as written: a chord with the marks glued to it ("D(x2)"), or
    // marks alone, in the order written; `mark` for a mark of a chord line.
    struct Piece {
        std::string_view text;
        bool mark;
    };
    // One part of a word that a chord stands on. A part followed by more of
    // the same word (not `last`) is "\Chr", the package's chord with a rule
    // across the gap when the chord is wider; the word's last part is "\Ch".
    // In figure mode the chord is drawn before its part (its marks after the
    // diagram), with the blank and the control spaces of the figure form
    // only where the word begins and ends.
    void chord_part(const std::vector<Piece>& chord, std::string_view part, bool atStart,
                    bool last);
    // The same with no word under it.
    void chord_alone(const std::vector<Piece>& chord);
    // A lyric text as LaTeX prints it.
    void lyric(std::string_view s);

private:
    void put_mark(std::string_view mark);
    void put_pieces(const std::vector<Piece>& chord);
    // The chord of pieces that figure mode draws, or null for marks alone.
    const Piece* drawn(const std::vector<Piece>& chord) const;
    void figure(std::string_view chord);
    // The diagram of the piece `d` of `chord`, then each other piece (its
    // marks) as a chord over nothing.
    void figure_with_marks(const std::vector<Piece>& chord, const Piece& d);
    void put_chord(std::string_view chord);
    // Figure mode: lyric text of the run that holds no blank.
    void run_text(std::string_view s);
    // Figure mode: the run ends (a blank, a lone chord, the paragraph's end).
    void end_run();
    // Figure mode: the text of the run written so far, when no diagram
    // opened it.
    void flush_head();

    BufferedWriter& out_;
    bool figure_;
    FigureSource figures_;
    std::string head_;      // LaTeX of the run before its diagram
    long runChars_ = 0;     // characters of the run
    bool figured_ = false;  // a diagram stands before the run
};

// Writes one paragraph and the blank line after it.
template <class Line>
void write_paragraph(BufferedWriter& out, const Line* chordLine, const Line* wordLine, int ch,
                     const FigureSource& figures, const Transposition* names) {
    LatexParagraph latex(out, ch, figures);
    walk_paragraph(chordLine, wordLine, latex, names);
    latex.finish();
    out.lit("\n\n");
}

// What opens a song, before its heading, and what closes it:
// "\begin{song}", and a line end with "\end{song}".
extern const char* const kSongBegin;
extern const char* const kSongEnd;

// One header field as LaTeX prints it: every character as typed, where old
// projects' "\&", "\%", "\$", "\#", "\_", "\{" and "\}" stand for the
// character alone. "#" stays bare in figure mode (the "#" rewrite escapes
// it).
std::string HeaderField(const std::string& text, bool figure);
// The text that HeaderField prints, before it is written as LaTeX.
std::string TypedHeaderText(const std::string& text);

// The key field: as HeaderField writes it, with every character of more
// than one byte in braces, which the songbook package's key reading needs.
std::string KeyField(const std::string& text, bool figure);

// "{title}{key}{copyright}{authors}{scriptures}{licensing}" in UTF-8, each
// field as HeaderField writes it.
std::string HeaderLine(const SongHeader& header, bool figure = false);

// The program that sets a master document.
enum class Engine { Pdflatex, Lualatex };

// The scripts besides Latin that a pdflatex master document sets up: Cyrillic
// in the T2A encoding, Greek in LGR, each run of their letters in a font of
// that encoding.
struct Scripts {
    bool cyrillic = false;
    bool greek = false;
};

// The lines of a lualatex master document after the songbook package and
// its paper lines: fontspec; Latin Modern (the look of pdflatex's books)
// with a chain of Noto fonts behind it for every other script, shaped by
// HarfBuzz; runs of right-to-left letters set right to left (a line that
// begins with them from the right margin, its brackets turned as such text
// shows them); the T1 groups of the song files
// taken in Unicode fonts; copied text of Arabic as its letters.
extern const char* const kLualatexSetup;

// The pieces of the master document. On A4 and A5 the songbook package
// gets the paper's option, and the page takes the paper's size; Letter
// leaves both to the package and the engine as they are. For lualatex the
// head also sets up the fonts of every script (kLualatexSetup); for pdflatex
// the encodings of the `scripts` the book uses.
std::string MasterHead(bool figures, Paper paper = Paper::Letter, Engine engine = Engine::Pdflatex,
                       Scripts scripts = {});
std::string MasterInclude(const std::string& songFile);
extern const char* const kMasterTail;

// One song as its heading prints it.
struct IndexEntry {
    std::string title;   // the header title as typed (UTF-8)
    std::string author;  // the header authors as typed (UTF-8)
    int number = 0;      // the number its heading prints
};

// The key that orders index entries: the text with case and accents
// ignored (Unicode case folding, marks stripped) and blanks at either end
// dropped. Equal keys are ordered by the text itself.
std::string CollationKey(const std::string& text);

// Whether `a` comes before `b` in the index: by CollationKey, then by the
// text itself.
bool CollatesBefore(const std::string& a, const std::string& b);

// The LaTeX of the index pages, from a new page: the titles in collation
// order, each with its author, leaders and its number; then the authors in
// collation order, each with their titles. Empty for a book without songs.
std::string IndexPages(const std::vector<IndexEntry>& entries);

// The frame of a sheet laid out as written, around what LatexParagraph
// writes: verses as paragraphs (a line end within a verse, a small gap
// between verses), section labels in the package's tag font (beside the
// chords of a labelled chord line), tablature in a fixed-pitch font with its
// columns and dashes as typed.
namespace latex {
inline constexpr char kFirstVerse[] = "\\noindent ";
inline constexpr char kNextVerse[] = "\\medskip\\noindent ";
inline constexpr char kLineEnd[] = "\\\\\n";
inline constexpr char kLabelOpen[] = "{\\SBChorusTagFont ";
inline constexpr char kLabelInChords[] = "\\strut\\raise\\SBChordRaise\\hbox";
inline constexpr char kFirstTab[] = "{\\ttfamily\\noindent ";
inline constexpr char kNextTab[] = "\\medskip{\\ttfamily\\noindent ";
inline constexpr char kTabBlank[] = "\\ ";
inline constexpr char kTabDash[] = "-{}";  // no dash ligature
}  // namespace latex

namespace layout {
// A song header ("{title}{key}{copyright}...") in a layout-as-written song:
// what goes before "\begin{song}" and after "\end{song}" so that an empty key
// or copyright prints nothing (both empty when neither is).
void header_frame(const std::string& header, std::string* before, std::string* after);
}  // namespace layout

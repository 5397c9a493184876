#pragma once
// Sheets laid out as written (a songbook switch): columns as an editor shows
// them (a tab to the next multiple of 8, a wide East Asian character two
// columns, a combining mark none), chords that stand inside a word set on
// their letter, verses as paragraphs, section labels as tags, labelled chord
// lines, marks among the chords ("|", "/", "x2"...), lines of punctuation as
// text, and tablature as it stands in a typewriter block.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Text/text.h"
#include "chords/latexwriter.h"
#include "chords/transposition.h"

namespace layout {

// One character of a line: its bytes and the columns it takes.
struct Cell {
    unsigned off;         // byte offset in the line
    int col;              // first column (1-based)
    unsigned char len;    // bytes (1 to 4)
    unsigned char width;  // 0 (a combining mark), 1, 2 (wide), up to 8 (a tab)
    bool blank;
    bool word;  // a word character (letter, digit, apostrophe)
};

// Room for records that are written before they are read: growing it
// leaves the new records as they are (no zeroing), so a line's cells cost
// only their own writing.
template <class T>
struct Uninitialized : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = Uninitialized<U>;
    };
    Uninitialized() = default;
    template <class U>
    Uninitialized(const Uninitialized<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using Cells = std::vector<Cell, Uninitialized<Cell>>;

// Columns of a character that is no tab: 0 for a combining mark, 2 for a
// wide East Asian one, else 1.
int width_of(uint32_t cp);
// The column after a tab at column col (1-based): the next of 1, 9, 17...
inline int after_tab(int col) { return col + 8 - (col - 1) % 8; }

// The characters of a line (valid UTF-8) with their columns; whether every
// blank among them is a space.
bool cells_of(std::string_view text, Cells& out);

enum class Kind {
    Empty,           // nothing but blanks: ends a verse
    Text,            // lyrics (also punctuation or symbols only)
    Chords,          // chords and marks only
    Label,           // a section label alone: "[Chorus]", "Refrain", "Strofa 2:"
    LabelledChords,  // a label, then chords and marks only: "Intro: C G"
    Tab,             // a tablature line: "e|--0--3-|"
};

// A chord or a mark of a chord line.
struct Item {
    unsigned off, len;  // bytes in the line
    int col;            // column
    bool mark;
};

// Items written with no blank between them ("D(x2)", "(Em"): they go
// together, at the column of the first.
struct Unit {
    size_t first, count;  // items
    int col;
};

struct Line {
    Kind kind = Kind::Empty;
    std::string_view text;    // without its line end
    std::vector<Item> items;  // of Chords and LabelledChords
    std::vector<Unit> units;
    unsigned labelBegin = 0;  // bytes of the label of Label and LabelledChords
    unsigned labelEnd = 0;
    // The characters with their columns: of every line but a line of chords
    // that is printable ASCII alone, which keeps none (cells_of makes them).
    Cells cells;
    // What classify found of the characters (each false until it looks):
    bool spaces = false;  // every blank of the line is a space
    bool single = false;  // each character one column (cell k at column k + 1)
    bool narrow = false;  // and one byte (cell k is byte k)
    std::string_view item_text(const Item& i) const { return text.substr(i.off, i.len); }
};

// Reads one line (without its line end; valid UTF-8) as a sheet laid out as
// written, chords by the extended chord names' rule or not. Chords in note
// names other than the letters ("LA-", "Sib", "H7") are read by the extended
// rule, with roots of that notation.
void classify(std::string_view text, bool extended, Line& out,
              chordname::Notation notation = chordname::Notation::Letters);

// Whether a text is a section label: "[Verse 1]", "Chorus:", "Rit.", "Strofa 2",
// "Припев:" and the like.
bool is_label(std::string_view s);

// Where a unit of a chord line goes over a lyric line: on the cell `cell`
// (a character of a word: the word is cut there unless it is the word's
// first), or, when `alone`, by itself before the cell `cell` (the number of
// cells for after the last).
struct Anchor {
    size_t unit;
    size_t cell;
    bool alone;
};
void anchors(const Line& chords, const Line& lyric, std::vector<Anchor>& out);

// The song's paragraphs, one line at a time, as LaTeX: a blank line ends a
// verse, whose lines are one paragraph broken with "\\". Chord names are as
// `names` has them transposed (as written when null).
class Writer {
public:
    Writer(BufferedWriter& out, int ch, int textLines, int chordLines, const FigureSource& figures,
           const Transposition* names)
        : out_(out),
          ch_(ch),
          textLines_(textLines),
          chordLines_(chordLines),
          figures_(figures),
          names_(names) {}
    // Line l, with the line after it (null for the last).
    void step(const Line& l, const Line* next);
    // Ends the last verse.
    void finish();
    // The lines left out: lyrics while text lines are off, chords only while
    // chord lines are off.
    int text_out() const { return textOut_; }
    int chord_out() const { return chordOut_; }

private:
    void begin_item();
    void end_verse();
    void end_tab();
    void write_text(const Line& l);
    void write_tag(const Line& l);
    void write_chords_alone(const Line& l);
    void write_pair(const Line& chords, const Line& lyric);
    void write_tab(const Line& l);
    std::string_view name_of(const Line& l, const Item& i) const;
    const std::vector<LatexParagraph::Piece>& pieces(const Line& l, const Unit& u);

    BufferedWriter& out_;
    int ch_, textLines_, chordLines_;
    const FigureSource& figures_;
    const Transposition* names_;
    bool inVerse_ = false;
    bool inTab_ = false;
    bool written_ = false;  // a verse or a block was written
    bool skip_ = false;     // the line is the lyric line of the pair before it
    int textOut_ = 0, chordOut_ = 0;
    std::vector<Anchor> anchors_;
    std::vector<LatexParagraph::Piece> pieces_;
    std::string spaced_;  // a text line, each blank a space
    Cells cells_;         // those of a line of chords written as text
};

}  // namespace layout

#pragma once
// The song LaTeX writer: paragraphs as "\Ch" chords over their words, or as
// chord diagrams in figure mode.
#include <string>
#include <string_view>
#include <vector>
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

// Writes one paragraph, chords as scanned and no diagram drawn from a
// fingering, to `out`. Returns 0.
int process(const token* chordLine, const token* wordLine, FILE* out, int ch);

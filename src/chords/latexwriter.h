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
};

// Writes a paragraph as LaTeX to `out`: "\Ch" chords in plain mode (ch 0),
// chord diagrams in figure mode (ch 1).
class LatexParagraph : public ParagraphSink {
public:
    LatexParagraph(BufferedWriter& out, int ch, const FigureSource& figures = {})
        : out_(out), figure_(ch == 1), figures_(figures) {}

    void text(std::string_view s) override;
    void chord_alone(std::string_view chord) override;
    void word(std::string_view chord, std::string_view word, std::string_view tail) override;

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
    void put_chord(std::string_view chord);

    BufferedWriter& out_;
    bool figure_;
    FigureSource figures_;
};

// Writes one paragraph and the blank line after it.
template <class Line>
void write_paragraph(BufferedWriter& out, const Line* chordLine, const Line* wordLine, int ch,
                     const FigureSource& figures, const Transposition* names) {
    LatexParagraph latex(out, ch, figures);
    walk_paragraph(chordLine, wordLine, latex, names);
    out.lit("\n\n");
}

// Writes one paragraph, chords as scanned and no diagram drawn from a
// fingering, to `out`. Returns 0.
int process(const token* chordLine, const token* wordLine, FILE* out, int ch);

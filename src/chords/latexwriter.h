#pragma once
// The song LaTeX writer: paragraphs as "\Ch" chords over their words, or as
// chord diagrams in figure mode.
#include <string>
#include <string_view>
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
// chord diagrams in figure mode (ch 1).
class LatexParagraph : public ParagraphSink {
public:
    LatexParagraph(BufferedWriter& out, int ch, const FigureSource& figures = {})
        : out_(out), figure_(ch == 1), figures_(figures) {}

    void text(std::string_view s) override;
    void chord_alone(std::string_view chord) override;
    void word(std::string_view chord, std::string_view word, std::string_view tail) override;

private:
    void lyric(std::string_view s);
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

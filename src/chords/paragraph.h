#pragma once
// The paragraph walk: which word each chord of a chord line goes with, what
// lyric text stands around the words, and which lines make paragraphs. The
// LaTeX writer and the ChordPro export both follow it, so that every chord
// goes with the same word in both.
#include <string>
#include <string_view>
#include "chords/transposition.h"
#include "chords/types.h"

// What a paragraph is made of, in writing order.
struct ParagraphSink {
    virtual ~ParagraphSink() = default;
    // Lyric text outside the words: the lead before the first word, the
    // head of a word, the gap between two words, the end after the last
    // word. Raw UTF-8, each blank already one space.
    virtual void text(std::string_view s) = 0;
    // A chord with no word under it.
    virtual void chord_alone(std::string_view chord) = 0;
    // A word and its tail (raw UTF-8), with the chord that goes with it
    // (empty when none).
    virtual void word(std::string_view chord, std::string_view word, std::string_view tail) = 0;
};

// Walks one paragraph: a chord line over a word line, or either alone
// (null). Every token of the word line is a word, whatever its type. Chords
// are named as `names` has them transposed (as scanned when null).
void walk_paragraph(const token* chordLine, const token* wordLine, ParagraphSink& sink,
                    const Transposition* names = nullptr);
// The same for two scanned lines (either may be null), whether they kept
// their tokens or not.
void walk_paragraph(const struct line* chordLine, const struct line* wordLine, ParagraphSink& sink,
                    const Transposition* names = nullptr);

// Told of each paragraph of a song: a chord line paired with the line under
// it, a lone chord line, or a lone text line.
struct SongWalker {
    virtual ~SongWalker() = default;
    virtual void paragraph(struct line* chordLine, struct line* wordLine) = 0;
};

// Which paragraphs the lines make, one line at a time: a chord line with a
// line of words under it is a pair, and that second line is then done;
// other lines with tokens go alone by the options (textLines lone text lines,
// chordLines lone chord lines). Each paragraph is traced to *trace ("processo").
class LineStepper {
public:
    LineStepper(int textLines, int chordLines, SongWalker& walker, std::string* trace = nullptr)
        : textLines_(textLines), chordLines_(chordLines), walker_(walker), trace_(trace) {}
    // Line l, with nx the line after it (null for the last).
    void step(struct line* l, struct line* nx);

private:
    int textLines_, chordLines_;
    SongWalker& walker_;
    std::string* trace_;
    int proc_ = 0;
};

// Walks the paragraphs of the lines from `first` on that a song file holds
// with these options.
void walk_lines(struct line* first, int textLines, int chordLines, SongWalker& walker,
                std::string* trace = nullptr);

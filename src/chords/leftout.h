#pragma once
// What a song file leaves out of its sheet, said in words: the lines that
// the text-lines or chord-lines switch keeps out of the book, and the lines
// that extended chord names would read as chord lines but that are read as
// lyrics.
#include <string>
#include <vector>

#include "chords/types.h"

// The messages about the scanned lines from `first` on, for the song called
// `song`, written with lone text lines (textLines) and lone chord lines (chordLines)
// on or off, and extended chord names on or off. Empty when nothing is left
// out.
std::vector<std::string> left_out_report(const struct line* first, const std::string& song,
                                         int textLines, int chordLines, bool extended);

// The two counts of left_out_report alone: lines without chords left out
// while text lines are off, lines of chords only while chord lines are off.
std::vector<std::string> left_out_counts(const std::string& song, int textOut, int chordOut);

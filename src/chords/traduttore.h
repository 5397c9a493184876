#pragma once
// Chord-sheet scanner, song LaTeX writer and chord-figure output.
//
// Text: a valid UTF-8 sequence is one character (one column); any other byte
// is one character of its own, read as Windows-1252. Each line is taken in
// Unicode NFC before it is scanned, and everything written is UTF-8.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include "chords/types.h"

// ---- Scanner ----
extern FILE* yyin;        // the text to scan
extern FILE* yyout;       // token trace ("c:..." / "w:..." lines); may be null
extern char* yytext;      // the current match (not NUL-terminated)
extern size_t yyleng;     // its length in bytes
extern int yylineno;      // line counter, never reset
extern struct line* lines;  // the scanned lines
extern token* curr_words;   // the tokens of the line being read

// Scans yyin to its end into `lines`. Returns 0, or -1 when reading fails.
int yylex();
// Scans the text `data` (n bytes) into `lines` like yylex.
int scan_text(const char* data, size_t n);
void ins_coda_token(char type, int col);
void ins_coda_lines(int line, int onlyC, int onlyW, token* words);
void print_tokens(token* tokens);
void print_lines();

// Whether a scanned line holds a token.
bool has_tokens(const struct line* l);
// Calls f for each token of a scanned line, in order: the kept tokens, or
// those of its text scanned again.
void visit_tokens(const struct line* l, const std::function<void(const token&)>& f);
// Whether the n bytes of line text at s (as a scanned line keeps them) hold
// a token and chords only; stops at the first word.
bool chords_only(const char* s, size_t n);

// A token's current text: its transposed name once the chords are
// transposed, else the text it was scanned from.
std::string_view token_text(const token* t);

// Number of characters of n bytes of text.
size_t char_count(const char* s, size_t n);

// ---- Chord figures ----
extern chordint* chord_list;
int contains_chordint(const char* chord);
void inscoda_chordint(char* chord);

// ---- Writer ----

// What a paragraph is made of, in writing order. The LaTeX writer and the
// ChordPro export both walk paragraphs through this, so that every chord
// goes with the same word in both.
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
// (null). Every token of the word line is a word, whatever its type.
void walk_paragraph(token* chordLine, token* wordLine, ParagraphSink& sink);
// The same for two scanned lines (either may be null), whether they kept
// their tokens or not.
void walk_paragraph(struct line* chordLine, struct line* wordLine, ParagraphSink& sink);

// Walks the paragraphs of the scanned `lines` that a song file holds with
// these options: a chord line paired with the line under it, and lone chord
// lines (c_opt) and lone text lines (w_opt).
struct SongWalker {
    virtual ~SongWalker() = default;
    virtual void paragraph(struct line* chordLine, struct line* wordLine) = 0;
};
void walk_lines(int w_opt, int c_opt, SongWalker& walker);

// Scans `text` and transposes its chords by tr semitones, leaving the result
// in `lines` (as traduci does before it writes). Returns 0.
int translate_lines(std::string_view text, int tr);

// A lyric text as LaTeX prints it: every special character escaped, "#" as
// "\#" in plain mode and bare in figure mode.
std::string latex_lyric(std::string_view text, bool figure);

// Writes one paragraph: a chord line over a word line, or either alone.
int process(token* chordLine, token* wordLine, FILE* out, int ch);

// Translates the chord sheet `songFile` (standard input when null) into the
// song file `auttitle`. Returns 0 on success (also when the sheet has no
// lines and no file is written), non-zero when the sheet cannot be read or
// the song file cannot be created or written.
int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int w_opt,
            int c_opt, int tr);
// traduci with the song file written as the chord-figure "#" rewrite
// leaves it: every "#" as "\#", every line end a line feed, a line feed at
// the end.
int traduci_escaped(const char* songFile, const char* auttitle, const char* options, int ch,
                    int w_opt, int c_opt, int tr);
// Why the last traduci failed.
const char* traduci_error();
// Opens a scratch or trace file of the working directory ("out1.txt",
// "log.txt") as a new file.
FILE* replace_scratch(const char* name);

// Releases the records of the last translation.
void translation_reset();

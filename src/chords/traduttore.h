#pragma once
// Chord-sheet scanner, song LaTeX writer and chord-figure output.
//
// Text is UTF-8: a valid UTF-8 sequence is one character (one column); any
// other byte is one character of its own, read as Windows-1252.
#include <cstddef>
#include <cstdio>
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
void ins_coda_token(char type, int col);
void ins_coda_lines(int line, int onlyC, int onlyW, token* words);
void print_tokens(token* tokens);
void print_lines();

// Number of characters of a NUL-terminated text.
size_t char_count(const char* s);

// ---- Chord figures ----
extern chordint* chord_list;
int contains_chordint(const char* chord);
void inscoda_chordint(char* chord);

// ---- Writer ----
// Writes one paragraph: a chord line over a word line, or either alone.
int process(token* chordLine, token* wordLine, FILE* out, int ch);

// Translates the chord sheet `songFile` (standard input when null) into the
// song file `auttitle`. Returns 0 on success (also when the sheet has no
// lines and no file is written), non-zero when the sheet cannot be read or
// the song file cannot be created or written.
int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int w_opt,
            int c_opt, int tr);
// Why the last traduci failed.
const char* traduci_error();
// Opens a scratch or trace file of the working directory ("out1.txt",
// "log.txt") as a new file.
FILE* replace_scratch(const char* name);

// Releases the records of the last translation.
void translation_reset();

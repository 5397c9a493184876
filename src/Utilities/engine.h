#pragma once
// Which TeX engine builds a songbook. A book whose song files and index hold
// only characters that pdflatex prints with the master document it gets is
// built by pdflatex: Latin letters exactly as ever, Cyrillic and Greek in
// encodings of their own; any other (Hebrew, Arabic, Armenian, Georgian,
// Devanagari, Thai, Chinese, Japanese, Korean lyrics...) by lualatex, with
// fonts for every script. GUI-free.
#include <string>
#include <string_view>
#include <vector>
#include "chords/latexwriter.h"

// The program: "pdflatex" or "lualatex".
const char* EngineProgram(Engine engine);

// Whether pdflatex prints every character of the UTF-8 text `bytes` with
// the master document written for it: ASCII, and the accented Latin letters,
// quotes, dashes and signs that LaTeX's UTF-8 input sets up for its OT1, T1
// and TS1 encodings (all of U+00A0-U+017F but Ħ ħ ĸ Ŀ ŀ ŉ Ŧ ŧ ſ, "…", "€",
// "™"...). False at the first other character (another script, a combining
// mark on its own, an emoji) and at bytes that are no UTF-8. With `scripts`,
// the Cyrillic letters of T2A and the Greek ones of LGR print too, and each
// of these scripts that the text holds is marked there.
bool PdflatexPrints(std::string_view bytes, Scripts* scripts = nullptr);

// The progress line while lualatex builds its font cache (its first run on
// a computer, which takes minutes).
extern const char* const kFontCacheLine;
// Whether a piece of lualatex's output says that it builds its font cache.
bool BuildsFontCache(std::string_view output);

// The errors TeX reported in its output (lines that begin with "! "), each
// message once, in the order of their first report, with the song files
// (the ".tex" files that TeX had opened last when it reported them) where
// they came.
struct LatexError {
    std::string message;             // the "! ..." line
    int count = 0;                   // how many times
    std::vector<std::string> files;  // the song files, in order, each once
};
struct LatexErrors {
    int total = 0;
    std::vector<LatexError> distinct;
};
LatexErrors FindLatexErrors(std::string_view output, std::string_view master);

// The characters that the engine's log says no font had ("Missing
// character: There is no X (U+XXXX) in font ..."), each once, as "X (U+XXXX)".
std::vector<std::string> MissingCharacters(std::string_view log);

// One line for an error: the message, the songs (at most three, then "and N
// more songs") and how many times when more than once.
std::string DescribeLatexError(const LatexError& error);
// At most `shown` errors as DescribeLatexError gives them, then "and N more"
// when there are more.
std::vector<std::string> SummarizeLatexErrors(const LatexErrors& errors, size_t shown = 5);

// The engine that a song file needs: lualatex when it holds a character
// that pdflatex does not print (PdflatexPrints with `scripts`, which gets
// the scripts it holds).
Engine EngineOfFile(const std::string& file, Scripts* scripts);

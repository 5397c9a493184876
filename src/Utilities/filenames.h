#pragma once
// The names of the files a build writes: song files, the master document
// and what the engine makes beside it.
#include <cstddef>
#include <map>
#include <set>
#include <string>

// `text` as a file name part: control characters, path separators and the
// characters that LaTeX file names cannot hold (/ \ : * ? " < > | % # { } ~ ^
// & $) become "_", and so does a leading ".".
std::string SafeFileName(const std::string& text);

// The master document's file name: the songbook name kept inside the working
// directory (control characters and path separators become "_", and so does a
// leading "." or "-", which pdflatex would read as an option).
std::string MasterDocumentName(const std::string& songbookName);

// Song file names of one build: author + " - " + title + ".tex", made safe
// and fit for TeX. In the author and in the title, runs of blanks become one
// blank and blanks at the start and end go (TeX cannot open a name with two
// blanks in a row or one that starts with a blank); an empty author or title
// becomes "_". A name over 200 bytes is cut at a character boundary. A name
// given earlier in the same build (or reserved) gets " (2)", " (3)", ...
// before ".tex".
class SongFileNames {
public:
    explicit SongFileNames(const std::string& reserved = std::string());
    std::string Next(const std::string& author, const std::string& title);

    // The longest name before " (n)" and ".tex", in UTF-8 bytes.
    static const size_t kMaxBytes = 200;

private:
    std::set<std::string> used_;
    std::map<std::string, int> last_;  // the last number given to each name
};

// pdflatex's output files for a master document: "songbook.tex" gives
// "songbook.pdf" and "songbook.log".
std::string PdfFileName(const std::string& master);
std::string LogFileName(const std::string& master);
std::string AuxFileName(const std::string& master);

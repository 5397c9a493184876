/*
 * Decides which TeX engine a song file needs, and reads TeX's console output and log after a
 * build. PdflatexPrints walks UTF-8 bytes and checks each non-ASCII code point against sorted
 * tables of closed ranges with a binary search, and EngineOfFile applies it to a whole file.
 * FindLatexErrors groups the "! " lines of a run by message and ties each to the song file opened
 * last before it. DescribeLatexError and SummarizeLatexErrors turn those groups into lines for the
 * user, and MissingCharacters collects from the log the characters that no font had.
 */
#include "Utilities/engine.h"
#include "Text/text.h"
#include <algorithm>
#include <cstdint>
#include <iterator>

// Any value but Engine::Lualatex names pdflatex.
const char* EngineProgram(Engine engine) {
    return engine == Engine::Lualatex ? "lualatex" : "pdflatex";
}

namespace {

// The characters above ASCII that pdflatex prints with the songbook's master
// document (LaTeX's UTF-8 input and its OT1, T1 and TS1 encodings), found by
// building each one; first and last of each range.
const std::uint32_t kPdflatexRanges[][2] = {
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165},
    {0x0168, 0x017E}, {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01E9},
    {0x01F0, 0x01F0}, {0x01F4, 0x01F5}, {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237},
    {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DC, 0x02DD}, {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03},
    {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31}, {0x1E37, 0x1E37},
    {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C},
    {0x2010, 0x2016}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026},
    {0x2030, 0x2031}, {0x2039, 0x203B}, {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E},
    {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4}, {0x20A6, 0x20A6}, {0x20A9, 0x20A9},
    {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117}, {0x211E, 0x211E},
    {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A},
    {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};

// The pairs are sorted and disjoint, so upper_bound finds the first range that starts after c, and
// only the range before it can hold c. For c = 0x0126 that first range is {0x0128, 0x0137}; the
// one before, {0x00A0, 0x0125}, ends below c, so the result is false. Anything below 0x00A0 stops
// at the first range, so it is false too.
bool pdflatexChar(std::uint32_t c) {
    const auto* end = std::end(kPdflatexRanges);
    const auto* it =
        std::upper_bound(std::begin(kPdflatexRanges), end, c,
                         [](std::uint32_t v, const std::uint32_t(&r)[2]) { return v < r[0]; });
    return it != std::begin(kPdflatexRanges) && c <= (*(it - 1))[1];
}

// The Cyrillic letters of the T2A encoding and the Greek ones of LGR whose
// lead byte in UTF-8 the master document sets up (U+0400-U+04FF,
// U+0384-U+03FF, U+1F00-U+1FFF), as LaTeX's UTF-8 input maps them; found by
// building each one (LGR has no text forms of the symbol variants, "ϑ").
const std::uint32_t kCyrillicRanges[][2] = {
    {0x0400, 0x045F}, {0x0490, 0x0493}, {0x0496, 0x049D}, {0x04A0, 0x04A5},
    {0x04AA, 0x04AB}, {0x04AE, 0x04B3}, {0x04B6, 0x04BB}, {0x04C0, 0x04C2},
    {0x04D0, 0x04DF}, {0x04E2, 0x04E9}, {0x04EC, 0x04F5}, {0x04F8, 0x04F9},
};
const std::uint32_t kGreekRanges[][2] = {
    {0x0384, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x03D8, 0x03DD},
    {0x03DF, 0x03E1}, {0x1F00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D},
    {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D},
    {0x1F80, 0x1FB4}, {0x1FB6, 0x1FC4}, {0x1FC6, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FDD, 0x1FEF},
    {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFE},
};

// The same search as pdflatexChar, for any table of sorted, disjoint [first, last] pairs; N comes
// from the array, so both script tables share one body.
template <size_t N>
bool inRanges(const std::uint32_t (&ranges)[N][2], std::uint32_t c) {
    const auto* end = std::end(ranges);
    const auto* it =
        std::upper_bound(std::begin(ranges), end, c,
                         [](std::uint32_t v, const std::uint32_t(&r)[2]) { return v < r[0]; });
    return it != std::begin(ranges) && c <= (*(it - 1))[1];
}

}  // namespace

bool PdflatexPrints(std::string_view bytes, Scripts* scripts) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // ASCII runs are the common case.
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Every printable character is one of two or three bytes.
        const size_t n = Utf8SequenceLength(p, end);
        // Any sequence length but 2 or 3 ends the scan with false, whatever came before it.
        if (n != 2 && n != 3) return false;
        const std::uint32_t c = Utf8CodePoint(p, n);
        p += n;
        if (pdflatexChar(c)) continue;
        // Without scripts, Cyrillic and Greek count as unprintable like any other script.
        if (!scripts) return false;
        // Flags are only raised here, never cleared, so one Scripts can gather the scripts of
        // several texts; a flag raised before a later unprintable character stays set although the
        // result is false.
        if (inRanges(kCyrillicRanges, c))
            scripts->cyrillic = true;
        else if (inRanges(kGreekRanges, c))
            scripts->greek = true;
        else
            return false;
    }
    // Empty text and pure ASCII give true.
    return true;
}

const char* const kFontCacheLine =
    "lualatex is building its font cache, which it does once on this computer: this takes a "
    "few minutes...";

// The phrase is looked for in this piece alone, so the piece must hold all of it.
bool BuildsFontCache(std::string_view output) {
    return output.find("Font names database not found") != std::string_view::npos;
}

namespace {

// The ".tex" file that TeX names when it opens one ("(./NAME.tex"), where
// `at` points at the "(".
std::string_view openedFile(std::string_view output, size_t at) {
    // Only a name right after "(./" counts, and it ends at the first ".tex" on the same line,
    // suffix kept: "(./song1.tex)" gives "song1.tex". With no ".tex" on that line the result is
    // empty.
    if (output.compare(at, 3, "(./") != 0) return {};
    const size_t eol = output.find('\n', at);
    // With no line feed, eol is npos and substr keeps the whole rest of the text.
    const size_t tex = output.substr(0, eol).find(".tex", at);
    if (tex == std::string_view::npos) return {};
    return output.substr(at + 3, tex + 4 - (at + 3));
}

}  // namespace

// The master file is compared in the form openedFile gives, "NAME.tex", so it never becomes the
// current song.
LatexErrors FindLatexErrors(std::string_view output, std::string_view master) {
    LatexErrors errors;
    // A view into output, which outlives the loop.
    std::string_view current;  // the song file opened last
    size_t at = 0;
    while (at < output.size()) {
        // The last line may lack its '\n'; min keeps eol at the end of output, and at then passes
        // the size, which ends the loop.
        const size_t eol = std::min(output.find('\n', at), output.size());
        const std::string_view line = output.substr(at, eol - at);
        if (line.compare(0, 2, "! ") == 0) {
            std::string message(line);
            // Without this, CR LF output would give a message that differs from the same LF one by
            // its '\r'.
            if (!message.empty() && message.back() == '\r') message.pop_back();
            ++errors.total;
            // The linear search keeps distinct in the order of first report, each message once.
            auto it = std::find_if(errors.distinct.begin(), errors.distinct.end(),
                                   [&](const LatexError& e) { return e.message == message; });
            if (it == errors.distinct.end()) {
                errors.distinct.push_back({message, 0, {}});
                it = errors.distinct.end() - 1;
            }
            ++it->count;
            // An error reported before any song file was opened gets no file.
            const std::string file(current);
            if (!file.empty() &&
                std::find(it->files.begin(), it->files.end(), file) == it->files.end())
                it->files.push_back(file);
        } else {
            // Every "(./" on a line is tried and the last song opened wins, so "(./a.tex (./b.tex"
            // leaves "b.tex" current.
            for (size_t open = line.find("(./"); open != std::string_view::npos;
                 open = line.find("(./", open + 1)) {
                const std::string_view file = openedFile(line, open);
                if (!file.empty() && file != master) current = file;
            }
        }
        at = eol + 1;
    }
    return errors;
}

std::vector<std::string> MissingCharacters(std::string_view log) {
    static const std::string_view mark = "Missing character: There is no ";
    std::vector<std::string> chars;
    // The search resumes one byte past each mark found.
    for (size_t at = log.find(mark); at != std::string_view::npos; at = log.find(mark, at + 1)) {
        const size_t from = at + mark.size();
        const size_t end = log.find(')', from);
        const size_t eol = log.find('\n', from);
        // The ")" must be on the mark's own line, or the mark is skipped. From "There is no X
        // (U+XXXX) in font ..." the kept text is "X (U+XXXX)", its ")" included.
        if (end == std::string_view::npos || end > eol) continue;
        const std::string what(log.substr(from, end + 1 - from));
        // Each character once, in the order of its first mention.
        if (std::find(chars.begin(), chars.end(), what) == chars.end()) chars.push_back(what);
    }
    return chars;
}

std::string DescribeLatexError(const LatexError& error) {
    std::string line = error.message;
    if (!error.files.empty()) {
        line += " (in ";
        // Files a, b, c, d, e and count 7 give `! msg (in "a", "b", "c" and 2 more songs), 7
        // times`.
        const size_t shown = std::min<size_t>(error.files.size(), 3);
        for (size_t k = 0; k < shown; ++k) line += (k ? ", \"" : "\"") + error.files[k] + "\"";
        if (error.files.size() > shown)
            line += " and " + std::to_string(error.files.size() - shown) + " more songs";
        line += ")";
    }
    if (error.count > 1) line += ", " + std::to_string(error.count) + " times";
    return line;
}

std::vector<std::string> SummarizeLatexErrors(const LatexErrors& errors, size_t shown) {
    std::vector<std::string> lines;
    // With 8 distinct errors and shown 5: five lines, then "and 3 more"; shown 0 gives only the
    // "and N more" line.
    for (size_t k = 0; k < errors.distinct.size() && k < shown; ++k)
        lines.push_back(DescribeLatexError(errors.distinct[k]));
    if (errors.distinct.size() > shown)
        lines.push_back("and " + std::to_string(errors.distinct.size() - shown) + " more");
    return lines;
}

Engine EngineOfFile(const std::string& file, Scripts* scripts) {
    std::string bytes;
    if (ReadWholeFile(file, &bytes)) return Engine::Pdflatex;
    // scripts holds the scripts marked up to the point where the scan stopped.
    return PdflatexPrints(bytes, scripts) ? Engine::Pdflatex : Engine::Lualatex;
}

/*
 * Builds the LaTeX text of a book's index pages from IndexEntry values: every title in collation
 * order with its author and number, then every author once with their titles beneath. The order
 * rests on CollationKey, a composed, case-folded, mark-stripped form made with utf8proc; the
 * trimmed text and then the number break ties. Each printed text is trimmed of spaces and passed
 * through latex_lyric.
 */
#include "Utilities/bookindex.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "chords/latexwriter.h"

namespace {

// Only spaces are trimmed, not tabs or other white space; an all-space text becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A text as the index prints it.
std::string Printed(const std::string& text) { return latex_lyric(Trimmed(text), false); }

// A sort record: the collation key, the trimmed text, the number, and the index of its entry in
// the input vector.
struct Sorted {
    std::string key, text;
    int number;
    size_t entry;
};

// Equal keys fall back to the exact trimmed bytes, then to the number, so titles that fold alike
// still sort the same way every time.
bool Before(const Sorted& a, const Sorted& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.text != b.text) return a.text < b.text;
    return a.number < b.number;
}

// Leaders from the text to the number at the right margin. The number
// follows the leaders closely, so that a PDF reader's text keeps it on the
// title's line.
std::string Leaders(int number) {
    return "\\dotfill\\nobreak\\hspace{0.5em}" + std::to_string(number) + "\\par\n";
}

}  // namespace

std::string CollationKey(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(trimmed.data()),
                     static_cast<utf8proc_ssize_t>(trimmed.size()), &folded,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE |
                                                    UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK));
    // Running out of memory is thrown as bad_alloc; any other negative result means utf8proc
    // rejected the text.
    if (n == UTF8PROC_ERROR_NOMEM) throw std::bad_alloc();
    if (n < 0) return trimmed;  // not UTF-8: the bytes themselves
    // utf8proc allocated folded with malloc, so free releases it once it is copied.
    std::string key(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    std::free(folded);
    return key;
}

bool CollatesBefore(const std::string& a, const std::string& b) {
    // Both numbers are 0, so only the key and the trimmed text decide.
    return Before({CollationKey(a), Trimmed(a), 0, 0}, {CollationKey(b), Trimmed(b), 0, 0});
}

std::string IndexPages(const std::vector<IndexEntry>& entries) {
    // No entries give no index at all, not even headings.
    if (entries.empty()) return std::string();
    std::vector<Sorted> titles;
    titles.reserve(entries.size());
    // Storing i ties each record to its entry after sorting.
    for (size_t i = 0; i < entries.size(); ++i)
        titles.push_back(
            {CollationKey(entries[i].title), Trimmed(entries[i].title), entries[i].number, i});
    std::sort(titles.begin(), titles.end(), Before);

    std::string out =
        "\\clearpage\n\\markboth{Index}{Index}\n\\begingroup\n"
        "\\setlength{\\parindent}{0pt}\\setlength{\\parskip}{0pt}\n"
        "\\section*{Index of titles}\n";
    for (const Sorted& t : titles) {
        const IndexEntry& e = entries[t.entry];
        out += "\\hangindent=1.5em\\hangafter=1 " + Printed(e.title);
        if (!Trimmed(e.author).empty()) out += "\\quad{\\itshape " + Printed(e.author) + "}";
        out += Leaders(e.number);
    }

    // Each author once, with their titles in the order above.
    std::vector<Sorted> authors;
    // Authors are gathered in sorted title order, and stable_sort groups them by key and text
    // while keeping that title order within each author.
    for (const Sorted& t : titles) {
        const std::string author = Trimmed(entries[t.entry].author);
        if (!author.empty()) authors.push_back({CollationKey(author), author, 0, t.entry});
    }
    std::stable_sort(authors.begin(), authors.end(), [](const Sorted& a, const Sorted& b) {
        return a.key != b.key ? a.key < b.key : a.text < b.text;
    });
    // The authors section appears only when some entry has a non-blank author.
    if (!authors.empty()) out += "\\section*{Index of authors}\n";
    for (size_t i = 0; i < authors.size(); ++i) {
        // A heading is printed whenever the trimmed author text changes, so two spellings that
        // differ only in case share a key but get separate headings.
        if (i == 0 || authors[i].text != authors[i - 1].text)
            out += "\\medskip{\\bfseries " + Printed(authors[i].text) + "}\\par\\nopagebreak\n";
        const IndexEntry& e = entries[authors[i].entry];
        out +=
            "\\hangindent=3em\\hangafter=1\\hspace*{1.5em}" + Printed(e.title) + Leaders(e.number);
    }
    out += "\\endgroup\n";
    return out;
}

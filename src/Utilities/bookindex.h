#pragma once
// The index at the end of the book: every song's title with its author and
// number, then every author with their titles. GUI-free.
#include <string>
#include <vector>

// One song as its heading prints it.
struct IndexEntry {
    std::string title;   // the header title as typed (UTF-8)
    std::string author;  // the header authors as typed (UTF-8)
    int number = 0;      // the number its heading prints
};

// The key that orders index entries: the text with case and accents
// ignored (Unicode case folding, marks stripped) and blanks at either end
// dropped. Equal keys are ordered by the text itself.
std::string CollationKey(const std::string& text);

// Whether `a` comes before `b` in the index: by CollationKey, then by the
// text itself.
bool CollatesBefore(const std::string& a, const std::string& b);

// The LaTeX of the index pages, from a new page: the titles in collation
// order, each with its author, leaders and its number; then the authors in
// collation order, each with their titles. Empty for a book without songs.
std::string IndexPages(const std::vector<IndexEntry>& entries);

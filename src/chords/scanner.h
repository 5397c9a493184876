#pragma once
// Chord-sheet scanner: a sheet in memory into line records of chords and
// words.
//
// Text: a valid UTF-8 sequence is one character (one column); any other byte
// is one character of its own, read as Windows-1252. Each line is taken in
// Unicode NFC before it is scanned.
#include <cstddef>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "Text/text.h"
#include "chords/arena.h"
#include "chords/charclass.h"
#include "chords/chordgrammar.h"
#include "chords/chordname.h"
#include "chords/types.h"

// A sheet as the scanner reads it: a line feed before its first byte and
// NUL padding after its last, so that the scan needs no bounds checks.
class SheetText {
public:
    SheetText() { clear(); }
    explicit SheetText(std::string_view text) {
        clear();
        append(text.data(), text.size());
    }
    void clear();
    void append(const char* p, size_t n);
    // Appends what is left to read of `in`; false (errno set) when reading
    // fails.
    bool read(FILE* in);
    // As an import reads a file: a UTF-8 byte-order mark at the start goes,
    // and a lone CR ends a line as a line feed does (CR LF stays).
    void mend_start_and_line_ends();
    const char* data() const { return buf_.data() + 1; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }

private:
    friend class Scanner;
    void pad();
    std::vector<char> buf_;
    size_t size_ = 0;
};

// Told of every line record as soon as the scanner makes it.
struct LineListener {
    virtual ~LineListener() = default;
    virtual void done(struct line* l) = 0;
};

// The scanner of one translation: its state, the line records it made and
// the texts their tokens point into. The records go with the arena.
class Scanner {
public:
    explicit Scanner(Arena& arena) : arena_(arena) {}

    FILE* input = nullptr;         // the text scan_file scans
    FILE* trace_out = nullptr;     // token trace ("c:..." / "w:..." lines); may be null
    const char* match = nullptr;   // the current match (not NUL-terminated)
    size_t match_len = 0;          // its length in bytes
    int line_no = 1;               // number of the line being read
    struct line* lines = nullptr;  // the scanned lines
    token* curr_words = nullptr;   // the tokens of the line being read

    // Scans a sheet into `lines`; the sheet must outlive the records.
    void scan(const SheetText& text);
    // Scans n bytes of text (copied) into `lines`.
    void scan(const char* data, size_t n);

    // Whether the lines keep their tokens (true), or only their text, which
    // is scanned again where the tokens are needed.
    bool keep_tokens = true;
    // Whether chords are read by the extended chord names' rule (always
    // with note names other than the letters).
    bool extended = false;
    // The note names of the chords.
    chordname::Notation notation = chordname::Notation::Letters;
    // Told of each line record as it is made.
    LineListener* listener = nullptr;
    // While set, the tokens of the line being read go here instead of the
    // arena, up to a limit: a line of more is scanned again when needed.
    std::vector<token>* window = nullptr;

    // Forgets every record (the arena is cleared by its owner).
    void reset();

    void ins_coda_token(char type, int col);
    void ins_coda_lines(int line, int noWords, int noChords, token* words);

private:
    void scan_sheet(const char* text, size_t size);
    void scan_line(const unsigned char* p, const unsigned char* end);
    void scan_line_bytes(const unsigned char* p, const unsigned char* end);
    void emit_token(char type, size_t chars);

    Arena& arena_;
    std::deque<std::vector<char>> texts_;  // copies and NFC forms of lines
    BufferedWriter trace_;
    int col_ = 1;
    int noWords_ = 1;
    int noChords_ = 1;
    token* words_tail_ = nullptr;
    struct line* lines_tail_ = nullptr;
    char trace_middle_[48] = {};
    size_t trace_middle_len_ = 0;
    int trace_middle_line_ = -1;
    bool window_full_ = false;
    const unsigned char* line_text_ = nullptr;
    size_t line_textlen_ = 0;
    size_t token_chars_ = 0;
};

// Scans the scanner's `input` to its end into its `lines`, with the token
// trace on its `trace_out`. Returns 0, or -1 when reading fails.
int scan_file(Scanner& s);
// Scans the text `data` (n bytes) like scan_file.
int scan_text(Scanner& s, const char* data, size_t n);

// Debug dumps of tokens and lines, appended to *out (nothing when null).
void print_lines(std::string* out, const struct line* first);
// One line of print_lines.
void print_line(std::string* out, const struct line* l);

// Whether a scanned line holds a token.
bool has_tokens(const struct line* l);
// Calls f for each token of a scanned line, in order: the kept tokens, or
// those of its text scanned again.
void visit_tokens(const struct line* l, const std::function<void(const token&)>& f);

// How a line's characters become tokens: the scanner and TokenSeq both
// match here.
namespace scan {
// Word at p: its length in bytes and in characters. The byte at `end` is a
// line feed, a carriage return or NUL, none of which is a word character, so
// the ASCII runs need not look for the end.
inline size_t match_word(const unsigned char* p, const unsigned char* end, size_t* chars) {
    const unsigned char* q = p;
    size_t n = 0;
    for (;;) {
        const unsigned char* run = q;
        while (*q < 0x80 && sheet::kAscii.cls[*q] == sheet::WORD) ++q;
        n += static_cast<size_t>(q - run);
        if (*q < 0x80 || q >= end) break;
        size_t len;
        if (sheet::class_at(q, &len) != sheet::WORD) break;
        q += len;
        ++n;
    }
    *chars = n;
    return static_cast<size_t>(q - p);
}

// The next token of a line from p on (p < end): its kind, start, length in
// bytes and in characters, and the characters skipped before it.
struct Found {
    char type;
    const unsigned char* at;
    size_t bytes;
    size_t chars;
    size_t skipped;
};

// With `extended`, chords are read by the extended chord names' rule, with
// roots of the notation `n` (other than the letters only with `extended`).
// A chord that a sign or a number other than ASCII follows right away
// ("C\u2070", "C\uFF0B") is a word: no such character of a chord line
// vanishes. Punctuation ("C\u2013G") stays between chords as before.
// Inlined wherever it is called: it runs once for every token.
[[gnu::always_inline]] inline bool next_token(
    const unsigned char* p, const unsigned char* end, Found* f, bool extended,
    chordname::Notation n = chordname::Notation::Letters) {
    size_t skipped = 0;
    while (p < end) {
        // Chords and words both start with a word character.
        size_t len = 1;
        if (*p < 0x80 ? sheet::kAscii.cls[*p] != sheet::WORD
                      : sheet::class_at(p, &len) != sheet::WORD) {
            ++skipped;
            p += len;
            continue;
        }
        size_t chordChars = 0;
        size_t chordLen = extended ? chordgrammar::match(p, end, &chordChars, n)
                                   : chordname::match(p, &chordChars);
        if (p + chordLen > end) chordLen = 0;  // never past the line
        if (chordLen && p[chordLen] >= 0x80 && p + chordLen < end &&
            sheet::class_at(p + chordLen, &len) == sheet::OTHER &&
            sheet::is_sign(sheet::decode(p + chordLen, &len)))
            chordLen = 0;
        // A "#" that no chord takes ("Am#", "A##") makes its token a word,
        // so that it never vanishes.
        if (chordLen && p + chordLen < end && p[chordLen] == '#') chordLen = 0;
        size_t wordChars = 0;
        size_t wordBytes = match_word(p, end, &wordChars);
        if (chordLen && chordChars >= wordChars) {
            *f = {'c', p, chordLen, chordChars, skipped};
        } else {
            *f = {'w', p, wordBytes, wordChars, skipped};
        }
        return true;
    }
    return false;
}

}  // namespace scan

// The tokens of a line one after the other: a list of kept tokens, or the
// line's text scanned again.
class TokenSeq {
public:
    explicit TokenSeq(const token* list) : list_(list) {
        chordLine_ = true;
        for (const token* t = list; t; t = t->next) chordLine_ = chordLine_ && t->type == 'c';
    }
    explicit TokenSeq(const struct line* l);
    // Whether the line holds chords only: only then are its chords chords
    // (transposed); on any other line a chord-like token is a word.
    bool chord_line() const { return chordLine_; }
    bool next(token* t) {
        if (scanned_) return next_scanned(t);
        if (!list_) return false;
        *t = *list_;
        list_ = list_->next;
        return true;
    }

private:
    bool next_scanned(token* t);

    const token* list_;
    bool scanned_ = false;
    bool extended_ = false;
    chordname::Notation notation_ = chordname::Notation::Letters;
    bool chordLine_ = false;
    const unsigned char* p_ = nullptr;
    const unsigned char* end_ = nullptr;
    int col_ = 1;
};

// Whether the n bytes of line text at s (as a scanned line keeps them) hold
// a token and chords only; stops at the first word.
bool chords_only(const char* s, size_t n, bool extended,
                 chordname::Notation notation = chordname::Notation::Letters);

// Number of characters of n bytes of text.
size_t char_count(const char* s, size_t n);

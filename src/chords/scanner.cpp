/*
 * Turns chord-sheet text into linked line records whose tokens are chords ('c') or words ('w').
 * SheetText and the copies in texts_ hold each text with a line feed before it and NUL padding
 * after it, so token matching and put_token may read a little past a line's end. scan_sheet splits
 * the text at line feeds, and scan_line_bytes hands scan_line either the bytes themselves or a
 * converted copy. scan_line feeds each scan::next_token result to emit_token, which stores it in
 * the window, in the arena list or nowhere, and writes the optional trace. At each line feed
 * ins_coda_lines makes the record, which points at the line text, and the listener is told;
 * TokenSeq rescans that text later when tokens were not kept.
 */
#include "chords/scanner.h"
#include <sys/stat.h>
#include <cstring>
#include "chords/charclass.h"
#include "chords/chordname.h"

using uchar = unsigned char;
using scan::Found;
using scan::next_token;

namespace {

// Each text buffer is one leading line feed, the text, then this many NUL bytes.
constexpr size_t kPadding = 8;
// Tokens one line may hold in the window; past 65536 the line keeps no tokens and is scanned again
// from its text.
constexpr size_t kWindowTokens = 1 << 16;

// Decimal digits of v (not negative) written at d; returns the end. Columns
// are mostly one or two digits; longer numbers go two digits at a time.
char* put_decimal(char* d, unsigned long v) {
    if (v < 10) {
        *d = static_cast<char>('0' + v);
        return d + 1;
    }
    static constexpr char kPairs[] =
        "000102030405060708091011121314151617181920212223242526272829303132333435363738394041424344"
        "4546474849"
        "505152535455565758596061626364656667686970717273747576777879808182838485868788899091929394"
        "9596979899";
    // n counts the digits: 2 for the last two plus one for each digit of v / 100; v = 12345 gives
    // t = 123, 12, 1, so n = 5.
    int n = 2;
    for (unsigned long t = v / 100; t; t /= 10) ++n;
    char* e = d + n;
    // Digits are written from the end, two at a time: 12345 writes "45", then "23", and the lone
    // "1" is left for the step below.
    while (v >= 100) {
        const unsigned long r = v % 100;
        v /= 100;
        e -= 2;
        e[0] = kPairs[2 * r];
        e[1] = kPairs[2 * r + 1];
    }
    if (v >= 10) {
        e -= 2;
        e[0] = kPairs[2 * v];
        e[1] = kPairs[2 * v + 1];
    } else {
        *--e = static_cast<char>('0' + v);
    }
    return d + n;
}

// Copies the n bytes of a token at s; short ones (most) by fixed-size
// copies, which need no call. Up to 8 bytes are read: the text of a line
// is followed by at least 8 more (its line end and the padding), and the
// destination has room for 8 beyond n.
inline char* put_token(char* d, const char* s, size_t n) {
    // n = 3 still copies 8 bytes; the 5 past n land in room the caller reserved and are
    // overwritten by what is written next.
    if (n <= 8) {
        std::memcpy(d, s, 8);
    } else if (n <= 16) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else {
        std::memcpy(d, s, n);
    }
    return d + n;
}

}  // namespace

// ---- Sheet text ----

void SheetText::clear() {
    // Byte 0 is the line feed that stands before the text, and the 8 NULs after it are the
    // padding, so an empty sheet can already be scanned.
    buf_.assign(1 + kPadding, '\0');
    buf_[0] = '\n';
    size_ = 0;
}

// Sets the buffer to exactly the line feed, the text and 8 bytes more; any new bytes are NUL.
void SheetText::pad() { buf_.resize(1 + size_ + kPadding, '\0'); }

void SheetText::mend_start_and_line_ends() {
    char* t = buf_.data() + 1;
    // The byte-order mark is erased from the buffer itself, so the text that data() returns starts
    // three bytes earlier.
    if (size_ >= 3 && std::memcmp(t, "\xEF\xBB\xBF", 3) == 0) {
        buf_.erase(buf_.begin() + 1, buf_.begin() + 4);
        size_ -= 3;
        t = buf_.data() + 1;
    }
    // Only a CR with no LF after it becomes LF; a CR LF pair stays, and scan_sheet drops its CR
    // when it splits lines.
    for (size_t i = 0; i < size_; ++i)
        if (t[i] == '\r' && (i + 1 == size_ || t[i + 1] != '\n')) t[i] = '\n';
    pad();
}

void SheetText::append(const char* p, size_t n) {
    // The padding goes first so that the new bytes follow the text directly.
    buf_.resize(1 + size_);
    buf_.insert(buf_.end(), p, p + n);
    size_ += n;
    pad();
}

bool SheetText::read(FILE* in) {
    buf_.resize(1 + size_);
    struct stat st {};
    // A regular file's size is reserved ahead, so the loop usually reads it in one or two fread
    // calls; pipes and terminals rely on the growth rule instead.
    if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        buf_.reserve(buf_.size() + static_cast<size_t>(st.st_size) + 4096 + kPadding);
    for (;;) {
        // With less than 4096 spare bytes the capacity doubles and gains 65536 more, so each fread
        // has room for a large block.
        if (buf_.capacity() - buf_.size() < 4096) buf_.reserve(buf_.capacity() * 2 + 65536);
        const size_t room = buf_.capacity() - buf_.size();
        const size_t at = buf_.size();
        // The vector is grown to its capacity so that fread writes into elements it holds; it is
        // then cut back to what was read.
        buf_.resize(buf_.capacity());
        const size_t n = std::fread(buf_.data() + at, 1, room, in);
        buf_.resize(at + n);
        size_ += n;
        // A short read means end of file or an error; ferror below tells the two apart.
        if (n < room) break;
    }
    const bool ok = !std::ferror(in);
    // The padding is restored even after a failed read, so the buffer keeps its layout.
    pad();
    return ok;
}

// ---- Scanner ----

void Scanner::reset() {
    lines = lines_tail_ = nullptr;
    curr_words = words_tail_ = nullptr;
    col_ = 1;
    noWords_ = noChords_ = 1;
    // Records whose text lies in texts_ must not be read after this.
    texts_.clear();
}

void Scanner::ins_coda_token(char type, int c) {
    token* t = arena_.make<token>();
    t->type = type;
    t->col = c;
    t->len = static_cast<unsigned>(match_len);
    // emit_token sets token_chars_ just before this call; a call from outside leaves it 0, and the
    // characters are counted from match. It is reset so that each count serves one token.
    t->chars = static_cast<unsigned>(token_chars_ ? token_chars_ : char_count(match, match_len));
    token_chars_ = 0;
    t->name = match;
    t->next = nullptr;
    (words_tail_ ? words_tail_->next : curr_words) = t;
    words_tail_ = t;
}

void Scanner::ins_coda_lines(int ln, int c, int w, token* words) {
    struct line* l = arena_.make<struct line>();
    l->tokens = words;
    l->line = ln;
    l->noWords = c;
    l->noChords = w;
    l->next = nullptr;
    l->text = nullptr;
    l->textlen = 0;
    l->extended = extended;
    // The record keeps its reading rules so that TokenSeq can scan its text again in the same way.
    l->notation = static_cast<unsigned char>(notation);
    (lines_tail_ ? lines_tail_->next : lines) = l;
    lines_tail_ = l;
}

void Scanner::emit_token(char type, size_t chars) {
    token_chars_ = chars;
    // The window takes precedence over keep_tokens; with neither, the token is only counted and
    // traced.
    if (window) {
        // Past 65536 tokens the rest of the line stays out of the window, and window_full_ makes
        // scan_sheet give the line no token list, so its text is scanned again when needed.
        if (window->size() < kWindowTokens)
            window->push_back(token{match, nullptr, col_, static_cast<unsigned>(match_len),
                                    static_cast<unsigned>(chars), type});
        else
            window_full_ = true;
    } else if (keep_tokens) {
        ins_coda_token(type, col_);
    }
    if (trace_out) {
        // The " riga:N colonna:" part is built once per line and reused for each of its tokens.
        if (trace_middle_line_ != line_no) {
            char* m = trace_middle_;
            std::memcpy(m, " riga:", 6);
            m = put_decimal(m + 6, static_cast<unsigned long>(line_no));
            std::memcpy(m, " colonna:", 9);
            trace_middle_len_ = static_cast<size_t>(m + 9 - trace_middle_);
            trace_middle_line_ = line_no;
        }
        // The middle part is copied whole (a fixed size copies without a
        // call) and the end moved back to its length.
        const size_t need = 2 + match_len + 8 + sizeof trace_middle_ + 24;
        if (char* d = trace_.reserve(need)) {
            *d++ = type;
            *d++ = ':';
            d = put_token(d, match, match_len);
            std::memcpy(d, trace_middle_, sizeof trace_middle_);
            d += trace_middle_len_;
            d = put_decimal(d, static_cast<unsigned long>(col_));
            *d++ = '\n';
            trace_.commit(d);
        } else {
            trace_.put(type);
            trace_.put(':');
            trace_.put(match, match_len);
            trace_.put(trace_middle_, trace_middle_len_);
            trace_.put(static_cast<long>(col_));
            trace_.put('\n');
        }
    }
    // The column moves on only after tracing, so the trace shows where the token starts; columns
    // count characters, not bytes.
    col_ += static_cast<int>(chars);
}

// Scans the characters of one line (valid UTF-8 in NFC).
void Scanner::scan_line(const uchar* p, const uchar* end) {
    line_text_ = p;
    line_textlen_ = static_cast<size_t>(end - p);
    Found f;
    while (next_token(p, end, &f, extended, notation)) {
        // Characters skipped before the token, such as spaces and punctuation, still advance the
        // column.
        col_ += static_cast<int>(f.skipped);
        (f.type == 'c' ? noChords_ : noWords_) = 0;
        match = reinterpret_cast<const char*>(f.at);
        match_len = f.bytes;
        emit_token(f.type, f.chars);
        p = f.at + f.bytes;
    }
}

// A line's characters as the scanner takes them: the bytes themselves when
// they are NFC UTF-8 already, else their converted form, kept with the
// scanner between two line feeds.
void Scanner::scan_line_bytes(const uchar* p, const uchar* end) {
    // Text already in the form the scanner needs is scanned in place, with no copy.
    if (sheet::scan_ready(p, static_cast<size_t>(end - p))) {
        scan_line(p, end);
        return;
    }
    std::string form = sheet::scan_form(p, static_cast<size_t>(end - p));
    // The converted form lives in texts_ because the record's text and its tokens point into it;
    // it gets the same line feed before it and NUL padding after it as a SheetText.
    std::vector<char>& text = texts_.emplace_back();
    text.reserve(form.size() + 1 + kPadding);
    text.push_back('\n');
    text.insert(text.end(), form.begin(), form.end());
    text.push_back('\n');
    text.resize(form.size() + 1 + kPadding, '\0');
    const uchar* q = reinterpret_cast<const uchar*>(text.data()) + 1;
    scan_line(q, q + form.size());
}

// Scans `size` bytes at `text`; a line feed stands before them and NUL
// padding after.
void Scanner::scan_sheet(const char* text, size_t size) {
    // The counters of a line restart, but line_no does not, so the lines of a second sheet number
    // on from the first.
    col_ = 1;
    noWords_ = noChords_ = 1;
    trace_.attach(trace_out);
    words_tail_ = nullptr;
    // The tails are found by walking the lists, since records from an earlier scan may be there
    // already and the new ones follow them.
    for (token* t = curr_words; t; t = t->next) words_tail_ = t;
    lines_tail_ = nullptr;
    for (struct line* l = lines; l; l = l->next) lines_tail_ = l;

    const uchar* p = reinterpret_cast<const uchar*>(text);
    const uchar* end = p + size;
    while (p < end) {
        const uchar* nl =
            static_cast<const uchar*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const uchar* le = nl ? nl : end;
        // Only a CR right before an LF is cut; a last line with no LF keeps a final CR.
        if (nl && le > p && le[-1] == '\r') --le;  // CR LF ends the line once
        scan_line_bytes(p, le);
        if (!nl) break;  // the last line has no line end: no record
        // Window tokens are linked only now, once the vector has stopped growing, since push_back
        // may move them; a full window leaves curr_words null, so the record keeps only its text.
        if (window && !window_full_ && !window->empty()) {
            std::vector<token>& w = *window;
            for (size_t k = 0; k + 1 < w.size(); ++k) w[k].next = &w[k + 1];
            curr_words = &w[0];
        }
        window_full_ = false;
        ins_coda_lines(line_no, noWords_, noChords_, curr_words);
        // The record's text is the line as it was scanned, either the sheet's bytes or the
        // converted copy, without the line end.
        lines_tail_->text = reinterpret_cast<const char*>(line_text_);
        lines_tail_->textlen = static_cast<unsigned>(line_textlen_);
        if (listener) listener->done(lines_tail_);
        ++line_no;
        // The next line starts with a fresh token list, column and flags.
        curr_words = words_tail_ = nullptr;
        col_ = 1;
        noWords_ = noChords_ = 1;
        p = nl + 1;
    }
    // Cleared so that match no longer points into the text of the finished scan.
    match = nullptr;
    match_len = 0;
    trace_.attach(nullptr);
}

// The sheet's own bytes are scanned in place, so the sheet must outlive the records.
void Scanner::scan(const SheetText& text) { scan_sheet(text.data(), text.size()); }

void Scanner::scan(const char* data, size_t n) {
    // The copy goes into texts_ so that the records stay valid after the caller's buffer is gone;
    // the deque leaves earlier copies where they are.
    std::vector<char>& text = texts_.emplace_back();
    text.reserve(n + 1 + kPadding);
    text.push_back('\n');
    text.insert(text.end(), data, data + n);
    text.resize(n + 1 + kPadding, '\0');
    scan_sheet(text.data() + 1, n);
}

int scan_file(Scanner& s) {
    if (!s.input) return -1;
    SheetText text;
    if (!text.read(s.input)) return -1;
    // The local SheetText ends with this function, so the scan goes through the copying overload
    // rather than scan(const SheetText&).
    s.scan(text.data(), text.size());
    return 0;
}

int scan_text(Scanner& s, const char* data, size_t n) {
    s.scan(data, n);
    return 0;
}

// ---- Lines and tokens ----

size_t char_count(const char* s, size_t n) {
    size_t chars = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "Dó" in UTF-8 is 3 bytes
    // and 2 characters.
    for (size_t i = 0; i < n; ++i) chars += (static_cast<uchar>(s[i]) & 0xC0) != 0x80;
    return chars;
}

namespace {
void print_token(std::string* out, const token& t) {
    out->append("[");
    out->append(t.name, t.len);
    out->append("][t=");
    out->push_back(t.type);
    out->append("][c=");
    out->append(std::to_string(t.col));
    out->append("] ");
}
}  // namespace

void print_line(std::string* out, const struct line* l) {
    if (!out) return;
    out->append("line ");
    out->append(std::to_string(l->line));
    out->append("  ");
    // A line with no tokens also has noWords at 1 and takes the first label.
    out->append(l->noWords    ? "riga di soli accordi!"
                : l->noChords ? "riga di solo testo!"
                              : "riga mista!");
    visit_tokens(l, [out](const token& t) { print_token(out, t); });
    out->push_back('\n');
}

void print_lines(std::string* out, const struct line* first) {
    for (const struct line* l = first; l; l = l->next) print_line(out, l);
}

bool has_tokens(const struct line* l) {
    // A line that keeps only its text had a token when either flag was cleared while it was
    // scanned.
    return l->tokens || (l->text && !(l->noWords == 1 && l->noChords == 1));
}

TokenSeq::TokenSeq(const struct line* l) : list_(l ? l->tokens : nullptr) {
    // The scanner told already whether the line holds chords only.
    chordLine_ = l && l->noWords == 1;
    extended_ = l && l->extended;
    if (l) notation_ = static_cast<chordname::Notation>(l->notation);
    // With no kept tokens but kept text, next() scans the text again by the line's own rules.
    if (l && !l->tokens && l->text) {
        scanned_ = true;
        p_ = reinterpret_cast<const uchar*>(l->text);
        end_ = p_ + l->textlen;
    }
}

bool TokenSeq::next_scanned(token* t) {
    scan::Found f;
    if (!scan::next_token(p_, end_, &f, extended_, notation_)) return false;
    // The column arithmetic is the same as in scan_line and emit_token, so rescanned tokens carry
    // the columns that kept ones would have had.
    col_ += static_cast<int>(f.skipped);
    t->type = f.type;
    t->col = col_;
    t->name = reinterpret_cast<const char*>(f.at);
    t->len = static_cast<unsigned>(f.bytes);
    t->chars = static_cast<unsigned>(f.chars);
    t->next = nullptr;
    col_ += static_cast<int>(f.chars);
    p_ = f.at + f.bytes;
    return true;
}

bool chords_only(const char* s, size_t n, bool extended, chordname::Notation notation) {
    const uchar* p = reinterpret_cast<const uchar*>(s);
    const uchar* end = p + n;
    Found found;
    bool any = false;
    while (next_token(p, end, &found, extended, notation)) {
        // Stops at the first word; any stays false on a line with no tokens, which therefore is
        // not chords only.
        if (found.type != 'c') return false;
        any = true;
        p = found.at + found.bytes;
    }
    return any;
}

void visit_tokens(const struct line* l, const std::function<void(const token&)>& f) {
    TokenSeq seq(l);
    token t{};
    while (seq.next(&t)) f(t);
}

#include "chords/traduttore.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "chords/arena.h"
#include "chords/charclass.h"
#include "chords/chordgrammar.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/notes.h"
#include "chords/out.h"
#include "chords/trace.h"
#include "chords/transposition.h"

FILE* yyin = nullptr;
FILE* yyout = nullptr;
char* yytext = nullptr;
size_t yyleng = 0;
int yylineno = 1;
struct line* lines = nullptr;
token* curr_words = nullptr;
chordint* chord_list = nullptr;

using sheet::BLANK;
using sheet::WORD;
using uchar = unsigned char;

namespace {

Out g_trace;
inline Out& trace_writer() { return g_trace; }

// Scanner state of the line being read.
int col = 1;
int onlyC = 1;
int onlyW = 1;
token* words_tail = nullptr;
struct line* lines_tail = nullptr;

chordint* chord_list_tail = nullptr;
std::unordered_map<std::string_view, chordint*>& chord_index() {
    static std::unordered_map<std::string_view, chordint*> m;
    return m;
}

std::string last_error;

// The texts that the tokens of this translation point into: the sheets read
// and the lines that had to be brought into NFC UTF-8. Each line's text is
// preceded and followed by a line feed, so that a paragraph finds the start
// and the end of its line from its tokens.
std::deque<std::vector<char>>& sheet_texts() {
    static std::deque<std::vector<char>> texts;
    return texts;
}

// ---- Chords and words ----

inline bool note_letter(uchar c) { return c >= 'A' && c <= 'G'; }

// Where each chord suffix that starts at s ends (offsets from s): "5", "9",
// sevens ("7", "77"...), "7sus", "7sus4" (after a single "7"), "M", "M7",
// "MA", "MA7", "Ma", "m", "m7", "mi", "mi7", "ma", "ma7", "maj7", "dim",
// "dim7", "sus", "sus2", "sus4", "add9". Returns how many.
inline int suffix_ends(const uchar* s, size_t* ends) {
    int n = 0;
    switch (s[0]) {
        case '5':
        case '9':
            ends[n++] = 1;
            break;
        case '7': {
            size_t k = 1;
            while (s[k] == '7') ++k;
            ends[n++] = k;
            if (k == 1 && s[1] == 's' && s[2] == 'u' && s[3] == 's') {
                ends[n++] = 4;
                if (s[4] == '4') ends[n++] = 5;
            }
            break;
        }
        case 'M':
            ends[n++] = 1;
            if (s[1] == '7' || s[1] == 'a') {
                ends[n++] = 2;
            } else if (s[1] == 'A') {
                ends[n++] = 2;
                if (s[2] == '7') ends[n++] = 3;
            }
            break;
        case 'm':
            ends[n++] = 1;
            if (s[1] == '7') {
                ends[n++] = 2;
            } else if (s[1] == 'i') {
                ends[n++] = 2;
                if (s[2] == '7') ends[n++] = 3;
            } else if (s[1] == 'a') {
                ends[n++] = 2;
                if (s[2] == '7') ends[n++] = 3;
                else if (s[2] == 'j' && s[3] == '7') ends[n++] = 4;
            }
            break;
        case 'd':
            if (s[1] == 'i' && s[2] == 'm') {
                ends[n++] = 3;
                if (s[3] == '7') ends[n++] = 4;
            }
            break;
        case 's':
            if (s[1] == 'u' && s[2] == 's') {
                ends[n++] = 3;
                if (s[3] == '2' || s[3] == '4') ends[n++] = 4;
            }
            break;
        case 'a':
            if (s[1] == 'd' && s[2] == 'd' && s[3] == '9') ends[n++] = 4;
            break;
        default:
            break;
    }
    return n;
}

// Longest chord at p (bytes; a chord is all ASCII), or 0 when p holds no
// note letter: letter, optional accidental, optional suffix, optional bass
// ("/", a letter, an optional accidental). The text behind p ends in a line
// feed, a carriage return or NUL padding, which no rule continues over.
inline size_t match_chord(const uchar* p) {
    if (!note_letter(p[0])) return 0;
    // A "#" or "b" after the letter is its accidental: no suffix starts
    // with one, so the letter alone can only be the shorter chord.
    const size_t q = (p[1] == '#' || p[1] == 'b') ? 2 : 1;
    size_t ends[8];
    ends[0] = 0;
    const int n = 1 + suffix_ends(p + q, ends + 1);
    size_t best = q;
    for (int k = 0; k < n; ++k) {
        size_t e = q + ends[k];
        if (p[e] == '/' && note_letter(p[e + 1])) {
            e += 2;
            if (p[e] == '#' || p[e] == 'b') ++e;
        }
        if (e > best) best = e;
    }
    return best;
}

// Word at p: its length in bytes and in characters. The byte at `end` is a
// line feed, a carriage return or NUL, none of which is a word character, so
// the ASCII runs need not look for the end.
inline size_t match_word(const uchar* p, const uchar* end, size_t* chars) {
    const uchar* q = p;
    size_t n = 0;
    for (;;) {
        const uchar* run = q;
        while (*q < 0x80 && sheet::kAscii.cls[*q] == WORD) ++q;
        n += static_cast<size_t>(q - run);
        if (*q < 0x80 || q >= end) break;
        size_t len;
        if (sheet::class_at(q, &len) != WORD) break;
        q += len;
        ++n;
    }
    *chars = n;
    return static_cast<size_t>(q - p);
}

void scan_reset() {
    lines = lines_tail = nullptr;
    curr_words = words_tail = nullptr;
    col = 1;
    onlyC = onlyW = 1;
}

// Decimal digits of v (not negative) written at d; returns the end.
char* put_decimal(char* d, unsigned long v) {
    int n = 1;
    for (unsigned long t = v; t >= 10; t /= 10) ++n;
    char* e = d + n;
    do {
        *--e = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return d + n;
}

// " riga:N colonna:" of the line being read, made once per line.
char trace_middle[48];
size_t trace_middle_len = 0;
int trace_middle_line = -1;

// Whether the scanner keeps the tokens of each line (yylex) or only the
// line's text (a translation, which scans a line again when it writes it).
bool keep_tokens = true;

// While a song is written during its scan, the tokens of the line being
// read go here instead (the line's paragraph is written with the next
// line, then the tokens go). A line of more tokens than fit is scanned
// again when it is written.
std::vector<token>* window_tokens = nullptr;
bool window_full = false;
constexpr size_t kWindowTokens = 1 << 16;

// Told of every line record as soon as the scanner makes it.
struct LineListener {
    virtual ~LineListener() = default;
    virtual void done(struct line* l) = 0;
};
LineListener* line_listener = nullptr;
// The text of the line being scanned.
const uchar* line_text = nullptr;
size_t line_textlen = 0;

size_t token_chars = 0;  // characters of the match being added

void emit_token(char type, size_t chars) {
    token_chars = chars;
    if (window_tokens) {
        if (window_tokens->size() < kWindowTokens)
            window_tokens->push_back(token{yytext, nullptr, col, static_cast<unsigned>(yyleng),
                                           static_cast<unsigned>(chars), type});
        else
            window_full = true;
    } else if (keep_tokens) {
        ins_coda_token(type, col);
    }
    if (yyout) {
        if (trace_middle_line != yylineno) {
            char* m = trace_middle;
            std::memcpy(m, " riga:", 6);
            m = put_decimal(m + 6, static_cast<unsigned long>(yylineno));
            std::memcpy(m, " colonna:", 9);
            trace_middle_len = static_cast<size_t>(m + 9 - trace_middle);
            trace_middle_line = yylineno;
        }
        Out& t = trace_writer();
        const size_t need = 2 + yyleng + trace_middle_len + 24;
        if (char* d = t.reserve(need)) {
            *d++ = type;
            *d++ = ':';
            std::memcpy(d, yytext, yyleng);
            d += yyleng;
            std::memcpy(d, trace_middle, trace_middle_len);
            d += trace_middle_len;
            d = put_decimal(d, static_cast<unsigned long>(col));
            *d++ = '\n';
            t.commit(d);
        } else {
            t.put(type);
            t.put(':');
            t.put(yytext, yyleng);
            t.put(trace_middle, trace_middle_len);
            t.put(static_cast<long>(col));
            t.put('\n');
        }
    }
    col += static_cast<int>(chars);
}

// The next token of a line from p on (p < end): its kind, start, length in
// bytes and in characters, and the characters skipped before it. Returns
// false when the line holds no more token.
struct Found {
    char type;
    const uchar* at;
    size_t bytes;
    size_t chars;
    size_t skipped;
};

inline bool next_token(const uchar* p, const uchar* end, Found* f) {
    size_t skipped = 0;
    while (p < end) {
        // Chords and words both start with a word character.
        size_t len = 1;
        if (*p < 0x80 ? sheet::kAscii.cls[*p] != WORD : sheet::class_at(p, &len) != WORD) {
            ++skipped;
            p += len;
            continue;
        }
        size_t chordChars = 0;
        size_t chordLen = chordgrammar::extended() ? chordgrammar::match(p, end, &chordChars)
                                                   : (chordChars = match_chord(p));
        if (p + chordLen > end) chordLen = 0;  // never past the line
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

// Scans the characters of one line (valid UTF-8 in NFC).
void scan_line(const uchar* p, const uchar* end) {
    line_text = p;
    line_textlen = static_cast<size_t>(end - p);
    Found f;
    while (next_token(p, end, &f)) {
        col += static_cast<int>(f.skipped);
        (f.type == 'c' ? onlyW : onlyC) = 0;
        yytext = const_cast<char*>(reinterpret_cast<const char*>(f.at));
        yyleng = f.bytes;
        emit_token(f.type, f.chars);
        p = f.at + f.bytes;
    }
}

// A line's characters as the scanner takes them: the bytes themselves when
// they are NFC UTF-8 already, else their converted form, kept with the
// translation between two line feeds.
void scan_line_bytes(const uchar* p, const uchar* end) {
    if (sheet::scan_ready(p, static_cast<size_t>(end - p))) {
        scan_line(p, end);
        return;
    }
    std::string form = sheet::scan_form(p, static_cast<size_t>(end - p));
    std::vector<char>& text = sheet_texts().emplace_back();
    text.reserve(form.size() + 8);
    text.push_back('\n');
    text.insert(text.end(), form.begin(), form.end());
    text.push_back('\n');
    text.resize(form.size() + 8, '\0');
    const uchar* q = reinterpret_cast<const uchar*>(text.data()) + 1;
    scan_line(q, q + form.size());
}

// Scans the sheet held in `text` from byte 1 on (byte 0 is a line feed; at
// least 8 NUL bytes follow the sheet).
void scan_sheet(const std::vector<char>& text, size_t size) {
    col = 1;
    onlyC = onlyW = 1;
    trace_writer().attach(yyout);
    words_tail = nullptr;
    for (token* t = curr_words; t; t = t->next) words_tail = t;
    lines_tail = nullptr;
    for (struct line* l = lines; l; l = l->next) lines_tail = l;

    const uchar* p = reinterpret_cast<const uchar*>(text.data()) + 1;
    const uchar* end = p + size;
    while (p < end) {
        const uchar* nl = static_cast<const uchar*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const uchar* le = nl ? nl : end;
        if (nl && le > p && le[-1] == '\r') --le;  // CR LF ends the line once
        scan_line_bytes(p, le);
        if (!nl) break;  // the last line has no line end: no record
        if (window_tokens && !window_full && !window_tokens->empty()) {
            std::vector<token>& w = *window_tokens;
            for (size_t k = 0; k + 1 < w.size(); ++k) w[k].next = &w[k + 1];
            curr_words = &w[0];
        }
        window_full = false;
        ins_coda_lines(yylineno, onlyC, onlyW, curr_words);
        lines_tail->text = reinterpret_cast<const char*>(line_text);
        lines_tail->textlen = static_cast<unsigned>(line_textlen);
        if (line_listener) line_listener->done(lines_tail);
        ++yylineno;
        curr_words = words_tail = nullptr;
        col = 1;
        onlyC = onlyW = 1;
        p = nl + 1;
    }
    yytext = nullptr;
    yyleng = 0;
    trace_writer().attach(nullptr);
}

}  // namespace

size_t char_count(const char* s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < n; ++i) chars += (static_cast<uchar>(s[i]) & 0xC0) != 0x80;
    return chars;
}

std::string_view token_text(const token* t) {
    if (t->type == 'c' && chords_transposed)
        if (const char* dest = transposed_name({t->name, t->len})) return dest;
    return {t->name, t->len};
}

void ins_coda_token(char type, int c) {
    token* t = translation_arena().make<token>();
    t->type = type;
    t->col = c;
    t->len = static_cast<unsigned>(yyleng);
    t->chars = static_cast<unsigned>(token_chars ? token_chars : char_count(yytext, yyleng));
    token_chars = 0;
    t->name = yytext;
    t->next = nullptr;
    (words_tail ? words_tail->next : curr_words) = t;
    words_tail = t;
}

void ins_coda_lines(int ln, int c, int w, token* words) {
    struct line* l = translation_arena().make<struct line>();
    l->tokens = words;
    l->line = ln;
    l->onlyC = c;
    l->onlyW = w;
    l->next = nullptr;
    l->text = nullptr;
    l->textlen = 0;
    (lines_tail ? lines_tail->next : lines) = l;
    lines_tail = l;
}

void print_tokens(token* tokens) {
    if (!trace_out) return;
    for (token* t = tokens; t; t = t->next)
        tprintf("[%.*s][t=%c][c=%d] ", static_cast<int>(t->len), t->name, t->type, t->col);
    tprintf("\n");
}

void print_lines() {
    if (!trace_out) return;
    for (struct line* l = lines; l; l = l->next) {
        tprintf("line %d  %s", l->line,
                l->onlyC ? "riga di soli accordi!" : l->onlyW ? "riga di solo testo!" : "riga mista!");
        visit_tokens(l, [](const token& t) {
            tprintf("[%.*s][t=%c][c=%d] ", static_cast<int>(t.len), t.name, t.type, t.col);
        });
        tprintf("\n");
    }
}

bool has_tokens(const struct line* l) {
    return l->tokens || (l->text && !(l->onlyC == 1 && l->onlyW == 1));
}

void visit_tokens(const struct line* l, const std::function<void(const token&)>& f) {
    if (l->tokens || !l->text) {
        for (const token* t = l->tokens; t; t = t->next) f(*t);
        return;
    }
    const uchar* p = reinterpret_cast<const uchar*>(l->text);
    const uchar* end = p + l->textlen;
    token t{};
    int c = 1;
    Found found;
    while (next_token(p, end, &found)) {
        c += static_cast<int>(found.skipped);
        t.type = found.type;
        t.col = c;
        t.name = reinterpret_cast<const char*>(found.at);
        t.len = static_cast<unsigned>(found.bytes);
        t.chars = static_cast<unsigned>(found.chars);
        f(t);
        c += static_cast<int>(found.chars);
        p = found.at + found.bytes;
    }
}

bool chords_only(const char* s, size_t n) {
    const uchar* p = reinterpret_cast<const uchar*>(s);
    const uchar* end = p + n;
    Found found;
    bool any = false;
    while (next_token(p, end, &found)) {
        if (found.type != 'c') return false;
        any = true;
        p = found.at + found.bytes;
    }
    return any;
}

namespace {

// Reads the whole of `in` after a line feed, with NUL padding for look-ahead.
std::vector<char>* read_sheet(FILE* in, size_t* size) {
    std::vector<char>& text = sheet_texts().emplace_back();
    struct stat st {};
    if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<size_t>(st.st_size) + 16);
    text.push_back('\n');
    *size = 0;
    for (;;) {
        if (text.capacity() - text.size() < 4096) text.reserve(text.capacity() * 2 + 65536);
        size_t room = text.capacity() - text.size();
        size_t at = text.size();
        text.resize(text.capacity());
        size_t n = std::fread(text.data() + at, 1, room, in);
        text.resize(at + n);
        *size += n;
        if (n < room) break;
    }
    if (std::ferror(in)) return nullptr;
    text.resize(*size + 1 + 8, '\0');
    return &text;
}

// Scans yyin; `keep` says whether the lines keep their tokens.
int scan_input(bool keep) {
    if (!yyin) return -1;
    size_t size = 0;
    std::vector<char>* text = read_sheet(yyin, &size);
    if (!text) return -1;
    keep_tokens = keep;
    scan_sheet(*text, size);
    keep_tokens = true;
    return 0;
}

}  // namespace

int yylex() { return scan_input(true); }

int scan_text(const char* data, size_t n) {
    std::vector<char>& text = sheet_texts().emplace_back();
    text.reserve(n + 9);
    text.push_back('\n');
    text.insert(text.end(), data, data + n);
    text.resize(n + 1 + 8, '\0');
    scan_sheet(text, n);
    return 0;
}

int contains_chordint(const char* chord) {
    return chord && chord_index().count(chord) ? 1 : 0;
}

void inscoda_chordint(char* chord) {
    if (!chord) return;
    chordint* e = translation_arena().make<chordint>();
    e->name = chord;
    e->fingerpos = nullptr;
    e->next = nullptr;
    (chord_list_tail ? chord_list_tail->next : chord_list) = e;
    chord_list_tail = e;
    chord_index().emplace(chord, e);
}

void translation_reset() {
    scan_reset();
    chordtr_reset();
    chord_list = chord_list_tail = nullptr;
    chord_index().clear();
    reset_notes();
    translation_arena().clear();
    sheet_texts().clear();
}

// ---- Paragraphs ----

namespace {

// A stretch of a line's text.
struct Span {
    const uchar* b;
    const uchar* e;
    std::string_view view() const {
        return {reinterpret_cast<const char*>(b), static_cast<size_t>(e - b)};
    }
};

// Where the blanks of a stretch are: the first one starts at `first`, the
// last one ends at `last` (both null when there is none); `content` ends
// after the last character that is not blank.
struct Blanks {
    const uchar* first = nullptr;
    const uchar* last = nullptr;
    const uchar* content = nullptr;
};

Blanks find_blanks(Span s) {
    Blanks b;
    b.content = s.b;
    for (const uchar* p = s.b; p < s.e;) {
        size_t len;
        if (sheet::class_at(p, &len) == BLANK) {
            if (!b.first) b.first = p;
            b.last = p + len;
        } else {
            b.content = p + len;
        }
        p += len;
    }
    return b;
}

inline const uchar* src_begin(const token* t) { return reinterpret_cast<const uchar*>(t->name); }
inline const uchar* src_end(const token* t) { return src_begin(t) + t->len; }

// The start of the line that holds `p`: after the line feed before it.
const uchar* line_begin(const uchar* p) {
    while (p[-1] != '\n') --p;
    return p;
}

// The end of the line that holds `p`: its line feed, or the carriage return
// of its CR LF.
const uchar* line_end(const uchar* p) {
    while (*p != '\n') ++p;
    return p[-1] == '\r' ? p - 1 : p;
}

// Lyric text with each blank written as one space.
class BlankSpacer {
public:
    std::string_view operator()(Span s) {
        bool plain = true;
        for (const uchar* p = s.b; p < s.e && plain; ++p) plain = *p >= 0x20 && *p < 0x7F;
        if (plain) return s.view();
        buf_.clear();
        const uchar* run = s.b;
        for (const uchar* p = s.b; p < s.e;) {
            size_t len;
            if (sheet::class_at(p, &len) == BLANK) {
                buf_.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
                buf_ += ' ';
                run = p + len;
            }
            p += len;
        }
        buf_.append(reinterpret_cast<const char*>(run), static_cast<size_t>(s.e - run));
        return buf_;
    }

private:
    std::string buf_;
};

// The lyric text around the words of a word line: the lead before the first
// word, each word's head and tail, the gaps between words and the end after
// the last word. Walked word by word, in order.
class LyricText {
public:
    explicit LyricText(const token* words) {
        if (!words) return;
        const uchar* lb = line_begin(src_begin(words));
        Span before{lb, src_begin(words)};
        Blanks b = find_blanks(before);
        if (b.first) {
            head_ = {b.last, before.e};
            // The lead runs from the first character that is no blank.
            const uchar* lead = lb;
            for (size_t len; lead < b.last && sheet::class_at(lead, &len) == BLANK;) lead += len;
            lead_ = {lead, lead < b.last ? b.last : lead};
        } else {
            head_ = before;
        }
    }

    Span lead() const { return lead_; }
    Span head() const { return head_; }

    // Moves on to word `w`: its tail, and the gap (or end) that follows it;
    // the head of the next word is kept for then.
    void at(const token* w, const token* next) {
        const uchar* we = src_end(w);
        if (next) {
            Span between{we, src_begin(next)};
            Blanks b = find_blanks(between);
            if (!b.first) {
                tail_ = between;
                after_ = {between.e, between.e};
                next_head_ = {between.e, between.e};
            } else {
                tail_ = {we, b.first};
                after_ = {b.first, b.last};
                next_head_ = {b.last, between.e};
            }
        } else {
            Span rest{we, line_end(we)};
            Blanks b = find_blanks(rest);
            if (!b.first) {
                tail_ = rest;
                after_ = {rest.e, rest.e};
            } else {
                tail_ = {we, b.first};
                after_ = {b.first, b.content > b.first ? b.content : b.first};
            }
        }
    }
    Span tail() const { return tail_; }
    Span after() const { return after_; }
    // Done with the current word: the next one's head comes up.
    void next() {
        head_ = next_head_;
        lead_ = {};
    }

private:
    Span lead_{};
    Span head_{};
    Span tail_{};
    Span after_{};
    Span next_head_{};
};

// The tokens of a line one after the other: a list of kept tokens, or the
// line's text scanned again.
class TokenSeq {
public:
    explicit TokenSeq(const token* list) : list_(list), scanned_(false) {
        chordLine_ = true;
        for (const token* t = list; t; t = t->next) chordLine_ = chordLine_ && t->type == 'c';
    }
    explicit TokenSeq(const struct line* l) : TokenSeq(l ? l->tokens : nullptr) {
        chordLine_ = l && l->onlyC == 1;
        if (l && !l->tokens && l->text) {
            scanned_ = true;
            p_ = reinterpret_cast<const uchar*>(l->text);
            end_ = p_ + l->textlen;
        }
    }
    bool next(token* t) {
        if (!scanned_) {
            if (!list_) return false;
            *t = *list_;
            list_ = list_->next;
            return true;
        }
        Found f;
        if (!next_token(p_, end_, &f)) return false;
        col_ += static_cast<int>(f.skipped);
        t->type = f.type;
        t->col = col_;
        t->name = reinterpret_cast<const char*>(f.at);
        t->len = static_cast<unsigned>(f.bytes);
        t->chars = static_cast<unsigned>(f.chars);
        col_ += static_cast<int>(f.chars);
        p_ = f.at + f.bytes;
        return true;
    }
    // Whether the line holds chords only: only then are its chords chords
    // (transposed); on any other line a chord-like token is a word.
    bool chord_line() const { return chordLine_; }

private:
    const token* list_;
    bool scanned_;
    bool chordLine_ = false;
    const uchar* p_ = nullptr;
    const uchar* end_ = nullptr;
    int col_ = 1;
};

void walk(TokenSeq chords, TokenSeq words, ParagraphSink& sink) {
    token chord{}, word{}, after{};
    bool hasChord = chords.next(&chord);
    bool hasWord = words.next(&word);
    bool hasAfter = hasWord && words.next(&after);
    LyricText text(hasWord ? &word : nullptr);
    BlankSpacer spaced;
    const bool wordsAreChords = words.chord_line();
    auto word_text = [&](const token& t) -> std::string_view {
        return wordsAreChords ? token_text(&t) : std::string_view(t.name, t.len);
    };
    auto put_text = [&](Span s) {
        if (s.e > s.b) sink.text(spaced(s));
    };
    auto put_word = [&](std::string_view name) {
        text.at(&word, hasAfter ? &after : nullptr);
        put_text(text.lead());
        put_text(text.head());
        sink.word(name, word_text(word), text.tail().view());
        put_text(text.after());
        text.next();
        word = after;
        hasWord = hasAfter;
        hasAfter = hasWord && words.next(&after);
    };
    while (hasChord || hasWord) {
        long begChord = 0, ChordLen = 0, begWord = 0, WordLen = 0;
        std::string_view chordName;
        if (hasChord) {
            chordName = token_text(&chord);
            begChord = chord.col;
            ChordLen = static_cast<long>(char_count(chordName.data(), chordName.size()));
        }
        if (hasWord) {
            begWord = word.col;
            if (word.type == 'c' && wordsAreChords) {
                const std::string_view w = token_text(&word);
                WordLen = static_cast<long>(char_count(w.data(), w.size()));
            } else {
                WordLen = static_cast<long>(word.chars);
            }
        }
        if (hasChord && (!hasWord || begChord + ChordLen < begWord)) {
            sink.chord_alone(chordName);
            hasChord = chords.next(&chord);
        } else if (hasWord && (!hasChord || begWord + WordLen < begChord)) {
            put_word({});
        } else {
            put_word(chordName);
            hasChord = chords.next(&chord);
        }
    }
}

}  // namespace

void walk_paragraph(token* chordLine, token* wordLine, ParagraphSink& sink) {
    walk(TokenSeq(chordLine), TokenSeq(wordLine), sink);
}

void walk_paragraph(struct line* chordLine, struct line* wordLine, ParagraphSink& sink) {
    walk(TokenSeq(chordLine), TokenSeq(wordLine), sink);
}

namespace {

// Which paragraphs the lines make, one line at a time: a chord line with a
// line of words under it is a pair, and that second line is then done;
// other lines with tokens go alone by the options.
class LineStepper {
public:
    LineStepper(int w_opt, int c_opt, SongWalker& walker)
        : w_opt_(w_opt), c_opt_(c_opt), walker_(walker) {}
    // Line l, with nx the line after it (null for the last).
    void step(struct line* l, struct line* nx) {
        if (has_tokens(l) && l->onlyC == 1 && nx && has_tokens(nx) && nx->onlyC == 0) {
            tprintf("processo c:%d w:%d\n", l->line, nx->line);
            walker_.paragraph(l, nx);
            proc_ = 1;
            return;
        }
        if (c_opt_ && has_tokens(l) && l->onlyC == 1) {
            tprintf("processo c:%d\n", l->line);
            walker_.paragraph(l, nullptr);
        } else if (w_opt_ && has_tokens(l) && !proc_) {
            tprintf("processo w:%d\n", l->line);
            walker_.paragraph(nullptr, l);
        }
        proc_ = 0;
    }

private:
    int w_opt_, c_opt_;
    SongWalker& walker_;
    int proc_ = 0;
};

}  // namespace

void walk_lines(int w_opt, int c_opt, SongWalker& walker) {
    LineStepper stepper(w_opt, c_opt, walker);
    for (struct line* l = lines; l; l = l->next) stepper.step(l, l->next);
}

std::string latex_lyric(std::string_view text, bool figure) {
    std::string out;
    out.reserve(text.size());
    sheet::for_latex(text, figure, [&](const char* p, size_t n) { out.append(p, n); });
    return out;
}

namespace {

const char CH_SPACES5[] = "\\ \\ \\ \\ \\ ";
const char CH_SPACES9[] = "\\ \\ \\ \\ \\ \\ \\ \\ \\ ";

// The song file being written.
Out g_song;
inline Out& song_writer() { return g_song; }

// Writes a paragraph as LaTeX: "\Ch" chords in plain mode, chord diagrams
// in figure mode.
class LatexParagraph : public ParagraphSink {
public:
    LatexParagraph(Out& out, int ch) : out_(out), figure_(ch == 1) {}

    void text(std::string_view s) override {
        if (s.size() == 1 && s[0] == ' ')
            out_.put(' ');  // the usual gap
        else
            lyric(s);
    }

    void chord_alone(std::string_view chord) override {
        if (figure_ && !chordgrammar::is_verbatim(chord)) {
            figure(chord);
            out_.lit(CH_SPACES9);
        } else {
            out_.lit("\\Ch{");
            put_chord(chord);
            out_.lit("}{}");
            out_.lit(CH_SPACES5);
        }
    }

    void word(std::string_view chord, std::string_view word, std::string_view tail) override {
        if (chord.empty()) {
            lyric(word);
            lyric(tail);
        } else if (figure_ && !chordgrammar::is_verbatim(chord)) {
            figure(chord);
            out_.put(' ');
            lyric(word);
            lyric(tail);
            out_.put(' ');
            long chars = static_cast<long>(char_count(word.data(), word.size()) +
                                           char_count(tail.data(), tail.size()));
            for (long k = chars; k < 6; ++k) out_.lit("\\ ");
        } else {
            out_.lit("\\Ch{");
            put_chord(chord);
            out_.lit("}{");
            lyric(word);
            lyric(tail);
            out_.put('}');
        }
    }

private:
    // A chord name: "°" and "ø" (of extended names) as LaTeX reads them in a
    // chord; every other name is ASCII and goes as it is.
    void put_chord(std::string_view c) {
        size_t run = 0;
        for (size_t i = 0; i + 1 < c.size(); ++i) {
            const uchar a = static_cast<uchar>(c[i]), b = static_cast<uchar>(c[i + 1]);
            const char* form = a == 0xC2 && b == 0xB0 ? "{\\textdegree}" : a == 0xC3 && b == 0xB8 ? "{\\o}" : nullptr;
            if (!form) continue;
            out_.put(c.substr(run, i - run));
            out_.put(form);
            run = ++i + 1;
        }
        out_.put(c.substr(run));
    }
    void lyric(std::string_view s) {
        if (!s.empty())
            sheet::for_latex(s, figure_, [this](const char* p, size_t n) { out_.put(p, n); });
    }
    void figure(std::string_view chord) {
        // One look-up for the name and the fingering of the song's chord.
        auto it = chord_index().find(chord);
        const bool known = it != chord_index().end();
        get_intervals(known ? it->second->name : translation_arena().str(chord.data(), chord.size()));
        const char* fp = known ? it->second->fingerpos : nullptr;
        out_.lit("\\upchord{\\chord{t}");
        out_.put(fp ? fp : NO_FINGERING);
        out_.put('{');
        put_chord(chord);
        out_.lit("}}");
    }

    Out& out_;
    bool figure_;
};

template <class Line>
void write_paragraph(Out& out, Line* chordLine, Line* wordLine, int ch) {
    LatexParagraph latex(out, ch);
    walk_paragraph(chordLine, wordLine, latex);
    out.lit("\n\n");
}

}  // namespace

int process(token* chordLine, token* wordLine, FILE* out, int ch) {
    Out& w = song_writer();
    w.attach(out);
    write_paragraph(w, chordLine, wordLine, ch);
    w.flush();
    return 0;
}

const char* traduci_error() { return last_error.c_str(); }

FILE* replace_scratch(const char* name) {
    // Removed first: truncating a file that holds data makes file systems
    // such as ext4 write it out on close. Only for the fixed scratch and
    // trace names of the working directory.
    std::remove(name);
    return std::fopen(name, "w");
}

namespace {

int fail(const std::string& what, const char* path, int err) {
    last_error = what + " " + (path ? path : "(standard input)");
    if (err) last_error += std::string(": ") + std::strerror(err);
    return 1;
}

// Step 6: the song's distinct chords and their fingerings.
// Adds a chord token's current name to the song's chords once; returns
// the new entry, or null when the name was there already.
chordint* add_chord(const token& t) {
    if (t.type != 'c' || chordgrammar::is_verbatim({t.name, t.len})) return nullptr;
    std::string_view name = token_text(&t);
    if (chord_index().count(name)) return nullptr;
    inscoda_chordint(translation_arena().str(name.data(), name.size()));
    return chord_list_tail;
}

void prepare_figures() {
    chord* dict = load_chords();
    tprintf("genero lista accordi\n");
    for (struct line* l = lines; l; l = l->next)
        if (l->onlyC == 1) visit_tokens(l, [](const token& t) { add_chord(t); });
    for (chordint* c = chord_list; c; c = c->next)
        tprintf("----------\nacc: %s\n----------\n", c->name);
    construct_fingerpos(chord_list, dict);
    if (dict) tprintf("chords: %s\n", dict->name);
}

class LatexSong : public SongWalker {
public:
    LatexSong(Out& out, int ch) : out_(out), ch_(ch) {}
    void paragraph(struct line* chordLine, struct line* wordLine) override {
        write_paragraph(out_, chordLine, wordLine, ch_);
    }

private:
    Out& out_;
    int ch_;
};

}  // namespace

int translate_lines(std::string_view text, int tr) {
    translation_reset();
    scan_text(text.data(), text.size());
    if (tr != 0) transpose_lines(lines, tr);
    return 0;
}

namespace {

// Whether the song file is written "#"-escaped (traduci_escaped).
bool escape_song = false;

// A stream that writes to `real` what the "#" rewrite makes of what it is
// given; closing it ends the text and closes `real`.
struct EscapingCookie {
    FILE* real;
    sheet::HashEscaper escaper;
    std::string block;
};

ssize_t escaping_write(void* cookie, const char* p, size_t n) {
    auto* c = static_cast<EscapingCookie*>(cookie);
    c->block.clear();
    c->escaper.feed(p, n, c->block);
    if (std::fwrite(c->block.data(), 1, c->block.size(), c->real) != c->block.size()) return -1;
    return static_cast<ssize_t>(n);
}

int escaping_close(void* cookie) {
    auto* c = static_cast<EscapingCookie*>(cookie);
    c->block.clear();
    c->escaper.finish(c->block);
    bool ok = std::fwrite(c->block.data(), 1, c->block.size(), c->real) == c->block.size();
    int err = errno;
    if (std::fclose(c->real) != 0) {
        ok = false;
        err = errno;
    }
    delete c;
    errno = err;
    return ok ? 0 : -1;
}

FILE* escaping_file(FILE* real) {
    cookie_io_functions_t io{};
    io.write = escaping_write;
    io.close = escaping_close;
    auto* cookie = new EscapingCookie{real, {}, {}};
    FILE* f = fopencookie(cookie, "w", io);
    if (!f) {
        delete cookie;
        return real;  // written plain; the rewrite below then follows
    }
    return f;
}

// The song file: created with the first line of the sheet (a sheet without
// lines gives none), the paragraphs, the end.
class SongFile {
public:
    SongFile(const char* path, const char* options, int ch)
        : path_(path), options_(options), ch_(ch) {}
    ~SongFile() {
        // Still open only when the translation ends by an exception: the
        // writer lets go of the file before it is closed.
        if (!out_) return;
        song_writer().attach(nullptr);
        if (ch_ == 1) intervals_trace_end();
        std::fclose(out_);
    }

    // Creates the file and writes its head; false when it cannot be created.
    bool open() {
        out_ = path_ ? std::fopen(path_, "w") : nullptr;
        if (!out_) {
            err_ = path_ ? errno : 0;
            return false;
        }
        if (escape_song) out_ = escaping_file(out_);
        if (FILE* log = replace_scratch("log.txt")) {
            std::fputs("inizio", log);
            std::fclose(log);
        }
        if (ch_ == 1) intervals_trace_begin();
        Out& w = song_writer();
        w.attach(out_);
        w.lit("\\begin{song}");
        w.put(options_ ? options_ : "");
        w.lit("\n\n");
        return true;
    }
    Out& writer() { return song_writer(); }
    const char* path() const { return path_; }
    int ch() const { return ch_; }
    int error() const { return err_; }

    // Writes the end and closes the file: 0, or non-zero when writing failed.
    int close() {
        Out& w = song_writer();
        w.lit("\n\\end{song}");
        w.attach(nullptr);
        if (ch_ == 1) intervals_trace_end();
        bool bad = std::ferror(out_) != 0;
        int err = errno;
        if (std::fclose(out_) != 0 && !bad) {
            bad = true;
            err = errno;
        }
        out_ = nullptr;
        if (bad) return fail("cannot write the song file", path_, err);
        return 0;
    }

private:
    const char* path_;
    const char* options_;
    int ch_;
    FILE* out_ = nullptr;
    int err_ = 0;
};

// Writes each paragraph while the sheet is scanned, as soon as the line
// after it is known: the line is still in the cache, and nothing waits for
// the whole sheet. For plain songs that are not transposed, whose
// paragraphs need nothing but their two lines.
//
// A line's chords are transposed, and its new chords fingered, when the line
// is complete, in the order of the whole sheet: the same names, cache and
// fingerings as when each step runs over all lines in turn.
class StreamedSong : public LineListener {
public:
    StreamedSong(SongFile& file, int w_opt, int c_opt, int tr, chord* dict)
        : file_(file),
          latex_(file.writer(), file.ch()),
          stepper_(w_opt, c_opt, latex_),
          tr_(tr),
          dict_(dict) {}
    ~StreamedSong() override { window_tokens = nullptr; }

    // The scanner keeps each line's tokens for as long as it is needed.
    void attach() {
        window_tokens = &slots_[slot_];
        window_tokens->clear();
    }

    void done(struct line* l) override {
        if ((tr_ != 0 || file_.ch() == 1) && l->onlyC == 1)
            visit_tokens(l, [this](const token& t) {
                if (tr_ != 0) transpose_token(t, tr_);
                if (file_.ch() == 1)
                    if (chordint* added = add_chord(t)) construct_fingerpos(added, dict_);
            });
        if (state_ == State::Waiting) state_ = file_.open() ? State::Open : State::Failed;
        if (state_ == State::Open && pending_) stepper_.step(pending_, l);
        // The line before is done with: its tokens go, and its slot takes
        // the next line's.
        if (pending_) pending_->tokens = nullptr;
        pending_ = l;
        slot_ ^= 1;
        attach();
    }
    // Ends the song: 1 when the file could not be created or written, else
    // 0 (also when the sheet had no line and no file was made).
    int finish() {
        if (state_ == State::Failed)
            return fail("cannot create the song file", file_.path(), file_.error());
        if (state_ == State::Waiting) return 0;
        if (pending_) stepper_.step(pending_, nullptr);
        return file_.close();
    }
    // Leaves no line pointing at the tokens kept here.
    void detach() {
        if (pending_) pending_->tokens = nullptr;
        window_tokens = nullptr;
        curr_words = nullptr;
    }

private:
    enum class State { Waiting, Open, Failed };
    SongFile& file_;
    LatexSong latex_;
    LineStepper stepper_;
    int tr_;
    chord* dict_;
    struct line* pending_ = nullptr;
    State state_ = State::Waiting;
    std::vector<token> slots_[2];
    int slot_ = 0;
};

}  // namespace

int traduci_escaped(const char* songFile, const char* auttitle, const char* options, int ch,
                    int w_opt, int c_opt, int tr) {
    struct Escaping {
        Escaping() { escape_song = true; }
        ~Escaping() { escape_song = false; }
    } escaping;
    return traduci(songFile, auttitle, options, ch, w_opt, c_opt, tr);
}

int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int w_opt,
            int c_opt, int tr) {
    last_error.clear();
    translation_reset();
    tprintf("input: %s\n", songFile ? songFile : "(stdin)");

    FILE* in = songFile ? std::fopen(songFile, "r") : stdin;
    if (!in) return fail("cannot read the chord sheet", songFile, errno);
    // Should the translation end by an exception (out of memory), the input
    // and the trace are closed, no writer keeps a file, and no record points
    // at tokens that are gone. Declared first, so it runs last.
    struct Unwind {
        FILE* in;
        ~Unwind() {
            if (std::uncaught_exceptions() == 0) return;
            line_listener = nullptr;
            window_tokens = nullptr;
            trace_writer().attach(nullptr);
            if (yyout) std::fclose(yyout);
            yyout = nullptr;
            yyin = nullptr;
            if (in != stdin) std::fclose(in);
            translation_reset();
        }
    } unwind{in};

    tprintf("trace: out1.txt\n");
    auto closeInput = [&] {
        if (in != stdin) std::fclose(in);
    };
    SongFile file(auttitle, options, ch);
    // A paragraph needs only its own lines once their chords are transposed
    // and fingered: it is written during the scan, unless the traces on
    // standard output are to show each step over the whole sheet.
    const bool streamed = !trace_out;
    chord* dict = nullptr;
    if (streamed && ch == 1) {
        dict = load_chords();
        construct_fingerpos(nullptr, dict);  // the traces exist, if empty
    }
    if (streamed && tr != 0) chords_transposed = true;
    StreamedSong streamedSong(file, w_opt, c_opt, tr, dict);
    yyin = in;
    yyout = replace_scratch("out1.txt");
    if (yyout) std::fprintf(yyout, "%s\n", auttitle ? auttitle : "");
    line_listener = streamed ? &streamedSong : nullptr;
    if (streamed) streamedSong.attach();
    int scanned = scan_input(false);
    int readErr = errno;
    line_listener = nullptr;
    window_tokens = nullptr;
    if (yyout) std::fclose(yyout);
    yyout = nullptr;
    yyin = nullptr;
    if (scanned != 0) {
        streamedSong.detach();
        closeInput();
        return fail("cannot read the chord sheet", songFile, readErr);
    }
    if (streamed) {
        closeInput();
        const int result = streamedSong.finish();
        streamedSong.detach();
        return result;
    }
    print_lines();

    if (tr != 0) transpose_lines(lines, tr);
    if (ch == 1) prepare_figures();
    if (!lines) {
        closeInput();
        return 0;
    }
    if (!file.open()) {
        closeInput();
        return fail("cannot create the song file", auttitle, file.error());
    }
    LatexSong song(file.writer(), ch);
    walk_lines(w_opt, c_opt, song);
    closeInput();
    return file.close();
}

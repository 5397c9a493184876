#include "chords/traduttore.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "chords/arena.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/notes.h"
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

namespace {

// Buffered output without format parsing: the scanner's trace and the song
// file are written a token at a time.
class Out {
public:
    explicit Out(FILE* f = nullptr) : f_(f) {}
    ~Out() { flush(); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    void attach(FILE* f) {
        flush();
        f_ = f;
    }
    void put(const char* s, size_t n) {
        if (!f_) return;
        if (n > sizeof buf_ - used_) {
            flush();
            if (n > sizeof buf_) {
                std::fwrite(s, 1, n, f_);
                return;
            }
        }
        std::memcpy(buf_ + used_, s, n);
        used_ += n;
    }
    // A literal: its length is known, so the copy is inlined.
    template <size_t N>
    void lit(const char (&s)[N]) {
        if (!f_) return;
        if (N - 1 > sizeof buf_ - used_) flush();
        std::memcpy(buf_ + used_, s, N - 1);
        used_ += N - 1;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(char c) {
        if (!f_) return;
        if (used_ == sizeof buf_) flush();
        buf_[used_++] = c;
    }
    void put(long v) {
        char tmp[24];
        char* e = tmp + sizeof tmp;
        char* b = e;
        unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            *--b = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) *--b = '-';
        put(b, static_cast<size_t>(e - b));
    }
    void spaces(long n) {
        for (; n > 0; --n) put(' ');
    }
    void flush() {
        if (f_ && used_) std::fwrite(buf_, 1, used_, f_);
        used_ = 0;
    }
    // Room for n bytes written straight into the buffer, then commit(end);
    // null when there is no file or n does not fit in the buffer at all.
    char* reserve(size_t n) {
        if (!f_ || n > sizeof buf_) return nullptr;
        if (n > sizeof buf_ - used_) flush();
        return buf_ + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buf_); }

private:
    FILE* f_;
    size_t used_ = 0;
    char buf_[1 << 16];
};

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

// ---- Characters ----

using uchar = unsigned char;

inline bool cont(uchar c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the character at p: a valid UTF-8 sequence, else 1.
// The buffer carries NUL padding, so looking ahead up to 3 bytes is safe.
inline size_t u8len(const uchar* p) {
    uchar c = p[0];
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(p[1]) ? 2 : 1;
    if (c >= 0xE0 && c <= 0xEF) {
        uchar lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return (p[1] >= lo && p[1] <= hi && cont(p[2])) ? 3 : 1;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        uchar lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return (p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3])) ? 4 : 1;
    }
    return 1;
}

// Length in bytes of the word character at p, or 0 when it is none. Word
// characters: ASCII letters and digits, the apostrophe, and U+00B4 and U+00C2
// (also as the single 8-bit bytes 0xB4 and 0xC2).
struct AsciiWord {
    bool is[128] = {};
    constexpr AsciiWord() {
        for (int c = 'A'; c <= 'Z'; ++c) is[c] = true;
        for (int c = 'a'; c <= 'z'; ++c) is[c] = true;
        for (int c = '0'; c <= '9'; ++c) is[c] = true;
        is[static_cast<int>('\'')] = true;
    }
};
constexpr AsciiWord ASCII_WORD;

inline size_t word_char(const uchar* p) {
    uchar c = p[0];
    if (c < 0x80) return ASCII_WORD.is[c] ? 1 : 0;
    size_t n = u8len(p);
    if (n == 1) return (c == 0xB4 || c == 0xC2) ? 1 : 0;
    if (n == 2 && ((c == 0xC2 && p[1] == 0xB4) || (c == 0xC3 && p[1] == 0x82))) return 2;
    return 0;
}

inline bool note_letter(uchar c) { return c >= 'A' && c <= 'G'; }

struct Suffix {
    const char* text;
    size_t len;
};
const Suffix SUFFIXES[] = {{"5", 1},    {"9", 1},     {"7sus", 4},  {"7sus4", 5}, {"M", 1},
                           {"M7", 2},   {"MA", 2},    {"MA7", 3},   {"Ma", 2},    {"m", 1},
                           {"m7", 2},   {"mi", 2},    {"mi7", 3},   {"ma", 2},    {"ma7", 3},
                           {"maj7", 4}, {"dim", 3},   {"dim7", 4},  {"sus", 3},   {"sus2", 4},
                           {"sus4", 4}, {"add9", 4}};

// Longest chord at p (bytes; a chord is all ASCII), or 0 when p holds no
// note letter: letter, optional accidental, optional suffix, optional bass.
size_t match_chord(const uchar* p) {
    if (!note_letter(p[0])) return 0;
    size_t best = 1;
    size_t accEnds[2] = {1, 0};
    int nAcc = 1;
    if (p[1] == '#' || p[1] == 'b') accEnds[nAcc++] = 2;
    for (int a = 0; a < nAcc; ++a) {
        size_t q = accEnds[a];
        size_t ends[32];
        int n = 0;
        ends[n++] = q;
        switch (p[q]) {
            case '5': case '7': case '9': case 'M': case 'm': case 'd': case 's': case 'a': {
                size_t sevens = 0;
                while (p[q + sevens] == '7') ++sevens;
                if (sevens) ends[n++] = q + sevens;
                for (const Suffix& s : SUFFIXES)
                    if (s.text[0] == p[q] && std::memcmp(p + q, s.text, s.len) == 0)
                        ends[n++] = q + s.len;
                break;
            }
            default:
                break;
        }
        for (int k = 0; k < n; ++k) {
            size_t e = ends[k];
            if (p[e] == '/' && note_letter(p[e + 1])) e += 2;
            if (e > best) best = e;
        }
    }
    return best;
}

// Word at p: its length in bytes and in characters.
inline size_t match_word(const uchar* p, const uchar* end, size_t* chars) {
    size_t bytes = 0, n = 0;
    // ASCII run first (the padding NUL stops it), then any character.
    while (p[bytes] < 0x80 && ASCII_WORD.is[p[bytes]]) ++bytes;
    n = bytes;
    while (p + bytes < end) {
        size_t w = word_char(p + bytes);
        if (!w) break;
        bytes += w;
        ++n;
    }
    *chars = n;
    return bytes;
}

void scan_reset() {
    lines = lines_tail = nullptr;
    curr_words = words_tail = nullptr;
    col = 1;
    onlyC = onlyW = 1;
}

// Decimal digits of v (not negative) written at d; returns the end.
char* put_decimal(char* d, unsigned long v) {
    char tmp[24];
    char* b = tmp + sizeof tmp;
    do {
        *--b = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    size_t n = static_cast<size_t>(tmp + sizeof tmp - b);
    std::memcpy(d, b, n);
    return d + n;
}

// " riga:N colonna:" of the line being read, made once per line.
char trace_middle[48];
size_t trace_middle_len = 0;
int trace_middle_line = -1;

void emit_token(char type, size_t chars) {
    ins_coda_token(type, col);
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

}  // namespace

size_t char_count(const char* s) {
    if (!s) return 0;
    // The terminating NUL is no continuation byte, so a sequence never runs
    // past it.
    const uchar* p = reinterpret_cast<const uchar*>(s);
    size_t n = 0;
    for (; *p; ++n) p += u8len(p);
    return n;
}

void ins_coda_token(char type, int c) {
    token* t = translation_arena().make<token>();
    t->type = type;
    t->name = translation_arena().str(yytext, yyleng);
    t->line = 0;
    t->col = c;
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
    (lines_tail ? lines_tail->next : lines) = l;
    lines_tail = l;
}

void print_tokens(token* tokens) {
    if (!trace_out) return;
    for (token* t = tokens; t; t = t->next) tprintf("[%s][t=%c][c=%d] ", t->name, t->type, t->col);
    tprintf("\n");
}

void print_lines() {
    if (!trace_out) return;
    for (struct line* l = lines; l; l = l->next) {
        tprintf("line %d  %s", l->line,
                l->onlyC ? "riga di soli accordi!" : l->onlyW ? "riga di solo testo!" : "riga mista!");
        print_tokens(l->tokens);
    }
}

int yylex() {
    if (!yyin) return -1;
    // The whole input, with NUL padding for look-ahead.
    std::vector<uchar> buf;
    {
        struct stat st {};
        if (fstat(fileno(yyin), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            buf.reserve(static_cast<size_t>(st.st_size) + 8);
        uchar chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, yyin)) > 0) buf.insert(buf.end(), chunk, chunk + n);
        if (std::ferror(yyin)) return -1;
    }
    const size_t size = buf.size();
    buf.resize(size + 8, 0);
    const uchar* p = buf.data();
    const uchar* end = p + size;
    col = 1;
    onlyC = onlyW = 1;
    trace_writer().attach(yyout);
    words_tail = nullptr;
    for (token* t = curr_words; t; t = t->next) words_tail = t;
    lines_tail = nullptr;
    for (struct line* l = lines; l; l = l->next) lines_tail = l;

    while (p < end) {
        uchar c = *p;
        if (c == '\n' || (c == '\r' && p + 1 < end && p[1] == '\n')) {
            ins_coda_lines(yylineno, onlyC, onlyW, curr_words);
            ++yylineno;
            curr_words = words_tail = nullptr;
            col = 1;
            onlyC = onlyW = 1;
            p += c == '\n' ? 1 : 2;
            continue;
        }
        size_t chordLen = match_chord(p);
        if (chordLen && p + chordLen > end) chordLen = 0;  // never past the input
        size_t wordChars = 0;
        size_t wordBytes = match_word(p, end, &wordChars);
        if (chordLen && chordLen >= wordChars) {
            onlyW = 0;
            yytext = const_cast<char*>(reinterpret_cast<const char*>(p));
            yyleng = chordLen;
            emit_token('c', chordLen);
            p += chordLen;
        } else if (wordBytes) {
            onlyC = 0;
            yytext = const_cast<char*>(reinterpret_cast<const char*>(p));
            yyleng = wordBytes;
            emit_token('w', wordChars);
            p += wordBytes;
        } else {
            ++col;
            size_t len = u8len(p);
            p += p + len <= end ? len : 1;
        }
    }
    yytext = nullptr;
    yyleng = 0;
    trace_writer().attach(nullptr);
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
}

namespace {

const char CH_SPACES5[] = "\\ \\ \\ \\ \\ ";
const char CH_SPACES9[] = "\\ \\ \\ \\ \\ \\ \\ \\ \\ ";

const char* fingering(const char* name) {
    auto it = chord_index().find(name);
    const char* fp = it == chord_index().end() ? nullptr : it->second->fingerpos;
    return fp ? fp : NO_FINGERING;
}

// The song file being written.
Out g_song;
inline Out& song_writer() { return g_song; }

void write_chord_alone(Out& out, const char* name, int ch) {
    if (ch == 1) {
        get_intervals(name);
        out.lit("\\upchord{\\chord{t}");
        out.put(fingering(name));
        out.put('{');
        out.put(name);
        out.lit("}}");
        out.lit(CH_SPACES9);
    } else {
        out.lit("\\Ch{");
        out.put(name);
        out.lit("}{}");
        out.lit(CH_SPACES5);
    }
}

void write_chord_word(Out& out, const char* name, const char* word, long wordLen, int ch) {
    if (ch == 1) {
        get_intervals(name);
        out.lit("\\upchord{\\chord{t}");
        out.put(fingering(name));
        out.put('{');
        out.put(name);
        out.lit("}} ");
        out.put(word);
        out.put(' ');
        for (long k = wordLen; k < 6; ++k) out.lit("\\ ");
    } else {
        out.lit("\\Ch{");
        out.put(name);
        out.lit("}{");
        out.put(word);
        out.put('}');
    }
}

void write_gap(Out& out, const token* word, long wordEnd) {
    if (word->next) out.spaces(word->next->col - wordEnd);
}

void write_paragraph(Out& out, token* chordLine, token* wordLine, int ch) {
    token* currChord = chordLine;
    token* currWord = wordLine;
    while (currChord || currWord) {
        long begChord = 0, ChordLen = 0, begWord = 0, WordLen = 0;
        if (currChord) {
            begChord = currChord->col;
            ChordLen = static_cast<long>(char_count(currChord->name));
        }
        if (currWord) {
            begWord = currWord->col;
            WordLen = static_cast<long>(char_count(currWord->name));
        }
        if (currChord && (!currWord || begChord + ChordLen < begWord)) {
            write_chord_alone(out, currChord->name, ch);
            currChord = currChord->next;
        } else if (currWord && (!currChord || begWord + WordLen < begChord)) {
            out.put(currWord->name);
            write_gap(out, currWord, begWord + WordLen);
            currWord = currWord->next;
        } else {
            write_chord_word(out, currChord->name, currWord->name, WordLen, ch);
            write_gap(out, currWord, begWord + WordLen);
            currChord = currChord->next;
            currWord = currWord->next;
        }
    }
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
void prepare_figures() {
    chord* dict = load_chords();
    tprintf("genero lista accordi\n");
    for (struct line* l = lines; l; l = l->next)
        for (token* t = l->tokens; t; t = t->next)
            if (t->type == 'c' && !contains_chordint(t->name)) inscoda_chordint(t->name);
    for (chordint* c = chord_list; c; c = c->next)
        tprintf("----------\nacc: %s\n----------\n", c->name);
    construct_fingerpos(chord_list, dict);
    if (dict) tprintf("chords: %s\n", dict->name);
}

void write_paragraphs(Out& out, int ch, int w_opt, int c_opt) {
    int proc = 0;
    for (struct line* l = lines; l; l = l->next) {
        struct line* nx = l->next;
        if (l->tokens && l->onlyC == 1 && nx && nx->tokens && nx->onlyC == 0) {
            tprintf("processo c:%d w:%d\n", l->line, nx->line);
            write_paragraph(out, l->tokens, nx->tokens, ch);
            proc = 1;
            continue;
        }
        if (c_opt && l->tokens && l->onlyC == 1) {
            tprintf("processo c:%d\n", l->line);
            write_paragraph(out, l->tokens, nullptr, ch);
        } else if (w_opt && l->tokens && !proc) {
            tprintf("processo w:%d\n", l->line);
            write_paragraph(out, nullptr, l->tokens, ch);
        }
        proc = 0;
    }
}

}  // namespace

int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int w_opt,
            int c_opt, int tr) {
    last_error.clear();
    translation_reset();
    tprintf("input: %s\n", songFile ? songFile : "(stdin)");

    FILE* in = songFile ? std::fopen(songFile, "r") : stdin;
    if (!in) return fail("cannot read the chord sheet", songFile, errno);

    tprintf("trace: out1.txt\n");
    yyin = in;
    yyout = replace_scratch("out1.txt");
    if (yyout) std::fprintf(yyout, "%s\n", auttitle ? auttitle : "");
    int scanned = yylex();
    int readErr = errno;
    if (yyout) std::fclose(yyout);
    yyout = nullptr;
    yyin = nullptr;
    auto closeInput = [&] {
        if (in != stdin) std::fclose(in);
    };
    if (scanned != 0) {
        closeInput();
        return fail("cannot read the chord sheet", songFile, readErr);
    }
    print_lines();

    if (tr != 0) transpose_lines(lines, tr);
    if (ch == 1) prepare_figures();
    if (!lines) {
        closeInput();
        return 0;
    }

    FILE* out = auttitle ? std::fopen(auttitle, "w") : nullptr;
    if (!out) {
        int err = errno;
        closeInput();
        return fail("cannot create the song file", auttitle, auttitle ? err : 0);
    }
    if (FILE* log = replace_scratch("log.txt")) {
        std::fputs("inizio", log);
        std::fclose(log);
    }

    if (ch == 1) intervals_trace_begin();
    Out& w = song_writer();
    w.attach(out);
    w.lit("\\begin{song}");
    w.put(options ? options : "");
    w.lit("\n\n");
    write_paragraphs(w, ch, w_opt, c_opt);
    w.lit("\n\\end{song}");
    w.attach(nullptr);
    if (ch == 1) intervals_trace_end();

    bool bad = std::ferror(out) != 0;
    int err = errno;
    if (std::fclose(out) != 0 && !bad) {
        bad = true;
        err = errno;
    }
    closeInput();
    if (bad) return fail("cannot write the song file", auttitle, err);
    return 0;
}

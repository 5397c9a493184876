#include "chords/layout.h"
#include <utf8proc.h>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include "chords/charclass.h"
#include "chords/chordgrammar.h"
#include "chords/chordname.h"
#include "chords/scanner.h"

namespace layout {

using uchar = unsigned char;

namespace {

const uchar* bytes(std::string_view s) { return reinterpret_cast<const uchar*>(s.data()); }

// A piece of a line: a run of characters that are no blanks (cells b..e).
struct Piece {
    size_t b, e;
};

// What a cell of an ASCII character holds besides its place: its length,
// width and class, copied into the cell as one block.
struct AsciiCell {
    unsigned char len, width;
    bool blank, word;
};
static_assert(offsetof(Cell, width) == offsetof(Cell, len) + 1 &&
                  offsetof(Cell, blank) == offsetof(Cell, len) + 2 &&
                  offsetof(Cell, word) == offsetof(Cell, len) + 3,
              "a cell's length, width and class lie as in AsciiCell");

struct AsciiCells {
    AsciiCell c[128] = {};
    constexpr AsciiCells() {
        for (int i = 0; i < 128; ++i)
            c[i] = {1, 1, sheet::kAscii.cls[i] == sheet::BLANK,
                    sheet::kAscii.cls[i] == sheet::WORD};
    }
};
constexpr AsciiCells kAsciiCells{};

// The number of bytes from p on (up to e) that are printable ASCII
// characters (the space to "~"), eight at a time where they can.
size_t printable_run(const uchar* p, const uchar* e) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uchar* q = p;
    while (e - q >= 8) {
        uint64_t v;
        std::memcpy(&v, q, 8);
        // The high bit of a byte set where it is under 0x20, or from 0x7F on.
        const uint64_t below = (v - kOnes * 0x20) & ~v;
        const uint64_t above = (v + kOnes) | v;
        if ((below | above) & kHigh) break;
        q += 8;
    }
    while (q < e && *q >= 0x20 && *q < 0x7F) ++q;
    return static_cast<size_t>(q - p);
}

}  // namespace

namespace {

// The cells of n printable ASCII characters at p, the first at byte off and
// column col.
void fill_printable(Cell* c, const uchar* p, size_t n, unsigned off, int col) {
    auto fill = [&](size_t i) {
        c[i].off = off + static_cast<unsigned>(i);
        c[i].col = col + static_cast<int>(i);
        std::memcpy(&c[i].len, &kAsciiCells.c[p[i]], sizeof(AsciiCell));
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        fill(i);
        fill(i + 1);
        fill(i + 2);
        fill(i + 3);
    }
    for (; i < n; ++i) fill(i);
}

// The cells of a line (see cells_of); whether every blank is a space, and
// whether every character takes one column.
void scan_cells(std::string_view text, Cells& out, bool* spaces, bool* single) {
    // At most one cell a byte: written in place (growing the room writes
    // nothing), then cut to size.
    out.resize(text.size());
    Cell* cells = out.data();
    const uchar* b = bytes(text);
    const uchar* p = b;
    const uchar* e = b + text.size();
    int col = 1;
    Cell* c = cells;
    *spaces = *single = true;
    while (p < e) {
        // A run of printable ASCII characters: a byte and a column each.
        const size_t run = printable_run(p, e);
        fill_printable(c, p, run, static_cast<unsigned>(p - b), col);
        p += run;
        c += run;
        col += static_cast<int>(run);
        if (p == e) break;
        const uchar ch = *p;
        c->off = static_cast<unsigned>(p - b);
        c->col = col;
        if (ch < 0x80) {
            std::memcpy(&c->len, &kAsciiCells.c[ch], sizeof(AsciiCell));
            if (ch == '\t') c->width = static_cast<unsigned char>(after_tab(col) - col);
        } else {
            size_t len;
            const uint32_t cp = sheet::decode(p, &len);
            const sheet::CharClass k = sheet::char_class(cp);
            c->len = static_cast<unsigned char>(len);
            c->blank = k == sheet::BLANK;
            c->word = k == sheet::WORD;
            c->width = static_cast<unsigned char>(c->blank ? 1 : width_of(cp));
        }
        *spaces = *spaces && !c->blank;
        *single = *single && c->width == 1;
        col += c->width;
        p += c->len;
        ++c;
    }
    out.resize(static_cast<size_t>(c - cells));
}

}  // namespace

bool cells_of(std::string_view text, Cells& out) {
    bool spaces, single;
    scan_cells(text, out, &spaces, &single);
    return spaces;
}

namespace {

// A repeat mark at p (up to e): "x2", "2x", "X3", "×4", "(x2)", "(2x)";
// its length in bytes, or 0.
size_t repeat_mark(const uchar* p, const uchar* e) {
    const uchar* q = p;
    const bool open = q < e && *q == '(';
    if (open) ++q;
    auto times = [&](const uchar*& r) {
        if (r < e && (*r == 'x' || *r == 'X')) {
            ++r;
            return true;
        }
        if (r + 1 < e && r[0] == 0xC3 && r[1] == 0x97) {  // "×"
            r += 2;
            return true;
        }
        return false;
    };
    auto digits = [&](const uchar*& r) {
        const uchar* s = r;
        while (r < e && *r >= '0' && *r <= '9') ++r;
        return r > s;
    };
    const uchar* r = q;
    if (!(times(r) && digits(r))) {
        r = q;
        if (!(digits(r) && times(r))) return 0;
    }
    if (open) {
        if (r >= e || *r != ')') return 0;
        ++r;
    }
    return static_cast<size_t>(r - p);
}

size_t lower(std::string_view s, char* out);

// A word of a repeat count, alone or in parentheses, in the languages of
// the sheets: "bis", "(bis)", "ter", "раза", "razy", "mal", "volte",
// "veces", "fois", "vezes", "times", "φορές". Its length in bytes, or 0.
size_t repeat_word(const uchar* p, const uchar* e) {
    std::string_view w(reinterpret_cast<const char*>(p), static_cast<size_t>(e - p));
    if (w.size() > 2 && w.front() == '(' && w.back() == ')') w = w.substr(1, w.size() - 2);
    if (w.empty() || w.size() > 16) return 0;
    static constexpr std::string_view kWords[] = {
        "bis",
        "ter",
        "times",
        "time",
        "mal",
        "volte",
        "veces",
        "vez",
        "fois",
        "vezes",
        "razy",
        "raz",
        "\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB0",          // раза
        "\xD1\x80\xD0\xB0\xD0\xB7",                  // раз
        "\xCF\x86\xCE\xBF\xCF\x81\xCE\xAD\xCF\x82",  // φορές
    };
    char buf[64];
    const std::string_view l(buf, lower(w, buf));
    for (std::string_view k : kWords)
        if (l == k) return static_cast<size_t>(e - p);
    return 0;
}

// Chords glued together in one piece, the first of two characters or more
// ("EmC", "HmHmHm", "GmD#"): the piece's length, or 0 when it is none.
size_t glued_chords(const uchar* p, const uchar* e, bool extended, chordname::Notation notation) {
    const uchar* q = p;
    int count = 0;
    while (q < e && chordgrammar::can_start(*q, notation)) {
        // The longest chord at q: a piece ends in a blank, where every chord
        // ends.
        size_t chars = 0;
        const size_t n =
            extended ? chordgrammar::match(q, e, &chars, notation) : chordname::match(q, &chars);
        if (!n || q + n > e || (count == 0 && chars < 2)) return 0;
        q += n;
        ++count;
    }
    return q == e && count >= 2 ? static_cast<size_t>(e - p) : 0;
}

// Whether a repeat mark may start with the byte c.
inline bool may_repeat(uchar c) {
    return c == '(' || c == 'x' || c == 'X' || c == 0xC3 || (c >= '0' && c <= '9');
}

// A mark of a chord line at p (up to e): its length in bytes, or 0.
size_t mark_at(const uchar* p, const uchar* e) {
    if (const size_t n = may_repeat(*p) ? repeat_mark(p, e) : 0) return n;
    // Those of the sheets people write, and the arrows, dashes and stray
    // signs of the same lines (a lone "x" or count of a repeat "x 2").
    static constexpr std::string_view kMarks[] = {"...",
                                                  "\xE2\x80\xA6",
                                                  "||",
                                                  "|:",
                                                  ":|",
                                                  "|",
                                                  "/",
                                                  "%",
                                                  "-",
                                                  "(",
                                                  ")",
                                                  "[",
                                                  "]",
                                                  ",",
                                                  "}",
                                                  "{",
                                                  "*",
                                                  ".",
                                                  ":",
                                                  "~",
                                                  "+",
                                                  ">",
                                                  "<",
                                                  "=",
                                                  "x",
                                                  "X",
                                                  "\xE2\x80\x93",
                                                  "\xE2\x80\x94",
                                                  "\xE2\x86\x92"};
    if (*p >= '0' && *p <= '9') {
        const uchar* q = p;
        while (q < e && *q >= '0' && *q <= '9') ++q;
        return static_cast<size_t>(q - p);
    }
    // Letters (but "x") and digits start no other mark.
    if (*p < 0x80 && sheet::kAscii.cls[*p] == sheet::WORD && *p != 'x' && *p != 'X') return 0;
    const size_t room = static_cast<size_t>(e - p);
    for (std::string_view m : kMarks) {
        if (static_cast<unsigned char>(m[0]) != *p) continue;
        if (room >= m.size() && std::memcmp(p, m.data(), m.size()) == 0) return m.size();
    }
    return 0;
}

// The characters of a line as the rules below read them: its cells.
struct CellChars {
    const Line& l;
    size_t size() const { return l.cells.size(); }
    bool blank(size_t k) const { return l.cells[k].blank; }
    unsigned len(size_t k) const { return l.cells[k].len; }
    unsigned off(size_t k) const { return l.cells[k].off; }
    int col(size_t k) const { return l.cells[k].col; }
};

// The same for a line of printable ASCII alone, before its cells are made:
// character k is byte k, at column k + 1, and a blank when it is a space.
struct ByteChars {
    const Line& l;
    size_t size() const { return l.text.size(); }
    bool blank(size_t k) const { return l.text[k] == ' '; }
    unsigned len(size_t) const { return 1; }
    unsigned off(size_t k) const { return static_cast<unsigned>(k); }
    int col(size_t k) const { return static_cast<int>(k) + 1; }
};

// The first piece from the character i on (empty at the end of the line
// when there is none).
template <class Chars>
Piece piece_from(const Chars& c, size_t i) {
    const size_t n = c.size();
    if (c.l.narrow && c.l.spaces) {
        // A blank is a space byte: blanks are skipped eight at a time.
        const char* t = c.l.text.data();
        constexpr uint64_t kSpaces = 0x2020202020202020ull;
        uint64_t v;
        while (i + 8 <= n && (std::memcpy(&v, t + i, 8), v == kSpaces)) i += 8;
        while (i < n && t[i] == ' ') ++i;
        size_t j = i;
        while (j < n && t[j] != ' ') ++j;
        return {i, j};
    }
    while (i < n && c.blank(i)) ++i;
    size_t j = i;
    while (j < n && !c.blank(j)) ++j;
    return {i, j};
}

// The chords and marks of the pieces from the character `from` on, when
// every piece is made of them alone and (with needChord) at least one chord
// is among them.
template <class Chars>
bool chords_and_marks(const Chars& c, size_t from, bool extended, chordname::Notation notation,
                      std::vector<Item>& items, bool needChord = true) {
    items.clear();
    bool chord = false;
    const uchar* base = bytes(c.l.text);
    const uchar* lineEnd = base + c.l.text.size();
    for (Piece piece = piece_from(c, from); piece.b < piece.e; piece = piece_from(c, piece.e)) {
        size_t cell = piece.b;  // the character of p
        const uchar* p = base + c.off(cell);
        const uchar* e = base + c.off(piece.e - 1) + c.len(piece.e - 1);
        while (p < e) {
            const unsigned off = static_cast<unsigned>(p - base);
            size_t n = may_repeat(*p) ? repeat_mark(p, e) : 0;
            // A repeat count in words ("(bis)", "раза"): the piece as a mark.
            // (Chords start with a capital letter.)
            if (!n && p == base + c.off(piece.b) && e - p <= 18 &&
                (*p == '(' || *p >= 0x80 || (*p >= 'a' && *p <= 'z')))
                n = repeat_word(p, e);
            bool mark = n > 0;
            if (!n) {
                size_t chars = 0;
                n = extended ? chordgrammar::match(p, lineEnd, &chars, notation)
                             : chordname::match(p);
                size_t len = 1;
                // A chord that runs past its piece, or into a word, is none.
                if (n && (p + n > e || (p + n < e && sheet::class_at(p + n, &len) == sheet::WORD)))
                    n = 0;
                if (n) {
                    chord = true;
                    // "N.C." and repeat marks are written as they stand.
                    // (Those start with "N", "x" or a digit.)
                    mark = (*p == 'N' || *p == 'x' || (*p >= '0' && *p <= '9')) &&
                           chordgrammar::is_verbatim({reinterpret_cast<const char*>(p), n});
                }
            }
            if (!n) {
                n = mark_at(p, e);
                mark = true;
            }
            // Chords typed without a blank between them: the whole piece
            // as a mark.
            if (!n && p == base + c.off(piece.b)) {
                n = glued_chords(p, e, extended, notation);
                chord = chord || n > 0;
            }
            if (!n) return false;
            // The column of the item: that of its first character.
            while (cell + 1 < piece.e && c.off(cell) < off) ++cell;
            items.push_back({off, static_cast<unsigned>(n), c.col(cell), mark});
            p += n;
        }
    }
    return chord || !needChord;
}

// Whether the line is tablature: a string name, then "|" or "-", and the
// rest mostly "-", digits and "|".
template <class Chars>
bool is_tab(const Chars& c) {
    const std::string_view t = c.l.text;
    size_t i = 0;
    while (i < c.size() && c.blank(i)) ++i;
    if (i + 2 >= c.size()) return false;
    const char name = t[c.off(i)];
    if (!std::strchr("eBGDAEbgda", name) || c.len(i) != 1) return false;
    size_t j = i + 1;
    if (j < c.size() && c.len(j) == 1 && (t[c.off(j)] == '#' || t[c.off(j)] == 'b')) ++j;
    if (j >= c.size() || c.len(j) != 1 || (t[c.off(j)] != '|' && t[c.off(j)] != '-')) return false;
    size_t staff = 0, other = 0;
    for (size_t k = j; k < c.size(); ++k) {
        if (c.blank(k)) continue;
        const char ch = c.len(k) == 1 ? t[c.off(k)] : '?';
        if (ch == '-' || ch == '|' || (ch >= '0' && ch <= '9'))
            ++staff;
        else
            ++other;
    }
    return staff >= 3 && staff >= 3 * other;
}

// The label names of the common languages, lower case, without ":".
constexpr std::string_view kLabelNames[] = {
    // English
    "verse",
    "chorus",
    "refrain",
    "bridge",
    "intro",
    "outro",
    "pre-chorus",
    "prechorus",
    "pre chorus",
    "interlude",
    "instrumental",
    "solo",
    "coda",
    "ending",
    "end",
    "tag",
    "hook",
    "break",
    "riff",
    "post-chorus",
    "middle 8",
    "fade out",
    "fade",
    "vamp",
    "turnaround",
    // Italian
    "strofa",
    "ritornello",
    "rit.",
    "rit",
    "ponte",
    "finale",
    "inciso",
    "special",
    "assolo",
    "strumentale",
    "introduzione",
    // Spanish
    "estrofa",
    "estribillo",
    "coro",
    "puente",
    "verso",
    "precoro",
    "pre-coro",
    "pre coro",
    "final",
    "introducción",
    "introduccion",
    "interludio",
    // Portuguese
    "refrão",
    "refrao",
    "estrofe",
    "pré-refrão",
    "pre-refrão",
    "pré refrão",
    "introdução",
    "introducao",
    "solo",
    "ponte",
    // French
    "couplet",
    "pont",
    "fin",
    "pré-refrain",
    "pre-refrain",
    // German
    "strophe",
    "vers",
    "zwischenspiel",
    "schluss",
    "vorspiel",
    "nachspiel",
    // Dutch, Polish, Czech, Scandinavian
    "refrein",
    "brug",
    "zwrotka",
    "zwr",
    "refren",
    "ref",
    "wstęp",
    "przejście",
    "sloka",
    "refrén",
    "mezihra",
    "předehra",
    "dohra",
    "omkväd",
    "refräng",
    "mellanspel",
    "omkvæd",
    "ρεφρέν",
    "κουπλέ",
    "εισαγωγή",
    "γέφυρα",
    "στροφή",
    // Russian, Ukrainian
    "припев",
    "куплет",
    "вступление",
    "проигрыш",
    "бридж",
    "кода",
    "соло",
    "аутро",
    "приспів",
    "вступ",
    "програш",
};

// The characters of s in lower case into out (room for 4 bytes a
// character); their length.
size_t lower(std::string_view s, char* out) {
    size_t n = 0;
    const uchar* p = bytes(s);
    const uchar* e = p + s.size();
    while (p < e) {
        if (*p < 0x80) {
            out[n++] = static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p + ('a' - 'A') : *p);
            ++p;
            continue;
        }
        utf8proc_int32_t cp;
        const utf8proc_ssize_t len = utf8proc_iterate(p, e - p, &cp);
        if (len <= 0) {
            out[n++] = static_cast<char>(*p++);
            continue;
        }
        n += static_cast<size_t>(
            utf8proc_encode_char(utf8proc_tolower(cp), reinterpret_cast<uint8_t*>(out + n)));
        p += len;
    }
    return n;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A number of a section: "2", "#2", "II", "2x"...
bool section_number(std::string_view w) {
    if (w.empty()) return false;
    if (w.front() == '#') w.remove_prefix(1);
    if (w.empty()) return false;
    bool digits = true, roman = true;
    for (char c : w) {
        digits = digits && c >= '0' && c <= '9';
        roman = roman && std::strchr("IVXivx", c);
    }
    return digits || roman || repeat_mark(bytes(w), bytes(w) + w.size()) == w.size();
}

bool is_label_name(std::string_view s) {
    // No name has more than 20 bytes ("вступление").
    constexpr size_t kLongest = 20;
    if (s.size() > kLongest) return false;
    // The names by their length.
    static const auto kByLength = [] {
        std::array<std::vector<std::string_view>, kLongest + 1> t;
        for (std::string_view n : kLabelNames)
            if (n.size() <= kLongest) t[n.size()].push_back(n);
        return t;
    }();
    char buf[4 * kLongest];
    const std::string_view l(buf, lower(s, buf));
    if (l.size() > kLongest) return false;
    for (std::string_view n : kByLength[l.size()])
        if (l == n) return true;
    return false;
}

void make_units(Line& l) {
    for (size_t i = 0; i < l.items.size(); ++i) {
        const Item& it = l.items[i];
        if (i && l.items[i - 1].off + l.items[i - 1].len == it.off)
            ++l.units.back().count;
        else
            l.units.push_back({i, 1, it.col});
    }
}

}  // namespace

int width_of(uint32_t cp) {
    if (cp < 0x300) return 1;
    const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
    if (p->category == UTF8PROC_CATEGORY_MN || p->category == UTF8PROC_CATEGORY_ME) return 0;
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp)) == 2 ? 2 : 1;
}

bool is_label(std::string_view s) {
    s = trim(s);
    if (s.size() >= 3 && s.front() == '[' && s.back() == ']')
        return s.find_first_of("[]", 1) == s.size() - 1;
    if (s.size() >= 3 && s.front() == '(' && s.back() == ')')
        return is_label(s.substr(1, s.size() - 2));
    if (s.size() > 40) return false;  // longer than any name with its number
    // A repeat mark or a number after the name: "Chorus x2", "Verse 1".
    for (int k = 0; k < 2; ++k) {
        const size_t sp = s.find_last_of(' ');
        if (sp == std::string_view::npos) break;
        std::string_view w = trim(s.substr(sp + 1));
        if (!w.empty() && (w.back() == ':' || w.back() == '.')) w.remove_suffix(1);
        if (!section_number(w)) break;
        s = trim(s.substr(0, sp));
    }
    if (!s.empty() && s.back() == ':') s = trim(s.substr(0, s.size() - 1));
    // A number before the name: "1 zwrotka", "2. Strophe".
    if (const size_t sp = s.find(' '); sp != std::string_view::npos) {
        std::string_view w = s.substr(0, sp);
        if (!w.empty() && w.back() == '.') w.remove_suffix(1);
        if (section_number(w) && is_label_name(trim(s.substr(sp + 1)))) return true;
    }
    if (s.empty()) return false;
    if ((s.front() == '[' && s.back() == ']') || (s.front() == '(' && s.back() == ')'))
        return is_label(s);  // "[Chorus] x2"
    if (is_label_name(s)) return true;
    if (s.back() == '.') return is_label_name(s.substr(0, s.size() - 1));
    // "Verse1", "Strofa2"
    size_t d = s.size();
    while (d > 0 && s[d - 1] >= '0' && s[d - 1] <= '9') --d;
    return d < s.size() && d > 0 && is_label_name(s.substr(0, d));
}

void classify(std::string_view text, bool extended, Line& out, chordname::Notation notation) {
    extended = extended || notation != chordname::Notation::Letters;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    out.text = text;
    out.items.clear();
    out.units.clear();
    out.labelBegin = out.labelEnd = 0;
    // A line of printable ASCII alone is read from its bytes: a line of
    // chords keeps no cells (Writer makes them where it needs them).
    Piece firstPiece;
    bool tab;
    if (printable_run(bytes(text), bytes(text) + text.size()) == text.size()) {
        out.spaces = out.single = out.narrow = true;
        const ByteChars b{out};
        firstPiece = piece_from(b, 0);
        tab = is_tab(b);
        if (firstPiece.b < text.size() && !tab &&
            chords_and_marks(b, firstPiece.b, extended, notation, out.items)) {
            out.cells.clear();
            out.kind = Kind::Chords;
            return make_units(out);
        }
        out.cells.resize(text.size());
        fill_printable(out.cells.data(), bytes(text), text.size(), 0, 1);
    } else {
        scan_cells(text, out.cells, &out.spaces, &out.single);
        out.narrow = out.single && out.cells.size() == text.size();
        const CellChars cc{out};
        firstPiece = piece_from(cc, 0);
        tab = is_tab(cc);
        if (firstPiece.b < out.cells.size() && !tab &&
            chords_and_marks(cc, firstPiece.b, extended, notation, out.items)) {
            out.kind = Kind::Chords;
            return make_units(out);
        }
    }
    const Cells& c = out.cells;
    const CellChars cc{out};
    if (firstPiece.b == c.size()) {
        out.kind = Kind::Empty;
        return;
    }
    if (tab) {
        out.kind = Kind::Tab;
        return;
    }
    const unsigned first = c[firstPiece.b].off;
    // The last piece.
    size_t lastEnd = c.size();
    while (c[lastEnd - 1].blank) --lastEnd;
    size_t lastBegin = lastEnd;
    while (lastBegin > 0 && !c[lastBegin - 1].blank) --lastBegin;
    if (is_label(text)) {
        out.kind = Kind::Label;
        out.labelBegin = first;
        out.labelEnd = c[lastEnd - 1].off + c[lastEnd - 1].len;
        return;
    }
    // A label, then chords and marks: the label is the shortest run of
    // pieces that is a label or ends in ":". Most lines end in a word, which
    // tells at once that they are none.
    static thread_local std::vector<Item> tail;
    if (!chords_and_marks(cc, lastBegin, extended, notation, tail, false)) {
        out.kind = Kind::Text;
        return;
    }
    Piece piece = firstPiece;
    for (size_t k = 0; piece.e < lastEnd && k < 4; ++k, piece = piece_from(cc, piece.e)) {
        const unsigned end = c[piece.e - 1].off + c[piece.e - 1].len;
        const std::string_view label = text.substr(first, end - first);
        if (label.back() != ':' && !is_label(label)) continue;
        if (chords_and_marks(cc, piece.e, extended, notation, out.items)) {
            out.kind = Kind::LabelledChords;
            out.labelBegin = first;
            out.labelEnd = end;
            return make_units(out);
        }
        break;
    }
    out.items.clear();
    out.kind = Kind::Text;
}

void anchors(const Line& chords, const Line& lyric, std::vector<Anchor>& out) {
    out.clear();
    const Cells& c = lyric.cells;
    const size_t n = c.size();
    size_t scan = 0;  // the cell under the column, for columns in order
    size_t next = 0;  // the first cell a chord may take
    for (size_t i = 0; i < chords.units.size(); ++i) {
        const int col = chords.units[i].col;
        // A tab or a wide character takes more than one column.
        if (lyric.single)
            scan = std::max(scan, std::min(n, static_cast<size_t>(col - 1)));
        else
            while (scan < n && c[scan].col + std::max<int>(c[scan].width, 1) <= col) ++scan;
        size_t k = scan;
        // A chord on the blank right before a word goes with that word.
        if (k + 1 < n && c[k].blank && !c[k + 1].blank) ++k;
        while (k > 0 && k < n && c[k].width == 0) --k;  // a combining mark: its letter
        if (k < next) k = next;                         // taken by the chord before: the next one
        if (k >= n || c[k].blank) {
            out.push_back({i, k, true});
            continue;
        }
        out.push_back({i, k, false});
        next = k + 1;
        while (next < n && c[next].width == 0) ++next;
    }
}

// ---- Writer ----

std::string_view Writer::name_of(const Line& l, const Item& i) const {
    const std::string_view name = l.item_text(i);
    if (names_ && !i.mark)
        if (const char* dest = names_->transposed_name(name)) return dest;
    return name;
}

const std::vector<LatexParagraph::Piece>& Writer::pieces(const Line& l, const Unit& u) {
    pieces_.clear();
    for (size_t k = u.first; k < u.first + u.count; ++k)
        pieces_.push_back({name_of(l, l.items[k]), l.items[k].mark});
    return pieces_;
}

void Writer::begin_item() {
    end_tab();
    if (inVerse_)
        out_.lit(latex::kLineEnd);
    else if (written_)
        out_.lit(latex::kNextVerse);
    else
        out_.lit(latex::kFirstVerse);
    inVerse_ = written_ = true;
}

void Writer::end_verse() {
    end_tab();
    if (inVerse_) out_.lit("\n\n");
    inVerse_ = false;
}

void Writer::end_tab() {
    if (inTab_) out_.lit("}\n\n");
    inTab_ = false;
}

void Writer::write_text(const Line& l) {
    LatexParagraph latex(out_, ch_, figures_);
    // A line of chords may keep no cells (classify): they are made here.
    const Cells* cells = &l.cells;
    if (l.cells.empty() && !l.text.empty()) {
        cells_of(l.text, cells_);
        cells = &cells_;
    }
    const Cells& c = *cells;
    size_t i = 0;
    size_t to = c.size();
    while (i < to && c[i].blank) ++i;
    while (to > i && c[to - 1].blank) --to;
    if (i < to && (l.text[c[i].off] == '[' || l.text[c[i].off] == '*')) out_.lit("{}");
    // Each blank as a space.
    std::string& spaced = spaced_;
    spaced.clear();
    for (; i < to; ++i) {
        if (c[i].blank)
            spaced += ' ';
        else
            spaced.append(l.text.data() + c[i].off, c[i].len);
    }
    latex.lyric(spaced);
}

void Writer::write_tag(const Line& l) {
    out_.lit(latex::kLabelOpen);
    LatexParagraph latex(out_, ch_, figures_);
    latex.lyric(trim(l.text.substr(l.labelBegin, l.labelEnd - l.labelBegin)));
    out_.put('}');
}

void Writer::write_chords_alone(const Line& l) {
    LatexParagraph latex(out_, ch_, figures_);
    for (const Unit& u : l.units) latex.chord_alone(pieces(l, u));
}

void Writer::write_pair(const Line& chords, const Line& lyric) {
    anchors(chords, lyric, anchors_);
    LatexParagraph latex(out_, ch_, figures_);
    const Cells& c = lyric.cells;
    size_t a = 0;
    auto alone_before = [&](size_t cell) {
        for (; a < anchors_.size() && anchors_[a].alone && anchors_[a].cell <= cell; ++a)
            latex.chord_alone(pieces(chords, chords.units[anchors_[a].unit]));
    };
    size_t i = 0;
    while (i < c.size() && c[i].blank) ++i;
    size_t end = c.size();
    while (end > i && c[end - 1].blank) --end;
    if (i < end && (lyric.text[c[i].off] == '[' || lyric.text[c[i].off] == '*')) out_.lit("{}");
    // The end of the text before the cell k, in bytes.
    auto byte_end = [&](size_t k) { return k < c.size() ? c[k].off : lyric.text.size(); };
    while (i < end) {
        alone_before(i);
        if (lyric.spaces) {
            // The words and spaces up to the next chord's word, or the
            // chord alone, are lyrics alone: written at once.
            size_t stop = a < anchors_.size() ? std::min(anchors_[a].cell, end) : end;
            if (stop < end && !c[stop].blank)
                while (stop > i && !c[stop - 1].blank) --stop;  // its word's start
            if (stop > i) {
                latex.lyric(lyric.text.substr(c[i].off, byte_end(stop) - c[i].off));
                i = stop;
                continue;
            }
        }
        if (c[i].blank) {
            out_.put(' ');
            ++i;
            continue;
        }
        size_t w = i;
        while (w < end && !c[w].blank) ++w;  // the word is cells i..w
        // The word's parts: up to the first chord on it, then one a chord.
        size_t at = i;
        bool first = true;
        while (at < w) {
            const bool chorded =
                a < anchors_.size() && !anchors_[a].alone && anchors_[a].cell == at;
            size_t upto = w;
            for (size_t b = a + (chorded ? 1 : 0); b < anchors_.size(); ++b) {
                if (!anchors_[b].alone && anchors_[b].cell < w) upto = anchors_[b].cell;
                break;
            }
            const std::string_view part =
                lyric.text.substr(c[at].off, c[upto - 1].off + c[upto - 1].len - c[at].off);
            if (chorded) {
                latex.chord_part(pieces(chords, chords.units[anchors_[a].unit]), part, first,
                                 upto == w);
                ++a;
            } else {
                latex.lyric(part);
            }
            first = false;
            at = upto;
        }
        i = w;
    }
    alone_before(c.size());
}

void Writer::write_tab(const Line& l) {
    if (inVerse_) {
        out_.lit("\n\n");
        inVerse_ = false;
    }
    if (inTab_)
        out_.lit(latex::kLineEnd);
    else if (written_)
        out_.lit(latex::kNextTab);
    else
        out_.lit(latex::kFirstTab);
    inTab_ = written_ = true;
    size_t end = l.cells.size();
    while (end > 0 && l.cells[end - 1].blank) --end;
    std::string text;
    LatexParagraph latex(out_, ch_, figures_);
    for (size_t i = 0; i < end; ++i) {
        const Cell& c = l.cells[i];
        if (c.blank) {
            for (int k = 0; k < c.width; ++k) out_.lit(latex::kTabBlank);
        } else if (c.len == 1 && l.text[c.off] == '-') {
            out_.lit(latex::kTabDash);
        } else {
            latex.lyric(l.text.substr(c.off, c.len));
        }
    }
}

void Writer::step(const Line& l, const Line* next) {
    if (skip_) {
        skip_ = false;
        return;
    }
    switch (l.kind) {
        case Kind::Empty:
            end_verse();
            return;
        case Kind::Tab:
            write_tab(l);
            if (!next || next->kind != Kind::Tab) end_tab();
            return;
        case Kind::Label:
            begin_item();
            write_tag(l);
            return;
        case Kind::LabelledChords:
            begin_item();
            // The label in the chords' row.
            out_.lit(latex::kLabelInChords);
            write_tag(l);
            out_.put(' ');
            write_chords_alone(l);
            return;
        case Kind::Chords:
            if (next && next->kind == Kind::Text) {
                begin_item();
                write_pair(l, *next);
                skip_ = true;
            } else if (chordLines_) {
                begin_item();
                write_chords_alone(l);
            } else if (textLines_) {
                begin_item();
                write_text(l);
            } else {
                ++chordOut_;
            }
            return;
        case Kind::Text:
            if (textLines_) {
                begin_item();
                write_text(l);
            } else {
                ++textOut_;
            }
            return;
    }
}

void Writer::finish() { end_verse(); }

}  // namespace layout

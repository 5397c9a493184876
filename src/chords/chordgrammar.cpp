#include "chords/chordgrammar.h"
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include "chords/chordname.h"

namespace chordgrammar {

namespace {

using uchar = unsigned char;

// The positions (byte offsets from the start of the name) that a part of the
// name can end at, as a set: bit i for offset i. A name is at most 63 bytes.
using Ends = uint64_t;
constexpr size_t kMaxLen = 63;

// One alternative of a part: a literal text, optionally followed by one of
// the texts of `then`.
struct Alt {
    std::string_view text;
    const std::string_view* then = nullptr;  // ends with an empty text
};

// The parts of a name, as tables.
constexpr std::string_view kAddDegrees[] = {"2", "4", "9", "11", "13", ""};
constexpr std::string_view kHighDegrees[] = {"7", "9", "11", "13", ""};
constexpr std::string_view kAltered[] = {"5", "9", "11", "13", ""};
constexpr std::string_view kSlashDegrees[] = {"2", "4", "9", "11", "13", ""};
const Alt kQualities[] = {
    {"maj"}, {"Maj"}, {"MA"},  {"Ma"},     {"ma"},     {"M"}, {"min"}, {"mi"},
    {"m"},   {"dim"}, {"aug"}, {"\u00B0"}, {"\u00F8"}, {"+"}, {"-"},
};
const Alt kExtensions[] = {
    {"2"},
    {"4"},
    {"5"},
    {"6"},
    {"7"},
    {"9"},
    {"11"},
    {"13"},
    {"69"},
    {"6/9"},
    {"sus"},
    {"sus2"},
    {"sus4"},
    {"alt"},
    {"7M"},                // the major seventh of Brazilian sheets
    {"/", kSlashDegrees},  // "7/4", "7/9": a degree added after a slash, no bass
    {"add", kAddDegrees},
    {"maj", kHighDegrees},
    {"Maj", kHighDegrees},
    {"ma", kHighDegrees},
    {"M", kHighDegrees},
    {"b", kAltered},
    {"#", kAltered},
    {"+", kAltered},
    {"-", kAltered},
    {"\u266D", kAltered},
    {"\u266F", kAltered},
};
// Written after solfège and German roots only: the major seventh "7+" of
// Italian and Spanish sheets ("Do7+", "SIb7+") and "\u00BA" for diminished
// ("Re\u00BA").
const Alt kOtherExtensions[] = {{"7+"}};
const Alt kOtherQualities[] = {{"\u00BA"}};
// In parentheses, a degree may take its alteration after it: "(11+)", "(9-)".
constexpr std::string_view kSigns[] = {"+", "-", ""};
const Alt kSignedAfter[] = {{"5", kSigns}, {"9", kSigns}, {"11", kSigns}, {"13", kSigns}};

// The alternatives of a table by their first byte, so that a position
// tries only those that can match there.
class ByFirst {
public:
    template <size_t N>
    explicit ByFirst(const Alt (&alts)[N]) {
        for (const Alt& a : alts) {
            const unsigned char c = static_cast<unsigned char>(a.text[0]);
            if (count_[c] < kPerByte) slots_[c][count_[c]++] = &a;
        }
    }
    const Alt* const* begin(unsigned char c) const { return slots_[c]; }
    const Alt* const* end(unsigned char c) const { return slots_[c] + count_[c]; }

private:
    static constexpr int kPerByte = 6;
    const Alt* slots_[256][kPerByte] = {};
    unsigned char count_[256] = {};
};

// Each table by first byte, made once.
template <size_t N, const Alt (&Alts)[N]>
const ByFirst& by_first() {
    static const ByFirst t(Alts);
    return t;
}
const ByFirst& qualities() { return by_first<std::size(kQualities), kQualities>(); }
const ByFirst& extensions_table() { return by_first<std::size(kExtensions), kExtensions>(); }
const ByFirst& other_extensions() {
    return by_first<std::size(kOtherExtensions), kOtherExtensions>();
}
const ByFirst& other_qualities() { return by_first<std::size(kOtherQualities), kOtherQualities>(); }
const ByFirst& signed_after() { return by_first<std::size(kSignedAfter), kSignedAfter>(); }

inline bool digit(uchar c) { return c >= '0' && c <= '9'; }
inline bool times(uchar c) { return c == 'x' || c == 'X'; }

class Matcher {
public:
    Matcher(const uchar* p, const uchar* end, bool letters)
        : letters_(letters),
          p_(p),
          n_(static_cast<size_t>(end - p) < kMaxLen ? static_cast<size_t>(end - p) : kMaxLen) {}

    // The texts are a few bytes long: compared here, without a call.
    bool at(size_t i, std::string_view text) const {
        if (i + text.size() > n_) return false;
        for (size_t k = 0; k < text.size(); ++k)
            if (p_[i + k] != static_cast<uchar>(text[k])) return false;
        return true;
    }

    // The ends of one alternative of `table` after each position of `from`.
    Ends one_of(Ends from, const ByFirst& table) const {
        Ends to = 0;
        for (Ends f = from; f; f &= f - 1) {
            const size_t i = static_cast<size_t>(__builtin_ctzll(f));
            if (i >= n_) continue;
            for (auto a = table.begin(p_[i]), e = table.end(p_[i]); a != e; ++a) {
                if (!at(i, (*a)->text)) continue;
                const size_t j = i + (*a)->text.size();
                if (!(*a)->then) {
                    to |= Ends(1) << j;
                    continue;
                }
                for (const std::string_view* t = (*a)->then; !t->empty(); ++t)
                    if (at(j, *t)) to |= Ends(1) << (j + t->size());
            }
        }
        return to;
    }
    Ends literal(Ends from, char c) const {
        Ends to = 0;
        for (Ends f = from; f; f &= f - 1) {
            const size_t i = static_cast<size_t>(__builtin_ctzll(f));
            if (i < n_ && p_[i] == static_cast<uchar>(c)) to |= Ends(1) << (i + 1);
        }
        return to;
    }

    // One extension after each position of `from`.
    Ends extension(Ends from) const {
        if (!from) return 0;
        Ends to = one_of(from, extensions_table());
        if (!letters_) to |= one_of(from, other_extensions());
        // A parenthesised run of extensions, optionally separated by ",".
        Ends open = literal(from, '(');
        if (open) {
            Ends run = in_parens(open), frontier = run;
            while (frontier) {
                const Ends next = in_parens(frontier | literal(frontier, ',')) & ~run;
                run |= next;
                frontier = next;
            }
            to |= literal(run, ')');
        }
        return to;
    }
    // Any number of extensions after each position of `from`.
    Ends extensions(Ends from) const {
        Ends all = from, frontier = from;
        while (frontier) {
            const Ends next = extension(frontier) & ~all;
            all |= next;
            frontier = next;
        }
        return all;
    }
    // One extension inside parentheses.
    Ends in_parens(Ends from) const { return extension(from) | one_of(from, signed_after()); }
    // "/" a root and an optional accidental after each position of `from`.
    Ends bass(Ends from, Notation notation) const {
        Ends to = 0;
        for (Ends f = from; f; f &= f - 1) {
            const size_t i = static_cast<size_t>(__builtin_ctzll(f));
            if (i + 1 >= n_ || p_[i] != '/') continue;
            const size_t r = chordname::root_len(p_ + i + 1, notation);
            if (!r || i + 1 + r > n_) continue;
            const size_t j = i + 1 + r;
            to |= Ends(1) << j;
            const size_t a = chordname::accidental_len(p_ + j);
            if (a && j + a <= n_) to |= Ends(1) << (j + a);
        }
        return to;
    }
    // A repeat mark glued to the chord, "(x2)" or "(2x)", after each
    // position of `from`.
    Ends mark(Ends from) const {
        Ends to = 0;
        for (Ends f = literal(from, '('); f; f &= f - 1) {
            size_t i = static_cast<size_t>(__builtin_ctzll(f));
            const bool timesFirst = i < n_ && times(p_[i]);
            if (timesFirst) ++i;
            const size_t digits = i;
            while (i < n_ && digit(p_[i])) ++i;
            if (i == digits) continue;
            if (!timesFirst) {
                if (i >= n_ || !times(p_[i])) continue;
                ++i;
            }
            if (i < n_ && p_[i] == ')') to |= Ends(1) << (i + 1);
        }
        return to;
    }

private:
    bool letters_;  // the letters "C D E", not solfège or German names
    const uchar* p_;
    size_t n_;
};

// Whether byte c can start what follows a root: a quality, an extension,
// "(" or a bass.
bool can_follow_root(uchar c) {
    static const struct Starts {
        bool yes[256] = {};
        Starts() {
            for (const Alt& a : kQualities) yes[static_cast<uchar>(a.text[0])] = true;
            for (const Alt& a : kExtensions) yes[static_cast<uchar>(a.text[0])] = true;
            yes[static_cast<uchar>('(')] = yes[static_cast<uchar>('/')] = true;
        }
    } starts;
    return starts.yes[c];
}

size_t chars_of(const uchar* p, size_t n) {
    size_t c = 0;
    for (size_t i = 0; i < n; ++i) c += (p[i] & 0xC0) != 0x80;
    return c;
}

// "N.C.", "N.C", "NC", or a repeat mark ("x" and digits, digits and "x"):
// its length, or 0.
size_t verbatim_len(const uchar* p, const uchar* end) {
    const size_t n = static_cast<size_t>(end - p);
    if (p[0] == 'N') {
        if (n >= 2 && p[1] == 'C') return 2;
        if (n >= 3 && p[1] == '.' && p[2] == 'C') return n >= 4 && p[3] == '.' ? 4 : 3;
        return 0;
    }
    if (p[0] == 'x') {
        size_t k = 1;
        while (k < n && digit(p[k])) ++k;
        return k > 1 ? k : 0;
    }
    if (digit(p[0])) {
        size_t k = 1;
        while (k < n && digit(p[k])) ++k;
        return k < n && p[k] == 'x' ? k + 1 : 0;
    }
    return 0;
}

}  // namespace

size_t match_from(const uchar* p, const uchar* end, size_t* chars, Notation notation) {
    const size_t root = chordname::root_len(p, notation);
    if (!root || p + root > end) {
        const size_t n = verbatim_len(p, end);
        *chars = n;
        return n;
    }
    if (notation == Notation::Letters) {
        // Most chords are names of the plain rule, which this grammar holds
        // too: when one ends the word, no longer name is there.
        size_t plainChars = 0;
        const size_t plain = chordname::match(p, &plainChars);
        if (plain <= static_cast<size_t>(end - p) &&
            (p + plain == end || p[plain] == ' ' || p[plain] == '\t')) {
            *chars = plainChars;
            return plain;
        }
    }
    const size_t acc = chordname::accidental_len(p + root);
    const size_t q = acc && p + root + acc <= end ? root + acc : root;
    // Most chords end at their root: nothing that can follow one is there.
    if (p + q >= end || !can_follow_root(p[q])) {
        *chars = chars_of(p, q);
        return q;
    }
    const Matcher m(p, end, notation == Notation::Letters);
    Ends ends = Ends(1) << q;
    ends |= m.one_of(ends, qualities());
    if (notation != Notation::Letters) ends |= m.one_of(Ends(1) << q, other_qualities());
    ends = m.extensions(ends);
    ends |= m.bass(ends, notation);
    ends |= m.mark(ends);
    const size_t best = static_cast<size_t>(63 - __builtin_clzll(ends));
    *chars = chars_of(p, best);
    return best;
}

bool is_verbatim(std::string_view name) {
    if (name.empty()) return false;
    const uchar* p = reinterpret_cast<const uchar*>(name.data());
    return verbatim_len(p, p + name.size()) == name.size();
}

size_t bass_at(std::string_view name, Notation n) {
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] != '/' || i + 1 >= name.size()) continue;
        // The root is read from a padded copy of the few bytes after "/".
        uchar after[8] = {};
        for (size_t k = 0; k < 4 && i + 1 + k < name.size(); ++k)
            after[k] = static_cast<uchar>(name[i + 1 + k]);
        if (chordname::root_len(after, n)) return i;
    }
    return std::string_view::npos;
}

size_t mark_at(std::string_view name) {
    if (name.size() < 5 || name.back() != ')') return std::string_view::npos;
    const size_t open = name.rfind('(');
    if (open == std::string_view::npos || open == 0) return std::string_view::npos;
    const std::string_view in = name.substr(open + 1, name.size() - open - 2);
    if (in.size() < 2) return std::string_view::npos;
    const bool timesFirst = times(static_cast<uchar>(in.front()));
    const std::string_view digits = timesFirst ? in.substr(1) : in.substr(0, in.size() - 1);
    if (!timesFirst && !times(static_cast<uchar>(in.back()))) return std::string_view::npos;
    for (char c : digits)
        if (!digit(static_cast<uchar>(c))) return std::string_view::npos;
    return digits.empty() ? std::string_view::npos : open;
}

}  // namespace chordgrammar

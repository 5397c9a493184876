#include "chords/voicing.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "chords/notes.h"

namespace {

// The open strings, lowest first, as MIDI note numbers.
const int kGuitar[6] = {40, 45, 50, 55, 59, 64};
const int kUkulele[4] = {67, 60, 64, 69};  // G C E A, the G an octave up
constexpr int kLastFret = 12;
constexpr int kSpan = 3;  // four frets: the lowest fretted one and three more

struct Instrument {
    int strings;
    const int* open;
    bool guitar;
};

Instrument instrument_of(Diagrams kind) {
    if (kind == Diagrams::Ukulele) return {4, kUkulele, false};
    return {6, kGuitar, true};
}

int mod12(int v) { return ((v % 12) + 12) % 12; }

// What a degree of the dictionary is to the chord: "5" the fifth, "9" and
// (with a seventh) "2", "4", "6" extensions, everything else needed.
struct Degree {
    int semis;
    int number;  // 1..9
    bool altered;
};

bool read_degree(const char* name, Degree* d) {
    if (!degree_semitones(name, &d->semis)) return false;
    d->number = name[0] - '0';
    d->altered = name[1] != '\0';
    return true;
}

// The number an extension sounds as (9, 11, 13), 0 for no extension: a
// "2" or "4" beside a third and a seventh, a "6" beside a seventh (without
// a third they are suspensions; without a seventh, added tones).
int extension_number(const Degree& d, bool seventh, bool third) {
    if (d.altered) return 0;
    if (d.number == 9) return 9;
    if (!seventh) return 0;
    if (d.number == 6) return 13;
    if (!third) return 0;
    return d.number == 2 ? 9 : d.number == 4 ? 11 : 0;
}

// ---- Scoring: what a fingering costs the hand and the ear ----

struct Shape {
    int sounding = 0, open = 0, fretted = 0;
    int low = 0, high = 0;      // lowest and highest fretted fret (0 when none)
    int fingers = 0;            // a barre across the lowest fret is one finger
    int effort = 0;             // fingers, a run of one fret on next strings as one
    int barre = 0;              // strings under the barre (0: none)
    bool crossed_open = false;  // an open string between fretted ones
    int travel = 0;             // strings the fingers move across, in fret order
};

Shape shape_of(const Voicing& v) {
    Shape s;
    int first = -1, last = -1;
    for (int i = 0; i < v.strings; ++i) {
        const int f = v.fret[i];
        if (f < 0) continue;
        ++s.sounding;
        if (f == 0) {
            ++s.open;
            continue;
        }
        ++s.fretted;
        if (first < 0) first = i;
        last = i;
        if (s.low == 0 || f < s.low) s.low = f;
        if (f > s.high) s.high = f;
    }
    if (s.fretted == 0) return s;
    // A barre lies across the lowest fret from its first string to its last
    // and stops every string between: none of them may be open.
    int bfirst = -1, blast = -1;
    for (int i = 0; i < v.strings; ++i)
        if (v.fret[i] == s.low) {
            if (bfirst < 0) bfirst = i;
            blast = i;
        }
    bool barre = bfirst != blast;
    for (int i = bfirst; barre && i <= blast; ++i) barre = v.fret[i] >= s.low;
    int above = 0;
    for (int i = 0; i < v.strings; ++i) above += v.fret[i] > s.low ? 1 : 0;
    s.fingers = barre ? 1 + above : s.fretted;
    s.barre = barre ? blast - bfirst + 1 : 0;
    // Effort: runs of one fret on next strings count once.
    for (int i = 0; i < v.strings; ++i) {
        const int f = v.fret[i];
        if (f <= 0) continue;
        const bool joined = i > 0 && v.fret[i - 1] == f && (f == s.low ? barre : true);
        if (!joined && !(barre && f == s.low && i > bfirst)) ++s.effort;
    }
    for (int i = first; i <= last; ++i) s.crossed_open = s.crossed_open || v.fret[i] == 0;
    // The fingers in fret order (then string order), and how far each
    // moves across the strings from the one before.
    int prev = -1;
    for (int f = s.low; f <= s.high; ++f)
        for (int i = 0; i < v.strings; ++i)
            if (v.fret[i] == f) {
                if (prev >= 0) s.travel += std::abs(i - prev);
                prev = i;
            }
    return s;
}

class Search {
public:
    Search(const ChordTones& tones, Diagrams kind) : t_(tones), in_(instrument_of(kind)) {
        for (int pc = 0; pc < 12; ++pc) {
            if (t_.role[pc] == ChordTones::None || t_.role[pc] == ChordTones::Bass) continue;
            ++tones_;
        }
        power_ = tones_ == 2 && t_.role[mod12(t_.root + 7)] != ChordTones::None;
    }

    bool run(Voicing* out) {
        cur_.strings = in_.strings;
        // At least three strings, side by side; on guitar the bass on the
        // lowest of them.
        for (int lo = 0; lo + 2 < in_.strings; ++lo)
            for (int hi = lo + 2; hi < in_.strings; ++hi)
                for (int base = 1; base <= kLastFret; ++base) {
                    lo_ = lo;
                    hi_ = hi;
                    base_ = base;
                    for (int i = 0; i < in_.strings; ++i) cur_.fret[i] = -1;
                    place(lo);
                }
        if (!found_) return false;
        *out = best_;
        return true;
    }

private:
    bool allowed(int string, int fret) const {
        const int pc = mod12(in_.open[string] + fret);
        if (in_.guitar && string == lo_) return pc == t_.bass;
        return t_.role[pc] != ChordTones::None && t_.role[pc] != ChordTones::Bass;
    }

    void place(int string) {
        if (string > hi_ || string >= 6) {
            consider();
            return;
        }
        if (allowed(string, 0)) {
            cur_.fret[string] = 0;
            place(string + 1);
        }
        const int top = base_ + kSpan < kLastFret ? base_ + kSpan : kLastFret;
        for (int f = base_; f <= top; ++f)
            if (allowed(string, f)) {
                cur_.fret[string] = f;
                place(string + 1);
            }
        cur_.fret[string] = -1;
    }

    void consider() {
        bool has[12] = {};
        int count[12] = {};
        int unisons = 0;
        for (int i = 0; i < in_.strings; ++i) {
            if (cur_.fret[i] < 0) continue;
            const int pitch = in_.open[i] + cur_.fret[i];
            has[mod12(pitch)] = true;
            ++count[mod12(pitch)];
            for (int j = 0; j < i; ++j)
                if (cur_.fret[j] >= 0 && in_.open[j] + cur_.fret[j] == pitch) ++unisons;
        }
        // On guitar the bass sounds lowest: no open string above it lower.
        if (in_.guitar)
            for (int i = lo_ + 1; i <= hi_; ++i)
                if (in_.open[i] + cur_.fret[i] < in_.open[lo_] + cur_.fret[lo_]) return;
        double cost = 0;
        int missing = 0;
        for (int pc = 0; pc < 12; ++pc) {
            const ChordTones::Role r = t_.role[pc];
            if (has[pc] || r == ChordTones::None || r == ChordTones::Bass) continue;
            if (r == ChordTones::Root || r == ChordTones::Needed) return;
            if (power_) return;
            cost += r == ChordTones::Fifth ? 2.0 : 3.5;
            ++missing;
        }
        const Shape s = shape_of(cur_);
        if (s.fingers > 4 || s.high - s.low > kSpan) return;
        if (s.fretted && s.low != base_) return;  // found from its own lowest fret only

        // Doubling a seventh or an altered tone thickens the chord.
        for (int pc = 0; pc < 12; ++pc)
            if (count[pc] > 1 && t_.role[pc] == ChordTones::Needed)
                cost += seventh(pc) ? 3.0 : in_.guitar ? 0.4 : 0;
        if (in_.guitar) cost += 1.5 * unisons;
        const int span = s.fretted ? s.high - s.low : 0;
        cost += 0.5 * s.effort + 0.3 * span + (span == kSpan ? (in_.guitar ? 3.0 : 1.0) : 0);
        if (in_.guitar) {
            const int want = power_ ? 3 : in_.strings;
            cost += 1.5 * std::abs(want - s.sounding);
            // The third low in the chord, not on its top string alone.
            if (top_only(mod12(t_.root + 4)) || top_only(mod12(t_.root + 3))) cost += 1.0;
            // A barre at the nut beside open strings is the hard way.
            const bool open = open_shape(s) && (s.sounding > 4 || missing == 0);
            if (open && s.barre >= 4) cost += 3.5;
            if (!open) {
                // Beyond the open shapes an open string can only ring
                // beside the shape.
                if (s.crossed_open) return;
                // and rings up to the top string (a power chord aside).
                if (s.open && cur_.fret[in_.strings - 1] < 0 && !power_) return;
                // The barre shapes of chord charts leave a finger free.
                cost += 100 + s.low + (s.open ? 1.0 : 0) + (s.effort >= 4 ? 2.5 : 0);
            }
        } else {
            // A ukulele sounds every string when it can.
            cost += 0.4 * s.high + 0.6 * s.low + 4.0 * (in_.strings - s.sounding);
        }
        if (!found_ || cost < best_cost_ - 1e-9 ||
            (cost < best_cost_ + 1e-9 && lower(cur_, best_))) {
            found_ = true;
            best_ = cur_;
            best_cost_ = cost;
        }
    }

    // An open shape: at the nut, every string from the bass up sounding, at
    // most three fingers, or four beside open strings that ring outside the
    // shape or sound the root.
    bool open_shape(const Shape& s) const {
        if (!s.open || s.high > 3 || cur_.fret[in_.strings - 1] < 0) return false;
        if (s.fingers < 4) return true;
        if (!s.crossed_open) return true;
        for (int i = 0; i < in_.strings; ++i)
            if (cur_.fret[i] == 0 && mod12(in_.open[i]) != t_.root &&
                mod12(in_.open[i]) != t_.bass) {
                // an open string that is not the root, inside the shape
                int below = -1, above = -1;
                for (int j = 0; j < i; ++j)
                    if (cur_.fret[j] > 0) below = j;
                for (int j = in_.strings - 1; j > i; --j)
                    if (cur_.fret[j] > 0) above = j;
                if (below >= 0 && above >= 0) return false;
            }
        return true;
    }

    // Whether the tone `pc` of the chord sounds on the top string only.
    bool top_only(int pc) const {
        if (t_.role[pc] != ChordTones::Needed) return false;
        int top = in_.strings - 1;
        while (top > 0 && cur_.fret[top] < 0) --top;
        for (int i = 0; i < top; ++i)
            if (cur_.fret[i] >= 0 && mod12(in_.open[i] + cur_.fret[i]) == pc) return false;
        return cur_.fret[top] >= 0 && mod12(in_.open[top] + cur_.fret[top]) == pc;
    }

    bool seventh(int pc) const {
        const int above = mod12(pc - t_.root);
        return above == 10 || above == 11 || above == 9;
    }

    // Between two fingerings that cost the same, the one nearer the nut.
    static bool lower(const Voicing& a, const Voicing& b) {
        for (int i = 0; i < a.strings; ++i)
            if (a.fret[i] != b.fret[i]) return a.fret[i] < b.fret[i];
        return false;
    }

    const ChordTones& t_;
    Instrument in_;
    int tones_ = 0;
    bool power_ = false;
    int lo_ = 0, hi_ = 0, base_ = 1;
    Voicing cur_;
    Voicing best_;
    double best_cost_ = 0;
    bool found_ = false;
};

// The string order of the drawing: mirrored for the left hand.
int drawn(const Voicing& v, Diagrams kind, int k) {
    return kind == Diagrams::Left ? v.fret[v.strings - 1 - k] : v.fret[k];
}

std::string frets_text(const Voicing& v, Diagrams kind, int shift) {
    std::string out = "{";
    for (int k = 0; k < v.strings; ++k) {
        const int f = drawn(v, kind, k);
        if (k) out += ',';
        if (f < 0)
            out += 'x';
        else if (f == 0)
            out += 'n';
        else
            out += 'p' + std::to_string(f - shift);
    }
    return out + '}';
}

}  // namespace

ChordTones chord_tones(int root, const interval* degrees, int bass) {
    ChordTones t;
    if (root < 0) return t;
    t.root = mod12(root);
    bool seventh = false, third = false;
    int top = 0;
    Degree d{};
    for (const interval* i = degrees; i; i = i->next)
        if (read_degree(i->note_alt, &d)) {
            seventh = seventh || d.number == 7;
            third = third || d.number == 3;
        }
    for (const interval* i = degrees; i; i = i->next)
        if (read_degree(i->note_alt, &d) && extension_number(d, seventh, third) > top)
            top = extension_number(d, seventh, third);
    for (const interval* i = degrees; i; i = i->next) {
        if (!read_degree(i->note_alt, &d)) continue;
        const int pc = mod12(t.root + d.semis);
        const int ext = extension_number(d, seventh, third);
        ChordTones::Role r = d.number == 1 && !d.altered   ? ChordTones::Root
                             : d.number == 5 && !d.altered ? ChordTones::Fifth
                             : ext && ext < top            ? ChordTones::Extension
                                                           : ChordTones::Needed;
        // A pitch named twice keeps its strictest role.
        if (t.role[pc] == ChordTones::None || t.role[pc] > r) t.role[pc] = r;
    }
    t.role[t.root] = ChordTones::Root;
    t.bass = bass < 0 ? t.root : mod12(bass);
    if (t.role[t.bass] == ChordTones::None) t.role[t.bass] = ChordTones::Bass;
    return t;
}

bool find_voicing(const ChordTones& tones, Diagrams kind, Voicing* out) {
    if (tones.root < 0 || kind == Diagrams::FirstFit) return false;
    if (Search(tones, kind).run(out)) return true;
    if (kind != Diagrams::Ukulele) return false;
    // Four strings cannot hold five needed tones: ukulele players leave
    // out the root of such chords.
    ChordTones rootless = tones;
    rootless.role[tones.root] = ChordTones::Extension;
    return Search(rootless, kind).run(out);
}

std::string fingering_text(const Voicing& v, Diagrams kind) { return frets_text(v, kind, 0); }

std::string diagram_args(const Voicing& v, Diagrams kind) {
    int low = 0, high = 0;
    for (int i = 0; i < v.strings; ++i) {
        if (v.fret[i] > high) high = v.fret[i];
        if (v.fret[i] > 0 && (low == 0 || v.fret[i] < low)) low = v.fret[i];
    }
    if (high <= 5) return "{t}" + frets_text(v, kind, 0);
    const std::string n = std::to_string(low);
    return (low < 10 ? "{" + n + "}" : "{{" + n + "}}") + frets_text(v, kind, low - 1);
}

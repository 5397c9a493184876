/*
 * Builds the chord dictionary from its text one line at a time. Each line's names and degrees are
 * first collected into the pending lists, in their own arena. process_chord_list then copies them
 * into the lasting arena as entries appended to chords, skipping any name already in known_.
 * Because of that check, repeated loads into one Dictionary only add new names. load splits each
 * line into at most two '|' fields and runs the three process steps in that order.
 */
#include "chords/chords.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include "Text/datafiles.h"
#include "Text/text.h"
#include "chords/chordarray.h"
#include "chords/chordname.h"
#include "chords/trace.h"

void Dictionary::clear_pending() {
    ch_names = names_tail_ = nullptr;
    ch_intervals = intervals_tail_ = nullptr;
    pending_.clear();
}

void Dictionary::clear() {
    clear_pending();
    chords = chords_tail_ = nullptr;
    known_.clear();
    arena_.clear();
}

void Dictionary::inscoda_ch_names(chord* elem, std::string* trace) {
    elem->next = nullptr;
    if (!ch_names) {
        tprintf(trace, "NULL list, ins elem\n");
        ch_names = elem;
    } else {
        // names_tail_ is read only when ch_names is set, so the two are always reset together, as
        // clear_pending does.
        names_tail_->next = elem;
    }
    names_tail_ = elem;
}

void Dictionary::inscoda_ch_intervals(interval* elem) {
    elem->next = nullptr;
    if (!ch_intervals)
        ch_intervals = elem;
    else
        intervals_tail_->next = elem;
    intervals_tail_ = elem;
}

int Dictionary::process_chord_names(const char* names, std::string* trace) {
    const char* start = names;
    for (const char* p = names; *p; ++p) {
        if (*p != ' ') continue;
        // A run of blanks yields no empty name, because start has already moved past each blank.
        if (p > start) {
            chord* c = pending_.make<chord>();
            c->name = pending_.str(start, static_cast<size_t>(p - start));
            c->int_list = nullptr;
            inscoda_ch_names(c, trace);
        }
        start = p + 1;
    }
    return 0;
}

int Dictionary::process_chord_intervals(const char* intervals, std::string* trace) {
    tprintf(trace, "processo intervalli\n");
    const char* p = intervals;
    while (*p) {
        const char* e = p;
        while (*e && *e != ' ') ++e;
        if (e > p) {
            interval* i = pending_.make<interval>();
            i->note_alt = pending_.str(p, static_cast<size_t>(e - p));
            tprintf(trace, "copied: %s\nlen: %d\ntoken: %s\n", i->note_alt, static_cast<int>(e - p),
                    i->note_alt);
            inscoda_ch_intervals(i);
        }
        // Steps over the blank that ended the token, or stays on the terminator so the loop ends.
        p = *e ? e + 1 : e;
    }
    return 0;
}

int Dictionary::process_chord_list(std::string* trace) {
    if (!ch_names || !ch_intervals) return -1;
    for (chord* c = ch_names; c; c = c->next) tprintf(trace, "[%s] ", c->name);
    for (interval* i = ch_intervals; i; i = i->next) tprintf(trace, "[%s] ", i->note_alt);
    tprintf(trace, "\n");

    Arena& dict = arena_;
    interval* degrees = nullptr;  // copied once, shared by the line's new names
    for (chord* c = ch_names; c; c = c->next) {
        // insert's second is false for a name already stored, whether it came from an earlier line
        // or an earlier load.
        if (!known_.insert(c->name).second) continue;  // an earlier entry wins
        // Nothing is copied for a line whose names are all known.
        if (!degrees) {
            interval* tail = nullptr;
            for (interval* i = ch_intervals; i; i = i->next) {
                interval* d = dict.make<interval>();
                d->note_alt = dict.str(i->note_alt);
                d->next = nullptr;
                (tail ? tail->next : degrees) = d;
                tail = d;
            }
        }
        chord* e = dict.make<chord>();
        e->name = dict.str(c->name);
        e->int_list = degrees;
        e->next = nullptr;
        (chords_tail_ ? chords_tail_->next : chords) = e;
        chords_tail_ = e;
    }
    // The pending names and degrees now have copies in arena_, so the line's scratch arena can be
    // emptied.
    clear_pending();
    return 0;
}

chord* load_chords(Dictionary& dict, std::string* trace) {
    std::string text;
    // ReadWholeFile's result is negated, so read is true when it returns zero; otherwise load gets
    // null and reports it.
    const bool read = !ReadWholeFile(ChordDictionaryPath(), &text);
    return dict.load(read ? &text : nullptr, trace);
}

chord* Dictionary::load(const std::string* text, std::string* trace) {
    // Drops any pending names left by an earlier load that stopped partway.
    clear_pending();
    if (!text) {
        tprintf(trace, "NULL f\n");
        return nullptr;
    }

    std::string_view view = *text, line;
    for (size_t pos = 0; NextLine(view, &pos, &line, LineEnds::Lf);) {
        const std::string ln(line);
        if (trace) {
            trace->append(ln);  // each character, as "%c" writes it
            tprintf(trace, "\nline: %s\n", ln.c_str());
        }

        // Fields are separated by runs of '|'; empty fields do not exist.
        std::string fields[2];
        int count = 0;
        size_t i = 0;
        bool tooMany = false;
        // For example, "|C Cmaj ||1 3 5|" gives "C Cmaj " and "1 3 5": the leading, doubled and
        // trailing bars are skipped.
        while (i < ln.size()) {
            while (i < ln.size() && ln[i] == '|') ++i;
            if (i >= ln.size()) break;
            size_t j = ln.find('|', i);
            if (j == std::string::npos) j = ln.size();
            // A third field aborts the whole load, but entries from earlier lines stay in chords.
            if (count == 2) {
                tooMany = true;
                break;
            }
            fields[count++] = ln.substr(i, j - i);
            tprintf(trace, "res: %s\n", fields[count - 1].c_str());
            i = j;
        }
        if (tooMany) {
            tprintf(trace, "Error: too many | separators within a line\n");
            clear_pending();
            return nullptr;
        }
        if (count >= 1) process_chord_names(fields[0].c_str(), trace);
        if (count >= 2) process_chord_intervals(fields[1].c_str(), trace);
        process_chord_list(trace);
    }
    // chords holds the entries of every load into this dictionary, not only this text's.
    if (chords) tprintf(trace, "chords: %s\n", chords->name);
    return chords;
}

interval* get_interval(const char* ch, chord* dict) {
    if (!ch) return nullptr;
    // The first matching name wins, though load stores each name only once.
    for (chord* c = dict; c; c = c->next)
        if (std::strcmp(c->name, ch) == 0) return c->int_list;
    return nullptr;
}

char** sep_note_chord(Arena& arena, const char* chord) {
    if (!chord) return nullptr;
    const chordname::Parts parts = chordname::split(chord, chordname::Reading::Trace);
    // Holds two pointers, root and type. If split gives "F", "#" and "m7" for "F#m7", the array
    // holds "F#" and "m7"; with no rest the type is MAJOR_TYPE.
    char** arr = static_cast<char**>(arena.alloc(2 * sizeof(char*), alignof(char*)));
    arr[0] = arena.str(chord, parts.letter.size() + parts.alteration.size());
    arr[1] = parts.rest.empty() ? const_cast<char*>(MAJOR_TYPE)
                                : arena.str(parts.rest.data(), parts.rest.size());
    return arr;
}

int get_intervals(BufferedWriter& w, const char* chord, chordname::Notation n) {
    // A null name is written as an empty one, and its root and type lines are still written.
    if (!chord) chord = "";
    const chordname::Parts parts = chordname::split(chord, chordname::Reading::Trace, n);
    // "NAME\nnote: ROOT\nchord: TYPE\n"
    w.put(chord);
    w.lit("\nnote: ");
    w.put(parts.letter.data(), parts.letter.size() + parts.alteration.size());
    w.lit("\nchord: ");
    if (parts.rest.empty())
        w.put(MAJOR_TYPE);
    else
        w.put(parts.rest);
    w.put('\n');
    return 0;
}

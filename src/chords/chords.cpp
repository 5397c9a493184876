#include "chords/chords.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include "Text/datafiles.h"
#include "Text/text.h"
#include "chords/arena.h"
#include "chords/chordarray.h"
#include "chords/trace.h"

chord* chords = nullptr;
chord* ch_names = nullptr;
interval* ch_intervals = nullptr;

namespace {

chord* chords_tail = nullptr;
chord* names_tail = nullptr;
interval* intervals_tail = nullptr;
// Names already in the dictionary: a name is never stored twice, so loading
// the file again for every song does not make the dictionary grow.
std::unordered_set<std::string>& known_names() {
    static std::unordered_set<std::string> s;
    return s;
}
// Pending names and degrees live here until their line is complete.
Arena& pending_arena() {
    static Arena a;
    return a;
}

void clear_pending() {
    ch_names = names_tail = nullptr;
    ch_intervals = intervals_tail = nullptr;
    pending_arena().clear();
}

FILE* intervals_file = nullptr;

}  // namespace

void inscoda_ch_names(chord* elem) {
    elem->next = nullptr;
    if (!ch_names) {
        tprintf("NULL list, ins elem\n");
        ch_names = elem;
    } else {
        names_tail->next = elem;
    }
    names_tail = elem;
}

void inscoda_ch_intervals(interval* elem) {
    elem->next = nullptr;
    if (!ch_intervals)
        ch_intervals = elem;
    else
        intervals_tail->next = elem;
    intervals_tail = elem;
}

int process_chord_names(const char* names) {
    const char* start = names;
    for (const char* p = names; *p; ++p) {
        if (*p != ' ') continue;
        if (p > start) {
            chord* c = pending_arena().make<chord>();
            c->name = pending_arena().str(start, static_cast<size_t>(p - start));
            c->int_list = nullptr;
            inscoda_ch_names(c);
        }
        start = p + 1;
    }
    return 0;
}

int process_chord_intervals(const char* intervals) {
    tprintf("processo intervalli\n");
    const char* p = intervals;
    while (*p) {
        const char* e = p;
        while (*e && *e != ' ') ++e;
        if (e > p) {
            interval* i = pending_arena().make<interval>();
            i->note_alt = pending_arena().str(p, static_cast<size_t>(e - p));
            tprintf("copied: %s\nlen: %d\ntoken: %s\n", i->note_alt, static_cast<int>(e - p),
                    i->note_alt);
            inscoda_ch_intervals(i);
        }
        p = *e ? e + 1 : e;
    }
    return 0;
}

int process_chord_list() {
    if (!ch_names || !ch_intervals) return -1;
    for (chord* c = ch_names; c; c = c->next) tprintf("[%s] ", c->name);
    for (interval* i = ch_intervals; i; i = i->next) tprintf("[%s] ", i->note_alt);
    tprintf("\n");

    Arena& dict = dictionary_arena();
    interval* degrees = nullptr;  // copied once, shared by the line's new names
    for (chord* c = ch_names; c; c = c->next) {
        if (!known_names().insert(c->name).second) continue;  // an earlier entry wins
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
        (chords_tail ? chords_tail->next : chords) = e;
        chords_tail = e;
    }
    clear_pending();
    return 0;
}

chord* load_chords() {
    clear_pending();
    std::string text;
    if (ReadWholeFile(ChordDictionaryPath(), &text)) {
        tprintf("NULL f\n");
        return nullptr;
    }

    std::string_view view = text, line;
    for (size_t pos = 0; NextLine(view, &pos, &line, LineEnds::Lf);) {
        const std::string ln(line);
        if (trace_out)
            for (char c : ln) tprintf("%c", c);
        tprintf("\nline: %s\n", ln.c_str());

        // Fields are separated by runs of '|'; empty fields do not exist.
        std::string fields[2];
        int count = 0;
        size_t i = 0;
        bool tooMany = false;
        while (i < ln.size()) {
            while (i < ln.size() && ln[i] == '|') ++i;
            if (i >= ln.size()) break;
            size_t j = ln.find('|', i);
            if (j == std::string::npos) j = ln.size();
            if (count == 2) {
                tooMany = true;
                break;
            }
            fields[count++] = ln.substr(i, j - i);
            tprintf("res: %s\n", fields[count - 1].c_str());
            i = j;
        }
        if (tooMany) {
            tprintf("Error: too many | separators within a line\n");
            clear_pending();
            return nullptr;
        }
        if (count >= 1) process_chord_names(fields[0].c_str());
        if (count >= 2) process_chord_intervals(fields[1].c_str());
        process_chord_list();
    }
    if (chords) tprintf("chords: %s\n", chords->name);
    return chords;
}

interval* get_interval(const char* ch, chord* dict) {
    if (!ch) return nullptr;
    for (chord* c = dict; c; c = c->next)
        if (std::strcmp(c->name, ch) == 0) return c->int_list;
    return nullptr;
}

namespace {

// Length of the note part of a chord name, as sep_note_chord splits it; the
// rest is what follows ("\"\"" when nothing does).
size_t note_part_length(const char* chord) {
    size_t n = std::strlen(chord);
    auto accidental = [](char c) { return c == '#' || c == 'b'; };
    if (n <= 1 || (n == 2 && accidental(chord[1]))) return n;
    if (n == 2) return 1;
    if (accidental(chord[2])) return 3;
    return accidental(chord[1]) ? 2 : 1;
}

}  // namespace

char** sep_note_chord(const char* chord) {
    if (!chord) return nullptr;
    Arena& a = translation_arena();
    char** arr = static_cast<char**>(a.alloc(2 * sizeof(char*), alignof(char*)));
    size_t note = note_part_length(chord);
    arr[0] = a.str(chord, note);
    arr[1] = chord[note] ? a.str(chord + note) : const_cast<char*>(MAJOR_TYPE);
    return arr;
}

namespace {
// The trace of a whole song goes out through one buffer.
BufferedWriter& intervals_writer() {
    static BufferedWriter w;
    return w;
}
}  // namespace

void intervals_trace_begin() {
    if (!intervals_file) intervals_file = AppendToOwnFile("intervals.txt");
    intervals_writer().attach(intervals_file);
}

void intervals_trace_end() {
    intervals_writer().attach(nullptr);
    if (intervals_file) std::fclose(intervals_file);
    intervals_file = nullptr;
}

int get_intervals(const char* chord) {
    bool own = !intervals_file;
    FILE* f = own ? AppendToOwnFile("intervals.txt") : intervals_file;
    if (!f) return 0;
    if (!chord) chord = "";
    size_t note = note_part_length(chord);
    // "NAME\nnote: ROOT\nchord: TYPE\n"
    const char* type = chord[note] ? chord + note : MAJOR_TYPE;
    BufferedWriter own_writer(own ? f : nullptr);
    BufferedWriter& w = own ? own_writer : intervals_writer();
    w.put(chord);
    w.lit("\nnote: ");
    w.put(chord, note);
    w.lit("\nchord: ");
    w.put(type);
    w.put('\n');
    if (own) {
        own_writer.flush();
        own_writer.attach(nullptr);
        std::fclose(f);
    }
    return 0;
}

void chords_clear() {
    clear_pending();
    chords = chords_tail = nullptr;
    known_names().clear();
    dictionary_arena().clear();
}

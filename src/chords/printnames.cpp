/*
 * Converts a chord name from the notation it was read in into another set of note names.
 * PrintedName first cuts off a trailing repeat mark and any bass, then reads the root. It rebuilds
 * the name from printed_note for the root and bass and letter_type for the chord type, and puts
 * the mark back as written. For degrees, every note is counted in semitones from one tonic, worked
 * out once from the key.
 */
#include "chords/printnames.h"
#include "chords/chordgrammar.h"
#include "chords/notes.h"

namespace {

const char* const kDegrees[12] = {"1", "b2", "2", "b3", "3", "4", "#4", "5", "b6", "6", "b7", "7"};

// False when s is shorter than with, since compare then sets a shorter piece against it.
bool starts(std::string_view s, std::string_view with) {
    return s.compare(0, with.size(), with) == 0;
}

// The type of a chord in the letters' words.
std::string letter_type(std::string_view type) {
    std::string out;
    // "-7" becomes "m7": the minus goes and the loop below copies the rest.
    if (starts(type, "-")) {
        out = "m";
        type.remove_prefix(1);
    } else if (type == "M") {
        return out;
    } else if (starts(type, "7M") || starts(type, "7+")) {
        out = "maj7";
        type.remove_prefix(2);
    }
    for (size_t i = 0; i < type.size(); ++i) {
        // "º" and "°" (two bytes each) are "dim".
        if (i + 1 < type.size() && type[i] == '\xC2' &&
            (type[i + 1] == '\xBA' || type[i + 1] == '\xB0')) {
            out += "dim";
            ++i;
        } else {
            out += type[i];
        }
    }
    return out;
}

// A note ("Bb") in the printed names.
std::string printed_note(const std::string& note, PrintNotes to, int tonic) {
    switch (to) {
        case PrintNotes::Letters:
            return note;
        case PrintNotes::Solfege:
            return chordname::write_note(note, chordname::Notation::Solfege, "Do");
        case PrintNotes::German:
            return chordname::write_note(note, chordname::Notation::German, "C");
        case PrintNotes::Numbers:
            // Semitones above the tonic, kept in 0..11 even when the difference is negative: pitch
            // class 2 over tonic 7 gives (-5 % 12 + 12) % 12 = 7, printed "5".
            return kDegrees[((pitch_class(note.c_str()) - tonic) % 12 + 12) % 12];
        case PrintNotes::AsWritten:
            break;
    }
    return note;
}

}  // namespace

std::string PrintedName(std::string_view name, chordname::Notation from, PrintNotes to,
                        spelling::Key key) {
    if (to == PrintNotes::AsWritten || name.empty()) return std::string(name);
    // Degrees need a tonic, so with no known key the name comes back unchanged.
    if (to == PrintNotes::Numbers && !key.known()) return std::string(name);
    std::string plain = chordname::plain_accidentals(name);
    std::string mark;
    // The mark is cut off before parsing so it cannot be read as part of the type; it is appended
    // again as it stands.
    if (const size_t m = chordgrammar::mark_at(plain); m != std::string::npos) {
        mark = plain.substr(m);
        plain.resize(m);
    }
    const chordname::Parts parts = chordname::split(plain, chordname::Reading::Notes, from);
    const std::string root = chordname::note_of(parts.letter, parts.alteration, from);
    // An unreadable root returns the name as given, not the form with plain accidentals.
    if (root.empty() || pitch_class(root.c_str()) < 0) return std::string(name);
    // A minor key counts from its relative major, three semitones up: tonic 9 in minor gives (9 +
    // 3) % 12 = 0.
    const int tonic = key.known() ? (key.minor ? key.tonic + 3 : key.tonic) % 12 : 0;
    std::string_view type = parts.rest;
    std::string bass;
    if (const size_t b = chordgrammar::bass_at(type, from); b != std::string_view::npos) {
        const chordname::Parts low =
            chordname::split(type.substr(b + 1), chordname::Reading::Notes, from);
        const std::string note = chordname::note_of(low.letter, low.alteration, from);
        // A bass that reads as a note is printed in the new names with whatever follows it;
        // otherwise the slash and its text stay as written.
        if (!note.empty() && pitch_class(note.c_str()) >= 0)
            bass = "/" + printed_note(note, to, tonic) + std::string(low.rest);
        else
            bass = std::string(type.substr(b));
        type = type.substr(0, b);
    }
    return printed_note(root, to, tonic) + letter_type(type) + bass + mark;
}

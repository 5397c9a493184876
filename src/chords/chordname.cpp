/*
 * Reads chord roots in three notations, converts them to and from letter spellings, and splits
 * chord names. The shared state is only constant tables: the solfège syllables and both spellings
 * of "Ré". note_of turns a written root and its alteration into a letter note such as "Bb".
 * write_note spells such a note back as a root, copying the case of a sample root. split decides
 * where the root and the alteration end, and plain_accidentals respells the three-byte
 * accidentals.
 */
#include "chords/chordname.h"

namespace chordname {

namespace {

// Only the ASCII signs count here, so a three-byte accidental never becomes part of an alteration
// in split.
bool sharp_or_flat(char c) { return c == '#' || c == 'b'; }

// The solfège syllables and their letters; "Ré" is the French "Re".
struct Syllable {
    const char* title;
    const char* caps;
    char letter;
};
const Syllable kSyllables[] = {
    {"Do", "DO", 'C'},   {"Re", "RE", 'D'}, {"Mi", "MI", 'E'}, {"Fa", "FA", 'F'},
    {"Sol", "SOL", 'G'}, {"La", "LA", 'A'}, {"Si", "SI", 'B'},
};
// These UTF-8 forms are compared as whole roots, because the syllable table holds only the ASCII
// "Re" and "RE".
const char kReAcute[] = "R\u00E9";
const char kReAcuteCaps[] = "R\u00C9";

// The letter of a solfège root, or 0.
char solfege_letter(std::string_view root) {
    if (root == kReAcute || root == kReAcuteCaps) return 'D';
    for (const Syllable& s : kSyllables)
        if (root == s.title || root == s.caps) return s.letter;
    return 0;
}

}  // namespace

std::string plain_accidentals(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        // The test i + 2 < size lets accidental_len read three bytes inside the name. A one-byte
        // "#" gives 1 and is copied by the else branch.
        const size_t len =
            i + 2 < name.size()
                ? accidental_len(reinterpret_cast<const unsigned char*>(name.data()) + i)
                : 0;
        if (len == 3) {
            out += name[i + 2] == '\xAF' ? '#' : 'b';
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

Parts split(std::string_view name, Reading how, Notation notation) {
    Parts p;
    if (name.empty()) return p;
    size_t root = 1, alt = 1;  // the root ends at root, the alteration at alt
    const size_t n = name.size();
    if (notation != Notation::Letters) {
        // The name as the scanner keeps it: a root of the notation, then
        // its alteration.
        std::string padded(name);
        padded.append(4, '\0');
        root = root_len(reinterpret_cast<const unsigned char*>(padded.data()), notation);
        // An unknown root takes the whole name, leaving the alteration and rest empty.
        if (!root) root = n;
        alt = root;
        if (alt < n && (sharp_or_flat(name[alt]) || (how == Reading::Notes && name[alt] == 'x'))) {
            ++alt;
            if (how == Reading::Notes && alt < n && name[alt - 1] == 'b' && name[alt] == 'b') ++alt;
        }
    } else if (how == Reading::Notes) {
        // "Gb#9" gives alt 2 and rest "#9", "Ebb7" gives alt 3, and "Cx" gives alt 2.
        if (n > 1 && (sharp_or_flat(name[1]) || name[1] == 'x'))
            alt = n > 2 && name[1] == 'b' && name[2] == 'b' ? 3 : 2;
    } else if (n == 2) {
        alt = sharp_or_flat(name[1]) ? 2 : 1;
    } else if (n > 2) {
        // The third character is checked first, so "Abb" gives the alteration "bb" and "F#m" gives
        // "#".
        alt = sharp_or_flat(name[2]) ? 3 : sharp_or_flat(name[1]) ? 2 : 1;
    }
    // root ≤ alt ≤ n holds on every branch, so the three views cover the name in order.
    p.letter = name.substr(0, root);
    p.alteration = name.substr(root, alt - root);
    p.rest = name.substr(alt);
    return p;
}

std::string note_of(std::string_view root, std::string_view alteration, Notation n) {
    char letter = 0;
    switch (n) {
        case Notation::Letters:
            letter =
                root.size() == 1 && note_letter(static_cast<unsigned char>(root[0])) ? root[0] : 0;
            break;
        case Notation::German:
            if (root == "H") {
                letter = 'B';
            } else if (root == "B") {
                // "B" is B flat; a flat after it says the same, a sharp
                // raises it to "H".
                if (alteration.empty() || alteration == "b") return "Bb";
                // Any other alteration after "B" keeps the letter B and is appended below.
                if (alteration == "#") return "B";
                letter = 'B';
            } else if (root.size() == 1 && note_letter(static_cast<unsigned char>(root[0]))) {
                letter = root[0];
            }
            break;
        case Notation::Solfege:
            letter = solfege_letter(root);
            break;
    }
    // A root outside the notation gives an empty string, whatever the alteration is.
    if (!letter) return std::string();
    std::string note(1, letter);
    note += alteration;
    return note;
}

std::string write_note(std::string_view note, Notation n, std::string_view like) {
    if (note.empty() || n == Notation::Letters) return std::string(note);
    const std::string_view alteration = note.substr(1);
    if (n == Notation::German) {
        // Only B is respelled: "Bb" becomes "B", "B" becomes "H", and "B#" becomes "H#".
        if (note[0] != 'B') return std::string(note);
        return alteration == "b" ? std::string("B") : "H" + std::string(alteration);
    }
    // All capitals when the second letter of `like` is one.
    const bool caps =
        like.size() > 1 && ((like[1] >= 'A' && like[1] <= 'Z') || like == kReAcuteCaps);
    std::string root;
    // A D note keeps the accented spelling when the sample root used it.
    if (note[0] == 'D' && (like == kReAcute || like == kReAcuteCaps)) {
        root = like;
    } else {
        for (const Syllable& s : kSyllables)
            if (s.letter == note[0]) root = caps ? s.caps : s.title;
    }
    // A first letter missing from the table (outside A to G) comes back unchanged.
    if (root.empty()) return std::string(note);
    // "Bb" written like "Sol" becomes "Si" + "b", giving "Sib".
    return root + std::string(alteration);
}

}  // namespace chordname

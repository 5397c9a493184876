#include "chords/chordname.h"

namespace chordname {

namespace {
bool sharp_or_flat(char c) { return c == '#' || c == 'b'; }
}  // namespace

Parts split(std::string_view name, Reading how) {
    Parts p;
    if (name.empty()) return p;
    size_t root = 1, alt = 1;  // the letter ends at 1, the alteration at alt
    const size_t n = name.size();
    if (how == Reading::Notes) {
        if (n > 1 && (sharp_or_flat(name[1]) || name[1] == 'x'))
            alt = n > 2 && sharp_or_flat(name[2]) ? 3 : 2;
    } else if (n == 2) {
        alt = sharp_or_flat(name[1]) ? 2 : 1;
    } else if (n > 2) {
        alt = sharp_or_flat(name[2]) ? 3 : sharp_or_flat(name[1]) ? 2 : 1;
    }
    p.letter = name.substr(0, root);
    p.alteration = name.substr(root, alt - root);
    p.rest = name.substr(alt);
    return p;
}

}  // namespace chordname

#include "chords/autonotes.h"
#include "Text/text.h"
#include "chords/layout.h"

namespace {

// The chords (not the marks) of a line read as a chord line in the
// notation; none when it is no chord line there.
template <typename Each>
void chords_of(std::string_view text, chordname::Notation n, layout::Line& l, Each each) {
    layout::classify(text, true, l, n);
    if (l.kind != layout::Kind::Chords && l.kind != layout::Kind::LabelledChords) return;
    for (const layout::Item& i : l.items)
        if (!i.mark) each(l.item_text(i));
}

}  // namespace

std::string FirstChordOf(std::string_view sheet, chordname::Notation n) {
    if (!IsUtf8(sheet)) return std::string();
    size_t pos = 0;
    layout::Line l;
    std::string_view line;
    std::string first;
    while (first.empty() && NextLine(sheet, &pos, &line))
        chords_of(line, n, l, [&](std::string_view c) {
            if (first.empty()) first = std::string(c);
        });
    return first;
}

int ChordLinesOnlyIn(std::string_view sheet, chordname::Notation read, chordname::Notation other) {
    if (read == other || !IsUtf8(sheet)) return 0;
    int count = 0;
    size_t pos = 0;
    layout::Line l;
    std::string_view line;
    while (NextLine(sheet, &pos, &line)) {
        bool there = false, here = false;
        chords_of(line, other, l, [&](std::string_view) { there = true; });
        if (!there) continue;
        chords_of(line, read, l, [&](std::string_view) { here = true; });
        count += !here;
    }
    return count;
}

chordname::Notation NotationOfSheet(std::string_view sheet) {
    using chordname::Notation;
    if (!IsUtf8(sheet)) return Notation::Letters;
    size_t letters = 0, solfege = 0, pos = 0;
    bool h = false;
    layout::Line l;
    std::string_view line;
    while (NextLine(sheet, &pos, &line)) {
        chords_of(line, Notation::Letters, l, [&](std::string_view) { ++letters; });
        chords_of(line, Notation::Solfege, l, [&](std::string_view) { ++solfege; });
        if (!h)
            chords_of(line, Notation::German, l, [&](std::string_view c) {
                h = h || (!c.empty() && c[0] == 'H') ||
                    (c.size() > 1 && c[0] == '<' && c[1] == 'H');
            });
    }
    if (solfege > letters) return Notation::Solfege;
    return h ? Notation::German : Notation::Letters;
}

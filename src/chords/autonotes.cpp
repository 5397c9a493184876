#include "chords/autonotes.h"
#include "Text/text.h"
#include "chords/layout.h"

namespace {

using chordname::Notation;

// Whether a line (valid UTF-8) is a chord line in the notation; `each` is
// told of its chords (not its marks).
template <typename Each>
bool chord_line(std::string_view text, Notation n, layout::Line& l, Each each) {
    layout::classify(text, true, l, n);
    if (l.kind != layout::Kind::Chords && l.kind != layout::Kind::LabelledChords) return false;
    for (const layout::Item& i : l.items)
        if (!i.mark) each(l.item_text(i));
    return true;
}

bool chord_line(std::string_view text, Notation n, layout::Line& l) {
    return chord_line(text, n, l, [](std::string_view) {});
}

// The lines of a sheet that are valid UTF-8, of its first 64 KB: enough to
// tell how a song writes its chords, and no more work for a sheet of
// megabytes. `each` returns false to stop.
template <typename Each>
void first_lines(std::string_view sheet, Each each) {
    constexpr size_t kLooked = 1 << 16;
    if (sheet.size() > kLooked) sheet = sheet.substr(0, sheet.rfind('\n', kLooked) + 1);
    size_t pos = 0;
    std::string_view line;
    while (NextLine(sheet, &pos, &line))
        if (IsUtf8(line) && !each(line)) return;
}

}  // namespace

std::string FirstChordOf(std::string_view sheet, Notation n) {
    std::string first;
    layout::Line l;
    first_lines(sheet, [&](std::string_view line) {
        chord_line(line, n, l, [&](std::string_view c) {
            if (first.empty()) first = std::string(c);
        });
        return first.empty();
    });
    return first;
}

std::array<int, 3> ChordLinesOnlyIn(std::string_view sheet, Notation read) {
    std::array<int, 3> count{};
    layout::Line l;
    first_lines(sheet, [&](std::string_view line) {
        if (!chord_line(line, read, l))
            for (Notation other : {Notation::Letters, Notation::Solfege, Notation::German})
                if (other != read && chord_line(line, other, l))
                    ++count[static_cast<size_t>(other)];
        return true;
    });
    return count;
}

Notation NotationOfSheet(std::string_view sheet) {
    size_t letters = 0, solfege = 0;
    bool h = false;
    layout::Line l;
    first_lines(sheet, [&](std::string_view line) {
        chord_line(line, Notation::Letters, l, [&](std::string_view) { ++letters; });
        chord_line(line, Notation::Solfege, l, [&](std::string_view) { ++solfege; });
        if (!h)
            chord_line(line, Notation::German, l, [&](std::string_view c) {
                h = h || (!c.empty() && c[0] == 'H') ||
                    (c.size() > 1 && c[0] == '<' && c[1] == 'H');
            });
        return true;
    });
    if (solfege > letters) return Notation::Solfege;
    return h ? Notation::German : Notation::Letters;
}

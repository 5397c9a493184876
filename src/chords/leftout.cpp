#include "chords/leftout.h"
#include <string_view>
#include "chords/charclass.h"
#include "chords/scanner.h"

namespace {

// At most this many lines read as lyrics are named for a song.
constexpr int kNamedLines = 3;

// The tokens of a line as the scanner reads it with or without extended
// chord names.
std::vector<token> tokens_of(const struct line* l, bool extended) {
    struct line copy = *l;
    copy.tokens = nullptr;
    copy.extended = extended;
    std::vector<token> out;
    visit_tokens(&copy, [&out](const token& t) { out.push_back(t); });
    return out;
}

// The chord names that extended chord names read on a line that holds a
// word without them, when every token of the line is then a chord: those
// whose characters hold a word of the plain reading.
std::vector<std::string> unread_chords(const struct line* l) {
    if (!l->text || !chords_only(l->text, l->textlen, true)) return {};
    const std::vector<token> ext = tokens_of(l, true);
    const std::vector<token> plain = tokens_of(l, false);
    // Both readings are in line order and their tokens never overlap, so
    // one walk over each finds the words inside every chord.
    std::vector<std::string> names;
    size_t w = 0;
    for (const token& c : ext) {
        while (w < plain.size() && plain[w].name < c.name) ++w;
        for (size_t k = w; k < plain.size() && plain[k].name < c.name + c.len; ++k) {
            if (plain[k].type != 'w') continue;
            names.emplace_back(c.name, c.len);
            break;
        }
    }
    return names;
}

std::string line_text(const struct line* l) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(l->text);
    const unsigned char* e = b + l->textlen;
    size_t len;
    while (b < e && sheet::class_at(b, &len) == sheet::BLANK) b += len;
    // Trailing blanks: the last character that is not one ends the text.
    const unsigned char* end = b;
    for (const unsigned char* p = b; p < e; p += len)
        if (sheet::class_at(p, &len) != sheet::BLANK) end = p + len;
    return std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(end - b));
}

std::string name_list(const std::vector<std::string>& names) {
    std::string s;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) s += k + 1 == names.size() ? " and " : ", ";
        s += names[k];
    }
    return s;
}

std::string count_of(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<std::string> left_out_report(const struct line* lines, const std::string& song,
                                         int textLines, int chordLines, bool extended) {
    std::vector<std::string> out;
    const int first = lines ? lines->line : 0;
    int textOut = 0, chordOut = 0, lyricLines = 0, punctuationOut = 0;
    bool paired = false;  // the line is the lyric line of the chord line before it
    for (const struct line* l = lines; l; l = l->next) {
        const bool tokens = has_tokens(l);
        // A line of punctuation or symbols only holds no token and is never
        // printed; while text lines are off, it is a line without chords.
        if (!tokens && l->text && !line_text(l).empty()) {
            if (textLines)
                ++punctuationOut;
            else
                ++textOut;
        }
        if (tokens && l->noWords == 0 && !extended) {
            const std::vector<std::string> names = unread_chords(l);
            if (!names.empty() && ++lyricLines <= kNamedLines)
                out.push_back(
                    song + ", line " + std::to_string(l->line - first + 1) + ": \"" + line_text(l) +
                    "\" is read as lyrics; " + name_list(names) +
                    (names.size() == 1 ? " is no chord name here" : " are no chord names here") +
                    " (extended chord names are off)");
        }
        const struct line* nx = l->next;
        if (tokens && l->noWords == 1 && nx && has_tokens(nx) && nx->noWords == 0) {
            paired = true;
            continue;
        }
        if (tokens && l->noWords == 1) {
            if (!chordLines && !textLines) ++chordOut;
        } else if (tokens && !paired && !textLines) {
            ++textOut;
        }
        paired = false;
    }
    if (lyricLines > kNamedLines)
        out.push_back(song + ": and " + std::to_string(lyricLines - kNamedLines) +
                      " more lines are read as lyrics (extended chord names are off)");
    const std::vector<std::string> counts = left_out_counts(song, textOut, chordOut);
    out.insert(out.end(), counts.begin(), counts.end());
    if (punctuationOut)
        out.push_back(song + ": " +
                      count_of(punctuationOut, "line of punctuation only is",
                               "lines of punctuation only are") +
                      " not printed (layout as written is off)");
    return out;
}

std::vector<std::string> left_out_counts(const std::string& song, int textOut, int chordOut) {
    std::vector<std::string> out;
    if (textOut)
        out.push_back(song + ": " +
                      count_of(textOut, "line without chords is", "lines without chords are") +
                      " not printed (text lines are off)");
    if (chordOut)
        out.push_back(song + ": " +
                      count_of(chordOut, "line of chords only is", "lines of chords only are") +
                      " not printed (chord lines are off)");
    return out;
}

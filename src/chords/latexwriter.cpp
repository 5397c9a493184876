#include "chords/latexwriter.h"
#include "chords/charclass.h"
#include "chords/chordgrammar.h"
#include "chords/chords.h"
#include "chords/scanner.h"

namespace {
const char CH_SPACES5[] = "\\ \\ \\ \\ \\ ";
const char CH_SPACES9[] = "\\ \\ \\ \\ \\ \\ \\ \\ \\ ";
}  // namespace

std::string latex_lyric(std::string_view text, bool figure) {
    std::string out;
    out.reserve(text.size());
    sheet::for_latex(text, figure, [&](const char* p, size_t n) { out.append(p, n); });
    return out;
}

void LatexParagraph::text(std::string_view s) {
    if (s.size() == 1 && s[0] == ' ')
        out_.put(' ');  // the usual gap
    else
        lyric(s);
}

void LatexParagraph::chord_alone(std::string_view chord) {
    if (figure_ && !chordgrammar::is_verbatim(chord)) {
        figure(chord);
        out_.lit(CH_SPACES9);
    } else {
        out_.lit("\\Ch{");
        put_chord(chord);
        out_.lit("}{}");
        out_.lit(CH_SPACES5);
    }
}

void LatexParagraph::word(std::string_view chord, std::string_view word, std::string_view tail) {
    if (chord.empty()) {
        lyric(word);
        lyric(tail);
    } else if (figure_ && !chordgrammar::is_verbatim(chord)) {
        figure(chord);
        out_.put(' ');
        lyric(word);
        lyric(tail);
        out_.put(' ');
        long chars = static_cast<long>(char_count(word.data(), word.size()) +
                                       char_count(tail.data(), tail.size()));
        for (long k = chars; k < 6; ++k) out_.lit("\\ ");
    } else {
        out_.lit("\\Ch{");
        put_chord(chord);
        out_.lit("}{");
        lyric(word);
        lyric(tail);
        out_.put('}');
    }
}

void LatexParagraph::lyric(std::string_view s) {
    if (!s.empty())
        sheet::for_latex(s, figure_, [this](const char* p, size_t n) { out_.put(p, n); });
}

void LatexParagraph::figure(std::string_view chord) {
    // One look-up for the name and the fingering of the song's chord.
    const chordint* known = figures_.chords ? figures_.chords->find(chord) : nullptr;
    if (figures_.intervals) {
        if (known) {
            get_intervals(*figures_.intervals, known->name);
        } else {
            const std::string name(chord);
            get_intervals(*figures_.intervals, name.c_str());
        }
    }
    const char* fp = known ? known->fingerpos : nullptr;
    if (known && known->diagram) {
        out_.lit("\\upchord{");
        out_.put(known->diagram);
    } else {
        out_.lit("\\upchord{\\chord{t}");
        out_.put(fp ? fp : NO_FINGERING);
    }
    out_.put('{');
    put_chord(chord);
    out_.lit("}}");
}

void LatexParagraph::put_chord(std::string_view c) {
    // "°" and "ø" (of extended names) as LaTeX reads them in a chord; every
    // other name is ASCII and goes as it is.
    size_t run = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(c[i]);
        const unsigned char b = static_cast<unsigned char>(c[i + 1]);
        const char* form = a == 0xC2 && b == 0xB0   ? "{\\textdegree}"
                           : a == 0xC3 && b == 0xB8 ? "{\\o}"
                                                    : nullptr;
        if (!form) continue;
        out_.put(c.substr(run, i - run));
        out_.put(form);
        run = ++i + 1;
    }
    out_.put(c.substr(run));
}

int process(const token* chordLine, const token* wordLine, FILE* out, int ch) {
    BufferedWriter w(out);
    write_paragraph(w, chordLine, wordLine, ch, FigureSource{}, nullptr);
    w.flush();
    return 0;
}

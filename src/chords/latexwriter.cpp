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
    if (!figure_) {
        if (s.size() == 1 && s[0] == ' ')
            out_.put(' ');  // the usual gap
        else
            lyric(s);
        return;
    }
    // Blanks are single spaces here: the text before the first one belongs
    // to the run before, the text after the last one to the next run.
    const size_t first = s.find(' ');
    if (first == std::string_view::npos) {
        run_text(s);
        return;
    }
    const size_t last = s.rfind(' ');
    run_text(s.substr(0, first));
    end_run();
    const std::string_view gap = s.substr(first, last + 1 - first);
    if (gap.size() == 1)
        out_.put(' ');
    else
        lyric(gap);
    run_text(s.substr(last + 1));
}

void LatexParagraph::chord_alone(std::string_view chord) {
    if (figure_ && !chordgrammar::is_verbatim(chord)) {
        end_run();
        figure(chord);
        out_.lit(CH_SPACES9);
        return;
    }
    // A name written as it stands ends a diagram's run as a diagram does.
    if (figure_) end_run();
    out_.lit("\\Ch{");
    put_chord(chord);
    out_.lit("}{}");
    out_.lit(CH_SPACES5);
}

void LatexParagraph::word(std::string_view chord, std::string_view word, std::string_view tail) {
    if (chord.empty()) {
        if (figure_) {
            run_text(word);
            run_text(tail);
        } else {
            lyric(word);
            lyric(tail);
        }
    } else if (figure_ && !chordgrammar::is_verbatim(chord)) {
        // A second diagram in the same run ends what the first one holds.
        if (figured_) end_run();
        figure(chord);
        out_.put(' ');
        out_.put(head_);
        head_.clear();
        figured_ = true;
        run_text(word);
        run_text(tail);
    } else {
        if (figured_) end_run();
        flush_head();
        out_.lit("\\Ch{");
        put_chord(chord);
        out_.lit("}{");
        lyric(word);
        lyric(tail);
        out_.put('}');
    }
}

const LatexParagraph::Piece* LatexParagraph::drawn(const std::vector<Piece>& chord) const {
    if (!figure_) return nullptr;
    for (const Piece& p : chord)
        if (!p.mark && !chordgrammar::is_verbatim(p.text)) return &p;
    return nullptr;
}

void LatexParagraph::put_pieces(const std::vector<Piece>& chord) {
    for (const Piece& p : chord) {
        if (p.mark)
            put_mark(p.text);
        else
            put_chord(p.text);
    }
}

void LatexParagraph::figure_with_marks(const std::vector<Piece>& chord, const Piece& d) {
    figure(d.text);
    for (const Piece& p : chord) {
        if (&p == &d) continue;
        out_.lit("\\Ch{");
        put_pieces({p});
        out_.lit("}{}");
    }
}

void LatexParagraph::chord_part(const std::vector<Piece>& chord, std::string_view part,
                                bool atStart, bool last) {
    if (const Piece* d = drawn(chord)) {
        figure_with_marks(chord, *d);
        if (atStart) out_.put(' ');
        lyric(part);
        if (!last) return;
        out_.put(' ');
        for (size_t k = char_count(part.data(), part.size()); k < 6; ++k) out_.lit("\\ ");
        return;
    }
    if (last)
        out_.lit("\\Ch{");
    else
        out_.lit("\\Chr{");
    put_pieces(chord);
    out_.lit("}{");
    lyric(part);
    out_.put('}');
}

void LatexParagraph::chord_alone(const std::vector<Piece>& chord) {
    bool marks = true;
    for (const Piece& p : chord) marks = marks && p.mark;
    if (const Piece* d = drawn(chord)) {
        figure_with_marks(chord, *d);
        out_.lit(CH_SPACES9);
        return;
    }
    out_.lit("\\Ch{");
    put_pieces(chord);
    out_.lit("}{}");
    if (marks)
        out_.lit("\\ \\ ");
    else
        out_.lit(CH_SPACES5);
}

void LatexParagraph::put_mark(std::string_view mark) {
    // The package reads a chord a token at a time: each character as a
    // token of its own, "|" (a dash in the chord font) as \textbar.
    for (size_t i = 0; i < mark.size(); ++i) {
        const char c = mark[i];
        if (c == '|') {
            out_.lit("\\textbar ");
        } else if (c == '%' || c == '{' || c == '}' || c == '&' || c == '$') {
            out_.put('\\');
            out_.put(c);
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            // "…" as three dots; no other mark is beyond ASCII.
            out_.lit("...");
            while (i + 1 < mark.size() && (static_cast<unsigned char>(mark[i + 1]) & 0xC0) == 0x80)
                ++i;
        } else {
            out_.put(c);
        }
    }
}

void LatexParagraph::lyric(std::string_view s) {
    if (!s.empty())
        sheet::for_latex(s, figure_, [this](const char* p, size_t n) { out_.put(p, n); });
}

void LatexParagraph::run_text(std::string_view s) {
    if (s.empty()) return;
    runChars_ += static_cast<long>(char_count(s.data(), s.size()));
    if (figured_)
        lyric(s);
    else
        sheet::for_latex(s, figure_, [this](const char* p, size_t n) { head_.append(p, n); });
}

void LatexParagraph::flush_head() {
    // What is written before a diagram is no part of its run.
    if (!figured_) runChars_ = 0;
    if (head_.empty()) return;
    out_.put(head_);
    head_.clear();
}

void LatexParagraph::end_run() {
    if (figured_) {
        out_.put(' ');
        for (long k = runChars_; k < 6; ++k) out_.lit("\\ ");
    }
    flush_head();
    runChars_ = 0;
    figured_ = false;
}

void LatexParagraph::figure(std::string_view chord) {
    // One look-up for the name and the fingering of the song's chord.
    const chordint* known = figures_.chords ? figures_.chords->find(chord) : nullptr;
    if (figures_.intervals) {
        if (known) {
            get_intervals(*figures_.intervals, known->name, figures_.notation);
        } else {
            const std::string name(chord);
            get_intervals(*figures_.intervals, name.c_str(), figures_.notation);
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
    // "°", "º" and "ø" (of extended names) as LaTeX reads them in a chord;
    // every other character goes as it is.
    size_t run = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(c[i]);
        const unsigned char b = static_cast<unsigned char>(c[i + 1]);
        const char* form = a == 0xC2 && b == 0xB0   ? "{\\textdegree}"
                           : a == 0xC2 && b == 0xBA ? "{\\textordmasculine}"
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

#include "chords/paragraph.h"
#include "chords/charclass.h"
#include "chords/scanner.h"
#include "chords/trace.h"

using sheet::BLANK;
using uchar = unsigned char;

namespace {

// A stretch of a line's text.
struct Span {
    const uchar* b;
    const uchar* e;
    std::string_view view() const {
        return {reinterpret_cast<const char*>(b), static_cast<size_t>(e - b)};
    }
};

// Where the blanks of a stretch are: the first one starts at `first`, the
// last one ends at `last` (both null when there is none); `content` ends
// after the last character that is not blank.
struct Blanks {
    const uchar* first = nullptr;
    const uchar* last = nullptr;
    const uchar* content = nullptr;
};

Blanks find_blanks(Span s) {
    Blanks b;
    b.content = s.b;
    for (const uchar* p = s.b; p < s.e;) {
        size_t len;
        if (sheet::class_at(p, &len) == BLANK) {
            if (!b.first) b.first = p;
            b.last = p + len;
        } else {
            b.content = p + len;
        }
        p += len;
    }
    return b;
}

inline const uchar* src_begin(const token* t) { return reinterpret_cast<const uchar*>(t->name); }
inline const uchar* src_end(const token* t) { return src_begin(t) + t->len; }

// The start of the line that holds `p`: after the line feed before it.
const uchar* line_begin(const uchar* p) {
    while (p[-1] != '\n') --p;
    return p;
}

// The end of the line that holds `p`: its line feed, or the carriage return
// of its CR LF.
const uchar* line_end(const uchar* p) {
    while (*p != '\n') ++p;
    return p[-1] == '\r' ? p - 1 : p;
}

// Lyric text with each blank written as one space.
class BlankSpacer {
public:
    std::string_view operator()(Span s) {
        bool plain = true;
        for (const uchar* p = s.b; p < s.e && plain; ++p) plain = *p >= 0x20 && *p < 0x7F;
        if (plain) return s.view();
        buf_.clear();
        const uchar* run = s.b;
        for (const uchar* p = s.b; p < s.e;) {
            size_t len;
            if (sheet::class_at(p, &len) == BLANK) {
                buf_.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
                buf_ += ' ';
                run = p + len;
            }
            p += len;
        }
        buf_.append(reinterpret_cast<const char*>(run), static_cast<size_t>(s.e - run));
        return buf_;
    }

private:
    std::string buf_;
};

// The lyric text around the words of a word line: the lead before the first
// word, each word's head and tail, the gaps between words and the end after
// the last word. Walked word by word, in order.
class LyricText {
public:
    explicit LyricText(const token* words) {
        if (!words) return;
        const uchar* lb = line_begin(src_begin(words));
        Span before{lb, src_begin(words)};
        Blanks b = find_blanks(before);
        if (b.first) {
            head_ = {b.last, before.e};
            // The lead runs from the first character that is no blank.
            const uchar* lead = lb;
            for (size_t len; lead < b.last && sheet::class_at(lead, &len) == BLANK;) lead += len;
            lead_ = {lead, lead < b.last ? b.last : lead};
        } else {
            head_ = before;
        }
    }

    Span lead() const { return lead_; }
    Span head() const { return head_; }

    // Moves on to word `w`: its tail, and the gap (or end) that follows it;
    // the head of the next word is kept for then.
    void at(const token* w, const token* next) {
        const uchar* we = src_end(w);
        if (next) {
            Span between{we, src_begin(next)};
            Blanks b = find_blanks(between);
            if (!b.first) {
                tail_ = between;
                after_ = {between.e, between.e};
                next_head_ = {between.e, between.e};
            } else {
                tail_ = {we, b.first};
                after_ = {b.first, b.last};
                next_head_ = {b.last, between.e};
            }
        } else {
            Span rest{we, line_end(we)};
            Blanks b = find_blanks(rest);
            if (!b.first) {
                tail_ = rest;
                after_ = {rest.e, rest.e};
            } else {
                tail_ = {we, b.first};
                after_ = {b.first, b.content > b.first ? b.content : b.first};
            }
        }
    }
    Span tail() const { return tail_; }
    Span after() const { return after_; }
    // Done with the current word: the next one's head comes up.
    void next() {
        head_ = next_head_;
        lead_ = {};
    }

private:
    Span lead_{};
    Span head_{};
    Span tail_{};
    Span after_{};
    Span next_head_{};
};

void walk(TokenSeq chords, TokenSeq words, ParagraphSink& sink, const Transposition* names) {
    token chord{}, word{}, after{};
    bool hasChord = chords.next(&chord);
    bool hasWord = words.next(&word);
    bool hasAfter = hasWord && words.next(&after);
    LyricText text(hasWord ? &word : nullptr);
    BlankSpacer spaced;
    const bool wordsAreChords = words.chord_line();
    auto word_text = [&](const token& t) -> std::string_view {
        return wordsAreChords ? token_text(names, &t) : std::string_view(t.name, t.len);
    };
    auto put_text = [&](Span s) {
        if (s.e > s.b) sink.text(spaced(s));
    };
    auto put_word = [&](std::string_view name) {
        text.at(&word, hasAfter ? &after : nullptr);
        put_text(text.lead());
        put_text(text.head());
        sink.word(name, word_text(word), text.tail().view());
        put_text(text.after());
        text.next();
        word = after;
        hasWord = hasAfter;
        hasAfter = hasWord && words.next(&after);
    };
    while (hasChord || hasWord) {
        long begChord = 0, ChordLen = 0, begWord = 0, WordLen = 0;
        std::string_view chordName;
        if (hasChord) {
            chordName = token_text(names, &chord);
            begChord = chord.col;
            ChordLen = chordName.data() == chord.name && chordName.size() == chord.len
                           ? static_cast<long>(chord.chars)
                           : static_cast<long>(char_count(chordName.data(), chordName.size()));
        }
        if (hasWord) {
            begWord = word.col;
            if (word.type == 'c' && wordsAreChords) {
                const std::string_view w = token_text(names, &word);
                WordLen = static_cast<long>(char_count(w.data(), w.size()));
            } else {
                WordLen = static_cast<long>(word.chars);
            }
        }
        if (hasChord && (!hasWord || begChord + ChordLen < begWord)) {
            sink.chord_alone(chordName);
            hasChord = chords.next(&chord);
        } else if (hasWord && (!hasChord || begWord + WordLen < begChord)) {
            put_word({});
        } else {
            put_word(chordName);
            hasChord = chords.next(&chord);
        }
    }
}

}  // namespace

void walk_paragraph(const token* chordLine, const token* wordLine, ParagraphSink& sink,
                    const Transposition* names) {
    walk(TokenSeq(chordLine), TokenSeq(wordLine), sink, names);
}

void walk_paragraph(const struct line* chordLine, const struct line* wordLine, ParagraphSink& sink,
                    const Transposition* names) {
    walk(TokenSeq(chordLine), TokenSeq(wordLine), sink, names);
}

void LineStepper::step(struct line* l, struct line* nx) {
    if (has_tokens(l) && l->noWords == 1 && nx && has_tokens(nx) && nx->noWords == 0) {
        tprintf(trace_, "processo c:%d w:%d\n", l->line, nx->line);
        walker_.paragraph(l, nx);
        proc_ = 1;
        return;
    }
    if (chordLines_ && has_tokens(l) && l->noWords == 1) {
        tprintf(trace_, "processo c:%d\n", l->line);
        walker_.paragraph(l, nullptr);
    } else if (textLines_ && has_tokens(l) && !proc_) {
        tprintf(trace_, "processo w:%d\n", l->line);
        walker_.paragraph(nullptr, l);
    }
    proc_ = 0;
}

void walk_lines(struct line* first, int textLines, int chordLines, SongWalker& walker,
                std::string* trace) {
    LineStepper stepper(textLines, chordLines, walker, trace);
    for (struct line* l = first; l; l = l->next) stepper.step(l, l->next);
}

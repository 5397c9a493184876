#include "Utilities/chordpro.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>

#include "Text/text.h"
#include "Utilities/songfile.h"
#include <memory>
#include "chords/arena.h"
#include "chords/autonotes.h"
#include "chords/sheethead.h"
#include "chords/charclass.h"
#include "chords/chordgrammar.h"
#include "chords/layout.h"
#include "chords/paragraph.h"
#include "chords/translation.h"

#include <utf8proc.h>

namespace {

// ---------------------------------------------------------------------------
// The scanner's view of a text

enum class LineKind { Empty, Chords, Words };

// The kind of every line of `text` for the scanner, and with `chordTexts`
// each line's tokens as "c" or "w", the name and a line feed.
std::vector<LineKind> ScanKinds(const std::string& text, std::vector<std::string>* chordTexts,
                                bool extended) {
    std::vector<LineKind> kinds;
    auto scan = std::make_unique<Translation>();
    scan->translate_lines(text, 0, extended);
    for (struct line* l = scan->lines(); l; l = l->next) {
        kinds.push_back(!l->tokens   ? LineKind::Empty
                        : l->noWords ? LineKind::Chords
                                     : LineKind::Words);
        if (chordTexts) {
            std::string names;
            for (token* t = l->tokens; t; t = t->next)
                names += std::string(1, t->type) + std::string(t->name, t->len) + "\n";
            chordTexts->push_back(names);
        }
    }
    return kinds;
}

// ---------------------------------------------------------------------------
// Text helpers

bool IsBlank(wchar_t c) { return sheet::char_class(static_cast<uint32_t>(c)) == sheet::BLANK; }

bool AllBlank(const std::wstring& s) {
    for (wchar_t c : s)
        if (!IsBlank(c)) return false;
    return true;
}

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

std::string Utf8(const std::wstring& s) { return EncodeText(s); }

// The columns of a text for the scanner, which reads it in NFC.
size_t Columns(const std::wstring& s) {
    bool simple = true;
    for (wchar_t c : s) simple = simple && c < 0x300;
    if (simple) return s.size();
    const std::string bytes = Utf8(s);
    const std::string nfc =
        sheet::scan_form(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return char_count(nfc.data(), nfc.size());
}

// Whether NFC never joins `c` to the characters before it nor moves it past
// them: a starter that is no mark and no Hangul jamo. Every character below
// U+0300 is one.
bool StartsSegment(wchar_t c) {
    if (c < 0x300) return true;
    if (c > 0x10FFFF) return true;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) ||
        (c >= 0xD7B0 && c <= 0xD7FF))
        return false;
    const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
    return p->combining_class == 0 && p->category != UTF8PROC_CATEGORY_MN &&
           p->category != UTF8PROC_CATEGORY_MC && p->category != UTF8PROC_CATEGORY_ME;
}

// The columns of a lyric as it grows, character by character: what is
// before the last segment start is counted once, so asking after every
// chord costs no more than the characters since the segment began. A run
// of marks longer than kLongest is counted in pieces (no real text has
// one).
class LyricColumns {
public:
    void Add(wchar_t c) {
        if (StartsSegment(c) || tail_.size() >= kLongest) Commit();
        tail_ += c;
        simple_ = simple_ && c < 0x300;
    }
    size_t Count() const { return done_ + (simple_ ? tail_.size() : Columns(tail_)); }

private:
    void Commit() {
        done_ += simple_ ? tail_.size() : Columns(tail_);
        tail_.clear();
        simple_ = true;
    }
    static constexpr size_t kLongest = 32;
    size_t done_ = 0;
    std::wstring tail_;
    bool simple_ = true;
};

// The lines of a file: they end at CR LF, LF or a lone CR.
std::vector<std::wstring> SplitLines(const std::wstring& all) {
    std::vector<std::wstring> out;
    size_t pos = 0;
    std::wstring_view line;
    while (NextLine(std::wstring_view(all), &pos, &line)) out.emplace_back(line);
    return out;
}

// A directive line: "{name}", "{name: value}" or "{name value}", blanks
// around it allowed.
struct Directive {
    std::wstring name;  // lower case
    std::wstring value;
};

bool ParseDirective(const std::wstring& line, Directive* d) {
    const std::wstring t = Trim(line);
    if (t.size() < 3 || t.front() != L'{' || t.back() != L'}') return false;
    const std::wstring inner = t.substr(1, t.size() - 2);
    size_t k = 0;
    while (k < inner.size() && inner[k] != L':' && !IsBlank(inner[k])) ++k;
    if (k == 0 || !std::iswalpha(static_cast<wint_t>(inner[0]))) return false;
    d->name = Lower(inner.substr(0, k));
    size_t v = k;
    while (v < inner.size() && IsBlank(inner[v])) ++v;
    if (v < inner.size() && inner[v] == L':') ++v;
    d->value = Trim(inner.substr(v));
    return true;
}

std::wstring StripBom(const std::wstring& text) {
    return !text.empty() && text[0] == 0xFEFF ? text.substr(1) : text;
}

std::string Quoted(const std::wstring& s) { return "\"" + Utf8(s) + "\""; }

// ---------------------------------------------------------------------------
// ChordPro songs

// One line of the chord sheet being made, and the file line it comes from.
struct SheetLine {
    std::wstring text;
    int source = 0;
    bool pairsWithNext = false;  // a chord line over the lyric line that follows it
};

struct Draft {
    std::wstring title, subtitle, key, copyright;
    std::vector<std::wstring> artists;
    std::optional<int> transposition;
    std::optional<int> capo;
    std::vector<SheetLine> lines;
    bool touched = false;  // anything at all was read for it
};

struct InlineChord {
    std::wstring name;
    size_t at;  // characters of lyric before it
};

class ChordProReader {
public:
    ChordProReader(ImportedSongs& out, const std::string& fallbackTitle, bool extended, bool layout)
        : out_(out), fallbackTitle_(fallbackTitle), extended_(extended), layout_(layout) {}

    void Read(const std::vector<std::wstring>& fileLines) {
        for (size_t i = 0; i < fileLines.size() && !out_.refusal; ++i)
            Line(fileLines[i], static_cast<int>(i + 1));
        Finish();
    }

private:
    enum class Block { None, Tab, Grid };

    void Note(int line, const std::string& text) { out_.notes.push_back({line, text}); }

    void Add(const std::wstring& text, int source, bool pairs = false) {
        draft_.lines.push_back({text, source, pairs});
        draft_.touched = draft_.touched || !AllBlank(text);
    }

    void Line(const std::wstring& raw, int n) {
        Directive d;
        const bool directive = ParseDirective(raw, &d);
        if (block_ != Block::None) {
            const bool ends =
                directive && (block_ == Block::Tab ? d.name == L"end_of_tab" || d.name == L"eot"
                                                   : d.name == L"end_of_grid" || d.name == L"eog");
            if (ends)
                block_ = Block::None;
            else
                Add(raw, n);
            return;
        }
        if (directive) return Apply(d, n);
        if (!raw.empty() && raw[0] == L'#') return;  // a ChordPro comment
        Lyric(raw, n);
    }

    void Apply(const Directive& d, int n) {
        const std::wstring& name = d.name;
        if (name == L"new_song" || name == L"ns") return Finish();
        draft_.touched = true;
        if (name == L"title" || name == L"t") {
            draft_.title = d.value;
        } else if (name == L"subtitle" || name == L"st") {
            draft_.subtitle = d.value;
        } else if (name == L"artist") {
            if (!d.value.empty()) draft_.artists.push_back(d.value);
        } else if (name == L"key") {
            draft_.key = d.value;
        } else if (name == L"copyright") {
            draft_.copyright = d.value;
        } else if (name == L"comment" || name == L"c" || name == L"comment_italic" ||
                   name == L"ci" || name == L"comment_box" || name == L"cb") {
            if (!d.value.empty()) Add(d.value, n);
        } else if (name == L"start_of_chorus" || name == L"soc") {
            Add(d.value.empty() ? std::wstring(L"Chorus") : d.value, n);
        } else if (name == L"start_of_verse" || name == L"sov" || name == L"start_of_bridge" ||
                   name == L"sob") {
            if (!d.value.empty()) Add(d.value, n);
        } else if (name == L"start_of_tab" || name == L"sot" || name == L"start_of_grid" ||
                   name == L"sog") {
            if (!d.value.empty()) Add(d.value, n);
            block_ = name == L"start_of_tab" || name == L"sot" ? Block::Tab : Block::Grid;
        } else if (name == L"end_of_chorus" || name == L"eoc" || name == L"end_of_verse" ||
                   name == L"eov" || name == L"end_of_bridge" || name == L"eob" ||
                   name == L"end_of_tab" || name == L"eot" || name == L"end_of_grid" ||
                   name == L"eog") {
            // Section ends print nothing.
        } else if (name == L"transpose") {
            long v = 0;
            if (!ParseAmount(d.value, &v)) {
                Note(n, "{transpose: " + Utf8(d.value) + "} is not a number of semitones; skipped");
                return;
            }
            draft_.transposition = static_cast<int>(((v % 12) + 12) % 12);
        } else if (name == L"capo") {
            long v = 0;
            if (!ParseAmount(d.value, &v) || v < 1 || v > 12) {
                Note(n, "{capo: " + Utf8(d.value) + "} is not a fret from 1 to 12; skipped");
                return;
            }
            draft_.capo = static_cast<int>(v);
        } else {
            Note(n, "unknown directive {" + Utf8(name) + "} skipped");
        }
    }

    static bool ParseAmount(const std::wstring& s, long* v) {
        size_t i = 0;
        bool neg = false;
        if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) neg = s[i++] == L'-';
        if (i == s.size()) return false;
        long r = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < L'0' || s[i] > L'9') return false;
            r = (r * 10 + (s[i] - L'0')) % 1200;
        }
        *v = neg ? -r : r;
        return true;
    }

    // A lyric line with chords in brackets: a chord line over the lyric line.
    void Lyric(const std::wstring& raw, int n) {
        std::wstring lyric;
        LyricColumns columns;
        std::vector<InlineChord> chords;
        int shown = 0;  // with layout as written: the columns an editor shows
        for (size_t i = 0; i < raw.size(); ++i) {
            // A bracket opened again before it closes is lyric: "[[C]la]".
            const size_t close =
                raw[i] == L'[' ? raw.find_first_of(L"[]", i + 1) : std::wstring::npos;
            if (close == std::wstring::npos || raw[close] == L'[') {
                lyric += raw[i];
                if (layout_)
                    shown = raw[i] == L'\t'
                                ? layout::after_tab(shown + 1) - 1
                                : shown + (IsBlank(raw[i])
                                               ? 1
                                               : layout::width_of(static_cast<uint32_t>(raw[i])));
                else
                    columns.Add(raw[i]);
                continue;
            }
            const std::wstring name = Trim(raw.substr(i + 1, close - i - 1));
            if (name.empty())
                Note(n, "empty chord [] skipped");
            else
                chords.push_back({name, layout_ ? static_cast<size_t>(shown) : columns.Count()});
            i = close;
        }
        if (chords.empty()) return Add(lyric, n);
        const bool alone = AllBlank(lyric);
        Add(ChordLine(chords, n), n, !alone);
        if (!alone) Add(lyric, n);
    }

    // Each chord at the column of the character it stood before, moved right
    // when it would touch the chord before it (one blank between them).
    std::wstring ChordLine(const std::vector<InlineChord>& chords, int n) {
        std::wstring line;
        size_t used = 0;  // columns of the line so far
        size_t next = 0;  // first column free for a chord
        const std::wstring* before = nullptr;
        for (const InlineChord& c : chords) {
            const size_t col = std::max(c.at, next);
            if (col > c.at)
                Note(n, "chord " + Quoted(c.name) + " moved " + std::to_string(col - c.at) +
                            " column(s) right so that it does not touch " + Quoted(*before));
            if (!IsSheetChord(Utf8(c.name), extended_))
                Note(n, "chord " + Quoted(c.name) +
                            " is no chord of a chord sheet; kept in the chord line as written");
            line.append(col - used, L' ');
            line += c.name;
            used = col + Columns(c.name);
            next = used + 1;
            before = &c.name;
        }
        return line;
    }

    void Finish() {
        block_ = Block::None;
        Draft d;
        std::swap(d, draft_);
        if (!d.touched) return;
        std::vector<SheetLine>& sl = d.lines;
        // Blank lines at the start and the end carry nothing.
        while (!sl.empty() && AllBlank(sl.back().text)) sl.pop_back();
        size_t first = 0;
        while (first < sl.size() && AllBlank(sl[first].text)) ++first;
        sl.erase(sl.begin(), sl.begin() + static_cast<long>(first));
        SeparateLines(sl, extended_, layout_);
        for (const SheetLine& l : sl) {
            if (l.text == L"SONG_END") {
                out_.refusal = Error(
                    "a line that is exactly \"SONG_END\" would end the song in the project "
                    "file; nothing was imported",
                    l.source);
                return;
            }
        }
        std::wstring text;
        for (size_t i = 0; i < sl.size(); ++i) {
            if (i) text += L'\n';
            text += sl[i].text;
        }
        std::wstring author = d.subtitle;
        if (!d.artists.empty()) {
            author = d.artists[0];
            for (size_t i = 1; i < d.artists.size(); ++i) author += L", " + d.artists[i];
        }
        Song song;
        song.title = d.title.empty() ? fallbackTitle_ : Utf8(d.title);
        song.author = Utf8(author);
        song.sheet = Utf8(text);
        song.header.title = song.title;
        song.header.key = Utf8(d.key);
        song.header.copyright = Utf8(d.copyright);
        song.header.authors = song.author;
        song.transposition = d.transposition;
        song.capo = d.capo;
        out_.songs.push_back(std::move(song));
    }

    // A chord line that is no pair's chord line must not take the line under
    // it as its lyric line: an empty line goes between them.
    static void SeparateLines(std::vector<SheetLine>& sl, bool extended, bool layout) {
        std::string text;
        for (const SheetLine& l : sl) text += Utf8(l.text) + "\n";
        std::vector<LineKind> kinds;
        if (layout) {
            // As a sheet laid out as written reads them.
            layout::Line one;
            for (const SheetLine& l : sl) {
                const std::string line = Utf8(l.text);
                layout::classify(line, extended, one);
                kinds.push_back(one.kind == layout::Kind::Chords ? LineKind::Chords
                                : one.kind == layout::Kind::Text ? LineKind::Words
                                                                 : LineKind::Empty);
            }
        } else {
            kinds = ScanKinds(text, nullptr, extended);
        }
        if (kinds.size() != sl.size()) return;
        std::vector<SheetLine> out;
        out.reserve(sl.size());
        for (size_t i = 0; i < sl.size(); ++i) {
            out.push_back(sl[i]);
            if (kinds[i] == LineKind::Chords && !sl[i].pairsWithNext && i + 1 < sl.size() &&
                kinds[i + 1] == LineKind::Words)
                out.push_back({L"", sl[i].source, false});
        }
        sl.swap(out);
    }

    ImportedSongs& out_;
    const std::string fallbackTitle_;
    const bool extended_;
    const bool layout_;
    Draft draft_;
    Block block_ = Block::None;
};

}  // namespace

bool IsSheetChord(const std::string& name, bool extended) {
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return false;
    // Chords repeat within a file: the answers for a few short names are
    // kept, and forgotten all at once before they grow. Extended chord
    // names read more names as chords. Each thread keeps its own answers.
    static thread_local std::map<std::string, bool> known;
    const std::string key = (extended ? "x" : "-") + name;
    const bool keep = name.size() <= 32;
    if (keep) {
        auto it = known.find(key);
        if (it != known.end()) return it->second;
    }
    std::vector<std::string> tokens;
    const std::vector<LineKind> kinds = ScanKinds(name + "\n", &tokens, extended);
    const bool chord = kinds.size() == 1 && tokens[0] == "c" + name + "\n";
    if (keep) {
        if (known.size() >= 256) known.clear();
        known.emplace(key, chord);
    }
    return chord;
}

bool IsChordPro(const std::wstring& text, bool extended) {
    for (const std::wstring& line : SplitLines(StripBom(text))) {
        Directive d;
        if (ParseDirective(line, &d)) return true;
        // Each "[" up to the bracket after it, as the import reads it: a
        // bracket opened again before it closes is lyric.
        for (size_t open = line.find(L'['); open != std::wstring::npos;) {
            const size_t close = line.find_first_of(L"[]", open + 1);
            if (close == std::wstring::npos) break;
            if (line[close] == L'[') {
                open = close;
                continue;
            }
            if (IsSheetChord(Utf8(Trim(line.substr(open + 1, close - open - 1))), extended))
                return true;
            open = line.find(L'[', close + 1);
        }
    }
    return false;
}

ImportedSongs ImportSongText(const std::wstring& rawText, const std::string& fallbackTitle,
                             bool extended, bool layout) {
    ImportedSongs out;
    const std::wstring text = StripBom(rawText);
    if (IsChordPro(text, extended)) {
        ChordProReader(out, fallbackTitle, extended, layout).Read(SplitLines(text));
        return out;
    }
    const std::vector<std::wstring> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == L"SONG_END") {
            out.refusal = Error(
                "a line that is exactly \"SONG_END\" would end the song in the project file; "
                "nothing was imported",
                static_cast<int>(i + 1));
            return out;
        }
    }
    Song song;
    song.sheet = Utf8(text);
    // A sheet's heading lines ("Title: ...", "Artist: ...", "Key: D",
    // "Capo 2") name the song; the file's name does otherwise.
    const SheetHead head = ReadSheetHead(song.sheet, NotationOfSheet(song.sheet));
    song.title = head.title.empty() ? fallbackTitle : head.title;
    song.header.title = song.title;
    song.author = song.header.authors = head.artist;
    song.header.key = head.key;
    if (head.capo) song.capo = head.capo;
    out.songs.push_back(std::move(song));
    return out;
}

// ---------------------------------------------------------------------------
// Export

namespace {

std::wstring Wide(std::string_view s) { return DecodeText(s); }

// One ChordPro line from a paragraph of the writer: the lyric text as the
// song file writes it, each chord inserted where the import puts it back
// over the same word. A chord written alone stands in the gap before the
// next word, with a free column before that word, or after the last word.
class ChordProLine : public ParagraphSink {
public:
    void text(std::string_view s) override { lyric_ += Wide(s); }
    void chord_alone(std::string_view chord) override { pending_.push_back(Wide(chord)); }
    void word(std::string_view chord, std::string_view word, std::string_view tail) override {
        PlacePendingBefore(static_cast<long>(lyric_.size()));
        const long at = static_cast<long>(lyric_.size());
        if (!chord.empty()) Put(at, Wide(chord));
        lyric_ += Wide(word);
        lyric_ += Wide(tail);
        // A word without a chord takes a chord that touches its end.
        if (chord.empty()) low_ = std::max(low_, static_cast<long>(lyric_.size()) + 1);
        started_ = true;
    }

    // A chord of a line of chords alone, at `at` (0-based), or right of the
    // chord before it when it would touch that one.
    void ChordAt(long at, std::string_view name) { Put(at, Wide(name)); }

    std::string Finish() {
        for (const std::wstring& name : pending_) Put(static_cast<long>(lyric_.size()), name);
        pending_.clear();
        // Put keeps the places in order; a chord beyond the lyric's end
        // stands after blanks.
        std::wstring out;
        size_t i = 0;
        for (const Placed& p : placed_) {
            const size_t at = static_cast<size_t>(std::max(0L, p.at));
            if (at > i) {
                const size_t upto = std::min(at, lyric_.size());
                if (upto > i) out.append(lyric_, i, upto - i);
                if (at > upto) out.append(at - std::max(i, upto), L' ');
                i = at;
            }
            out += L"[" + p.name + L"]";
        }
        if (i < lyric_.size()) out.append(lyric_, i, std::wstring::npos);
        return Utf8(out);
    }

private:
    struct Placed {
        long at;
        std::wstring name;
    };

    // A chord at `at`, or right of the chord before it when it would touch
    // that one, so that the places never go back.
    void Put(long at, const std::wstring& name) {
        at = std::max(low_, at);
        placed_.push_back({at, name});
        low_ = at + static_cast<long>(name.size()) + 1;
        started_ = true;
    }

    // Chords alone that the writer puts before the word starting at `w`.
    void PlacePendingBefore(long w) {
        if (pending_.empty()) return;
        std::vector<long> at(pending_.size());
        long x = w;
        for (size_t i = pending_.size(); i-- > 0;) {
            x -= static_cast<long>(pending_[i].size()) + 1;
            at[i] = x;
        }
        if (at[0] < low_) {
            if (!started_) {
                // Leading blanks are not written, so room can be made there.
                const long room = low_ - at[0];
                lyric_.insert(0, static_cast<size_t>(room), L' ');
                for (long& a : at) a += room;
            } else {
                for (size_t i = 0; i < at.size(); ++i)
                    at[i] = i ? at[i - 1] + static_cast<long>(pending_[i - 1].size()) + 1 : low_;
            }
        }
        for (size_t i = 0; i < at.size(); ++i) Put(at[i], pending_[i]);
        pending_.clear();
    }

    std::wstring lyric_;
    std::vector<Placed> placed_;
    std::vector<std::wstring> pending_;
    long low_ = 0;          // first index a chord may take
    bool started_ = false;  // a word or a chord was placed
};

// A line that the import would not read back as text (a directive, a
// ChordPro comment, a chord in brackets) goes out as a comment, which the
// import reads back as a text line.
std::string TextLine(const std::string& text) {
    const std::wstring w = DecodeText(text);
    const std::wstring t = Trim(w);
    if (t.empty() || (t[0] != L'{' && t[0] != L'#' && w.find(L'[') == std::wstring::npos))
        return text;
    return "{comment: " + text + "}";
}

std::string OneLine(std::string value) {
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    return value;
}

// Every line of the sheet as a ChordPro line: each paragraph of a song file
// that writes every line, and the lines between them, which it never writes.
class SheetLines : public SongWalker {
public:
    SheetLines(const Translation& t, const std::vector<std::string>& raw, std::string& out)
        : names_(t.names()), raw_(raw), out_(out), next_(t.lines()) {}

    void paragraph(struct line* chordLine, struct line* wordLine) override {
        Rest(chordLine ? chordLine : wordLine);
        ChordProLine cp;
        if (chordLine && !wordLine) {
            // With the blanks between them as they are: the song file writes
            // this line as words when it writes lone text lines but not
            // lone chord lines.
            long at = 0, after = 0;
            for (token* t = chordLine->tokens; t; t = t->next) {
                const std::string_view name = token_text(names_, t);
                at = t == chordLine->tokens ? t->col - 1 : at + (t->col - after);
                cp.ChordAt(at, name);
                at += static_cast<long>(char_count(name.data(), name.size()));
                after = t->col + static_cast<long>(char_count(t->name, t->len));
            }
            out_ += cp.Finish() + "\n";
        } else {
            walk_paragraph(chordLine ? chordLine->tokens : nullptr, wordLine->tokens, cp, names_);
            out_ += chordLine ? cp.Finish() + "\n" : TextLine(cp.Finish()) + "\n";
        }
        Skip();
        if (chordLine && wordLine) Skip();
    }

    // The lines up to `until` (all that are left when null), which hold no
    // token: their characters are kept when they read back as a line
    // without tokens.
    void Rest(struct line* until = nullptr) {
        for (; next_ && next_ != until; Skip()) {
            const std::string r = index_ < raw_.size() ? raw_[index_] : std::string();
            bool plain = true;
            for (unsigned char c : r) plain = plain && c >= 0x20 && c != 0x7F;
            if (plain) out_ += TextLine(Utf8(Trim(Wide(r))));
            out_ += "\n";
        }
    }

private:
    void Skip() {
        next_ = next_->next;
        ++index_;
    }

    const Transposition* names_;
    const std::vector<std::string>& raw_;
    std::string& out_;
    struct line* next_;
    size_t index_ = 0;
};

}  // namespace

namespace {

// Layout as written: every line of the sheet as a ChordPro line, as the
// song file reads it. A chord line over a lyric line puts each chord (with
// the marks glued to it) before the character it stands on, inside a word
// too; a line of chords alone puts them at their columns; labelled chord
// lines, labels, tablature and lyrics go as they stand (chords transposed).
class LayoutLines {
public:
    LayoutLines(int tr, bool extended, chordname::Notation notation, std::string& out)
        : tr_(tr), extended_(extended), notation_(notation), out_(out) {}
    // Transposed chords named in the key the song lands in: `key`, or the
    // first chord's when it names none.
    void SpellInKey(spelling::Key key) {
        inKey_ = true;
        key_ = key;
    }

    void Write(const std::string& text) {
        std::vector<std::string> raw;
        size_t pos = 0;
        std::string_view one;
        while (NextLine(std::string_view(text), &pos, &one, LineEnds::Lf)) raw.emplace_back(one);
        std::vector<layout::Line> lines(raw.size());
        for (size_t i = 0; i < raw.size(); ++i)
            layout::classify(raw[i], extended_, lines[i], notation_);
        for (size_t i = 0; i < lines.size(); ++i) {
            const layout::Line& cur = lines[i];
            if (cur.kind == layout::Kind::Chords && i + 1 < lines.size() &&
                lines[i + 1].kind == layout::Kind::Text) {
                Pair(cur, lines[++i]);
            } else if (cur.kind == layout::Kind::Chords) {
                Alone(cur);
            } else if (cur.kind == layout::Kind::LabelledChords) {
                AsWritten(cur);
            } else if (cur.kind == layout::Kind::Empty) {
                out_ += "\n";
            } else {
                out_ += TextLine(std::string(cur.text)) + "\n";
            }
        }
    }

private:
    std::string Name(const layout::Line& l, const layout::Item& it) {
        const std::string name(l.item_text(it));
        if (it.mark || chordgrammar::is_verbatim(name)) return name;
        if (inKey_ && !key_.known()) key_ = spelling::KeyOf(name, notation_);
        const std::string moved =
            tr_ == 0 ? name
                     : transp_chord(arena_, name.c_str(), tr_, notation_,
                                    inKey_ ? spelling::Moved(key_, tr_) : spelling::Key());
        // In letters, which every ChordPro reader knows.
        return PrintedName(moved, notation_, PrintNotes::Letters);
    }
    std::string Unit(const layout::Line& l, const layout::Unit& u) {
        std::string s;
        for (size_t k = u.first; k < u.first + u.count; ++k) s += Name(l, l.items[k]);
        return s;
    }

    void Pair(const layout::Line& chords, const layout::Line& lyric) {
        std::vector<layout::Anchor> at;
        layout::anchors(chords, lyric, at);
        std::string line;
        size_t a = 0;
        for (size_t c = 0; c <= lyric.cells.size(); ++c) {
            for (; a < at.size() && at[a].cell == c; ++a)
                line += "[" + Unit(chords, chords.units[at[a].unit]) + "]";
            if (c < lyric.cells.size())
                line.append(lyric.text.data() + lyric.cells[c].off, lyric.cells[c].len);
        }
        out_ += line + "\n";
    }

    // Each unit at its column: the blanks before its bracket are the
    // columns the import counts.
    void Alone(const layout::Line& l) {
        std::string line;
        int shown = 0;
        for (const layout::Unit& u : l.units) {
            if (u.col - 1 > shown) line.append(static_cast<size_t>(u.col - 1 - shown), ' ');
            shown = std::max(shown, u.col - 1);
            line += "[" + Unit(l, u) + "]";
        }
        out_ += line + "\n";
    }

    void AsWritten(const layout::Line& l) {
        std::string line(l.text.substr(0, l.items.empty() ? l.text.size() : l.items[0].off));
        for (size_t k = 0; k < l.items.size(); ++k) {
            line += Name(l, l.items[k]);
            const size_t from = l.items[k].off + l.items[k].len;
            const size_t to = k + 1 < l.items.size() ? l.items[k + 1].off : l.text.size();
            line.append(l.text.data() + from, to - from);
        }
        out_ += TextLine(line) + "\n";
    }

    const int tr_;
    const bool extended_;
    const chordname::Notation notation_;
    std::string& out_;
    Arena arena_;
    bool inKey_ = false;
    spelling::Key key_;
};

}  // namespace

std::string ChordProFileName(const std::string& songFileName) {
    std::string name = songFileName;
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tex") == 0)
        name.resize(name.size() - 4);
    return name + ".cho";
}

std::string ExportChordPro(const Song& listed, const BookSettings& book) {
    std::string out;
    auto header = [&out](const char* key, const std::string& value) {
        if (!value.empty()) out += std::string("{") + key + ": " + OneLine(value) + "}\n";
    };
    const Song song = BookSong(listed, book);
    EffectiveOptions eff = SongOptions(song, book);
    const chordname::Notation notation = SheetNotation(eff.notes, song.sheet);
    const int tr = MovedBy(eff);
    header("title", song.header.title);
    header("artist", song.header.authors);
    // The key as the PDF prints it: moved with the chords, in letters.
    header("key", PrintedName(TransposedKey(song.header.key, tr, eff.extended, eff.spelling),
                              notation, PrintNotes::Letters));
    header("copyright", song.header.copyright);
    if (eff.capo > 0 && !eff.capoSounding) header("capo", std::to_string(eff.capo));
    out += "\n";

    const std::string text = song.sheet + "\n";
    // The text's own lines, for the lines without tokens.
    std::vector<std::string> raw;
    size_t pos = 0;
    std::string_view one;
    while (NextLine(std::string_view(text), &pos, &one, LineEnds::Lf)) raw.emplace_back(one);
    if (book.layout) {
        // The sheet's own lines, in NFC as the song file reads them.
        const std::string nfc =
            sheet::scan_form(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        LayoutLines lines(tr, book.extended, notation, out);
        if (eff.spelling == Spelling::Key)
            lines.SpellInKey(spelling::KeyOf(song.header.key, notation));
        lines.Write(nfc);
        return out;
    }
    auto translation = std::make_unique<Translation>();
    translation->transposition().in_key = eff.spelling == Spelling::Key;
    translation->transposition().key = spelling::KeyOf(song.header.key, notation);
    // Chords in letters, which every ChordPro reader knows.
    translation->transposition().print = PrintNotes::Letters;
    translation->translate_lines(text, tr, book.extended, 1, notation);
    SheetLines walker(*translation, raw, out);
    walk_lines(translation->lines(), 1, 1, walker);
    walker.Rest();
    return out;
}

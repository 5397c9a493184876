#include "chords/latexwriter.h"
#include <utf8proc.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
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
    // A mark with a "b" ("bis") or beyond ASCII (a count in Cyrillic, "–",
    // "→") goes in a group, as lyrics are written: the package reads no
    // "b" in it as a flat. "…" is three dots.
    bool word = false;
    for (char c : mark) word = word || static_cast<unsigned char>(c) >= 0x80 || c == 'b';
    if (word && mark != "\u2026") {
        out_.put('{');
        lyric(mark);
        out_.put('}');
        return;
    }
    // The package reads a chord a token at a time: each character as a
    // token of its own, "|" (a dash in the chord font) as \textbar, "<"
    // and ">" by name (the chord font has "¡" and "¿" at their places).
    for (size_t i = 0; i < mark.size(); ++i) {
        const char c = mark[i];
        if (c == '<') {
            out_.lit("\\textless{}");
        } else if (c == '>') {
            out_.lit("\\textgreater{}");
        } else if (c == '|') {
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

// ---------------------------------------------------------------------------
// The song's opening and closing lines and its heading

const char* const kSongBegin = "\\begin{song}";
const char* const kSongEnd = "\n\\end{song}";

namespace {

// A header field as typed: old projects escape the characters that LaTeX
// reserves themselves ("\&" meant "&"), and that backslash goes, so that
// they print as they did; control characters (a one-line field holds no
// line break) are spaces.
std::string AsTyped(const std::string& text) {
    std::string typed;
    typed.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() &&
            std::strchr("&%$#_{}", text[i + 1]) != nullptr)
            continue;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        typed += c < 0x20 || c == 0x7F ? ' ' : text[i];
    }
    return typed;
}

}  // namespace

std::string TypedHeaderText(const std::string& text) { return AsTyped(text); }

std::string HeaderField(const std::string& text, bool figure) {
    return latex_lyric(AsTyped(text), figure);
}

std::string KeyField(const std::string& text, bool figure) {
    // The songbook package reads a key a token at a time, to print "b" and
    // "#" as flat and sharp signs, and drops the blanks: a blank, and a
    // character written as more than one byte (an escape, or a character
    // beyond ASCII), is kept whole in a group of its own.
    const std::string typed = AsTyped(text);
    std::string key;
    key.reserve(typed.size() * 2);
    unsigned char before = 0;
    for (size_t i = 0; i < typed.size();) {
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::string form = latex_lyric(typed.substr(i, len), figure);
        // A character that TeX would join with the one before ("--") is
        // kept apart in a group too.
        const bool joined = sheet::joins(before, c);
        before = c;
        if (form.size() == 1 && form[0] != ' ' && !joined)
            key += form;
        else
            key += "{" + form + "}";
        i += len;
    }
    return key;
}

std::string HeaderLine(const SongHeader& h, bool figure) {
    return "{" + HeaderField(h.title, figure) + "}{" + KeyField(h.key, figure) + "}{" +
           HeaderField(h.copyright, figure) + "}{" + HeaderField(h.authors, figure) + "}{" +
           HeaderField(h.scriptures, figure) + "}{" + HeaderField(h.licensing, figure) + "}";
}

// ---------------------------------------------------------------------------
// The master document

const char* const kMasterTail = "\\end{document}";

// Each distinct diagram (its top mark, frets and name) is drawn once into a
// box of its own, and every later use places a copy of that box: a book of
// a few dozen chords draws each picture once instead of thousands of times.
const char* const kDiagramsOnce = R"TEX(\makeatletter
\let\cantorel@chord\chord
\renewcommand\chord[3]{\expandafter\cantorel@once\csname cantorel@d@\detokenize{#1|#2|#3}\endcsname
{#1}{#2}{#3}}
\def\cantorel@once#1#2#3#4{\ifx#1\relax\newbox#1\global\setbox#1=\cantorel@chord{#2}{#3}{#4}\fi
\copy#1}
\makeatother
)TEX";

// Diagram labels in the book's own roman at 10 points instead of gchords'
// cmr10 alone: the same letters, and the "°", "º" and "ø" of
// chord names print in every engine, at the label's size.
const char* const kDiagramLabels = "\\def\\namefont{\\fontsize{10}{12}\\normalfont}\n";

// The Lua part is written for \directlua: no comments (the lines are joined),
// and none of the characters that TeX reads specially there (hash, percent,
// tilde, backslash).
// Text prints as a pdflatex book prints it. fontspec's TeX ligatures join
// "--", "``", "!`" in the font, where the empty group that keeps them apart
// for pdflatex makes no node: they are off, and a feature of our own keeps
// their single-character part (the apostrophe as a right quote, the grave
// accent as a left one, the straight double quote as a closing one, as
// the fonts of pdflatex draw them). The songbook package's own dashes are
// written as the characters themselves.
const char* const kLualatexSetup = R"TEX(\usepackage{fontspec}
\directlua{
local function chain(name, family, style)
  local fonts = {}
  for _, f in ipairs(family) do
    table.insert(fonts, "[" .. f[1] .. "-" .. style .. "." .. (f[3] or "ttf") .. "]:mode=harf;" .. (f[2] and ("script=" .. f[2] .. ";") or ""))
  end
  luaotfload.add_fallback(name, fonts)
end
local serif = {{"NotoSerif"}, {"NotoSerifHebrew", "hebr"}, {"NotoNaskhArabic", "arab"},
  {"NotoSerifArmenian", "armn"}, {"NotoSerifGeorgian", "geor"}, {"NotoSansDevanagari", "dev2"},
  {"NotoSerifThai", "thai"}, {"NotoSerifCJK", nil, "ttc"}}
local sans = {{"NotoSans"}, {"NotoSansHebrew", "hebr"}, {"NotoSansArabic", "arab"},
  {"NotoSansArmenian", "armn"}, {"NotoSansGeorgian", "geor"}, {"NotoSansDevanagari", "dev2"},
  {"NotoSansThai", "thai"}, {"NotoSansCJK", nil, "ttc"}}
fonts.handlers.otf.addfeature("cantorelquotes", {type = "substitution", features = {["*"] = {["*"] = true}},
  data = {[0x22] = 0x201D, [0x27] = 0x2019, [0x60] = 0x2018}, flags = {false, false, false, false},
  order = {"cantorelquotes"}, prepend = true})
chain("cantorelserif", serif, "Regular")
chain("cantorelserifbold", serif, "Bold")
chain("cantorelsans", sans, "Regular")
chain("cantorelsansbold", sans, "Bold")
local glyph_id, hlist_id, vlist_id = node.id("glyph"), node.id("hlist"), node.id("vlist")
local dir_id, localpar_id = node.id("dir"), node.id("local_par")
local function class(c)
  if (c >= 0x0590 and c <= 0x08FF) or (c >= 0xFB1D and c <= 0xFDFF) or (c >= 0xFE70 and c <= 0xFEFE)
    or (c >= 0x10800 and c <= 0x10FFF) or (c >= 0x1E800 and c <= 0x1EFFF) then return "R" end
  if c >= 0x30 and c <= 0x39 then return "D" end
  if (c >= 0x41 and c <= 0x5A) or (c >= 0x61 and c <= 0x7A) or (c >= 0xC0 and c <= 0x24F and not (c == 0xD7 or c == 0xF7))
    or (c >= 0x250 and c <= 0x2AF) or (c >= 0x370 and c <= 0x58F) or (c >= 0x900 and c <= 0x1FFF)
    or (c >= 0x2C00 and c <= 0x2DFF) or (c >= 0x3040 and c <= 0xD7FF) or (c >= 0xF900 and c <= 0xFAFF)
    or (c >= 0xFF21 and c <= 0xFFDC) or c >= 0x10000 then return "L" end
  return nil
end
local function first_strong(head, depth)
  for n in node.traverse(head) do
    local id = n.id
    if id == glyph_id then
      local k = class(n.char)
      if k == "R" or k == "L" then return k end
    elseif (id == hlist_id or id == vlist_id) and depth < 8 and n.head then
      local k = first_strong(n.head, depth + 1)
      if k then return k end
    elseif id == dir_id then
      if n.dir == "+TRT" then return "R" end
      if n.dir == "+TLT" then return "L" end
    end
  end
  return nil
end
local function kind(n)
  local id = n.id
  if id == glyph_id then return class(n.char) end
  if (id == hlist_id or id == vlist_id) and n.head and n.shift == 0 then return first_strong(n.head, 1) end
  if id == dir_id then return "X" end
  return nil
end
local function wrap(head, first, last, dir)
  local open, close = node.new(dir_id), node.new(dir_id)
  open.dir, close.dir = "+" .. dir, "-" .. dir
  head = node.insert_before(head, first, open)
  node.insert_after(head, last, close)
  return head
end
local function runs(head, from, to, want, stop, dir, digits)
  local first, last = nil, nil
  local n = from
  while n do
    local k = kind(n)
    if want[k] then
      first = first or n
      last = n
    elseif k == stop and first then
      if digits then head = runs(head, first, last, {D = true}, "R", "TLT") end
      head = wrap(head, first, last, dir)
      first, last = nil, nil
    end
    if n == to then break end
    n = n.next
  end
  if first then
    if digits then head = runs(head, first, last, {D = true}, "R", "TLT") end
    head = wrap(head, first, last, dir)
  end
  return head
end
local mirrored = {[0x28] = 0x29, [0x29] = 0x28, [0x5B] = 0x5D, [0x5D] = 0x5B, [0x7B] = 0x7D,
  [0x7D] = 0x7B, [0x3C] = 0x3E, [0x3E] = 0x3C, [0xAB] = 0xBB, [0xBB] = 0xAB, [0x2039] = 0x203A,
  [0x203A] = 0x2039}
local function mirror(head)
  local levels, depth = {}, 0
  for n in node.traverse(head) do
    if n.id == dir_id then
      if n.dir == "+TRT" or n.dir == "+TLT" then
        depth = depth + 1
        levels[depth] = n.dir
      elseif depth > 0 then
        depth = depth - 1
      end
    elseif n.id == glyph_id and depth > 0 and levels[depth] == "+TRT" and mirrored[n.char] then
      n.char = mirrored[n.char]
    end
  end
end
local function bidi(head)
  local base, rtl = nil, false
  for n in node.traverse(head) do
    local k = kind(n)
    if k == "X" then return head end
    if k == "R" then rtl = true end
    if not base and (k == "R" or k == "L") then base = k end
  end
  if not rtl then return head end
  if base == "R" then
    local first = head
    if first.id == localpar_id then first = first.next end
    if not first then return head end
    local last = node.tail(head)
    head = runs(head, first, last, {L = true, D = true}, "R", "TLT")
    if first.prev and first.prev.id == dir_id then first = first.prev end
    if last.next then last = last.next end
    head = wrap(head, first, last, "TRT")
  else
    head = runs(head, head, nil, {R = true}, "L", "TRT", true)
  end
  mirror(head)
  return head
end
luatexbase.add_to_callback("pre_linebreak_filter", function(head) return bidi(head) end, "cantorel.bidi")
luatexbase.add_to_callback("hpack_filter", function(head) return bidi(head) end, "cantorel.bidi")
luatexbase.declare_callback_rule("pre_linebreak_filter", "cantorel.bidi", "before", "luaotfload.node_processor")
luatexbase.declare_callback_rule("hpack_filter", "cantorel.bidi", "before", "luaotfload.node_processor")
local function text_of_glyphs()
  local done = {}
  for fid, f in font.each() do
    local shared = f.hb and f.hb.shared
    if shared and shared.unicodes and shared.nominals and shared.glyphs then
      local nominals = shared.nominals
      if not done[shared] then
        done[shared] = true
        for uni, gid in pairs(shared.unicodes) do
          local now = nominals[gid]
          if now == nil or uni < now then nominals[gid] = uni end
        end
      end
      local chars, new, off = f.characters, {}, shared.gid_offset
      for gid, g in pairs(shared.glyphs) do
        local c = chars[gid + off]
        if g.used and c then
          local u = nominals[gid]
          c.tounicode = g.tounicode or u or "FFFD"
          new[gid + off] = c
          if u then new[u] = c end
        end
      end
      font.addcharacters(fid, {characters = new})
    end
  end
end
luatexbase.add_to_callback("finish_pdffile", text_of_glyphs, "cantorel.text")
luatexbase.declare_callback_rule("finish_pdffile", "cantorel.text", "before", "luaotfload.harf.finalize_unicode")
}
\setmainfont{lmroman10-regular.otf}[BoldFont=lmroman10-bold.otf, ItalicFont=lmroman10-italic.otf,
  BoldItalicFont=lmroman10-bolditalic.otf, SlantedFont=lmromanslant10-regular.otf,
  Ligatures=TeXOff, RawFeature=+cantorelquotes,
  RawFeature={fallback=cantorelserif}, BoldFeatures={RawFeature={fallback=cantorelserifbold}},
  BoldItalicFeatures={RawFeature={fallback=cantorelserifbold}}]
\setsansfont{lmsans10-regular.otf}[BoldFont=lmsans10-bold.otf, ItalicFont=lmsans10-oblique.otf,
  BoldItalicFont=lmsans10-boldoblique.otf, FontFace={sbc}{n}{lmsansdemicond10-regular.otf},
  Ligatures=TeXOff, RawFeature=+cantorelquotes,
  RawFeature={fallback=cantorelsans}, BoldFeatures={RawFeature={fallback=cantorelsansbold}},
  BoldItalicFeatures={RawFeature={fallback=cantorelsansbold}}]
\setmonofont{lmmono10-regular.otf}[RawFeature={fallback=cantorelsans}]
\usepackage{etoolbox}
\expandafter\patchcmd\csname\string\STitle\endcsname{---}{{\textemdash}}{}{}
\expandafter\patchcmd\csname\string\STitle\endcsname{--}{{\textendash}}{}{}
\renewcommand{\SBem}{\ifWordsOnly\relax\else\textemdash\fi}
\renewcommand{\SBen}{\ifWordsOnly\relax\else\textendash\fi}
\makeatletter
\NewCommandCopy\cantorel@fontencoding\fontencoding
\def\cantorel@tone{T1}
\DeclareRobustCommand\fontencoding[1]{\edef\cantorel@encoding{#1}%
  \ifx\cantorel@encoding\cantorel@tone\cantorel@fontencoding{TU}\else\cantorel@fontencoding{#1}\fi}
\makeatother
)TEX";

namespace {

// lualatex names the page size \pagewidth and \pageheight.
std::string PaperSize(const char* width, const char* height, Engine engine) {
    const std::string page = engine == Engine::Lualatex ? "\\page" : "\\pdfpage";
    return std::string("\\setlength{\\paperwidth}{") + width + "}\\setlength{\\paperheight}{" +
           height + "}\\setlength{" + page + "width}{\\paperwidth}\\setlength{" + page +
           "height}{\\paperheight}\\PassOptionsToPackage{pass}{geometry}\n";
}

}  // namespace

namespace {

// Cyrillic and Greek for pdflatex. The lead bytes of their letters in UTF-8
// (active characters of LaTeX's UTF-8 input) begin a group in the script's
// encoding that lasts while letters of that script follow, so that a word
// keeps its kerning; Latin text around them stays as it is. Where LaTeX
// only expands the characters (file names, the auxiliary file) they do what
// they always do. Greek with breathings and accents (U+1F00-U+1FFF) shares
// its lead byte with Latin letters, told apart by the byte after it. T2A
// draws "і" and "ј" with the Latin letters' glyphs: the PDF's text says
// which letters they are. A run is hyphenated as Russian or modern Greek
// (LGR puts Greek letters where Latin ones are: English patterns would
// break its words anywhere).
const char* const kScriptRuns = R"TEX(\makeatletter
\def\cantorel@lead#1#2{\ifincsname\expandafter\@firstoftwo\else
  \ifx\protect\@typeset@protect\expandafter\expandafter\expandafter\@secondoftwo
  \else\expandafter\expandafter\expandafter\@firstoftwo\fi\fi{#1}{#2}}
\def\cantorel@run#1#2#3{\begingroup\fontencoding{#1}\selectfont\csname cantorel@hyph@#1\endcsname
  #3\futurelet\cantorel@next#2}
\ifdefined\l@russian\def\cantorel@hyph@T2A{\language\l@russian}\fi
\ifdefined\l@monogreek\def\cantorel@hyph@LGR{\language\l@monogreek}\fi
\def\cantorel@two#1#2#3#4{\cantorel@run{#2}#3{#1#4}}
\def\cantorel@too#1#2#3#4{#1#4\futurelet\cantorel@next#2}
\def\cantorel@as#1#2{\BeginAccSupp{method=hex,unicode,ActualText=#1}#2\EndAccSupp{}}
)TEX";
const char* const kCyrillicRuns = R"TEX(\DeclareTextCommand{\cyrii}{T2A}{\cantorel@as{0456}i}
\DeclareTextCommand{\CYRII}{T2A}{\cantorel@as{0406}I}
\DeclareTextCommand{\cyrje}{T2A}{\cantorel@as{0458}j}
\DeclareTextCommand{\CYRJE}{T2A}{\cantorel@as{0408}J}
\let\cantorel@dzero=^^d0 \let\cantorel@done=^^d1 \let\cantorel@dtwo=^^d2 \let\cantorel@dthree=^^d3
\protected\def^^d0{\cantorel@lead\cantorel@dzero{\cantorel@two\cantorel@dzero{T2A}\cantorel@cyrillic}}
\protected\def^^d1{\cantorel@lead\cantorel@done{\cantorel@two\cantorel@done{T2A}\cantorel@cyrillic}}
\protected\def^^d2{\cantorel@lead\cantorel@dtwo{\cantorel@two\cantorel@dtwo{T2A}\cantorel@cyrillic}}
\protected\def^^d3{\cantorel@lead\cantorel@dthree{\cantorel@two\cantorel@dthree{T2A}\cantorel@cyrillic}}
\def\cantorel@cyrillic{\let\cantorel@go\endgroup
  \ifx\cantorel@next^^d0\def\cantorel@go{\cantorel@too\cantorel@dzero\cantorel@cyrillic}\fi
  \ifx\cantorel@next^^d1\def\cantorel@go{\cantorel@too\cantorel@done\cantorel@cyrillic}\fi
  \ifx\cantorel@next^^d2\def\cantorel@go{\cantorel@too\cantorel@dtwo\cantorel@cyrillic}\fi
  \ifx\cantorel@next^^d3\def\cantorel@go{\cantorel@too\cantorel@dthree\cantorel@cyrillic}\fi
  \cantorel@go}
)TEX";
const char* const kGreekRuns =
    R"TEX(\let\cantorel@cefour=^^ce \let\cantorel@cffive=^^cf \let\cantorel@eone=^^e1
\protected\def^^ce{\cantorel@lead\cantorel@cefour{\cantorel@two\cantorel@cefour{LGR}\cantorel@greek}}
\protected\def^^cf{\cantorel@lead\cantorel@cffive{\cantorel@two\cantorel@cffive{LGR}\cantorel@greek}}
\protected\def^^e1{\cantorel@lead\cantorel@eone{\cantorel@three\cantorel@eone}}
\def\cantorel@three#1#2#3{\ifnum`#2<"BC \expandafter\@firstoftwo\else\expandafter\@secondoftwo\fi
  {#1#2#3}{\cantorel@run{LGR}\cantorel@greek{#1#2#3}}}
\def\cantorel@greek{\let\cantorel@go\endgroup
  \ifx\cantorel@next^^ce\def\cantorel@go{\cantorel@too\cantorel@cefour\cantorel@greek}\fi
  \ifx\cantorel@next^^cf\def\cantorel@go{\cantorel@too\cantorel@cffive\cantorel@greek}\fi
  \cantorel@go}
)TEX";

// The encodings and runs of the scripts a pdflatex book uses; nothing for
// a book of Latin letters only.
std::string ScriptsSetup(Scripts scripts) {
    if (!scripts.cyrillic && !scripts.greek) return std::string();
    std::string setup = std::string("\\usepackage[") + (scripts.cyrillic ? "T2A," : "") +
                        (scripts.greek ? "LGR," : "") + "OT1]{fontenc}\n" +
                        (scripts.cyrillic ? "\\usepackage{accsupp}\n" : "") + kScriptRuns;
    if (scripts.cyrillic) setup += kCyrillicRuns;
    if (scripts.greek) setup += kGreekRuns;
    return setup + "\\makeatother\n";
}

}  // namespace

std::string MasterHead(bool figures, Paper paper, Engine engine, Scripts scripts) {
    std::string head = "\\documentclass{book}\n";
    switch (paper) {
        case Paper::Letter:
            head += "\\usepackage[chordbk]{songbook}\n";
            break;
        // The package sets the text block for the paper, and the page takes
        // the paper's size (pdflatex's own may be another). The geometry
        // package of chord figures keeps its hands off: its own margins,
        // with the package's offsets, would push the text off the page.
        case Paper::A4:
            head +=
                "\\usepackage[chordbk,a4paper]{songbook}\n" + PaperSize("210mm", "297mm", engine);
            break;
        case Paper::A5:
            head +=
                "\\usepackage[chordbk,a5paper]{songbook}\n" + PaperSize("148mm", "210mm", engine);
            break;
    }
    if (figures)
        head +=
            std::string("\\usepackage{gchords}\n\\usepackage{geometry}\n\\usepackage{rotating}\n") +
            kDiagramsOnce + kDiagramLabels + "\n";
    if (engine == Engine::Lualatex)
        head += kLualatexSetup;
    else
        head += ScriptsSetup(scripts);
    head += "\\begin{document}\n\n";
    return head;
}

std::string MasterInclude(const std::string& songFile) {
    return "\\input{\"" + songFile + "\"}\n\n";
}

// ---------------------------------------------------------------------------
// The index pages

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A text as the index prints it.
std::string Printed(const std::string& text) { return latex_lyric(Trimmed(text), false); }

struct Sorted {
    std::string key, text;
    int number;
    size_t entry;
};

bool Before(const Sorted& a, const Sorted& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.text != b.text) return a.text < b.text;
    return a.number < b.number;
}

// Leaders from the text to the number at the right margin. The number
// follows the leaders closely, so that a PDF reader's text keeps it on the
// title's line.
std::string Leaders(int number) {
    return "\\dotfill\\nobreak\\hspace{0.5em}" + std::to_string(number) + "\\par\n";
}

}  // namespace

std::string CollationKey(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(trimmed.data()),
                     static_cast<utf8proc_ssize_t>(trimmed.size()), &folded,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE |
                                                    UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK));
    if (n == UTF8PROC_ERROR_NOMEM) throw std::bad_alloc();
    if (n < 0) return trimmed;  // not UTF-8: the bytes themselves
    std::string key(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    std::free(folded);
    return key;
}

bool CollatesBefore(const std::string& a, const std::string& b) {
    return Before({CollationKey(a), Trimmed(a), 0, 0}, {CollationKey(b), Trimmed(b), 0, 0});
}

std::string IndexPages(const std::vector<IndexEntry>& entries) {
    if (entries.empty()) return std::string();
    std::vector<Sorted> titles;
    titles.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        titles.push_back(
            {CollationKey(entries[i].title), Trimmed(entries[i].title), entries[i].number, i});
    std::sort(titles.begin(), titles.end(), Before);

    std::string out =
        "\\clearpage\n\\markboth{Index}{Index}\n\\begingroup\n"
        "\\setlength{\\parindent}{0pt}\\setlength{\\parskip}{0pt}\n"
        "\\section*{Index of titles}\n";
    for (const Sorted& t : titles) {
        const IndexEntry& e = entries[t.entry];
        out += "\\hangindent=1.5em\\hangafter=1 " + Printed(e.title);
        if (!Trimmed(e.author).empty()) out += "\\quad{\\itshape " + Printed(e.author) + "}";
        out += Leaders(e.number);
    }

    // Each author once, with their titles in the order above.
    std::vector<Sorted> authors;
    for (const Sorted& t : titles) {
        const std::string author = Trimmed(entries[t.entry].author);
        if (!author.empty()) authors.push_back({CollationKey(author), author, 0, t.entry});
    }
    std::stable_sort(authors.begin(), authors.end(), [](const Sorted& a, const Sorted& b) {
        return a.key != b.key ? a.key < b.key : a.text < b.text;
    });
    if (!authors.empty()) out += "\\section*{Index of authors}\n";
    for (size_t i = 0; i < authors.size(); ++i) {
        if (i == 0 || authors[i].text != authors[i - 1].text)
            out += "\\medskip{\\bfseries " + Printed(authors[i].text) + "}\\par\\nopagebreak\n";
        const IndexEntry& e = entries[authors[i].entry];
        out +=
            "\\hangindent=3em\\hangafter=1\\hspace*{1.5em}" + Printed(e.title) + Leaders(e.number);
    }
    out += "\\endgroup\n";
    return out;
}

namespace layout {

// ---------------------------------------------------------------------------
// Layout as written: the frame of a song's heading

void header_frame(const std::string& header, std::string* before, std::string* after) {
    before->clear();
    after->clear();
    // The brace groups of the header, a backslash taking the character
    // after it.
    std::vector<std::string> groups;
    int depth = 0;
    std::string cur;
    for (size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (c == '\\' && i + 1 < header.size()) {
            if (depth) cur += header.substr(i, 2);
            ++i;
            continue;
        }
        if (c == '{') {
            if (depth++) cur += c;
        } else if (c == '}') {
            if (--depth == 0) {
                groups.push_back(cur);
                cur.clear();
            } else if (depth < 0) {
                return;  // not a header of groups: left as it is
            } else {
                cur += c;
            }
        } else if (depth) {
            cur += c;
        }
    }
    if (groups.size() < 3) return;
    auto empty = [](const std::string& s) {
        return s.find_first_not_of(" \t\r") == std::string::npos;
    };
    std::string redefine;
    // The package prints a key in brackets unless the book is words only
    // (the title is set in a group of its own, the centred head), and an
    // empty copyright as "Unknown".
    if (empty(groups[1]))
        redefine +=
            "\\expandafter\\let\\expandafter\\CantorelSTitle\\csname\\string\\STitle\\endcsname"
            "\\renewcommand{\\STitle}{\\WordsOnlytrue\\CantorelSTitle}";
    if (empty(groups[2]))
        redefine += "\\renewcommand{\\CpyRt}[3][Y]{\\leavevmode{\\CpyRtInfoFont #3}}";
    if (redefine.empty()) return;
    *before = "\\begingroup" + redefine + "%\n";
    *after = "\\endgroup";
}

}  // namespace layout

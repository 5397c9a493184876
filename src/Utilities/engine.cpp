#include "Utilities/engine.h"
#include "Text/text.h"
#include <algorithm>
#include <cstdint>
#include <iterator>

const char* EngineProgram(Engine engine) {
    return engine == Engine::Lualatex ? "lualatex" : "pdflatex";
}

namespace {

// The characters above ASCII that pdflatex prints with the songbook's master
// document (LaTeX's UTF-8 input and its OT1, T1 and TS1 encodings), found by
// building each one; first and last of each range.
const std::uint32_t kPdflatexRanges[][2] = {
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165},
    {0x0168, 0x017E}, {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01E9},
    {0x01F0, 0x01F0}, {0x01F4, 0x01F5}, {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237},
    {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DC, 0x02DD}, {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03},
    {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31}, {0x1E37, 0x1E37},
    {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C},
    {0x2010, 0x2016}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026},
    {0x2030, 0x2031}, {0x2039, 0x203B}, {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E},
    {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4}, {0x20A6, 0x20A6}, {0x20A9, 0x20A9},
    {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117}, {0x211E, 0x211E},
    {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A},
    {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};

bool pdflatexChar(std::uint32_t c) {
    const auto* end = std::end(kPdflatexRanges);
    const auto* it =
        std::upper_bound(std::begin(kPdflatexRanges), end, c,
                         [](std::uint32_t v, const std::uint32_t(&r)[2]) { return v < r[0]; });
    return it != std::begin(kPdflatexRanges) && c <= (*(it - 1))[1];
}

}  // namespace

bool PdflatexPrints(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // ASCII runs are the common case.
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Every printable character is one of two or three bytes.
        const size_t n = Utf8SequenceLength(p, end);
        if (n != 2 && n != 3) return false;
        if (!pdflatexChar(Utf8CodePoint(p, n))) return false;
        p += n;
    }
    return true;
}

// The Lua part is written for \directlua: no comments (the lines are joined),
// and none of the characters that TeX reads specially there (hash, percent,
// tilde, backslash).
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
  RawFeature={fallback=cantorelserif}, BoldFeatures={RawFeature={fallback=cantorelserifbold}},
  BoldItalicFeatures={RawFeature={fallback=cantorelserifbold}}]
\setsansfont{lmsans10-regular.otf}[BoldFont=lmsans10-bold.otf, ItalicFont=lmsans10-oblique.otf,
  BoldItalicFont=lmsans10-boldoblique.otf, FontFace={sbc}{n}{lmsansdemicond10-regular.otf},
  RawFeature={fallback=cantorelsans}, BoldFeatures={RawFeature={fallback=cantorelsansbold}},
  BoldItalicFeatures={RawFeature={fallback=cantorelsansbold}}]
\setmonofont{lmmono10-regular.otf}[RawFeature={fallback=cantorelsans}]
\makeatletter
\NewCommandCopy\cantorel@fontencoding\fontencoding
\def\cantorel@tone{T1}
\DeclareRobustCommand\fontencoding[1]{\edef\cantorel@encoding{#1}%
  \ifx\cantorel@encoding\cantorel@tone\cantorel@fontencoding{TU}\else\cantorel@fontencoding{#1}\fi}
\makeatother
)TEX";

const char* const kFontCacheLine =
    "lualatex is building its font cache, which it does once on this computer: this takes a "
    "few minutes...";

bool BuildsFontCache(std::string_view output) {
    return output.find("Font names database not found") != std::string_view::npos;
}

namespace {

// The ".tex" file that TeX names when it opens one ("(./NAME.tex"), where
// `at` points at the "(".
std::string_view openedFile(std::string_view output, size_t at) {
    if (output.compare(at, 3, "(./") != 0) return {};
    const size_t eol = output.find('\n', at);
    const size_t tex = output.substr(0, eol).find(".tex", at);
    if (tex == std::string_view::npos) return {};
    return output.substr(at + 3, tex + 4 - (at + 3));
}

}  // namespace

LatexErrors FindLatexErrors(std::string_view output, std::string_view master) {
    LatexErrors errors;
    std::string_view current;  // the song file opened last
    size_t at = 0;
    while (at < output.size()) {
        const size_t eol = std::min(output.find('\n', at), output.size());
        const std::string_view line = output.substr(at, eol - at);
        if (line.compare(0, 2, "! ") == 0) {
            std::string message(line);
            if (!message.empty() && message.back() == '\r') message.pop_back();
            ++errors.total;
            auto it = std::find_if(errors.distinct.begin(), errors.distinct.end(),
                                   [&](const LatexError& e) { return e.message == message; });
            if (it == errors.distinct.end()) {
                errors.distinct.push_back({message, 0, {}});
                it = errors.distinct.end() - 1;
            }
            ++it->count;
            const std::string file(current);
            if (!file.empty() &&
                std::find(it->files.begin(), it->files.end(), file) == it->files.end())
                it->files.push_back(file);
        } else {
            for (size_t open = line.find("(./"); open != std::string_view::npos;
                 open = line.find("(./", open + 1)) {
                const std::string_view file = openedFile(line, open);
                if (!file.empty() && file != master) current = file;
            }
        }
        at = eol + 1;
    }
    return errors;
}

std::vector<std::string> MissingCharacters(std::string_view log) {
    static const std::string_view mark = "Missing character: There is no ";
    std::vector<std::string> chars;
    for (size_t at = log.find(mark); at != std::string_view::npos; at = log.find(mark, at + 1)) {
        const size_t from = at + mark.size();
        const size_t end = log.find(')', from);
        const size_t eol = log.find('\n', from);
        if (end == std::string_view::npos || end > eol) continue;
        const std::string what(log.substr(from, end + 1 - from));
        if (std::find(chars.begin(), chars.end(), what) == chars.end()) chars.push_back(what);
    }
    return chars;
}

std::string DescribeLatexError(const LatexError& error) {
    std::string line = error.message;
    if (!error.files.empty()) {
        line += " (in ";
        const size_t shown = std::min<size_t>(error.files.size(), 3);
        for (size_t k = 0; k < shown; ++k) line += (k ? ", \"" : "\"") + error.files[k] + "\"";
        if (error.files.size() > shown)
            line += " and " + std::to_string(error.files.size() - shown) + " more songs";
        line += ")";
    }
    if (error.count > 1) line += ", " + std::to_string(error.count) + " times";
    return line;
}

std::vector<std::string> SummarizeLatexErrors(const LatexErrors& errors, size_t shown) {
    std::vector<std::string> lines;
    for (size_t k = 0; k < errors.distinct.size() && k < shown; ++k)
        lines.push_back(DescribeLatexError(errors.distinct[k]));
    if (errors.distinct.size() > shown)
        lines.push_back("and " + std::to_string(errors.distinct.size() - shown) + " more");
    return lines;
}

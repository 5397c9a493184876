#include "chords/sheethead.h"
#include <utf8proc.h>
#include <cctype>
#include <vector>
#include "Text/text.h"
#include "chords/layout.h"

namespace {

enum class Field { None, Title, Artist, Key, Capo };

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The text in lower case, every script's letters.
std::string lower(std::string_view s) {
    std::string out;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    const auto* e = p + s.size();
    while (p < e) {
        utf8proc_int32_t cp;
        const utf8proc_ssize_t len = utf8proc_iterate(p, e - p, &cp);
        if (len <= 0) {
            out += static_cast<char>(*p++);
            continue;
        }
        utf8proc_uint8_t buf[4];
        const utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_tolower(cp), buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
        p += len;
    }
    return out;
}

// The field a heading word names, in the languages of the sheets.
Field field_of(const std::string& word) {
    static const struct {
        const char* word;
        Field field;
    } kWords[] = {
        {"title", Field::Title},
        {"titel", Field::Title},
        {"titolo", Field::Title},
        {"titulo", Field::Title},
        {"t\xC3\xADtulo", Field::Title},
        {"titre", Field::Title},
        {"song", Field::Title},
        {"artist", Field::Artist},
        {"artista", Field::Artist},
        {"author", Field::Artist},
        {"autor", Field::Artist},
        {"autore", Field::Artist},
        {"auteur", Field::Artist},
        {"interprete", Field::Artist},
        {"int\xC3\xA9rprete", Field::Artist},
        {"k\xC3\xBCnstler", Field::Artist},
        {"band", Field::Artist},
        {"key", Field::Key},
        {"tono", Field::Key},
        {"tonalidad", Field::Key},
        {"tonalit\xC3\xA0", Field::Key},
        {"tonalit\xC3\xA9", Field::Key},
        {"tonart", Field::Key},
        {"tom", Field::Key},
        {"capo", Field::Capo},
        {"cejilla", Field::Capo},
        {"capotasto", Field::Capo},
        {"kapodaster", Field::Capo},
        {"capodastre", Field::Capo},
        {"capotraste", Field::Capo},
        // Polish, Russian, Ukrainian, Greek
        {"tytuł", Field::Title},
        {"wykonawca", Field::Artist},
        {"tonacja", Field::Key},
        {"название", Field::Title},
        {"исполнитель", Field::Artist},
        {"автор", Field::Artist},
        {"тональность", Field::Key},
        {"каподастр", Field::Capo},
        {"назва", Field::Title},
        {"виконавець", Field::Artist},
        {"тональність", Field::Key},
        {"τίτλος", Field::Title},
        {"καλλιτέχνης", Field::Artist},
        {"τόνος", Field::Key},
        {"τονικότητα", Field::Key},
        {"καποτάστο", Field::Capo},
    };
    for (const auto& w : kWords)
        if (word == w.word) return w.field;
    return Field::None;
}

// A heading line "Word: value" (or a capo line without the colon): its
// field and value; Field::None when it is none.
Field heading(std::string_view line, std::string_view* value) {
    line = trim(line);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0 && colon < 32) {
        const Field f = field_of(lower(trim(line.substr(0, colon))));
        if (f != Field::None) {
            *value = trim(line.substr(colon + 1));
            return f;
        }
    }
    if (CapoOfLine(line) > 0) {
        *value = line;
        return Field::Capo;
    }
    return Field::None;
}

bool chord_line(std::string_view text, chordname::Notation n, layout::Line& l) {
    if (!IsUtf8(text)) return false;
    layout::classify(text, true, l, n);
    return l.kind == layout::Kind::Chords || l.kind == layout::Kind::LabelledChords;
}

}  // namespace

int CapoOfLine(std::string_view line) {
    line = trim(line);
    const std::string low = lower(line.substr(0, 24));
    size_t word = 0;
    while (word < low.size() && std::isalpha(static_cast<unsigned char>(low[word]))) ++word;
    if (field_of(low.substr(0, word)) != Field::Capo) return 0;
    // The first number after the word, as the fret.
    for (size_t i = word; i < line.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) continue;
        int fret = 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            fret = fret * 10 + (line[i++] - '0');
        return fret >= 1 && fret <= 12 ? fret : 0;
    }
    return 0;
}

SheetHead ReadSheetHead(std::string_view sheet, chordname::Notation n) {
    SheetHead head;
    struct Span {
        size_t begin, end;  // the line with its line end
        std::string_view text;
    };
    std::vector<Span> lines;
    size_t pos = 0;
    std::string_view text;
    while (pos < sheet.size()) {
        const size_t begin = pos;
        if (!NextLine(sheet, &pos, &text)) break;
        lines.push_back({begin, pos, text});
    }
    std::vector<bool> drop(lines.size(), false);
    auto take = [&head](Field f, std::string_view value) {
        switch (f) {
            case Field::Title:
                if (head.title.empty()) head.title = std::string(value);
                break;
            case Field::Artist:
                if (head.artist.empty()) head.artist = std::string(value);
                break;
            case Field::Key:
                if (head.key.empty()) head.key = std::string(value);
                break;
            case Field::Capo:
                if (!head.capo) {
                    int fret = 0;
                    for (char c : value) {
                        if (std::isdigit(static_cast<unsigned char>(c))) {
                            fret = fret * 10 + (c - '0');
                        } else if (fret) {
                            break;
                        }
                    }
                    head.capo = fret >= 1 && fret <= 12 ? fret : 0;
                }
                break;
            case Field::None:
                break;
        }
    };
    size_t i = 0;
    // Front matter: "---" first, up to the next "---".
    if (!lines.empty() && trim(lines[0].text) == "---") {
        size_t end = 1;
        while (end < lines.size() && trim(lines[end].text) != "---") ++end;
        if (end < lines.size()) {
            for (size_t k = 0; k <= end; ++k) {
                drop[k] = true;
                std::string_view value;
                const Field f = k > 0 && k < end ? heading(lines[k].text, &value) : Field::None;
                if (f != Field::None) take(f, value);
            }
            i = end + 1;
        }
    }
    // Heading lines up to the first chord line.
    layout::Line l;
    for (; i < lines.size(); ++i) {
        // "Key: D" reads as a labelled chord line too: the heading word wins.
        std::string_view value;
        const Field f = heading(lines[i].text, &value);
        if (f == Field::None) {
            if (chord_line(lines[i].text, n, l)) break;
            continue;
        }
        drop[i] = true;
        take(f, value);
    }
    // The lines kept, with blank lines that led the sheet dropped too.
    size_t k = 0;
    while (k < lines.size() && (drop[k] || trim(lines[k].text).empty())) ++k;
    bool any = false;
    for (size_t d = 0; d < lines.size(); ++d) any = any || drop[d];
    if (!any) {
        head.body = std::string(sheet);
        return head;
    }
    for (; k < lines.size(); ++k)
        if (!drop[k]) head.body.append(sheet.substr(lines[k].begin, lines[k].end - lines[k].begin));
    return head;
}

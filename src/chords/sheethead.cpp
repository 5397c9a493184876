/*
 * Splits the heading off a chord sheet. ReadSheetHead reads a front-matter block fenced by "---"
 * lines, if the sheet opens with one, then heading lines up to the first chord line. heading turns
 * a line into a field and a value, either through the words of field_of after lower-casing or as a
 * capo line through CapoOfLine. Each field keeps its first value, and the capo keeps its first
 * fret from 1 to 12. The body returned is the sheet without the front matter and the heading
 * lines, or the whole sheet unchanged when neither was found.
 */
#include "chords/sheethead.h"
#include <utf8proc.h>
#include <cctype>
#include "Text/text.h"
#include "chords/layout.h"

namespace {

enum class Field { None, Title, Artist, Key, Capo };

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // A trailing CR is trimmed too, so a line from a CR LF text matches as its LF form does.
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
        // A byte that starts no valid UTF-8 sequence is copied as it is, and the scan moves on by
        // one byte.
        if (len <= 0) {
            out += static_cast<char>(*p++);
            continue;
        }
        utf8proc_uint8_t buf[4];
        // Lower-cased one code point at a time, so "TÍTULO" becomes "título" and matches the
        // table.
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
    // An exact comparison of the whole word, which must already be lower case and trimmed.
    for (const auto& w : kWords)
        if (word == w.word) return w.field;
    return Field::None;
}

// A heading line "Word: value" (or a capo line without the colon): its
// field and value; Field::None when it is none.
Field heading(std::string_view line, std::string_view* value) {
    line = trim(line);
    const size_t colon = line.find(':');
    // The colon must lie within the first 32 bytes and not at the start, so a colon deep in a
    // lyric line does not make it a heading.
    if (colon != std::string_view::npos && colon > 0 && colon < 32) {
        const Field f = field_of(lower(trim(line.substr(0, colon))));
        if (f != Field::None) {
            *value = trim(line.substr(colon + 1));
            return f;
        }
    }
    // "Capo 3" with no colon counts too; the value is then the whole line, from which take reads
    // the fret.
    if (CapoOfLine(line) > 0) {
        *value = line;
        return Field::Capo;
    }
    return Field::None;
}

// The first number of a text, as a fret from 1 to 12; 0 for none.
int fret_in(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
        int fret = 0;
        // Accumulation stops once the number reaches 100: "capo 1234" reads 123 and gives 0, while
        // "capo 3" gives 3.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && fret < 100)
            fret = fret * 10 + (text[i++] - '0');
        return fret >= 1 && fret <= 12 ? fret : 0;
    }
    return 0;
}

bool chord_line(std::string_view text, chordname::Notation n, layout::Line& l) {
    if (!IsUtf8(text)) return false;
    // A line that is not valid UTF-8 is never a chord line.
    layout::classify(text, true, l, n);
    return l.kind == layout::Kind::Chords || l.kind == layout::Kind::LabelledChords;
}

}  // namespace

int CapoOfLine(std::string_view line) {
    line = trim(line);
    // Only the first 24 bytes are examined; the word is the run of bytes that isalpha accepts at
    // the start, so "Capo 2" gives a word of 4 bytes and fret_in(" 2") = 2.
    const std::string low = lower(line.substr(0, 24));
    size_t word = 0;
    while (word < low.size() && std::isalpha(static_cast<unsigned char>(low[word]))) ++word;
    if (field_of(low.substr(0, word)) != Field::Capo) return 0;
    // The lowered ASCII letters keep their one byte each, so the word's length in low is also its
    // length in line.
    return fret_in(line.substr(word));
}

SheetHead ReadSheetHead(std::string_view sheet, chordname::Notation n) {
    SheetHead head;
    auto take = [&head](Field f, std::string_view value) {
        std::string* field = f == Field::Title    ? &head.title
                             : f == Field::Artist ? &head.artist
                             : f == Field::Key    ? &head.key
                                                  : nullptr;
        // The first value of a field wins; later heading lines for it are still dropped from the
        // body.
        if (field && field->empty()) *field = std::string(value);
        if (f == Field::Capo && !head.capo) head.capo = fret_in(value);
    };
    bool dropped = false;
    size_t pos = 0;
    std::string_view line;
    // Front matter: "---" first, up to the next "---".
    if (NextLine(sheet, &pos, &line) && trim(line) == "---") {
        size_t end = pos;
        bool closed = false;
        while (!closed && NextLine(sheet, &end, &line)) closed = trim(line) == "---";
        if (closed) {
            std::string_view value;
            // pos < end stops before the closing line, since reading that line leaves pos at end.
            while (NextLine(sheet, &pos, &line) && pos < end)
                if (const Field f = heading(line, &value); f != Field::None) take(f, value);
            dropped = true;
        }
        // An unclosed block is no front matter: reading restarts at the first line, which then
        // goes through the heading loop.
        pos = closed ? end : 0;
    } else {
        pos = 0;
    }
    // Heading lines up to the first chord line; the other lines before it
    // stay, but for the blank lines that would lead the body.
    std::string kept;
    layout::Line l;
    size_t rest = sheet.size();
    // at is the start of the line NextLine has just read, so substr(at, pos - at) is that line as
    // it stands in the sheet.
    for (size_t at = pos; NextLine(sheet, &pos, &line); at = pos) {
        // "Key: D" reads as a labelled chord line too: the heading word wins.
        std::string_view value;
        const Field f = heading(line, &value);
        if (f != Field::None) {
            take(f, value);
            dropped = true;
        } else if (chord_line(line, n, l)) {
            rest = at;
            break;
        } else if (!kept.empty() || !trim(line).empty()) {
            kept.append(sheet.substr(at, pos - at));
        }
    }
    // A sheet with no heading is returned whole, leading blank lines included.
    if (!dropped) {
        head.body = std::string(sheet);
        return head;
    }
    head.body = std::move(kept);
    // rest stays at the sheet's size when no chord line appears, so the body is then only the kept
    // lines.
    head.body.append(sheet.substr(rest));
    return head;
}

/*
 * Reads and writes the project file, a text of lines: PROJECT_BEGIN, the songbook's options block,
 * then for each song SONG_BEGIN, its options block, TITLE:, AUTHOR:, TEXT: with the sheet up to
 * SONG_END, and last PROJECT_END. Writer and reader share the key tables kBookKeys and kSongKeys,
 * whose entries each pair a put and a take for one "KEY:value" line, so a table's order is the
 * file's order. ProjectReader walks the bytes one line at a time and counts lines for its error
 * messages; ReadSettings must come before NextSong. Values are taken as UTF-8 when the whole file
 * is UTF-8, and decoded otherwise. CheckSavable refuses a book whose values would break the line
 * structure before SaveProject writes.
 */
#include "Utilities/project.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Text/text.h"

// A value as it stands after its key: bytes of the file, decoded only when
// a text is asked for.
struct ProjectValue {
    // A view into the reader's bytes, so it is valid only while they are.
    std::string_view bytes;
    // Decided once for the whole file, not per line.
    bool utf8;
    int Number() const { return ParseInt(bytes); }
    std::string Text() const {
        return utf8 ? std::string(bytes) : EncodeText(DecodeLine(bytes, false));
    }
};

namespace {

void AppendNumber(std::string& out, int value) {
    char buf[32];
    // Any int fits well within 32 bytes.
    std::snprintf(buf, sizeof buf, "%i", value);
    out += buf;
}

}  // namespace

// One keyed line of an options block, for the reader and the writer alike.
// An optional key is written only when `put` says so and may be missing
// from a file, which gives its record the fresh value (`clear`); a run of
// optional keys between the others is read in any order, each at most
// once (and written in the table's).
template <typename Record>
struct ProjectKey {
    // Includes the colon, e.g. "TRANSP:"; a line is matched by this prefix and the value is the
    // rest of the line.
    const char* key;
    // Appends the value; false for an optional key that is not written.
    bool (*put)(const Record&, std::string& out);
    // Stores the value; false when the key cannot hold it.
    bool (*take)(Record&, const ProjectValue& value);
    // ReadKeys tells required keys from optional ones by this pointer alone.
    void (*clear)(Record&);  // null for a key that every file holds
    // The values `take` accepts, for the message of one it refuses.
    const char* accepted = nullptr;
};

namespace {

// A number of the songbook: "TRANSP:".
template <int BookSettings::*Field>
constexpr ProjectKey<BookSettings> BookNumber(const char* key) {
    return {key,
            [](const BookSettings& r, std::string& out) {
                // No range check either way; any int is written and read back.
                AppendNumber(out, r.*Field);
                return true;
            },
            [](BookSettings& r, const ProjectValue& v) {
                r.*Field = v.Number();
                return true;
            },
            nullptr};
}

// A switch of the songbook that every file holds, as 0 or 1. Chord figures
// are on only at 1; the lone lines at any number but 0.
template <bool BookSettings::*Field, bool OnlyOne>
constexpr ProjectKey<BookSettings> BookSwitch(const char* key) {
    return {key,
            [](const BookSettings& r, std::string& out) {
                out += r.*Field ? '1' : '0';
                return true;
            },
            [](BookSettings& r, const ProjectValue& v) {
                const int n = v.Number();
                // With OnlyOne "CH:2" turns figures off, while "ONLYC:2" turns chord lines on.
                r.*Field = OnlyOne ? n == 1 : n != 0;
                return true;
            },
            nullptr};
}

// A song's own switch: -1 when it follows the songbook.
template <std::optional<bool> Song::*Field, bool OnlyOne>
constexpr ProjectKey<Song> SongSwitch(const char* key) {
    return {key,
            [](const Song& r, std::string& out) {
                const std::optional<bool>& own = r.*Field;
                // Written as 1, 0 or -1, so an unset switch still writes a line.
                AppendNumber(out, own ? (*own ? 1 : 0) : -1);
                return true;
            },
            [](Song& r, const ProjectValue& v) {
                const int n = v.Number();
                // -1 clears the song's own value; any other number is read as BookSwitch reads it.
                if (n == -1)
                    (r.*Field).reset();
                else
                    r.*Field = OnlyOne ? n == 1 : n != 0;
                return true;
            },
            nullptr};
}

// A song's own transposition: -1 when it follows the songbook.
const ProjectKey<Song> kSongTransposition = {"TRANSP:",
                                             [](const Song& r, std::string& out) {
                                                 AppendNumber(out, r.transposition.value_or(-1));
                                                 return true;
                                             },
                                             [](Song& r, const ProjectValue& v) {
                                                 const int n = v.Number();
                                                 if (n == -1)
                                                     r.transposition.reset();
                                                 else
                                                     r.transposition = n;
                                                 return true;
                                             },
                                             nullptr};

// A text of a song's heading.
template <std::string SongHeader::*Field>
constexpr ProjectKey<Song> HeaderText(const char* key) {
    return {key,
            [](const Song& r, std::string& out) {
                // Written as it stands; CheckSavable has ruled out line breaks in it.
                out += r.header.*Field;
                return true;
            },
            [](Song& r, const ProjectValue& v) {
                // Read through Text, so a Windows-1252 file gives UTF-8 here.
                r.header.*Field = v.Text();
                return true;
            },
            nullptr};
}

const ProjectKey<BookSettings> kNameKey = {"NAME:",
                                           [](const BookSettings& r, std::string& out) {
                                               out += r.name;
                                               return true;
                                           },
                                           [](BookSettings& r, const ProjectValue& v) {
                                               r.name = v.Text();
                                               return true;
                                           },
                                           nullptr};

// "KEY:1" when on; nothing, and off when missing, otherwise.
template <bool BookSettings::*Field>
constexpr ProjectKey<BookSettings> OptionalSwitch(const char* key) {
    return {key,
            [](const BookSettings& o, std::string& out) {
                // Returning false makes PutKeys take back the key, so an off switch writes no line
                // at all.
                if (!(o.*Field)) return false;
                out += '1';
                return true;
            },
            [](BookSettings& o, const ProjectValue& v) {
                // Only exactly "0" or "1"; "01" or " 1" is refused with "0 or 1".
                if (v.bytes != "0" && v.bytes != "1") return false;
                o.*Field = v.bytes == "1";
                return true;
            },
            [](BookSettings& o) { o.*Field = false; }, "0 or 1"};
}

bool SameLetters(std::string_view a, const char* b) {
    // Only `a` is lowered, so `b` must be given in lower case: "A4" matches "a4", but nothing
    // matches "A4".
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// "PAPER:a4" or "PAPER:a5"; nothing for Letter.
const ProjectKey<BookSettings> kPaperKey = {"PAPER:",
                                            [](const BookSettings& o, std::string& out) {
                                                switch (o.paper) {
                                                    case Paper::A4:
                                                        out += "a4";
                                                        return true;
                                                    case Paper::A5:
                                                        out += "a5";
                                                        return true;
                                                    case Paper::Letter:
                                                        // Letter writes no line, and a missing line clears
                                                        // back to Letter; reading still accepts an explicit
                                                        // "letter".
                                                        break;
                                                }
                                                return false;
                                            },
                                            [](BookSettings& o, const ProjectValue& v) {
                                                if (SameLetters(v.bytes, "a4"))
                                                    o.paper = Paper::A4;
                                                else if (SameLetters(v.bytes, "a5"))
                                                    o.paper = Paper::A5;
                                                else if (SameLetters(v.bytes, "letter"))
                                                    o.paper = Paper::Letter;
                                                else
                                                    return false;
                                                return true;
                                            },
                                            [](BookSettings& o) { o.paper = Paper::Letter; },
                                            "letter, a4 or a5"};

}  // namespace

namespace {

// The value of `values` whose word is `text`, in any case.
template <typename T, size_t N>
bool ParseWord(std::string_view text, const T (&values)[N], const char* (*word)(T), T* out) {
    // The first value whose word matches wins; on failure *out is left untouched.
    for (const T v : values)
        if (SameLetters(text, word(v))) {
            *out = v;
            return true;
        }
    return false;
}

}  // namespace

const char* NoteNamesWord(NoteNames n) {
    switch (n) {
        case NoteNames::Solfege:
            return "solfege";
        case NoteNames::German:
            return "german";
        case NoteNames::Auto:
            return "auto";
        case NoteNames::Letters:
            // Letters shares the final return with the common word.
            break;
    }
    return "letters";
}

bool ParseNoteNames(std::string_view text, NoteNames* names) {
    // ParseWord only knows the values listed here, so a value missing from this list can be
    // written but never read back.
    const NoteNames all[] = {NoteNames::Letters, NoteNames::Solfege, NoteNames::German,
                             NoteNames::Auto};
    return ParseWord(text, all, NoteNamesWord, names);
}

const char* PrintNotesWord(PrintNotes p) {
    switch (p) {
        case PrintNotes::Letters:
            return "letters";
        case PrintNotes::Solfege:
            return "solfege";
        case PrintNotes::German:
            return "german";
        case PrintNotes::Numbers:
            return "numbers";
        case PrintNotes::AsWritten:
            // AsWritten shares the final return, giving "written".
            break;
    }
    return "written";
}

bool ParsePrintNotes(std::string_view text, PrintNotes* p) {
    const PrintNotes all[] = {PrintNotes::AsWritten, PrintNotes::Letters, PrintNotes::Solfege,
                              PrintNotes::German, PrintNotes::Numbers};
    return ParseWord(text, all, PrintNotesWord, p);
}

namespace {
// The bool is the setting itself: true reads and writes as "sounding".
const char* CapoChordsWord(bool sounding) { return sounding ? "sounding" : "played"; }
const char* SpellingWord(Spelling s) { return s == Spelling::Key ? "key" : "degree"; }
}  // namespace

bool ParseCapoChords(std::string_view text, bool* sounding) {
    const bool all[] = {false, true};
    return ParseWord(text, all, CapoChordsWord, sounding);
}

bool ParseSpelling(std::string_view text, Spelling* spelling) {
    const Spelling all[] = {Spelling::Degree, Spelling::Key};
    return ParseWord(text, all, SpellingWord, spelling);
}

namespace {

// An optional line of the songbook that holds a word: written only when
// the setting is not `Fresh` ("NOTES:german", "FIG:play", "SPELL:key",
// "PRINTNOTES:numbers", "CAPOCHORDS:sounding").
template <typename T, T BookSettings::*Field, T Fresh, const char* (*Word)(T),
          bool (*Parse)(std::string_view, T*)>
constexpr ProjectKey<BookSettings> BookWord(const char* key, const char* accepted) {
    return {key,
            [](const BookSettings& o, std::string& out) {
                // A setting equal to Fresh writes no line, and a missing line sets Fresh on
                // reading, so fresh settings round-trip without lines.
                if (o.*Field == Fresh) return false;
                out += Word(o.*Field);
                return true;
            },
            [](BookSettings& o, const ProjectValue& v) { return Parse(v.bytes, &(o.*Field)); },
            [](BookSettings& o) { o.*Field = Fresh; }, accepted};
}

// A song's own word ("NOTES:auto", "PRINTNOTES:numbers"); nothing when it
// follows the songbook.
template <typename T, std::optional<T> Song::*Field, const char* (*Word)(T),
          bool (*Parse)(std::string_view, T*)>
constexpr ProjectKey<Song> SongWord(const char* key, const char* accepted) {
    return {key,
            [](const Song& r, std::string& out) {
                // An unset value writes no line; a missing line resets it.
                if (!(r.*Field)) return false;
                out += Word(*(r.*Field));
                return true;
            },
            [](Song& r, const ProjectValue& v) {
                T value;
                if (!Parse(v.bytes, &value)) return false;
                r.*Field = value;
                return true;
            },
            [](Song& r) { (r.*Field).reset(); }, accepted};
}

// A song's capo, "CAPO:1" to "CAPO:12"; nothing without one.
const ProjectKey<Song> kSongCapo = {"CAPO:",
                                    [](const Song& r, std::string& out) {
                                        if (!r.capo) return false;
                                        AppendNumber(out, *r.capo);
                                        return true;
                                    },
                                    [](Song& r, const ProjectValue& v) {
                                        const int n = v.Number();
                                        // Outside 1 to 12 the line is refused with "a fret from 1
                                        // to 12".
                                        if (n < 1 || n > 12) return false;
                                        r.capo = n;
                                        return true;
                                    },
                                    [](Song& r) { r.capo.reset(); }, "a fret from 1 to 12"};

// Shared by the book's and the song's keys so their messages read alike.
const char* const kNoteNamesAccepted = "letters, solfege, german or auto";
const char* const kPrintNotesAccepted = "written, letters, solfege, german or numbers";

using SB = BookSettings;
using SH = SongHeader;

// The songbook's settings block, in the file's order.
const ProjectKey<SB> kBookKeys[] = {
    BookSwitch<&SB::figures, true>("CH:"),
    BookSwitch<&SB::chordLines, false>("ONLYC:"),
    BookSwitch<&SB::textLines, false>("ONLYW:"),
    kNameKey,
    BookNumber<&SB::transposition>("TRANSP:"),
    OptionalSwitch<&SB::extended>("EXT:"),
    OptionalSwitch<&SB::index>("INDEX:"),
    kPaperKey,
    BookWord<NoteNames, &SB::notes, NoteNames::Letters, NoteNamesWord, ParseNoteNames>(
        "NOTES:", kNoteNamesAccepted),
    OptionalSwitch<&SB::layout>("LAYOUT:"),
    BookWord<Diagrams, &SB::diagrams, Diagrams::FirstFit, DiagramsWord, DiagramsFromWord>(
        "FIG:", "first-fit, play, ukulele or left"),
    BookWord<Spelling, &SB::spelling, Spelling::Degree, SpellingWord, ParseSpelling>(
        "SPELL:", "degree or key"),
    BookWord<PrintNotes, &SB::printNotes, PrintNotes::AsWritten, PrintNotesWord, ParsePrintNotes>(
        "PRINTNOTES:", kPrintNotesAccepted),
    BookWord<bool, &SB::capoSounding, false, CapoChordsWord, ParseCapoChords>("CAPOCHORDS:",
                                                                              "played or sounding"),
};

// A song's own settings block, in the file's order.
const ProjectKey<Song> kSongKeys[] = {
    SongSwitch<&Song::figures, true>("CH:"),
    SongSwitch<&Song::chordLines, false>("ONLYC:"),
    SongSwitch<&Song::textLines, false>("ONLYW:"),
    kSongTransposition,
    kSongCapo,
    SongWord<NoteNames, &Song::notes, NoteNamesWord, ParseNoteNames>("NOTES:", kNoteNamesAccepted),
    SongWord<PrintNotes, &Song::printNotes, PrintNotesWord, ParsePrintNotes>("PRINTNOTES:",
                                                                             kPrintNotesAccepted),
    HeaderText<&SH::title>("TITLE:"),
    HeaderText<&SH::copyright>("COPY:"),
    HeaderText<&SH::key>("KEY:"),
    HeaderText<&SH::authors>("AUT:"),
    HeaderText<&SH::licensing>("LIC:"),
    HeaderText<&SH::scriptures>("SCRIPT:"),
};

// After a song's options block: its own title, author and text.
const char* const kSongTitle = "TITLE:";
// These lines come after OPTIONS_END, so this "TITLE:" never meets the header's "TITLE:" key of
// kSongKeys.
const char* const kSongAuthor = "AUTHOR:";
const char* const kSongText = "TEXT:";

// ---------------------------------------------------------------------------
// Writing

template <typename Record, size_t N>
void PutKeys(std::string& out, const ProjectKey<Record> (&keys)[N], const Record& record) {
    out += "OPTIONS_BEGIN\n";
    for (const ProjectKey<Record>& k : keys) {
        // The mark lets a key whose put returns false be cut off again: for Letter paper, "PAPER:"
        // is appended and then removed.
        const size_t mark = out.size();
        out += k.key;
        if (k.put(record, out))
            out += '\n';
        else
            out.resize(mark);
    }
    out += "OPTIONS_END\n";
}

void PutText(std::string& out, const char* key, const std::string& value) {
    // Written as it stands; CheckSavable has ruled out line breaks first.
    out += key;
    out += value;
    out += '\n';
}

// The text with every line end (CR LF, LF, lone CR) made one LF.
void PutLfText(std::string& out, const std::string& text) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        // CR LF counts as one break: "a\r\nb\rc" becomes "a\nb\nc".
        if (i + 1 < n && text[i + 1] == '\n') ++i;
    }
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Whether some line of `text` (CR LF, LF or CR ending it) is exactly `line`.
bool HasTextLine(std::string_view text, std::string_view line) {
    size_t pos = 0;
    std::string_view l;
    while (NextLine(text, &pos, &l))
        if (l == line) return true;
    return false;
}

// A value of the file as UTF-8: the bytes themselves, or decoded from
// Windows-1252.
void AppendValue(std::string& out, std::string_view bytes, bool utf8) {
    // The same decoding as ProjectValue::Text, appended instead of returned.
    if (utf8)
        out += bytes;
    else
        out += EncodeText(DecodeLine(bytes, false));
}

const char* const kFormatError = "Format error";

// The message of a value that its key cannot hold.
template <typename Record>
std::string BadValue(const ProjectKey<Record>& key, std::string_view line) {
    // The line is cut to 60 bytes; with `accepted` the key shows without its colon: "\"PAPER:b5\":
    // PAPER takes letter, a4 or a5".
    std::string m = "\"" + std::string(line.substr(0, 60)) + "\"";
    if (key.accepted)
        m += ": " + std::string(key.key, std::strlen(key.key) - 1) + " takes " + key.accepted;
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

ProjectReader::ProjectReader(std::string_view bytes) : bytes_(bytes), utf8_(IsUtf8(bytes)) {}

bool ProjectReader::Next(std::string_view* line) {
    if (!NextLine(bytes_, &pos_, line)) return false;
    // count_ is the number of lines consumed, so after a Next it is the number of the line just
    // read, counting from 1.
    ++count_;
    return true;
}

bool ProjectReader::Fail(int line, const std::string& detail) {
    // An empty detail gives just "Format error".
    error_ =
        Error(detail.empty() ? std::string(kFormatError) : kFormatError + (": " + detail), line);
    // Setting done_ makes every later NextSong return false; the false result lets callers write
    // "return Fail(...)".
    done_ = true;
    return false;
}

// The next line, when there is one and it starts with `key`.
bool ProjectReader::Expect(const char* key, std::string_view* line) {
    // When the file has ended, the number is the line where the missing one would stand.
    if (!Next(line)) return Fail(count_ + 1);
    // A prefix test: "TEXT:" matches "TEXT:abc"; a shorter line never matches.
    if (line->compare(0, std::strlen(key), key) != 0) return Fail(count_);
    return true;
}

template <typename Record, size_t N>
bool ProjectReader::ReadKeys(const ProjectKey<Record> (&keys)[N], Record& record) {
    std::string_view line;
    if (!Expect("OPTIONS_BEGIN", &line)) return false;
    auto take = [&](size_t k) {
        // Cuts the key off whatever `line` holds, so it must run right after the key's own line
        // was read.
        return keys[k].take(record, ProjectValue{line.substr(std::strlen(keys[k].key)), utf8_});
    };
    // The keys that every file holds, in the table's order; between them,
    // each run of optional keys in any order, each at most once.
    for (size_t k = 0; k < N;) {
        // A required key must be the very next line.
        if (!keys[k].clear) {
            if (!Expect(keys[k].key, &line)) return false;
            if (!take(k)) return Fail(count_, BadValue(keys[k], line));
            ++k;
            continue;
        }
        // [k, end) is one run of optional keys; in kSongKeys it is CAPO:, NOTES: and PRINTNOTES:,
        // between TRANSP: and TITLE:.
        size_t end = k;
        while (end < N && keys[end].clear) ++end;
        // Fresh for each run; only the indices of the run are used.
        bool seen[N] = {};
        for (;;) {
            // Saved so that a line belonging to no key of the run can be given back and read again
            // as the next required key or the end marker.
            const size_t pos = pos_;
            const int count = count_;
            if (!Next(&line)) return Fail(count_ + 1);
            size_t o = k;
            while (o < end && line.compare(0, std::strlen(keys[o].key), keys[o].key) != 0) ++o;
            if (o == end) {
                pos_ = pos;
                count_ = count;
                break;
            }
            if (seen[o]) return Fail(count_, "\"" + std::string(keys[o].key) + "\" given twice");
            if (!take(o)) return Fail(count_, BadValue(keys[o], line));
            seen[o] = true;
        }
        // A missing key gets its fresh value, which matters for the book's settings, since the
        // record passed in may still hold old ones.
        for (size_t o = k; o < end; ++o)
            if (!seen[o]) keys[o].clear(record);
        k = end;
    }
    // After the last key, or the given-back line of a final optional run, the block must end.
    if (!Next(&line)) return Fail(count_ + 1);
    // Read by its start, as every marker.
    if (line.compare(0, 11, "OPTIONS_END") == 0) return true;
    // E.g. an unknown "FOO:1", or a required key that ReadKeys already passed.
    return Fail(count_, "\"" + std::string(line.substr(0, 60)) + "\" is no setting of this block");
}

std::string ProjectReader::Value(std::string_view line, const char* key) const {
    // The line's value after the key, as UTF-8.
    return ProjectValue{line.substr(std::strlen(key)), utf8_}.Text();
}

bool ProjectReader::ReadSettings(BookSettings& settings) {
    // A second call repeats the first outcome without reading.
    if (optionsRead_) return !error_;
    optionsRead_ = true;
    std::string_view line;
    if (!Next(&line) || line != "PROJECT_BEGIN") return Fail(1);
    // Marks that the bytes are a project, so LoadProjectBytes replaces the songs even when the
    // settings then fail.
    started_ = true;
    return ReadKeys(kBookKeys, settings);
}

bool ProjectReader::NextSong(Song& out) {
    if (!optionsRead_ || done_) return false;
    std::string_view line;
    // A file that ends without PROJECT_END also ends the songs, without an error.
    if (!Next(&line) || line == "PROJECT_END") {
        done_ = true;
        return false;
    }
    if (line != "SONG_BEGIN") return Fail(count_);
    Song song;
    if (!ReadKeys(kSongKeys, song)) return false;
    if (!Expect(kSongTitle, &line)) return false;
    song.title = Value(line, kSongTitle);
    if (!Expect(kSongAuthor, &line)) return false;
    song.author = Value(line, kSongAuthor);
    if (!Expect(kSongText, &line)) return false;

    // The text: the rest of the "TEXT:" line and the lines up to "SONG_END",
    // joined with line feeds; or to the end of the file, which ends the
    // project.
    AppendValue(song.sheet, line.substr(std::strlen(kSongText)), utf8_);
    // The sheet is the rest of the "TEXT:" line, then each further line after a line feed:
    // "TEXT:Verse\nla\nSONG_END" gives "Verse\nla".
    bool ended = false;
    while (Next(&line)) {
        if (line == "SONG_END") {
            ended = true;
            break;
        }
        song.sheet += '\n';
        AppendValue(song.sheet, line, utf8_);
    }
    if (!ended) {
        // The text ran to the end of the file; the song is kept and the project ends without an
        // error.
        done_ = true;
    } else if (pos_ >= bytes_.size()) {  // "SONG_END" with no "PROJECT_END" after it
        // SONG_END must be followed by another line.
        return Fail(count_ + 1);
    }
    // out changes only here, so a song that fails is never handed out.
    out = std::move(song);
    return true;
}

Error LoadProjectBytes(std::string_view bytes, Songbook& book) {
    ProjectReader reader(bytes);
    const bool header = reader.ReadSettings(book.settings);
    // The book's songs are replaced once the first line proved a project; a file with another
    // first line leaves both songs and settings as they were.
    if (reader.Started()) book.songs.clear();
    if (header) {
        Song song;
        while (reader.NextSong(song)) book.songs.push_back(std::move(song));
    }
    return reader.error();
}

Error LoadProject(const std::string& path, Songbook& book) {
    std::string bytes;
    Error e = ReadWholeFile(path, &bytes);
    if (!e) e = LoadProjectBytes(bytes, book);
    // The file name is attached only to an error.
    e.file = e ? path : std::string();
    return e;
}

// ---------------------------------------------------------------------------

std::string ProjectBytes(const Songbook& book) {
    std::string out;
    out += "PROJECT_BEGIN\n";
    PutKeys(out, kBookKeys, book.settings);
    for (const Song& song : book.songs) {
        out += "SONG_BEGIN\n";
        PutKeys(out, kSongKeys, song);
        PutText(out, kSongTitle, song.title);
        PutText(out, kSongAuthor, song.author);
        // The sheet's last line needs no line end of its own: "a\nb" writes "TEXT:a\nb\nSONG_END",
        // and a sheet ending in "\n" writes an empty line that reads back as that "\n".
        out += kSongText;
        PutLfText(out, song.sheet);
        out += "\nSONG_END\n";
    }
    out += "PROJECT_END\n";
    return out;
}

Error CheckSavable(const Songbook& book) {
    auto refuse = [](const std::string& what) {
        return Error(what +
                     " The project file keeps each value on one line, so nothing was saved.");
    };
    // A break would split the value, and the reader would take its second part as the next key's
    // line.
    if (HasLineBreak(book.settings.name)) return refuse("The songbook name holds a line break.");
    int position = 0;
    for (const Song& song : book.songs) {
        ++position;
        const SongHeader& h = song.header;
        const std::pair<const char*, const std::string*> fields[] = {
            {"title", &song.title},        {"author", &song.author},
            {"header title", &h.title},    {"key", &h.key},
            {"copyright", &h.copyright},   {"header authors", &h.authors},
            {"scriptures", &h.scriptures}, {"licensing", &h.licensing},
        };
        std::string shown = song.title;
        // The message is one line, so breaks in the shown title become blanks.
        for (char& c : shown)
            if (c == '\r' || c == '\n') c = ' ';
        // Songs count from 1 in messages.
        const std::string which = "Song " + std::to_string(position) + " \"" + shown + "\": ";
        for (const auto& field : fields) {
            if (HasLineBreak(*field.second))
                return refuse(which + "its " + field.first + " holds a line break.");
        }
        // The reader ends a song at the first line that is exactly SONG_END; the check splits
        // lines at CR too, since PutLfText turns each CR into a line feed.
        if (HasTextLine(song.sheet, "SONG_END"))
            return Error(which +
                         "its text has a line that is exactly \"SONG_END\", which ends a song in "
                         "the project file, so nothing was saved.");
    }
    return Error();
}

Error SaveProject(const std::string& path, const Songbook& book) {
    // Every check runs before anything is written, so a refused book leaves the file untouched.
    if (Error e = CheckSavable(book)) return e;
    if (Error e = ReplaceFile(path, ProjectBytes(book)))
        return Error("Could not save the project to " + path + ": " + e.message +
                         ". Any earlier file there is unchanged.",
                     path);
    return Error();
}

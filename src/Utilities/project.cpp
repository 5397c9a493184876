#include "Utilities/project.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Text/text.h"
#include "Utilities/utils.h"

// A value as it stands after its key: bytes of the file, decoded only when
// a text is asked for.
struct ProjectValue {
    std::string_view bytes;
    bool utf8;
    int Number() const { return ParseInt(bytes); }
    wxString Text() const {
        const std::wstring text = DecodeLine(bytes, utf8);
        return wxString(text.data(), text.size());
    }
};

namespace {

void AppendNumber(std::string& out, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%i", value);
    out += buf;
}

}  // namespace

// One keyed line of an options block, for the reader and the writer alike.
// An optional key is written only when `put` says so and may be missing
// from a file, which gives its record the fresh value (`clear`); the
// optional keys of a block come after the others, each at most once and in
// the table's order.
template <typename Record>
struct ProjectKey {
    const char* key;
    // Appends the value; false for an optional key that is not written.
    bool (*put)(const Record&, std::string& out);
    // Stores the value; false when the key cannot hold it.
    bool (*take)(Record&, const ProjectValue& value);
    void (*clear)(Record&);  // null for a key that every file holds
};

namespace {

template <typename R, int (R::*Get)() const, void (R::*Set)(int)>
constexpr ProjectKey<R> NumberKey(const char* key) {
    return {key,
            [](const R& r, std::string& out) {
                AppendNumber(out, (r.*Get)());
                return true;
            },
            [](R& r, const ProjectValue& v) {
                (r.*Set)(v.Number());
                return true;
            },
            nullptr};
}

template <typename R, wxString (R::*Get)() const, void (R::*Set)(wxString)>
constexpr ProjectKey<R> TextKey(const char* key) {
    return {key,
            [](const R& r, std::string& out) {
                out += ToUtf8((r.*Get)());
                return true;
            },
            [](R& r, const ProjectValue& v) {
                (r.*Set)(v.Text());
                return true;
            },
            nullptr};
}

// "KEY:1" when on; nothing, and off when missing, otherwise.
template <bool (SongbookOptions::*Get)() const, void (SongbookOptions::*Set)(bool)>
constexpr ProjectKey<SongbookOptions> SwitchKey(const char* key) {
    return {key,
            [](const SongbookOptions& o, std::string& out) {
                if (!(o.*Get)()) return false;
                out += '1';
                return true;
            },
            [](SongbookOptions& o, const ProjectValue& v) {
                (o.*Set)(v.Number() != 0);
                return true;
            },
            [](SongbookOptions& o) { (o.*Set)(false); }};
}

bool SameLetters(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// "PAPER:a4" or "PAPER:a5"; nothing for Letter.
const ProjectKey<SongbookOptions> kPaperKey = {
    "PAPER:",
    [](const SongbookOptions& o, std::string& out) {
        switch (o.getPaper()) {
            case Paper::A4:
                out += "a4";
                return true;
            case Paper::A5:
                out += "a5";
                return true;
            case Paper::Letter:
                break;
        }
        return false;
    },
    [](SongbookOptions& o, const ProjectValue& v) {
        if (SameLetters(v.bytes, "a4"))
            o.setPaper(Paper::A4);
        else if (SameLetters(v.bytes, "a5"))
            o.setPaper(Paper::A5);
        else if (SameLetters(v.bytes, "letter"))
            o.setPaper(Paper::Letter);
        else
            return false;
        return true;
    },
    [](SongbookOptions& o) { o.setPaper(Paper::Letter); }};

}  // namespace

bool ParseNoteNames(std::string_view text, NoteNames* names) {
    if (SameLetters(text, "letters"))
        *names = NoteNames::Letters;
    else if (SameLetters(text, "solfege"))
        *names = NoteNames::Solfege;
    else if (SameLetters(text, "german"))
        *names = NoteNames::German;
    else
        return false;
    return true;
}

namespace {

// "NOTES:solfege" or "NOTES:german"; nothing for the letters.
const ProjectKey<SongbookOptions> kNotesKey = {
    "NOTES:",
    [](const SongbookOptions& o, std::string& out) {
        switch (o.getNoteNames()) {
            case NoteNames::Solfege:
                out += "solfege";
                return true;
            case NoteNames::German:
                out += "german";
                return true;
            case NoteNames::Letters:
                break;
        }
        return false;
    },
    [](SongbookOptions& o, const ProjectValue& v) {
        NoteNames n;
        if (!ParseNoteNames(v.bytes, &n)) return false;
        o.setNoteNames(n);
        return true;
    },
    [](SongbookOptions& o) { o.setNoteNames(NoteNames::Letters); }};

// "FIG:play", "FIG:ukulele" or "FIG:left"; nothing for the diagrams as
// specified.
const ProjectKey<SongbookOptions> kDiagramsKey = {
    "FIG:",
    [](const SongbookOptions& o, std::string& out) {
        if (o.getDiagrams() == Diagrams::Specified) return false;
        out += DiagramsWord(o.getDiagrams());
        return true;
    },
    [](SongbookOptions& o, const ProjectValue& v) {
        Diagrams d = Diagrams::Specified;
        if (!DiagramsFromWord(v.bytes, &d)) return false;
        o.setDiagrams(d);
        return true;
    },
    [](SongbookOptions& o) { o.setDiagrams(Diagrams::Specified); }};

using SB = SongbookOptions;
using SO = SongOptions;

// The songbook's options block, in the file's order.
const ProjectKey<SB> kBookKeys[] = {
    NumberKey<SB, &SB::getCh, &SB::setCh>("CH:"),
    NumberKey<SB, &SB::getOnlyC, &SB::setOnlyC>("ONLYC:"),
    NumberKey<SB, &SB::getOnlyW, &SB::setOnlyW>("ONLYW:"),
    TextKey<SB, &SB::getName, &SB::setName>("NAME:"),
    NumberKey<SB, &SB::getTransposition, &SB::setTransposition>("TRANSP:"),
    SwitchKey<&SB::getExtendedChords, &SB::setExtendedChords>("EXT:"),
    SwitchKey<&SB::getIndex, &SB::setIndex>("INDEX:"),
    kPaperKey,
    kNotesKey,
    SwitchKey<&SB::getLayout, &SB::setLayout>("LAYOUT:"),
    kDiagramsKey,
};

// A song's options block, in the file's order.
const ProjectKey<SO> kSongKeys[] = {
    NumberKey<SO, &SO::getCh, &SO::setCh>("CH:"),
    NumberKey<SO, &SO::getOnlyC, &SO::setOnlyC>("ONLYC:"),
    NumberKey<SO, &SO::getOnlyW, &SO::setOnlyW>("ONLYW:"),
    NumberKey<SO, &SO::getTransposition, &SO::setTransposition>("TRANSP:"),
    TextKey<SO, &SO::getTitle, &SO::setTitle>("TITLE:"),
    TextKey<SO, &SO::getCopyright, &SO::setCopyright>("COPY:"),
    TextKey<SO, &SO::getKey, &SO::setKey>("KEY:"),
    TextKey<SO, &SO::getAuthors, &SO::setAuthors>("AUT:"),
    TextKey<SO, &SO::getLicensing, &SO::setLicensing>("LIC:"),
    TextKey<SO, &SO::getScriptures, &SO::setScriptures>("SCRIPT:"),
};

// After a song's options block: its own title, author and text.
const char* const kSongTitle = "TITLE:";
const char* const kSongAuthor = "AUTHOR:";
const char* const kSongText = "TEXT:";

// ---------------------------------------------------------------------------
// Writing

template <typename Record, size_t N>
void PutKeys(std::string& out, const ProjectKey<Record> (&keys)[N], const Record& record) {
    out += "OPTIONS_BEGIN\n";
    for (const ProjectKey<Record>& k : keys) {
        const size_t mark = out.size();
        out += k.key;
        if (k.put(record, out))
            out += '\n';
        else
            out.resize(mark);
    }
    out += "OPTIONS_END\n";
}

void PutText(std::string& out, const char* key, const wxString& value) {
    out += key;
    out += ToUtf8(value);
    out += '\n';
}

// A song without an options record is written with the values of a fresh one.
const SongOptions& OptionsOf(const Song& song) {
    static const SongOptions fresh;
    const SongOptions* o = song.getOptions();
    return o ? *o : fresh;
}

bool HasLineBreak(const wxString& s) { return s.find_first_of(wxT("\r\n")) != wxString::npos; }

const char* const kFormatError = "Format errror";

}  // namespace

// ---------------------------------------------------------------------------
// Reading

ProjectReader::ProjectReader(std::string_view bytes) : bytes_(bytes), utf8_(IsUtf8(bytes)) {}

bool ProjectReader::Next(std::string_view* line) {
    if (!NextLine(bytes_, &pos_, line)) return false;
    ++count_;
    return true;
}

bool ProjectReader::Fail(int line) {
    error_ = Error(kFormatError, line);
    done_ = true;
    return false;
}

// The next line, when there is one and it starts with `key`.
bool ProjectReader::Expect(const char* key, std::string_view* line) {
    if (!Next(line)) return Fail(count_ + 1);
    if (line->compare(0, std::strlen(key), key) != 0) return Fail(count_);
    return true;
}

// The next line, taken only when it starts with `key`.
bool ProjectReader::Optional(const char* key, std::string_view* line) {
    const size_t pos = pos_;
    const int count = count_;
    if (Next(line) && line->compare(0, std::strlen(key), key) == 0) return true;
    pos_ = pos;
    count_ = count;
    return false;
}

template <typename Record, size_t N>
bool ProjectReader::ReadKeys(const ProjectKey<Record> (&keys)[N], Record& record) {
    std::string_view line;
    if (!Expect("OPTIONS_BEGIN", &line)) return false;
    for (const ProjectKey<Record>& k : keys) {
        if (k.clear) {
            if (!Optional(k.key, &line)) {
                k.clear(record);
                continue;
            }
        } else if (!Expect(k.key, &line)) {
            return false;
        }
        if (!k.take(record, ProjectValue{line.substr(std::strlen(k.key)), utf8_}))
            return Fail(count_);
    }
    return Expect("OPTIONS_END", &line);
}

wxString ProjectReader::Value(std::string_view line, const char* key) const {
    return ProjectValue{line.substr(std::strlen(key)), utf8_}.Text();
}

bool ProjectReader::ReadOptions(SongbookOptions& opts) {
    if (optionsRead_) return !error_;
    optionsRead_ = true;
    std::string_view line;
    if (!Next(&line) || line != "PROJECT_BEGIN") return Fail(1);
    started_ = true;
    return ReadKeys(kBookKeys, opts);
}

std::shared_ptr<Song> ProjectReader::NextSong() {
    if (!optionsRead_ || done_) return nullptr;
    std::string_view line;
    if (!Next(&line) || line == "PROJECT_END") {
        done_ = true;
        return nullptr;
    }
    if (line != "SONG_BEGIN") {
        Fail(count_);
        return nullptr;
    }
    auto options = std::make_shared<SongOptions>();
    if (!ReadKeys(kSongKeys, *options)) return nullptr;
    if (!Expect(kSongTitle, &line)) return nullptr;
    const wxString title = Value(line, kSongTitle);
    if (!Expect(kSongAuthor, &line)) return nullptr;
    const wxString author = Value(line, kSongAuthor);
    if (!Expect(kSongText, &line)) return nullptr;

    // The text: the rest of the "TEXT:" line and the lines up to "SONG_END",
    // joined with line feeds; or to the end of the file, which ends the
    // project.
    std::wstring text;
    AppendDecoded(text, line.substr(std::strlen(kSongText)), utf8_);
    bool ended = false;
    while (Next(&line)) {
        if (line == "SONG_END") {
            ended = true;
            break;
        }
        text += L'\n';
        AppendDecoded(text, line, utf8_);
    }
    if (!ended) {
        done_ = true;
    } else if (pos_ >= bytes_.size()) {  // "SONG_END" with no "PROJECT_END" after it
        Fail(count_ + 1);
        return nullptr;
    }
    return std::make_shared<Song>(title, author, wxString(text.data(), text.size()), options);
}

Error LoadProjectBytes(std::string_view bytes, SongbookOptions& opts, SongList& songs) {
    ProjectReader reader(bytes);
    const bool header = reader.ReadOptions(opts);
    if (reader.Started()) songs.clear();
    if (header)
        while (auto song = reader.NextSong()) songs.push_back(std::move(song));
    return reader.error();
}

Error LoadProject(const wxString& path, SongbookOptions& opts, SongList& songs) {
    std::string bytes;
    Error e = ReadWholeFile(NativePath(path), &bytes);
    if (!e) e = LoadProjectBytes(bytes, opts, songs);
    e.file = e ? ToUtf8(path) : std::string();
    return e;
}

// ---------------------------------------------------------------------------

std::string ProjectBytes(const SongbookOptions& opts, const SongList& songs) {
    std::string out;
    out += "PROJECT_BEGIN\n";
    PutKeys(out, kBookKeys, opts);
    for (const auto& song : songs) {
        if (!song) continue;
        out += "SONG_BEGIN\n";
        PutKeys(out, kSongKeys, OptionsOf(*song));
        PutText(out, kSongTitle, song->getTitle());
        PutText(out, kSongAuthor, song->getAuthor());
        out += kSongText;
        out += EncodeText(song->getText().ToStdWstring(), true);
        out += "\nSONG_END\n";
    }
    out += "PROJECT_END\n";
    return out;
}

Error CheckSavable(const SongbookOptions& opts, const SongList& songs) {
    auto refuse = [](const wxString& what) {
        return Error(ToUtf8(what + wxT(" The project file keeps each value on one line, so ")
                                       wxT("nothing was saved.")));
    };
    if (HasLineBreak(opts.getName())) return refuse(wxT("The songbook name holds a line break."));
    int position = 0;
    for (const auto& song : songs) {
        ++position;
        if (!song) continue;
        const SongOptions& o = OptionsOf(*song);
        const std::pair<const wxChar*, wxString> fields[] = {
            {wxT("title"), song->getTitle()},       {wxT("author"), song->getAuthor()},
            {wxT("header title"), o.getTitle()},    {wxT("key"), o.getKey()},
            {wxT("copyright"), o.getCopyright()},   {wxT("header authors"), o.getAuthors()},
            {wxT("scriptures"), o.getScriptures()}, {wxT("licensing"), o.getLicensing()},
        };
        wxString shown = song->getTitle();
        shown.Replace(wxT("\r"), wxT(" "));
        shown.Replace(wxT("\n"), wxT(" "));
        const wxString which = wxString::Format(wxT("Song %d \"%s\": "), position, shown);
        for (const auto& field : fields) {
            if (HasLineBreak(field.second))
                return refuse(which + wxT("its ") + field.first + wxT(" holds a line break."));
        }
        if (HasLine(song->getText().ToStdWstring(), L"SONG_END"))
            return Error(ToUtf8(which +
                                wxT("its text has a line that is exactly \"SONG_END\", ")
                                    wxT("which ends a song in the project file, so nothing ")
                                        wxT("was saved.")));
    }
    return Error();
}

Error SaveProject(const wxString& path, const SongbookOptions& opts, const SongList& songs) {
    if (Error e = CheckSavable(opts, songs)) return e;
    if (Error e = ReplaceFile(NativePath(path), ProjectBytes(opts, songs)))
        return Error(ToUtf8(wxT("Could not save the project to ") + path + wxT(": ")) + e.message +
                         ". Any earlier file there is unchanged.",
                     ToUtf8(path));
    return Error();
}

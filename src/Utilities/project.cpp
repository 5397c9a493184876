#include "Utilities/project.h"

#include <cstdio>
#include <cstring>

#include "Text/text.h"
#include "Utilities/utils.h"

namespace {

// ---------------------------------------------------------------------------
// Writing

void PutText(std::string& out, const char* key, const wxString& value) {
    out += key;
    out += ToUtf8(value);
    out += '\n';
}

void PutNumber(std::string& out, const char* key, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%i", value);
    out += key;
    out += buf;
    out += '\n';
}

// A song without an options record is written with the values of a fresh one.
const SongOptions& OptionsOf(const Song& song) {
    static const SongOptions fresh;
    const SongOptions* o = song.getOptions();
    return o ? *o : fresh;
}

bool HasLineBreak(const wxString& s) {
    return s.find_first_of(wxT("\r\n")) != wxString::npos;
}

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

wxString ProjectReader::Value(std::string_view line, const char* key) const {
    const std::wstring text = DecodeLine(line.substr(std::strlen(key)), utf8_);
    return wxString(text.data(), text.size());
}

bool ProjectReader::ReadOptions(SongbookOptions& opts) {
    if (optionsRead_) return !error_;
    optionsRead_ = true;
    std::string_view line;
    if (!Next(&line) || line != "PROJECT_BEGIN") return Fail(1);
    started_ = true;
    if (!Expect("OPTIONS_BEGIN", &line)) return false;
    if (!Expect("CH:", &line)) return false;
    opts.setCh(ParseInt(line.substr(3)));
    if (!Expect("ONLYC:", &line)) return false;
    opts.setOnlyC(ParseInt(line.substr(6)));
    if (!Expect("ONLYW:", &line)) return false;
    opts.setOnlyW(ParseInt(line.substr(6)));
    if (!Expect("NAME:", &line)) return false;
    opts.setName(Value(line, "NAME:"));
    if (!Expect("TRANSP:", &line)) return false;
    opts.setTransposition(ParseInt(line.substr(7)));
    return Expect("OPTIONS_END", &line);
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
    struct NumberKey {
        const char* key;
        void (SongOptions::*set)(int);
    };
    static const NumberKey numbers[] = {{"CH:", &SongOptions::setCh},
                                        {"ONLYC:", &SongOptions::setOnlyC},
                                        {"ONLYW:", &SongOptions::setOnlyW},
                                        {"TRANSP:", &SongOptions::setTransposition}};
    struct TextKey {
        const char* key;
        void (SongOptions::*set)(wxString);
    };
    static const TextKey texts[] = {{"TITLE:", &SongOptions::setTitle},
                                    {"COPY:", &SongOptions::setCopyright},
                                    {"KEY:", &SongOptions::setKey},
                                    {"AUT:", &SongOptions::setAuthors},
                                    {"LIC:", &SongOptions::setLicensing},
                                    {"SCRIPT:", &SongOptions::setScriptures}};
    auto options = std::make_shared<SongOptions>();
    if (!Expect("OPTIONS_BEGIN", &line)) return nullptr;
    for (const NumberKey& n : numbers) {
        if (!Expect(n.key, &line)) return nullptr;
        ((*options).*n.set)(ParseInt(line.substr(std::strlen(n.key))));
    }
    for (const TextKey& t : texts) {
        if (!Expect(t.key, &line)) return nullptr;
        ((*options).*t.set)(Value(line, t.key));
    }
    if (!Expect("OPTIONS_END", &line)) return nullptr;
    if (!Expect("TITLE:", &line)) return nullptr;
    const wxString title = Value(line, "TITLE:");
    if (!Expect("AUTHOR:", &line)) return nullptr;
    const wxString author = Value(line, "AUTHOR:");
    if (!Expect("TEXT:", &line)) return nullptr;

    // The text: the rest of the "TEXT:" line and the lines up to "SONG_END",
    // joined with line feeds; or to the end of the file, which ends the
    // project.
    std::wstring text;
    AppendDecoded(text, line.substr(5), utf8_);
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
    out += "PROJECT_BEGIN\nOPTIONS_BEGIN\n";
    PutNumber(out, "CH:", opts.getCh());
    PutNumber(out, "ONLYC:", opts.getOnlyC());
    PutNumber(out, "ONLYW:", opts.getOnlyW());
    PutText(out, "NAME:", opts.getName());
    PutNumber(out, "TRANSP:", opts.getTransposition());
    out += "OPTIONS_END\n";
    for (const auto& song : songs) {
        if (!song) continue;
        const SongOptions& o = OptionsOf(*song);
        out += "SONG_BEGIN\nOPTIONS_BEGIN\n";
        PutNumber(out, "CH:", o.getCh());
        PutNumber(out, "ONLYC:", o.getOnlyC());
        PutNumber(out, "ONLYW:", o.getOnlyW());
        PutNumber(out, "TRANSP:", o.getTransposition());
        PutText(out, "TITLE:", o.getTitle());
        PutText(out, "COPY:", o.getCopyright());
        PutText(out, "KEY:", o.getKey());
        PutText(out, "AUT:", o.getAuthors());
        PutText(out, "LIC:", o.getLicensing());
        PutText(out, "SCRIPT:", o.getScriptures());
        out += "OPTIONS_END\n";
        PutText(out, "TITLE:", song->getTitle());
        PutText(out, "AUTHOR:", song->getAuthor());
        out += "TEXT:";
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
            {wxT("title"), song->getTitle()},
            {wxT("author"), song->getAuthor()},
            {wxT("header title"), o.getTitle()},
            {wxT("key"), o.getKey()},
            {wxT("copyright"), o.getCopyright()},
            {wxT("header authors"), o.getAuthors()},
            {wxT("scriptures"), o.getScriptures()},
            {wxT("licensing"), o.getLicensing()},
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
            return Error(ToUtf8(which + wxT("its text has a line that is exactly \"SONG_END\", ")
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

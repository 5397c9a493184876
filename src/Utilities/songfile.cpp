#include "Utilities/songfile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "Utilities/utils.h"
#include "chords/traduttore.h"

namespace {

int pick(int song, int book) { return song == -1 ? book : song; }

void set(std::string* error, const std::string& what, const std::string& path, int err) {
    if (!error) return;
    *error = path + ": " + what;
    if (err) *error += std::string(": ") + std::strerror(err);
}

}  // namespace

EffectiveOptions ResolveOptions(const SongOptions* song, const SongbookOptions& book) {
    EffectiveOptions e;
    e.ch = book.getCh();
    e.onlyW = book.getOnlyW();
    e.onlyC = book.getOnlyC();
    e.tr = book.getTransposition();
    if (!song) return e;
    SongOptions& s = const_cast<SongOptions&>(*song);
    e.ch = pick(s.getCh(), e.ch);
    e.onlyW = pick(s.getOnlyW(), e.onlyW);
    e.onlyC = pick(s.getOnlyC(), e.onlyC);
    e.tr = pick(s.getTransposition(), e.tr);
    return e;
}

std::string SongHeader(SongOptions* opt) {
    if (!opt) return "{}{}{}{}{}{}";
    return "{" + ToUtf8(opt->getTitle()) + "}{" + ToUtf8(opt->getKey()) + "}{" +
           ToUtf8(opt->getCopyright()) + "}{" + ToUtf8(opt->getAuthors()) + "}{" +
           ToUtf8(opt->getScriptures()) + "}{" + ToUtf8(opt->getLicensing()) + "}";
}

std::string EscapeHashes(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16 + 1);
    size_t i = 0, n = bytes.size();
    while (i < n) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += '\n';
            i += (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (c == '#') out += '\\';
        out += c;
        ++i;
        if (i == n) out += '\n';
    }
    return out;
}

std::string DictionaryWarning() {
    std::string dict;
    int err = 0;
    std::string what;
    if (!ReadFileBytes("chords.txt", &dict, &err))
        what = err == ENOENT ? "is missing" : std::string("cannot be read: ") + std::strerror(err);
    else if (dict.find_first_not_of(" \t\r\n") == std::string::npos)
        what = "is empty";
    else
        return std::string();
    return "Warning: the chord dictionary \"chords.txt\" " + what +
           "; the chord diagrams are left empty.";
}

int WriteSongFile(const std::string& text, const std::string& header, const EffectiveOptions& opt,
                  const std::string& path, std::string* error, std::string* warning) {
    if (warning) *warning = opt.ch == 1 ? DictionaryWarning() : std::string();
    std::remove("input.txt");  // a new file: see replace_scratch
    if (!WriteFileBytes("input.txt", text + "\n")) {
        set(error, "cannot write the scratch file", "input.txt", errno);
        return 1;
    }
    int result = traduci("input.txt", path.c_str(), header.c_str(), opt.ch, opt.onlyW, opt.onlyC,
                         opt.tr);
    if (result != 0) {
        if (error) *error = traduci_error();
        return result;
    }
    if (opt.ch == 1) {
        std::string song;
        if (!ReadFileBytes(path, &song)) {
            set(error, "cannot read the song file back", path, errno);
            return 1;
        }
        if (!WriteFileBytes(path, EscapeHashes(song))) {
            set(error, "cannot rewrite the song file", path, errno);
            return 1;
        }
    }
    return 0;
}

int ProcessSong(const Song& song, const SongbookOptions& book, const wxString& path,
                std::string* error, std::string* warning) {
    return WriteSongFile(ToUtf8(song.getText()), SongHeader(song.getOptions()),
                         ResolveOptions(song.getOptions(), book), ToUtf8(path), error, warning);
}

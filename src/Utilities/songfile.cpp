#include "Utilities/songfile.h"
#include <cstdio>
#include "Utilities/utils.h"
#include "chords/traduttore.h"

namespace {

int pick(int song, int book) { return song == -1 ? book : song; }

Error failed(const std::string& what, const std::string& path, const Error& why) {
    return Error(path + ": " + what + ": " + why.message);
}

}  // namespace

EffectiveOptions ResolveOptions(const SongOptions* song, const SongbookOptions& book) {
    EffectiveOptions e;
    e.ch = book.getCh();
    e.onlyW = book.getOnlyW();
    e.onlyC = book.getOnlyC();
    e.tr = book.getTransposition();
    if (!song) return e;
    e.ch = pick(song->getCh(), e.ch);
    e.onlyW = pick(song->getOnlyW(), e.onlyW);
    e.onlyC = pick(song->getOnlyC(), e.onlyC);
    e.tr = pick(song->getTransposition(), e.tr);
    return e;
}

std::string SongHeader(const SongOptions* opt) {
    if (!opt) return "{}{}{}{}{}{}";
    return "{" + ToUtf8(opt->getTitle()) + "}{" + ToUtf8(opt->getKey()) + "}{" +
           ToUtf8(opt->getCopyright()) + "}{" + ToUtf8(opt->getAuthors()) + "}{" +
           ToUtf8(opt->getScriptures()) + "}{" + ToUtf8(opt->getLicensing()) + "}";
}

std::string EscapeHashes(const std::string& bytes) {
    const std::string lines = LfLines(bytes);
    std::string out;
    out.reserve(lines.size() + lines.size() / 16);
    for (char c : lines) {
        if (c == '#') out += '\\';
        out += c;
    }
    return out;
}

Error WriteSong(const std::string& text, const std::string& header, const EffectiveOptions& opt,
                const std::string& path) {
    std::remove("input.txt");  // a new file: see replace_scratch
    if (Error e = WriteWholeFile("input.txt", text + "\n"))
        return failed("cannot write the scratch file", "input.txt", e);
    if (traduci("input.txt", path.c_str(), header.c_str(), opt.ch, opt.onlyW, opt.onlyC, opt.tr) !=
        0) {
        const std::string why = traduci_error();
        return Error(why.empty() ? "the translation failed" : why);
    }
    if (opt.ch == 1) {
        std::string song;
        if (Error e = ReadWholeFile(path, &song))
            return failed("cannot read the song file back", path, e);
        if (Error e = WriteWholeFile(path, EscapeHashes(song)))
            return failed("cannot rewrite the song file", path, e);
    }
    return Error();
}

int WriteSongFile(const std::string& text, const std::string& header, const EffectiveOptions& opt,
                  const std::string& path) {
    return WriteSong(text, header, opt, path) ? 1 : 0;
}

Error ProcessSong(const Song& song, const SongbookOptions& book, const wxString& path) {
    return WriteSong(ToUtf8(song.getText()), SongHeader(song.getOptions()),
                     ResolveOptions(song.getOptions(), book), ToUtf8(path));
}

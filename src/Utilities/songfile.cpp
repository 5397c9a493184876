/*
 * Turns one song's chord sheet into its LaTeX song file. BookSong fills the song's header from its
 * sheet head and settles its note names. SongOptions resolves the options and the move to the
 * book's key, and HeaderOf builds the heading. WriteSong and WriteSongFrom normalise the sheet and
 * write it to the scratch file "input.txt" in the current folder; Translate then writes the song
 * file, escaping "#" when chord figures are on, and collects what the book leaves out.
 * PreviewSongFile runs the same translation with no scratch file and no trace files. Translations
 * that write trace files share the line counter g_next_line.
 */
#include "Utilities/songfile.h"
#include <sys/stat.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include "Text/datafiles.h"
#include "chords/autonotes.h"
#include "chords/charclass.h"
#include "chords/latexwriter.h"
#include "chords/sheethead.h"
#include "chords/leftout.h"
#include "chords/translation.h"
#include "chords/transposition.h"
#include "Utilities/chordpro.h"

namespace {

// "PATH: what: reason"; no reason when err is 0.
Error failed(const std::string& what, const std::string& path, int err) {
    // For example "song.tex: cannot write: No such file or directory"; with err 0 only "song.tex:
    // cannot write".
    std::string message = path + ": " + what;
    if (err) message += ": " + SystemError(err);
    return Error(message);
}

}  // namespace

chordname::Notation ChordNotation(NoteNames n) {
    switch (n) {
        case NoteNames::Solfege:
            return chordname::Notation::Solfege;
        case NoteNames::German:
            return chordname::Notation::German;
        case NoteNames::Letters:
        // Auto falls through to Letters here; callers that must detect the notation use
        // SheetNotation instead.
        case NoteNames::Auto:
            break;
    }
    return chordname::Notation::Letters;
}

int MovedBy(const EffectiveOptions& opt) {
    // A capo moves the printed chords only when they are printed as they sound.
    return opt.transposition + (opt.capoSounding ? opt.capo : 0);
}

int SemitonesToKey(const std::string& key, std::string_view sheet, chordname::Notation n,
                   const std::string& to) {
    spelling::Key from = spelling::KeyOf(key, n);
    // A song without a usable key is keyed by its first chord; when neither the key nor the target
    // is recognised, the song is not moved.
    if (!from.known()) from = spelling::KeyOf(FirstChordOf(sheet, n), n);
    const spelling::Key target = spelling::KeyOf(to, n);
    if (!from.known() || !target.known()) return 0;
    // A minor song to a major key (or the other way) lands on its relative.
    int tonic = target.tonic;
    // From A minor (tonic 9) to C major, the tonic becomes 0 - 3 = -3, so up is 0: A minor is
    // already C's relative.
    if (from.minor != target.minor) tonic += from.minor ? -3 : 3;
    const int up = ((tonic - from.tonic) % 12 + 12) % 12;
    // The result lies in -5..6, taking the shorter way: C to G is up 7, which becomes -5.
    return up > 6 ? up - 12 : up;
}

EffectiveOptions SongOptions(const Song& song, const BookSettings& book) {
    EffectiveOptions opt = ResolveOptions(song, book);
    // The capo is subtracted because MovedBy adds it back, so the sounding chords land in
    // book.toKey.
    if (!book.toKey.empty())
        opt.transposition = SemitonesToKey(song.header.key, song.sheet,
                                           SheetNotation(opt.notes, song.sheet), book.toKey) -
                            (opt.capoSounding ? opt.capo : 0);
    return opt;
}

Song BookSong(const Song& song, const BookSettings& book) {
    // The song's own note names take precedence over the book's.
    const NoteNames names = song.notes.value_or(book.notes);
    const chordname::Notation notation = SheetNotation(names, song.sheet);
    SheetHead head = ReadSheetHead(song.sheet, notation);
    Song out = song;
    // Note names found once, for the song's file and its heading alike.
    if (names == NoteNames::Auto)
        out.notes = notation == chordname::Notation::Solfege  ? NoteNames::Solfege
                    : notation == chordname::Notation::German ? NoteNames::German
                                                              : NoteNames::Letters;
    out.sheet = std::move(head.body);
    // Sheet-head values fill only header fields that the song leaves empty.
    if (out.header.title.empty()) out.header.title = head.title;
    if (out.header.authors.empty()) out.header.authors = head.artist;
    if (out.header.key.empty()) out.header.key = head.key;
    if (!out.capo && head.capo) out.capo = head.capo;
    return out;
}

chordname::Notation SheetNotation(NoteNames n, std::string_view sheet) {
    return n == NoteNames::Auto ? NotationOfSheet(sheet) : ChordNotation(n);
}

namespace {

// Rewrites the song file at `path` with every "#" escaped, through a new
// file that replaces it.
Error RewriteHashes(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return failed("cannot read the song file back", path, errno);
    NewFile out;
    if (Error e = out.Open(path, Links::Replace)) {
        std::fclose(in);
        return Error(path + ": cannot rewrite the song file: " + e.message);
    }
    sheet::HashEscaper esc;
    std::string block;
    // Reads in 64 KiB blocks. The escaper keeps its state between feed calls, and finish writes
    // whatever it still holds after the last block.
    std::vector<char> buf(1 << 16);
    bool ok = true;
    size_t n;
    while (ok && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
        block.clear();
        esc.feed(buf.data(), n, block);
        ok = std::fwrite(block.data(), 1, block.size(), out.file()) == block.size();
    }
    // errno is captured before fclose can overwrite it.
    int err = errno;
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (ok) {
        block.clear();
        esc.finish(block);
        ok = std::fwrite(block.data(), 1, block.size(), out.file()) == block.size();
        err = errno;
    }
    if (!ok) return failed("cannot rewrite the song file", path, err);
    // Nothing replaces the old file unless every block was written.
    if (Error e = out.Commit(false))
        return Error(path + ": cannot rewrite the song file: " + e.message);
    return Error();
}

// The line counter of the token trace runs on over the program's life.
std::atomic<int> g_next_line{1};

// The scratch file: the sheet as the translation reads it.
Error WriteScratch(const SheetText& sheet) {
    // Removing the file first makes fopen create a new file instead of truncating an existing one.
    std::remove("input.txt");  // a new file: see replace_scratch
    FILE* f = std::fopen("input.txt", "wb");
    if (!f) return failed("cannot write the scratch file", "input.txt", errno);
    int writeErr = 0;
    if (sheet.size() && std::fwrite(sheet.data(), 1, sheet.size(), f) != sheet.size())
        writeErr = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !writeErr) writeErr = errno ? errno : EIO;
    if (writeErr) return failed("cannot write the scratch file", "input.txt", writeErr);
    return Error();
}

// The chord dictionary (ChordDictionaryPath), read once: its text, and what
// the user is told about it (why it gives no fingerings, or that it is the
// installed one).
struct DictionaryFile {
    bool read = false;
    std::string text;
    std::string warning;
};

DictionaryFile ReadDictionary() {
    DictionaryFile d;
    const std::string path = ChordDictionaryPath();
    std::string what;
    struct stat st {};
    // Only a stat failure with ENOENT counts as missing; any other failure goes on to
    // ReadWholeFile, which gives the reason.
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        what = "is missing";
    } else if (const Error e = ReadWholeFile(path, &d.text)) {
        what = "cannot be read: " + e.message;
    } else {
        d.read = true;
        // A file of only whitespace is still marked read, so its blank text is passed to the
        // translation, with the "is empty" warning.
        if (d.text.find_first_not_of(" \t\r\n") == std::string::npos)
            what = "is empty";
        else if (path != "chords.txt")
            d.warning =
                "No chord dictionary \"chords.txt\" in this folder: the chord diagrams "
                "use the installed one, " +
                path + ".";
    }
    // Any failure replaces the notice, so at most one message is given.
    if (!what.empty())
        d.warning = "Warning: the chord dictionary \"" + path + "\" " + what +
                    "; the chord diagrams are left empty.";
    return d;
}

// The translation of the sheet (as written to the scratch file) into the
// song file at `path`.
// Without `traceFiles` nothing but the song file is written.
Error Translate(const SheetText& sheet, const std::string& header, const EffectiveOptions& opt,
                const std::string& path, std::string* warning, FILE* progress,
                std::vector<std::string>* leftOut, const std::string& songName,
                bool traceFiles = true) {
    TranslationOptions t;
    t.figures = opt.figures;
    t.textLines = opt.textLines;
    t.chordLines = opt.chordLines;
    t.transposition = MovedBy(opt);
    // With chord figures the song file is written "#"-escaped in the same
    // pass; only when the sheet made no file does the rewrite look at what
    // is at the path.
    t.escape_hashes = opt.figures;
    t.extended = opt.extended;
    t.notation = SheetNotation(opt.notes, std::string_view(sheet.data(), sheet.size()));
    t.layout = opt.layout;
    t.diagrams = opt.diagrams;
    t.spell_in_key = opt.spelling == Spelling::Key;
    t.key = opt.key;
    t.print_notes = opt.printNotes;
    t.sheet_name = "input.txt";
    // The dictionary is read only with chord figures. Otherwise dict.warning stays empty and so
    // clears *warning.
    DictionaryFile dict;
    if (opt.figures) {
        dict = ReadDictionary();
        if (dict.read) t.dictionary = &dict.text;
    }
    if (warning) *warning = dict.warning;
    // Without trace files, numbering starts at 1 and the shared counter is left alone.
    t.first_line = traceFiles ? g_next_line.load() : 1;
    TraceFiles traces(progress);
    auto translation = std::make_unique<Translation>(traceFiles ? &traces : nullptr);
    const Error e = translation->translate(sheet, path, header, t);
    // The counter is stored before checking the error, so a failed song still advances the
    // numbering for the next one.
    if (traceFiles) g_next_line.store(translation->next_line());
    if (e) return e;
    if (opt.figures && !translation->had_lines())
        if (Error rewrite = RewriteHashes(path)) return rewrite;
    // What the book leaves out of the song is said; the song is written.
    if (leftOut) {
        // With a layout, only the counts of what the layout left out are reported; otherwise the
        // report is built from the translated lines.
        if (opt.layout)
            *leftOut = left_out_counts(songName, translation->layout_left_out().first,
                                       translation->layout_left_out().second);
        else
            *leftOut =
                left_out_report(translation->lines(), songName, opt.textLines, opt.chordLines,
                                opt.extended || t.notation != chordname::Notation::Letters);
        // Chord lines that another notation would read are said with it.
        const std::array<int, 3> others =
            ChordLinesOnlyIn(std::string_view(sheet.data(), sheet.size()), t.notation);
        const char* const words[] = {"letters", "solfege", "german"};
        // For example, 2 lines at index 1 give "Song: 2 chord lines are read as lyrics; the note
        // names solfege (or auto) would read them".
        for (size_t k = 0; k < others.size(); ++k)
            if (const int n = others[k]; n > 0)
                leftOut->push_back(songName + ": " + std::to_string(n) +
                                   (n == 1 ? " chord line is" : " chord lines are") +
                                   " read as lyrics; the note names " + words[k] +
                                   " (or auto) would read " + (n == 1 ? "it" : "them"));
        // So is each chord drawn without a diagram, when the dictionary
        // holds something (otherwise its warning says so for all of them).
        if (opt.figures && translation->dictionary().chords)
            for (const chordint* c = translation->song_chords().chord_list; c; c = c->next)
                if (c->missing)
                    leftOut->push_back(songName + ": " +
                                       no_diagram_message(c->name, c->missing, t.notation));
    }
    return Error();
}

}  // namespace

std::string EscapeHashes(const std::string& bytes) {
    sheet::HashEscaper esc;
    std::string out;
    // Only a capacity guess of about one extra byte per 16; the output grows as needed.
    out.reserve(bytes.size() + bytes.size() / 16 + 1);
    esc.feed(bytes.data(), bytes.size(), out);
    esc.finish(out);
    return out;
}

std::string DictionaryWarning() { return ReadDictionary().warning; }

Error WriteSong(std::string text, const std::string& header, const EffectiveOptions& opt,
                const std::string& path, std::string* warning, FILE* progress,
                std::vector<std::string>* leftOut, const std::string& songName) {
    SheetText sheet(text);
    // Releases the caller's copy so that only `sheet` holds the text while translating.
    std::string().swap(text);
    sheet.mend_start_and_line_ends();
    // The appended newline makes sure the sheet's last line ends in one.
    sheet.append("\n", 1);
    if (Error e = WriteScratch(sheet)) return e;
    return Translate(sheet, header, opt, path, warning, progress, leftOut, songName);
}

Error WriteSongFrom(const std::string& first, std::FILE* in, const std::string& sheetName,
                    const std::string& header, const EffectiveOptions& opt, const std::string& path,
                    std::string* warning, std::vector<std::string>* leftOut, FILE* progress) {
    SheetText sheet(first);
    // The sheet starts with `first` and then takes the rest of `in`. A read error with errno 0 is
    // reported as EIO.
    if (!sheet.read(in))
        return failed("cannot read the chord sheet", sheetName, errno ? errno : EIO);
    sheet.mend_start_and_line_ends();
    sheet.append("\n", 1);
    if (Error e = WriteScratch(sheet)) return e;
    return Translate(sheet, header, opt, path, warning, progress, leftOut, sheetName);
}

std::string TransposedKey(const std::string& key, int tr, bool extended, Spelling spelling) {
    // A move by any multiple of 12, negative ones too, keeps the key exactly as written.
    if (((tr % 12) + 12) % 12 == 0) return key;
    const size_t start = key.find_first_not_of(" \t");
    if (start == std::string::npos) return key;
    // Only the first word is moved and its surroundings are kept: "  Am (sad)" becomes "  Bm
    // (sad)" for +2.
    size_t end = key.find_first_of(" \t", start);
    if (end == std::string::npos) end = key.size();
    const std::string name = key.substr(start, end - start);
    if (!IsSheetChord(name, extended)) return key;
    Arena arena;
    // With key spelling, the moved key picks sharps or flats; otherwise a default Key is passed.
    const spelling::Key in =
        spelling == Spelling::Key ? spelling::Moved(spelling::KeyOf(name), tr) : spelling::Key();
    const char* moved = transp_chord(arena, name.c_str(), tr, chordname::Notation::Letters, in);
    // A chord that transp_chord cannot move leaves the whole key unchanged.
    if (!moved) return key;
    return key.substr(0, start) + moved + key.substr(end);
}

namespace {

// The song's header, its key transposed with the chords, and the capo
// after it when the chords are printed as played.
std::string HeaderOf(const Song& song, const EffectiveOptions& opt) {
    SongHeader moved = song.header;
    moved.key = TransposedKey(moved.key, MovedBy(opt), opt.extended, opt.spelling);
    // The capo is noted only when chords are printed as played: key "G" with capo 2 gives "G, Capo
    // 2", and an empty key gives "Capo 2".
    if (opt.capo > 0 && !opt.capoSounding)
        moved.key += (moved.key.empty() ? "Capo " : ", Capo ") + std::to_string(opt.capo);
    return HeaderLine(moved, opt.figures);
}

}  // namespace

Error ProcessSong(const Song& listed, const BookSettings& book, const std::string& path,
                  std::string* warning, std::vector<std::string>* leftOut) {
    const Song song = BookSong(listed, book);
    const EffectiveOptions opt = SongOptions(song, book);
    // No progress stream is passed, so the trace files get no progress output.
    return WriteSong(song.sheet, HeaderOf(song, opt), opt, path, warning, nullptr, leftOut,
                     song.title);
}

// Unlike ProcessSong, no scratch file, trace files or dictionary warning is written; only the song
// file at `path`.
Error PreviewSongFile(const Song& listed, const BookSettings& book, const std::string& path,
                      std::vector<std::string>* leftOut) {
    const Song song = BookSong(listed, book);
    const EffectiveOptions opt = SongOptions(song, book);
    SheetText sheet(song.sheet);
    sheet.mend_start_and_line_ends();
    sheet.append("\n", 1);
    return Translate(sheet, HeaderOf(song, opt), opt, path, nullptr, nullptr, leftOut, song.title,
                     false);
}

/*
 * Implements two commands: song writes one chord sheet out as a song, and fingering prints a
 * fingering for each chord name given. cmd_song parses its options into EffectiveOptions, checks
 * the output path, reads the sheet's first block (or, for UTF-16 or UTF-32 text, the whole sheet),
 * takes the folder lock and only then hands the text and the open stream to WriteSong or
 * WriteSongFrom. cmd_fingering loads the chord dictionary once and looks up each name in turn,
 * sharing one arena and the trace files.
 */
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "Utilities/folderlock.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Utilities/songfile.h"
#include "Text/text.h"
#include "chords/chords.h"
#include "chords/spelling.h"
#include "chords/fingerpos.h"
#include "chords/trace.h"
#include "cli/commands.h"

namespace {

// Any integer, taken modulo 12; a non-zero multiple of 12 stays non-zero
// (it still transposes, to the same names).
bool parseTransposition(const char* s, int* tr) {
    const char* p = s;
    bool neg = false;
    // The sign is taken once, so "+" or "-" alone is rejected by the next line, and "--5" fails on
    // its second character.
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    if (!*p) return false;
    int mod = 0;
    bool nonzero = false;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        // Only the remainder is kept, so long inputs never overflow: "25" gives 2, then
        // (2*10+5)%12 = 1; "-14" gives 2, negated to -2.
        mod = (mod * 10 + (*p - '0')) % 12;
        nonzero = nonzero || *p != '0';
    }
    if (neg) mod = -mod;
    *tr = !nonzero ? 0 : mod == 0 ? 12 : mod;
    return true;
}

}  // namespace

namespace {

// The key of a heading "{title}{key}{...}": its second group, or empty.
std::string HeaderKey(const std::string& header) {
    // The search for '{' starts at the first '}': "{Song}{Am}{}" finds '}' at 5, '{' at 6, the
    // next '}' at 9, and gives "Am". With no '}' or no second group the result is empty.
    const size_t open = header.find('{', header.find('}'));
    if (open == std::string::npos) return std::string();
    const size_t close = header.find('}', open);
    return close == std::string::npos ? std::string() : header.substr(open + 1, close - open - 1);
}

}  // namespace

// Returns 0 once the song is written, 1 on any read or write failure, or whatever usage gives for
// bad arguments.
int cmd_song(int argc, char** argv) {
    std::vector<std::string> pos;
    // Six empty groups, so without --header the song's key is empty.
    std::string header = "{}{}{}{}{}{}";
    EffectiveOptions opt;
    bool verbose = false;
    std::string toKey;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // An option at the end without its value does not match here, falls to the dash test below
        // and ends in usage.
        if (a == "--header" && i + 1 < argc) {
            header = argv[++i];
        } else if (a == "--transpose" && i + 1 < argc) {
            if (!parseTransposition(argv[++i], &opt.transposition)) return usage();
        } else if (a == "--figures") {
            opt.figures = true;
        } else if (a == "--chord-lines") {
            opt.chordLines = true;
        } else if (a == "--text-lines") {
            opt.textLines = true;
        } else if (a == "--extended-chords") {
            opt.extended = true;
        } else if (a == "--note-names") {
            if (i + 1 >= argc || !ParseNoteNames(argv[++i], &opt.notes)) return usage();
        } else if (a == "--layout") {
            opt.layout = true;
        } else if (a == "--diagrams" && i + 1 < argc) {
            if (!DiagramsFromWord(argv[++i], &opt.diagrams)) return usage();
        } else if (a == "--spelling") {
            if (i + 1 >= argc || !ParseSpelling(argv[++i], &opt.spelling)) return usage();
        } else if (a == "--to-key" && i + 1 < argc) {
            toKey = argv[++i];
            if (!spelling::KeyOf(toKey).known()) return usage();
        } else if (a == "--print-notes") {
            if (i + 1 >= argc || !ParsePrintNotes(argv[++i], &opt.printNotes)) return usage();
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usage();
        } else {
            pos.push_back(a);
        }
    }
    // The first positional is the chord sheet, the second the output.
    if (pos.size() != 2) return usage();
    opt.key = HeaderKey(header);

    if (const std::string refusal = SongOutputRefusal(pos[1], pos[0]); !refusal.empty()) {
        std::fprintf(stderr, "cantorel-cli: %s\n", refusal.c_str());
        return 1;
    }

    // The sheet's first block is read before anything is written, so a
    // sheet that cannot be read changes nothing. Only a regular file is read
    // (a FIFO is never waited on).
    const int fd = open(pos[0].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string why = fd < 0 ? SystemError(errno) : NotARegularFile(fd);
    std::FILE* sheet = nullptr;
    if (fd >= 0 && why.empty()) {
        // O_NONBLOCK only kept open from blocking on a FIFO; it is cleared so the reads below wait
        // for data normally.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        sheet = fdopen(fd, "rb");
        if (!sheet) why = SystemError(errno);
    }
    // Once fdopen succeeds the stream owns the descriptor and fclose releases it; otherwise it is
    // closed here.
    if (!sheet && fd >= 0) close(fd);
    // At most 65536 bytes are read now; the rest stays in the stream.
    std::string first(sheet ? 1 << 16 : 0, '\0');
    if (sheet) first.resize(std::fread(&first[0], 1, first.size(), sheet));
    // errno may be 0 after a stream error, so EIO is reported in its place.
    if (sheet && std::ferror(sheet)) why = SystemError(errno ? errno : EIO);
    if (!why.empty()) {
        std::fprintf(stderr, "cantorel-cli: %s: cannot read the chord sheet: %s\n", pos[0].c_str(),
                     why.c_str());
        if (sheet) std::fclose(sheet);
        return 1;
    }
    // A sheet in UTF-16 or UTF-32 is read whole, as its byte-order mark
    // says, and translated from UTF-8. Without the mark it would be read
    // byte by byte, its NUL bytes as blanks: it is refused.
    const ByteOrderMark bom = FindByteOrderMark(first);
    const bool wide = bom != ByteOrderMark::None && bom != ByteOrderMark::Utf8;
    if (!wide && LooksLikeWideText(first)) {
        std::fprintf(stderr,
                     "cantorel-cli: %s: the chord sheet looks like UTF-16 or UTF-32 text without "
                     "a byte-order mark; nothing was written. Save it as UTF-8 (or with a "
                     "byte-order mark) and try again.\n",
                     pos[0].c_str());
        // Reaching here means why is empty, so sheet is open.
        std::fclose(sheet);
        return 1;
    }
    if (wide) {
        std::vector<char> buf(1 << 16);
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), sheet)) > 0) first.append(buf.data(), n);
        if (std::ferror(sheet)) {
            std::fprintf(stderr, "cantorel-cli: %s: cannot read the chord sheet: %s\n",
                         pos[0].c_str(), SystemError(errno ? errno : EIO).c_str());
            std::fclose(sheet);
            return 1;
        }
        // The whole wide text is decoded and re-encoded so the writer only ever sees UTF-8.
        first = EncodeText(DecodeFileText(first));
    }
    // --to-key: the semitones from the song's key (the header's, else the
    // sheet's first chord) to that key.
    if (!toKey.empty())
        opt.transposition = SemitonesToKey(opt.key, first, SheetNotation(opt.notes, first), toKey);
    // The lock is taken only after the sheet was read and checked, so a sheet that fails never
    // holds the folder.
    FolderLock lock;
    if (!lock.held()) {
        std::fclose(sheet);
        std::fprintf(stderr, "cantorel-cli: %s\n", lock.error().message.c_str());
        return 1;
    }
    std::string warning;
    std::vector<std::string> leftOut;
    FILE* progress = verbose ? stdout : nullptr;
    // A wide sheet is passed whole as converted text; otherwise WriteSongFrom gets the first block
    // and the still-open stream to read on from.
    const Error e = wide ? WriteSong(std::move(first), header, opt, pos[1], &warning, progress,
                                     &leftOut, pos[0])
                         : WriteSongFrom(first, sheet, pos[0], header, opt, pos[1], &warning,
                                         &leftOut, progress);
    std::fclose(sheet);
    // The warning is shown only on success, while left-out notes are shown either way.
    if (!e && !warning.empty()) std::fprintf(stderr, "cantorel-cli: %s\n", warning.c_str());
    for (const std::string& note : leftOut)
        std::fprintf(stderr, "cantorel-cli: %s\n", note.c_str());
    if (e) {
        std::fprintf(stderr, "cantorel-cli: %s\n", e.message.c_str());
        return 1;
    }
    return 0;
}

// Prints one line per chord name on stdout and returns 1 if any name got no fingering, no
// dictionary was loaded, or stdout could not be flushed.
int cmd_fingering(int argc, char** argv) {
    NoteNames notes = NoteNames::Letters;
    Diagrams kind = Diagrams::FirstFit;
    std::vector<const char*> names;
    // After "--" every word, even one starting with dashes, is a chord name.
    bool options = true;  // until "--"
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (!options) {
            names.push_back(argv[i]);
        } else if (a == "--") {
            options = false;
        } else if (a == "--note-names") {
            if (i + 1 >= argc || !ParseNoteNames(argv[++i], &notes)) return usage();
        } else if (a == "--diagrams" && i + 1 < argc) {
            if (!DiagramsFromWord(argv[++i], &kind)) return usage();
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return usage();
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.empty()) return usage();
    // Where the fingerings come from, when not from chords.txt of this folder.
    const std::string note = DictionaryWarning();
    if (!note.empty()) std::fprintf(stderr, "cantorel-cli: %s\n", note.c_str());
    Dictionary dictionary;
    // dict may be null; the name is still looked up and printed, but the command then fails.
    chord* dict = load_chords(dictionary);
    TraceFiles traces;
    FILE* co = traces.open(TraceFile::Fingering);
    FILE* nf = traces.open(TraceFile::Notes);
    Arena arena;
    bool all = true;
    for (const char* name : names) {
        // fingering_of sets missing for each name, so it is reset before every call.
        int missing = HasDiagram;
        std::printf("%s\n",
                    fingering_of(arena, name, dict, co, nf, kind, &missing, ChordNotation(notes)));
        // A chord drawn empty is said, unless no dictionary was read at all
        // (said above); either way the command fails.
        if (!*name) {
            std::fprintf(stderr, "cantorel-cli: an empty chord name gets no fingering\n");
            all = false;
        } else if (missing && dict) {
            std::fprintf(stderr, "cantorel-cli: %s\n",
                         no_diagram_message(name, missing, ChordNotation(notes)).c_str());
            all = false;
        } else if (!dict) {
            all = false;
        }
    }
    // A failed flush turns even a full set of fingerings into exit status 1.
    return std::fflush(stdout) == 0 && all ? 0 : 1;
}

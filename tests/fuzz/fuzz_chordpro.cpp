// The ChordPro round trip: a file imported as songs, saved into a project
// and read back, every song exported as ChordPro and the export imported
// again. Besides crashes and sanitizer reports this catches runs that never
// end or grow without bound (libFuzzer's time and memory limits).
#include <cstdint>
#include <cstdlib>
#include <string>
#include "FuzzDir.h"
#include "Text/text.h"
#include "Utilities/chordpro.h"
#include "Utilities/project.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // As cantorel-cli import makes a book: extended chord names and text lines on.
    const ImportedSongs got = ImportSongText(DecodeFileText(bytes), "fuzz", true);
    if (got.refusal || got.songs.empty()) return 0;

    Songbook book{FreshBookSettings(), got.songs};
    book.settings.textLines = true;
    book.settings.extended = true;
    if (CheckSavable(book)) return 0;
    const std::string saved = ProjectBytes(book);
    Songbook book2;
    if (LoadProjectBytes(saved, book2)) std::abort();
    if (book2.songs.size() != book.songs.size()) std::abort();

    for (const Song& song : book2.songs) {
        const std::string cho = ExportChordPro(song, book2.settings);
        // A sheet line "SONG_END " comes back trimmed and is refused then,
        // with a message: only crashes and runaway runs are faults here.
        ImportSongText(DecodeText(cho), song.title, book2.settings.extended);
    }
    return 0;
}

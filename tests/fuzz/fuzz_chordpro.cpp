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

    BookSettings book = FreshBookSettings();
    book.textLines = true;
    book.extended = true;
    std::vector<Song> songs(got.songs.begin(), got.songs.end());
    if (CheckSavable(BookOf(book, songs))) return 0;
    const std::string saved = ProjectBytes(BookOf(book, songs));
    BookSettings book2;
    std::vector<Song> songs2;
    if (LoadInto(saved, book2, songs2)) std::abort();
    if (songs2.size() != songs.size()) std::abort();

    for (const auto& song : songs2) {
        const std::string cho = ExportChordPro(*song, book2);
        // A sheet line "SONG_END " comes back trimmed and is refused then,
        // with a message: only crashes and runaway runs are faults here.
        ImportSongText(DecodeText(cho), song.title, book2.extended);
    }
    return 0;
}

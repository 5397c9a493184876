// The project reader; and every project that reads and that saving accepts
// reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "FuzzDir.h"
#include "Utilities/project.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SongbookOptions opts;
    SongList songs;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (LoadProjectBytes(bytes, opts, songs) || songs.empty()) return 0;
    if (CheckSavable(opts, songs)) return 0;
    std::string saved = ProjectBytes(opts, songs);
    SongbookOptions opts2;
    SongList songs2;
    if (LoadProjectBytes(saved, opts2, songs2)) std::abort();
    if (ProjectBytes(opts2, songs2) != saved) std::abort();
    return 0;
}

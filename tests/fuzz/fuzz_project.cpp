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
    BookSettings opts;
    std::vector<Song> songs;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (LoadInto(bytes, opts, songs) || songs.empty()) return 0;
    if (CheckSavable(BookOf(opts, songs))) return 0;
    std::string saved = ProjectBytes(BookOf(opts, songs));
    BookSettings opts2;
    std::vector<Song> songs2;
    if (LoadInto(saved, opts2, songs2)) std::abort();
    if (ProjectBytes(BookOf(opts2, songs2)) != saved) std::abort();
    return 0;
}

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
    Songbook book;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (LoadProjectBytes(bytes, book) || book.songs.empty()) return 0;
    if (CheckSavable(book)) return 0;
    std::string saved = ProjectBytes(book);
    Songbook again;
    if (LoadProjectBytes(saved, again)) std::abort();
    if (ProjectBytes(again) != saved) std::abort();
    return 0;
}

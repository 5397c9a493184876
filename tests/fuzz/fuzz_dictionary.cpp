// The dictionary reader and the fingering builder: the input is the file
// "chords.txt"; its last line names the chords to finger.
#include <cstdint>
#include <cstdio>
#include <string>
#include "FuzzDir.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (FILE* f = std::fopen("chords.txt", "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    Dictionary dictionary;
    Arena arena;
    chord* dict = load_chords(dictionary);
    dict = load_chords(dictionary);  // a second load adds nothing
    size_t nl = text.rfind('\n');
    std::string names = nl == std::string::npos ? text : text.substr(nl + 1);
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(' ', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        if (name.find('\0') == std::string::npos) fingering_of(arena, name.c_str(), dict);
        start = end + 1;
    }
    std::remove("co.txt");
    std::remove("notes.txt");
    return 0;
}

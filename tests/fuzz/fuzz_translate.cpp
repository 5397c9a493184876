// The whole translation from bytes: the first bytes choose the options
// (figures, lone lines, extended names, note names, any transposition) and,
// in figure mode, a dictionary.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include "FuzzDir.h"
#include "Utilities/songfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Six header bytes are needed: one of option bits, four of transposition, and one of
    // dictionary length.
    if (size < 6) return 0;
    EffectiveOptions opt;
    opt.figures = data[0] & 1;
    opt.textLines = (data[0] >> 1) & 1;
    opt.chordLines = (data[0] >> 2) & 1;
    opt.extended = (data[0] >> 3) & 1;
    // Bits 4 to 7, taken modulo 3, choose the note names.
    const int notes = (data[0] >> 4) % 3;
    opt.notes = notes == 1   ? NoteNames::Solfege
                : notes == 2 ? NoteNames::German
                             : NoteNames::Letters;
    int32_t tr;
    // memcpy avoids an unaligned read; any int32 value, including the extremes, reaches the
    // transposition.
    std::memcpy(&tr, data + 1, 4);
    opt.transposition = tr;
    size_t dictLen = data[5];
    const char* rest = reinterpret_cast<const char*>(data + 6);
    size_t restLen = size - 6;
    // The dictionary length is clamped to what remains; the sheet is everything after the
    // dictionary.
    if (dictLen > restLen) dictLen = restLen;
    if (opt.figures) {
        if (FILE* f = std::fopen("chords.txt", "wb")) {
            std::fwrite(rest, 1, dictLen, f);
            std::fclose(f);
        }
    }
    std::string sheet(rest + dictLen, restLen - dictLen);
    // The result is ignored: only crashes and runaway runs count.
    WriteSong(sheet, "{t}{k}{}{}{}{}", opt, "song.tex");
    // The trace files are removed after each run so they do not pile up between runs.
    std::remove("intervals.txt");
    std::remove("co.txt");
    std::remove("notes.txt");
    return 0;
}

#pragma once
// How chord diagrams are drawn (a songbook setting): by the first-fret
// search of the chord's notes (first fit), or as the voicings players use, on
// guitar, on ukulele (four strings, G C E A) or for the left hand (the
// guitar diagram mirrored).
#include <string_view>

enum class Diagrams { FirstFit, Play, Ukulele, Left };

// The setting's word in a project file and on the command line.
inline const char* DiagramsWord(Diagrams d) {
    switch (d) {
        case Diagrams::Play:
            return "play";
        case Diagrams::Ukulele:
            return "ukulele";
        case Diagrams::Left:
            return "left";
        case Diagrams::FirstFit:
            break;
    }
    return "first-fit";
}

// The setting a word names, in any case; false for no such word.
inline bool DiagramsFromWord(std::string_view word, Diagrams* d) {
    auto same = [word](std::string_view w) {
        if (w.size() != word.size()) return false;
        for (size_t i = 0; i < w.size(); ++i) {
            const char c = word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] - 'A' + 'a') : word[i];
            if (c != w[i]) return false;
        }
        return true;
    };
    for (Diagrams k : {Diagrams::FirstFit, Diagrams::Play, Diagrams::Ukulele, Diagrams::Left})
        if (same(DiagramsWord(k))) {
            *d = k;
            return true;
        }
    return false;
}

#pragma once
// How chord diagrams are drawn (a songbook setting): by the first-fret
// search of the chord's notes, as ever, or as the voicings players use, on
// guitar, on ukulele (four strings, G C E A) or for the left hand (the
// guitar diagram mirrored).
#include <string_view>

enum class Diagrams { Specified, Play, Ukulele, Left };

// The setting's word in a project file and on the command line.
inline const char* DiagramsWord(Diagrams d) {
    switch (d) {
        case Diagrams::Play:
            return "play";
        case Diagrams::Ukulele:
            return "ukulele";
        case Diagrams::Left:
            return "left";
        case Diagrams::Specified:
            break;
    }
    return "specified";
}

// The setting a word names; false for no such word.
inline bool DiagramsFromWord(std::string_view word, Diagrams* d) {
    for (Diagrams k : {Diagrams::Specified, Diagrams::Play, Diagrams::Ukulele, Diagrams::Left})
        if (word == DiagramsWord(k)) {
            *d = k;
            return true;
        }
    return false;
}

#pragma once
// Test helpers around the translation: scan a text, translate a text.
#include <string>
#include "TempDir.h"
#include "Text/datafiles.h"
#include "chords/scanner.h"
#include "chords/translation.h"

// The tokens of every line that `s` scanned as "c:Am@1 w:sole@4 | ..." with
// one "|"-separated group per line record.
inline std::string LinesToString(const Scanner& s) {
    std::string out;
    for (struct line* l = s.lines; l; l = l->next) {
        if (!out.empty()) out += " | ";
        std::string group;
        for (token* t = l->tokens; t; t = t->next) {
            if (!group.empty()) group += ' ';
            group += std::string(1, t->type) + ":" + std::string(t->name, t->len) + "@" +
                     std::to_string(t->col);
        }
        out += group;
    }
    return out;
}

// The tokens of every scanned line of `text`, read by scan_file from a file
// (with extended chord names or not).
inline std::string ScanToString(const std::string& text, bool extended = false) {
    WriteFile("scan-input.txt", text);
    Arena arena;
    Scanner s(arena);
    s.extended = extended;
    s.input = std::fopen("scan-input.txt", "rb");
    scan_file(s);
    std::fclose(s.input);
    return LinesToString(s);
}

// The song file written for `sheet` with the header "{}{}{}{}{}{}", or
// "<none>" when no file was written; the trace files and the dictionary as
// traduci has them.
inline std::string TranslateText(const std::string& sheet, int ch = 0, int textLines = 0,
                                 int chordLines = 0, int tr = 0, int* result = nullptr,
                                 bool extended = false,
                                 chordname::Notation notation = chordname::Notation::Letters) {
    std::remove("song.tex");
    TranslationOptions opt;
    opt.figures = ch == 1;
    opt.textLines = textLines;
    opt.chordLines = chordLines;
    opt.transposition = tr;
    opt.extended = extended;
    opt.notation = notation;
    std::string dictionary;
    if (ch == 1 && !ReadWholeFile(ChordDictionaryPath(), &dictionary)) opt.dictionary = &dictionary;
    int r = 0;
    {
        TraceFiles traces;
        Translation t(&traces);
        r = t.translate(SheetText(sheet), "song.tex", "{}{}{}{}{}{}", opt) ? 1 : 0;
    }
    if (result) *result = r;
    return FileExists("song.tex") ? ReadFile("song.tex") : "<none>";
}

// The paragraphs between the header line and the end of the song.
inline std::string Body(const std::string& song) {
    const std::string head = "\\begin{song}{}{}{}{}{}{}\n\n";
    const std::string tail = "\n\\end{song}";
    if (song.compare(0, head.size(), head) != 0 || song.size() < head.size() + tail.size())
        return "<bad frame>";
    return song.substr(head.size(), song.size() - head.size() - tail.size());
}

#pragma once
// Test helpers around the translation: scan a text, translate a text.
#include <string>
#include "TempDir.h"
#include "chords/traduttore.h"
#include "chords/trace.h"

// The tokens of every scanned line as "c:Am@1 w:sole@4 | ..." with one
// "|"-separated group per line record.
inline std::string ScanToString(const std::string& text) {
    WriteFile("scan-input.txt", text);
    translation_reset();
    FILE* in = std::fopen("scan-input.txt", "rb");
    yyin = in;
    yyout = nullptr;
    yylex();
    std::fclose(in);
    yyin = nullptr;
    std::string out;
    for (struct line* l = lines; l; l = l->next) {
        if (!out.empty()) out += " | ";
        std::string group;
        for (token* t = l->tokens; t; t = t->next) {
            if (!group.empty()) group += ' ';
            group += std::string(1, t->type) + ":" + std::string(t->name, t->len) + "@" + std::to_string(t->col);
        }
        out += group;
    }
    return out;
}

// The song file written for `sheet` with the header "{}{}{}{}{}{}", or
// "<none>" when no file was written.
inline std::string TranslateText(const std::string& sheet, int ch = 0, int w_opt = 0,
                                 int c_opt = 0, int tr = 0, int* result = nullptr) {
    trace_out = nullptr;
    WriteFile("sheet.txt", sheet);
    std::remove("song.tex");
    int r = traduci("sheet.txt", "song.tex", "{}{}{}{}{}{}", ch, w_opt, c_opt, tr);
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

/*
 * Collects trace output. tprintf formats into a 512-byte stack buffer and, when the text is
 * longer, formats again straight into the string's new tail. TraceFiles opens each trace file
 * once, on its first request, and closes whatever it opened when destroyed.
 */
#include "chords/trace.h"
#include <cstdarg>
#include "Text/text.h"

void tprintf(std::string* out, const char* fmt, ...) {
    if (!out) return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    // The first vsnprintf consumes ap, so the second pass needs its own copy.
    va_copy(again, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(n) < sizeof buf) {
        out->append(buf, static_cast<size_t>(n));
    } else {
        const size_t at = out->size();
        // One byte more for the NUL that vsnprintf writes, then trimmed: a 600-character text
        // grows the string by 601, then by 600.
        out->resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&(*out)[at], static_cast<size_t>(n) + 1, fmt, again);
        out->resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

FILE* replace_scratch(const char* name) {
    // Removed first: truncating a file that holds data makes file systems
    // such as ext4 write it out on close. Only for the fixed scratch and
    // trace names of the working directory.
    std::remove(name);
    return std::fopen(name, "w");
}

TraceFiles::~TraceFiles() {
    for (FILE* f : files_)
        if (f) std::fclose(f);
}

FILE* TraceFiles::open(TraceFile which) {
    const int k = static_cast<int>(which);
    // A failed open is also remembered, so a null stream is returned without retrying.
    if (tried_[k]) return files_[k];
    tried_[k] = true;
    switch (which) {
        case TraceFile::Tokens:
            files_[k] = replace_scratch("out1.txt");
            break;
        case TraceFile::Log:
            files_[k] = replace_scratch("log.txt");
            break;
        case TraceFile::Fingering:
            files_[k] = AppendToOwnFile("co.txt");
            break;
        case TraceFile::Notes:
            files_[k] = AppendToOwnFile("notes.txt");
            break;
        case TraceFile::Intervals:
            files_[k] = AppendToOwnFile("intervals.txt");
            break;
    }
    return files_[k];
}

#include "chords/trace.h"
#include <cstdarg>

FILE* trace_out = stdout;

void tprintf(const char* fmt, ...) {
    if (!trace_out) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(trace_out, fmt, ap);
    va_end(ap);
}

#pragma once
// Progress traces of the translation and chord code. They go to standard
// output unless switched off (the headless tool keeps them for --verbose).
#include <cstdio>

extern FILE* trace_out;

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void tprintf(const char* fmt, ...);

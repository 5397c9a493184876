#pragma once
// Every target works in a temporary folder of its own: the translation writes
// its scratch and trace files into the working directory.
#include <cstdlib>
#include <unistd.h>

inline void EnterFuzzDir() {
    // Memory-backed when there is one: every run writes a few small files.
    char shm[] = "/dev/shm/cantorel-fuzz-XXXXXX";
    char tmp[] = "/tmp/cantorel-fuzz-XXXXXX";
    char* dir = access("/dev/shm", W_OK) == 0 ? shm : tmp;
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
}

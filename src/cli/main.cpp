// cantorel-cli: the songbook generation of Cantorel without a window.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include "cli/commands.h"

namespace {

int run(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "-h" || cmd == "--help") return print_help();
    if (cmd == "--version") return print_version();
    if (cmd == "help") return cmd_help(argc - 2, argv + 2);
    if (asks_for_help(argc - 2, argv + 2)) {
        char* name[] = {argv[1]};
        return cmd_help(1, name);
    }
    if (cmd == "song") return cmd_song(argc - 2, argv + 2);
    if (cmd == "fingering") return cmd_fingering(argc - 2, argv + 2);
    if (cmd == "build") return cmd_build(argc - 2, argv + 2);
    if (cmd == "import") return cmd_import(argc - 2, argv + 2);
    if (cmd == "export") return cmd_export(argc - 2, argv + 2);
    std::fprintf(stderr, "cantorel-cli: unknown command '%s'\n", argv[1]);
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit then fails with EFBIG and is
    // reported like any other write error, instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Whatever the run held is released on the way here (the folder
        // lock included).
        std::fputs("cantorel-cli: out of memory\n", stderr);
        return 1;
    }
}

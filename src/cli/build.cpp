#include "cli/commands.h"
#include <cstdio>

int cmd_build(int, char**) {
    std::fputs("cantorel-cli: build is not available yet\n", stderr);
    return 1;
}

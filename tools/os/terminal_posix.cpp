#include <unistd.h>

#include <cstdio>

#include "tools/os/terminal.h"

namespace mv::host {

bool StderrIsTerminal() {
    return isatty(fileno(stderr)) != 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

}  // namespace mv::host

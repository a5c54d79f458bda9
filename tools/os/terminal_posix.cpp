#include <unistd.h>

#include <cstdio>

#include "tools/os/terminal.h"

namespace mv::host {

bool StderrIsTerminal() {
    return isatty(fileno(stderr)) != 0;
}

}  // namespace mv::host

#include <io.h>

#include <cstdio>

#include "tools/os/terminal.h"

namespace mv::host {

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

}  // namespace mv::host

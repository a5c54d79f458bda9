// What the host's standard streams are connected to.
#pragma once

namespace mv::host {

// Whether stderr is a terminal (and not a file or a pipe).
bool StderrIsTerminal();

}  // namespace mv::host

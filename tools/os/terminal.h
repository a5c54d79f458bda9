// The host's standard streams and command line.
#pragma once

#include <string>
#include <vector>

namespace mv::host {

// Whether stderr is a terminal (and not a file or a pipe).
bool StderrIsTerminal();

// The command line as UTF-8 (on Windows read again from the system's wide
// form, which holds every character of a name).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Lets the console show UTF-8 text (a no-op but on Windows).
void UseUtf8Console();

}  // namespace mv::host

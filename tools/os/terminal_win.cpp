#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "tools/os/terminal.h"
#include "tools/os/wide_text.h"

namespace mv::host {

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    if (wide != nullptr) LocalFree(wide);
    return arguments;
}

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace mv::host

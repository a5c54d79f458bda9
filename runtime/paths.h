// Files beside the plug-in library, and the debug log.
#pragma once

#include <string>

// The library's folder with its trailing separator; "" when unknown.
std::string ModuleDirectory();

// A file name relative to the library's folder as a full path; one leading
// separator of the name is dropped.
std::string ModulePath(const std::string& name);

// Appends one line to the debug log and beeps; a log that cannot be opened
// is skipped silently.
void DebugLog(const std::string& text);

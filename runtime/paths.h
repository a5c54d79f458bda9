// Files beside the plug-in library, and the debug log.
#pragma once

#include <string>

// The folder part of a file path, with its trailing separator ("\" or "/");
// "" when the path has none.
std::string DirectoryOf(const std::string& file);

// A name relative to a folder as a full path: one leading separator of the
// name is dropped, nothing is added or converted.
std::string PathIn(const std::string& directory, const std::string& name);

// The library's folder, and a file name relative to it as a full path.
std::string ModuleDirectory();
std::string ModulePath(const std::string& name);

// Appends one line to the debug log and beeps; a log that cannot be opened
// is skipped silently.
void DebugLog(const std::string& text);
void DebugLogTo(const std::string& logFile, const std::string& text);

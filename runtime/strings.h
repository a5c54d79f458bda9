// The numbered text tables: string literals and built strings, and the file
// names of the script's resources.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "runtime/description.h"

class CRunelStrings : public CRunelDescription {
public:
    static constexpr std::int32_t kFirstLiteral = 10000;

    // Find-or-enter: a key not yet present is entered with "".
    std::string& StringAt(double key) { return strings[ToInt(key)]; }
    std::string& FileNameAt(double slot) { return fileNames[ToInt(slot)]; }

    // The file name of a slot, or null; enters nothing.
    const std::string* FindFileName(std::int32_t slot) const;

    // The script's literals, in script order, at keys 10000, 10001, ...
    void RegisterLiterals(std::initializer_list<const char*> literals);

protected:
    void ClearStrings() { strings.clear(); }

private:
    std::map<std::int32_t, std::string> fileNames;
    std::map<std::int32_t, std::string> strings;
};

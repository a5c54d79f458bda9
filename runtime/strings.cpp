#include "runtime/strings.h"

const std::string* CRunelStrings::FindFileName(std::int32_t slot) const {
    auto entry = fileNames.find(slot);
    return entry == fileNames.end() ? nullptr : &entry->second;
}

void CRunelStrings::RegisterLiterals(std::initializer_list<const char*> literals) {
    std::int32_t key = kFirstLiteral;
    for (const char* literal : literals) {
        strings[key++] = literal;
    }
}

// UTF-8 to and from the UTF-16 of the Windows system calls.
#pragma once

#include <string>

namespace mv::host {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// A system error's whole message ("%1" filled with `subject`), without the
// line end and full stop the system puts after it.
std::string SystemErrorText(unsigned long code, const std::string& subject = "");

}  // namespace mv::host

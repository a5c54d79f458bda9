// Small system services of the runtime: the debug log's place, the beep and
// the millisecond clock.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Where the debug log lives: "\wemb.log.txt" (the current drive's root) on
// Windows; the user's home folder elsewhere.
std::string DebugLogPath();

// A short beep that never blocks the caller for long; silent off Windows.
void Beep(unsigned frequency, unsigned milliseconds);

// Milliseconds of elapsed time since the process started (int32 wraps).
std::int32_t ClockMilliseconds();

}  // namespace platform

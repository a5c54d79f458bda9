#include "platform/os/system.h"

#include <windows.h>

#include <ctime>

namespace platform {

std::string DebugLogPath() {
    return "\\wemb.log.txt";
}

void Beep(unsigned frequency, unsigned milliseconds) {
    ::Beep(frequency, milliseconds);
}

std::int32_t ClockMilliseconds() {
    // The C runtime's clock() counts elapsed milliseconds here.
    return static_cast<std::int32_t>(std::clock());
}

}  // namespace platform

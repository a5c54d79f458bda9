#include "platform/os/system.h"

#include <chrono>
#include <cstdlib>

namespace platform {

std::string DebugLogPath() {
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/wemb.log.txt";
}

void Beep(unsigned, unsigned) {}

std::int32_t ClockMilliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace platform

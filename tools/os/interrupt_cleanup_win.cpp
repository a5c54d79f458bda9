#include <windows.h>

#include "tools/os/interrupt_cleanup.h"
#include "tools/os/interrupt_slots.h"
#include "tools/os/wide_text.h"

namespace mv::host {

namespace {

// Runs on a thread of its own that the system starts for the event; the
// process ends with the code of a Ctrl-C afterwards.
BOOL WINAPI RemoveAndEnd(DWORD) {
    InterruptSlots& slots = TheInterruptSlots();
    for (int i = 0; i < InterruptSlots::kSlots; ++i)
        if (slots.state[i].load(std::memory_order_acquire) == InterruptSlots::kHeld)
            DeleteFileW(Wide(slots.paths[i]).c_str());
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void RemoveFilesOnInterrupt() {
    TheInterruptSlots();
    SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

}  // namespace mv::host

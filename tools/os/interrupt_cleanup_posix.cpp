#include <signal.h>
#include <unistd.h>

#include "tools/os/interrupt_cleanup.h"
#include "tools/os/interrupt_slots.h"

namespace mv::host {

namespace {

void RemoveAndEnd(int signalNumber) {
    InterruptSlots& slots = TheInterruptSlots();
    for (int i = 0; i < InterruptSlots::kSlots; ++i)
        if (slots.state[i].load(std::memory_order_acquire) == InterruptSlots::kHeld)
            unlink(slots.paths[i]);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void RemoveFilesOnInterrupt() {
    TheInterruptSlots();
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, RemoveAndEnd);
}

}  // namespace mv::host

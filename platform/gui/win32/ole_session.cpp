#include "platform/gui/ole_session.h"

#include <windows.h>

#include <ole2.h>

namespace platform {

namespace {
// Successful OleInitialize calls of this thread not yet undone. A thread whose
// COM runs in another mode refuses; those calls must not be undone.
thread_local int oleSessions = 0;
}  // namespace

void BeginOleSession() {
    if (SUCCEEDED(OleInitialize(nullptr))) {
        ++oleSessions;
    }
}

void EndOleSession() {
    if (oleSessions > 0) {
        --oleSessions;
        OleUninitialize();
    }
}

}  // namespace platform

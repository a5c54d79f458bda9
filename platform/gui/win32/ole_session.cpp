#include "platform/gui/win32/ole_session.h"

#include <windows.h>

#include <ole2.h>

namespace platform {

OleSession::OleSession() {
    if (SUCCEEDED(OleInitialize(nullptr))) {
        thread = GetCurrentThreadId();
    }
}

OleSession::~OleSession() {
    if (thread != 0 && thread == GetCurrentThreadId()) {
        OleUninitialize();
    }
}

}  // namespace platform

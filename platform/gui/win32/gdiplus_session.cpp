#include "platform/gui/win32/gdiplus_session.h"

#include <mutex>

#include "platform/os/module.h"
#include "platform/os/mutex.h"

namespace platform::win32 {

namespace {

platform::Mutex sessionMutex;
int sessionUsers = 0;
ULONG_PTR sessionToken = 0;

}  // namespace

GdiplusSession::GdiplusSession() {
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (sessionUsers == 0) {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&sessionToken, &input, nullptr) != Gdiplus::Ok) {
            return;
        }
    }
    ++sessionUsers;
    ok = true;
}

GdiplusSession::~GdiplusSession() {
    if (!ok) {
        return;
    }
    std::lock_guard<std::mutex> lock(sessionMutex);
    if (--sessionUsers == 0) {
        Gdiplus::GdiplusShutdown(sessionToken);
        sessionToken = 0;
    }
}

HMODULE OwnModule() {
    if (auto recorded = static_cast<HMODULE>(platform::ModuleHandle())) {
        return recorded;
    }
    // Linked into an executable: the load hook never ran.
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&OwnModule), &module);
    return module;
}

}  // namespace platform::win32

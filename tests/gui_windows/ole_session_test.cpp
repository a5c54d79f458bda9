// The editor's OLE session on its thread: OLE is up (a single-threaded
// apartment) between begin and end, and a thread whose COM already runs
// multi-threaded is left as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <thread>

#include "platform/gui/ole_session.h"

namespace {

// What COM answers a multi-threaded start on this thread; undone at once.
HRESULT TryMultiThreaded() {
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(result)) {
        CoUninitialize();
    }
    return result;
}

template <typename Body>
void OnANewThread(Body body) {
    std::thread thread(body);
    thread.join();
}

TEST(OleSession, HoldsASingleThreadedApartmentUntilItEnds) {
    OnANewThread([] {
        platform::BeginOleSession();
        platform::BeginOleSession();  // two editors on one thread
        EXPECT_EQ(TryMultiThreaded(), RPC_E_CHANGED_MODE);
        platform::EndOleSession();
        EXPECT_EQ(TryMultiThreaded(), RPC_E_CHANGED_MODE) << "one editor left";
        platform::EndOleSession();
        EXPECT_EQ(TryMultiThreaded(), S_OK) << "COM is down again";
        platform::EndOleSession();  // one too many: nothing to undo
        EXPECT_EQ(TryMultiThreaded(), S_OK);
    });
}

TEST(OleSession, LeavesAMultiThreadedThreadAlone) {
    OnANewThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        platform::BeginOleSession();  // refused by COM
        platform::EndOleSession();
        EXPECT_EQ(TryMultiThreaded(), S_FALSE) << "the thread's own COM is still up";
        CoUninitialize();
    });
}

}  // namespace

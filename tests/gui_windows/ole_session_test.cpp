// The editor's OLE session on its thread: OLE is up (a single-threaded
// apartment) between begin and end, and a thread whose COM already runs
// multi-threaded is left as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <ole2.h>

#include <memory>
#include <thread>

#include "platform/gui/win32/ole_session.h"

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
        auto first = std::make_unique<platform::OleSession>();
        auto second = std::make_unique<platform::OleSession>();  // two editors on one thread
        EXPECT_EQ(TryMultiThreaded(), RPC_E_CHANGED_MODE);
        second.reset();
        EXPECT_EQ(TryMultiThreaded(), RPC_E_CHANGED_MODE) << "one editor left";
        first.reset();
        EXPECT_EQ(TryMultiThreaded(), S_OK) << "COM is down again";
    });
}

TEST(OleSession, LeavesAMultiThreadedThreadAlone) {
    OnANewThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        { platform::OleSession refused; }
        EXPECT_EQ(TryMultiThreaded(), S_FALSE) << "the thread's own COM is still up";
        CoUninitialize();
    });
}

// A session that goes on another thread than the one that began it undoes
// nothing there: that thread's own OLE stays up.
TEST(OleSession, EndedOnAnotherThreadLeavesThatThreadAlone) {
    std::unique_ptr<platform::OleSession> session;
    OnANewThread([&] { session = std::make_unique<platform::OleSession>(); });
    OnANewThread([&] {
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        session.reset();
        EXPECT_EQ(TryMultiThreaded(), RPC_E_CHANGED_MODE) << "this thread's OLE was undone";
        OleUninitialize();
    });
}

}  // namespace

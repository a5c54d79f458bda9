// The built plug-in's editor beside a host's own use of Xlib: the editor's
// window talks to the server on a connection of its own, so the host's
// error handler sees exactly the host's errors however it sets it, and
// what the host does to its window or its display, or the server going
// away, does not end the host.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/gui_linux/x11_host_window.h"
#include "tools/host/test_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using mv::test::HostDisplay;

// The errors that reached each of the host's handlers.
int ownErrors = 0;   // the handler the host set for its requests
int baseErrors = 0;  // the one it had before, which none should reach

int CountOwn(Display*, XErrorEvent*) {
    ++ownErrors;
    return 0;
}
int CountBase(Display*, XErrorEvent*) {
    ++baseErrors;
    return 0;
}

// One error of the host's own: a request on a window that does not exist.
void ProvokeError(Display* display) {
    XUnmapWindow(display, mv::host::WindowId(mv::test::BogusWindow()));
    XSync(display, False);
}

class EditorBesideHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(HostDisplay(), nullptr) << "no X display";
        mv::host::PluginBinary& plugin = mv::test::ThePlugin();
        ASSERT_TRUE(plugin.loaded()) << plugin.path() << ": " << plugin.error();
        ASSERT_NE(host.instantiate(plugin), nullptr);
        host.startLikeARealHost(44100.0f, 512);
        ownErrors = 0;
        baseErrors = 0;
    }

    // Opens the editor in a window of the host's own on display.
    void openIn(Display* display, Window& parent) {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), mv::test::kHostLeft,
                                     mv::test::kHostTop, 400, 400, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, mv::host::WindowHandle(parent)), 1);
    }

    mv::host::TestHost host;
};

// A host that sets its handler around each request, as toolkits' error
// traps do, thousands of times a second, and one that sets it once: every
// error of the host's reaches the handler it set, none goes elsewhere, and
// no one else's handler is ever found in place, while the editor paints
// from its own thread.
TEST_F(EditorBesideHost, EveryErrorOfTheHostReachesTheHandlerItSet) {
    for (bool swapsEachTime : {true, false}) {
        SCOPED_TRACE(swapsEachTime ? "a handler set around each request" : "one handler");
        Display* display = HostDisplay();
        mv::host::HostWindow window(mv::test::kHostLeft, mv::test::kHostTop, 400, 400);
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
        ASSERT_EQ(window.children().size(), 1u);
        mv::test::PaintWatch watch(window.children()[0]);
        watch.mark();

        ownErrors = baseErrors = 0;
        XErrorHandler before = XSetErrorHandler(swapsEachTime ? CountBase : CountOwn);
        int provoked = 0, foreignHandlers = 0;
        const auto end = Clock::now() + std::chrono::milliseconds(1500);
        auto nextIdle = Clock::now();
        while (Clock::now() < end) {
            if (swapsEachTime) {
                foreignHandlers += XSetErrorHandler(CountOwn) != CountBase;
                ProvokeError(display);
                foreignHandlers += XSetErrorHandler(CountBase) != CountOwn;
            } else {
                ProvokeError(display);
            }
            ++provoked;
            if (Clock::now() >= nextIdle) {
                host.dispatch(effEditIdle);  // the host's idle, every 10 ms
                nextIdle += std::chrono::milliseconds(10);
            }
        }
        foreignHandlers += XSetErrorHandler(before) != (swapsEachTime ? CountBase : CountOwn);

        RecordProperty(swapsEachTime ? "swapped_errors" : "errors", provoked);
        EXPECT_GT(provoked, 1000);
        EXPECT_EQ(ownErrors, provoked);
        EXPECT_EQ(baseErrors, 0);
        EXPECT_EQ(foreignHandlers, 0);
        EXPECT_TRUE(watch.paintedSinceMark()) << "the editor painted meanwhile";
        host.dispatch(effEditClose);
    }
}

// The host destroys the editor's parent, or closes the display the parent
// was made on, with the editor open and painting from its own thread; the
// editor stops drawing without a word, and closes as usual later. The host
// keeps Xlib's default handler, which ends the process at any error.
TEST_F(EditorBesideHost, LosingItsParentOrTheHostsDisplayEndsNothingOfTheHosts) {
    for (bool closesTheDisplay : {false, true}) {
        SCOPED_TRACE(closesTheDisplay ? "the host's display closed" : "the parent destroyed");
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        Window parent = 0;
        openIn(display, parent);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (closesTheDisplay) {
            XCloseDisplay(display);  // the server destroys the host's windows
        } else {
            XDestroyWindow(display, parent);
            XSync(display, False);
        }
        for (int turn = 0; turn < 20; ++turn) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            host.dispatch(effEditIdle);
        }
        host.dispatch(effEditClose);
        if (!closesTheDisplay) {
            XCloseDisplay(display);
        }
        // Opens again in a window that is there.
        mv::host::HostWindow window(mv::test::kHostLeft, mv::test::kHostTop, 400, 400);
        EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
        host.dispatch(effEditClose);
    }
}

// An X server of the test's own, which picks a free display itself, for a
// test that kills it.
class PrivateServer {
public:
    PrivateServer() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char digit = 0;
        std::string number;
        while (pid > 0 && read(ready[0], &digit, 1) == 1 && digit != '\n') number += digit;
        close(ready[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~PrivateServer() { kill(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string name;  // empty when it did not start

private:
    pid_t pid = -1;
};

// The X server goes away with the editor open on it; the host had let go of
// the server before (its window kept there), so the editor's connection is
// the only one lost.
TEST_F(EditorBesideHost, TheServerGoneEndsNothingOfTheHosts) {
    PrivateServer server;
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    Display* display = XOpenDisplay(server.name.c_str());
    ASSERT_NE(display, nullptr);
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 400, 0, 0, 0);
    XMapWindow(display, parent);
    XSetCloseDownMode(display, RetainPermanent);
    XCloseDisplay(display);

    // The plug-in connects to the display the host's window is on.
    const std::string hostDisplay = std::getenv("DISPLAY");
    setenv("DISPLAY", server.name.c_str(), 1);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, mv::host::WindowHandle(parent)), 1);
    setenv("DISPLAY", hostDisplay.c_str(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.kill();
    for (int turn = 0; turn < 20; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        host.dispatch(effEditIdle);
    }
    host.dispatch(effEditClose);

    mv::host::HostWindow window(mv::test::kHostLeft, mv::test::kHostTop, 400, 400);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    host.dispatch(effEditClose);
}

}  // namespace

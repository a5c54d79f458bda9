// The Linux editor's pacing thread as hosts meet it at the ends of a
// process: an exit handler that closes the editor after the module's own
// statics are gone, and forks (scanners, crash reporters) while the thread
// paces an editor. Each scenario runs in a child process of its own, with a
// time limit: a hang is a failure, not a stuck test.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/os/host_window.h"

// Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#if defined(__SANITIZE_THREAD__)
// A child of a process with threads may start threads of its own here (the
// editor children do), and no child waits at exit for threads to finish.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
    return "die_after_fork=0:atexit_sleep_ms=0";
}
#endif

namespace {

using Clock = std::chrono::steady_clock;

// What a child reports through its exit status.
enum ChildResult : int {
    kDone = 0,
    kNoEditor = 2,
    kHostFileWritten = 3,
    kNotPaced = 4,
};

struct ChildEnd {
    bool finished = false;
    int status = 0;  // as waitpid gives it
};

// Runs body in a forked child that ends through exit() with what it
// returns, so that exit handlers and static destructors run; kills it when
// it has not ended within the limit.
ChildEnd RunInChild(const std::function<int()>& body, std::chrono::seconds limit) {
    const pid_t child = fork();
    if (child == 0) {
        std::exit(body());
    }
    ChildEnd end;
    if (child < 0) {
        return end;
    }
    const Clock::time_point deadline = Clock::now() + limit;
    while (!end.finished && Clock::now() < deadline) {
        end.finished = waitpid(child, &end.status, WNOHANG) == child;
        if (!end.finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (!end.finished) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return end;
}

std::string Describe(const ChildEnd& end) {
    if (!end.finished) return "did not end in time";
    if (WIFSIGNALED(end.status)) return "killed by signal " + std::to_string(WTERMSIG(end.status));
    return "exit status " + std::to_string(WEXITSTATUS(end.status));
}

bool EndedWell(const ChildEnd& end) {
    return end.finished && WIFEXITED(end.status) && WEXITSTATUS(end.status) == kDone;
}

// A host window on a connection of the child's own: a forked child must not
// talk on the parent's. Filled white, so that the editor's first paint shows.
class OwnHostWindow {
public:
    OwnHostWindow() : display(XOpenDisplay(nullptr)) {
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 500, 0, 400, 400, 0, 0,
                                     WhitePixel(display, DefaultScreen(display)));
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent event;
        do {
            XWindowEvent(display, window, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
        XClearWindow(display, window);
        XSync(display, False);
    }
    ~OwnHostWindow() {
        if (display) XCloseDisplay(display);
    }
    OwnHostWindow(const OwnHostWindow&) = delete;
    OwnHostWindow& operator=(const OwnHostWindow&) = delete;

    void* handle() const { return reinterpret_cast<void*>(window); }

    // Whether the editor has painted over the white within the time, with
    // the host never idling it.
    bool paintedWithin(std::chrono::milliseconds limit) const {
        const Clock::time_point deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            XImage* image = XGetImage(display, window, 390, 200, 1, 1, AllPlanes, ZPixmap);
            const bool painted = image && (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0xFFFFFF;
            if (image) XDestroyImage(image);
            if (painted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    Display* const display;
    ::Window window = 0;
};

// Opens the editor of a new instance in a window of the child's own and
// closes it once the child's pacing thread has painted it.
int OpenAnEditorOfItsOwn(mv::host::PluginBinary& binary) {
    OwnHostWindow window;
    mv::host::TestHost host;
    if (!window.display || !host.instantiate(binary)) return kNoEditor;
    host.startLikeARealHost(44100.0f, 512);
    if (host.dispatch(effEditOpen, 0, 0, window.handle()) != 1) return kNoEditor;
    const bool painted = window.paintedWithin(std::chrono::seconds(5));
    host.dispatch(effEditClose);
    host.close();
    return painted ? kDone : kNotPaced;
}

int MakeAnInstance(mv::host::PluginBinary& binary) {
    mv::host::TestHost host;
    if (!host.instantiate(binary)) return kNoEditor;
    host.startLikeARealHost(44100.0f, 512);
    mv::host::ChannelBuffers<float> in(2, 512), out(2, 512);
    host.processFloat(in.data(), out.data(), 512);
    host.close();
    return kDone;
}

// The host of the exit handler and its window: made before the plug-in was
// loaded, never destroyed, as a host's global state.
mv::host::TestHost* exitHost = nullptr;
OwnHostWindow* exitWindow = nullptr;

// Opens a file of the host's own, which takes the lowest free descriptor
// (that of anything the module closed at exit), then closes the editor:
// the file must stay as it was.
void CloseTheEditorAtExit() {
    const int file = memfd_create("host-session", 0);
    exitHost->dispatch(effEditClose);
    exitHost->close();
    struct stat status {};
    if (file < 0 || fstat(file, &status) != 0 || status.st_size != 0) {
        _exit(kHostFileWritten);
    }
}

TEST(PacingThread, AnExitHandlerClosesTheEditorAfterTheModulesStatics) {
    const ChildEnd end = RunInChild(
        [] {
            std::atexit(&CloseTheEditorAtExit);  // before the module's statics exist
            exitHost = new mv::host::TestHost;
            static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
            exitWindow = new OwnHostWindow;
            if (!exitWindow->display || !exitHost->instantiate(binary)) return kNoEditor;
            exitHost->startLikeARealHost(44100.0f, 512);
            if (exitHost->dispatch(effEditOpen, 0, 0, exitWindow->handle()) != 1) {
                return kNoEditor;
            }
            // Exits while the editor is paced, its frames coming.
            return exitWindow->paintedWithin(std::chrono::seconds(5)) ? kDone : kNotPaced;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(EndedWell(end)) << Describe(end);
}

TEST(PacingThread, TwoHundredForksWhileItPacesNeverHang) {
    mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    ASSERT_TRUE(binary.loaded()) << binary.error();
    mv::host::HostWindow window(0, 0, 400, 400);
    ASSERT_TRUE(window.ok()) << "no X display";
    mv::host::TestHost host;
    ASSERT_NE(host.instantiate(binary), nullptr);
    host.startLikeARealHost(44100.0f, 512);
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);

    struct Child {
        const char* does;
        std::function<int()> body;
    };
    const Child children[] = {
        {"exits", [] { return kDone; }},
        {"makes an instance", [&] { return MakeAnInstance(binary); }},
        {"opens an editor", [&] { return OpenAnEditorOfItsOwn(binary); }},
    };
    // Forks at any moment of the parent's frames.
    std::mt19937 random(18);
    std::uniform_int_distribution<int> pauseMs(0, 40);
    int hung = 0;
    for (int index = 0; index < 200 && hung < 3; ++index) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
        host.dispatch(effEditIdle);
        const Child& child = children[index % 3];
        const ChildEnd end = RunInChild(child.body, std::chrono::seconds(20));
        hung += end.finished ? 0 : 1;
        EXPECT_TRUE(EndedWell(end))
            << "child " << index << ", which " << child.does << ": " << Describe(end);
    }
    host.dispatch(effEditClose);
}

}  // namespace

#include "platform/gui/x11/pacing_thread.h"

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Never destroyed, so that it holds no thread to join and never closes its
// eventfd (see pacing_thread.h).
class PacingThread {
public:
    PacingThread() {
        pthread_atfork(&PrepareFork, &ResumeAfterFork, &RestartInChild);
        std::atexit(&EndTurnsForExit);
    }

    PacingThread(const PacingThread&) = delete;
    PacingThread& operator=(const PacingThread&) = delete;

    bool add(PacedWindow& window) {
        {
            std::lock_guard<std::mutex> held(lock);
            if (!started && !start()) {
                return false;
            }
            windows.push_back(Paced{&window, Clock::now(), true});
        }
        wake();
        return true;
    }

    void remove(PacedWindow& window) {
        std::unique_lock<std::mutex> held(lock);
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [&](const Paced& paced) { return paced.window == &window; }),
                      windows.end());
        wake();  // its connection is no longer waited on
        turnEnded.wait(held, [&] { return inTurn != &window; });
        const bool last = windows.empty();
        held.unlock();
        if (last) {
            // What the thread's paints freed stays in its own malloc arena;
            // handed back when the last editor closes, so that editors
            // opened and closed again and again keep no more each time.
            malloc_trim(0);
        }
    }

private:
    struct Paced {
        PacedWindow* window;
        Clock::time_point due;
        bool watchEvents;  // false after a turn that could not run
    };

    static void PrepareFork();
    static void ResumeAfterFork();
    static void RestartInChild();
    static void EndTurnsForExit();

    // Under the lock.
    bool start() {
        if (wakeUp < 0) {
            wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        }
        if (wakeUp < 0) {
            return false;
        }
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        started = true;
        return true;
    }

    // The fork waits for a turn in progress and holds the lock, so that no
    // turn runs while it copies the process: every lock a turn takes (the
    // X connection's, the drawing libraries') is free in the child.
    void holdTurnsForFork() {
        std::unique_lock<std::mutex> held(lock);
        turnEnded.wait(held, [&] { return inTurn == nullptr; });
        held.release();
    }

    void resumeTurns() { lock.unlock(); }

    // In the child, whose only thread is the one that forked. The parent's
    // windows are not the child's to paint, nor its eventfd to wake.
    void restartInChild() {
        new (&turnEnded) std::condition_variable;  // may count the parent's waiters
        windows.clear();
        started = false;
        if (wakeUp >= 0) {
            ::close(wakeUp);
            wakeUp = -1;
        }
        lock.unlock();
    }

    void endTurns() {
        std::unique_lock<std::mutex> held(lock);
        exiting = true;
        turnEnded.wait(held, [&] { return inTurn == nullptr; });
    }

    void wake() {
        if (wakeUp >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(wakeUp, &one, sizeof one);
        }
    }

    void run() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            runDueTurns(held);
            waitForWork(held);
        }
    }

    std::vector<Paced>::iterator find(PacedWindow* window) {
        return std::find_if(windows.begin(), windows.end(),
                            [window](const Paced& paced) { return paced.window == window; });
    }

    // Runs the turns that are due, the longest due first, without the lock:
    // a turn may take a while, and others come and go meanwhile.
    void runDueTurns(std::unique_lock<std::mutex>& held) {
        for (;;) {
            auto next =
                std::min_element(windows.begin(), windows.end(),
                                 [](const Paced& a, const Paced& b) { return a.due < b.due; });
            if (exiting || next == windows.end() || next->due > Clock::now()) {
                return;
            }
            PacedWindow* window = next->window;
            inTurn = window;
            held.unlock();
            const TimerTurn turn = window->turn();
            held.lock();
            inTurn = nullptr;
            turnEnded.notify_all();
            auto paced = find(window);
            if (paced != windows.end()) {
                paced->due = Clock::now() + std::chrono::milliseconds(turn.nextInMs);
                paced->watchEvents = turn.ran;
            }
        }
    }

    // Sleeps until a watched connection has events, the next turn is due or
    // the thread is woken; a connection with events makes its window due.
    // Once the process exits it sleeps for good.
    void waitForWork(std::unique_lock<std::mutex>& held) {
        waits.assign(1, pollfd{wakeUp, POLLIN, 0});
        watched.clear();
        const int timeoutMs = exiting ? -1 : watchWindows();
        held.unlock();
        poll(waits.data(), waits.size(), timeoutMs);
        if (waits[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t read = ::read(wakeUp, &count, sizeof count);
        }
        held.lock();
        for (std::size_t i = 0; i < watched.size(); ++i) {
            auto paced = find(watched[i]);
            if (waits[i + 1].revents != 0 && paced != windows.end()) {
                paced->due = Clock::now();
            }
        }
    }

    // Adds the connections to wait on; returns how long until the next turn
    // is due, -1 (parked) with no window.
    int watchWindows() {
        int timeoutMs = -1;
        const Clock::time_point now = Clock::now();
        for (const Paced& paced : windows) {
            auto until = std::chrono::ceil<std::chrono::milliseconds>(paced.due - now).count();
            int dueInMs = static_cast<int>(std::max<decltype(until)>(until, 0));
            timeoutMs = timeoutMs < 0 ? dueInMs : std::min(timeoutMs, dueInMs);
            if (paced.watchEvents) {
                waits.push_back(pollfd{paced.window->connection(), POLLIN, 0});
                watched.push_back(paced.window);
            }
        }
        return timeoutMs;
    }

    std::mutex lock;
    std::condition_variable turnEnded;
    int wakeUp = -1;                    // an eventfd that cuts the thread's sleep short
    bool started = false;               // under the lock
    bool exiting = false;               // under the lock
    std::vector<Paced> windows;         // under the lock
    PacedWindow* inTurn = nullptr;      // under the lock
    std::vector<pollfd> waits;          // the thread's own, kept between sleeps
    std::vector<PacedWindow*> watched;  // the windows of waits[1...]
};

PacingThread& ThePacingThread() {
    static PacingThread* const pacing = new PacingThread;
    return *pacing;
}

void PacingThread::PrepareFork() {
    ThePacingThread().holdTurnsForFork();
}

void PacingThread::ResumeAfterFork() {
    ThePacingThread().resumeTurns();
}

void PacingThread::RestartInChild() {
    ThePacingThread().restartInChild();
}

void PacingThread::EndTurnsForExit() {
    ThePacingThread().endTurns();
}

}  // namespace

bool StartPacing(PacedWindow& window) {
    return ThePacingThread().add(window);
}

void StopPacing(PacedWindow& window) {
    ThePacingThread().remove(window);
}

}  // namespace platform

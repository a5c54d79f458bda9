// The standard mutexes, with their system object released when they go.
// The C++ runtime leaves a statically initialised mutex's destruction to
// the system; Windows' threads library makes that object on first use and
// frees it only when asked, so a plain std::mutex loses a little memory
// (and, once contended, an event handle) each time one goes or the library
// unloads.
#pragma once

#include <pthread.h>

#include <mutex>

namespace platform {

template <typename StandardMutex>
class Released : public StandardMutex {
public:
    Released() = default;
    ~Released() { pthread_mutex_destroy(this->native_handle()); }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
};

using Mutex = Released<std::mutex>;
using RecursiveMutex = Released<std::recursive_mutex>;

}  // namespace platform

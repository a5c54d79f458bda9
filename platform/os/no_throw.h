// Runs an operation where a C caller (a host, the window system) calls in:
// nothing the C++ library throws (allocation failure above all) may cross
// back, so an exception becomes the call's neutral answer.
#pragma once

template <typename Result, typename Operation>
Result NoThrow(Result neutral, Operation&& operation) noexcept {
    try {
        return operation();
    } catch (...) {
        return neutral;
    }
}

template <typename Operation>
void NoThrow(Operation&& operation) noexcept {
    try {
        operation();
    } catch (...) {
    }
}

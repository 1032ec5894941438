// Waiting with the millisecond time-outs of the kernel API, on the monotonic clock
// so that a change of the wall clock neither shortens nor stretches a wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/kernel/kernel.h"

namespace qarn::kernel {

// True when the predicate held before the time-out (INFINITE waits without one).
template <class Predicate>
bool WaitMilliseconds(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
                      DWORD milliseconds, Predicate ready) {
    if (milliseconds == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return cv.wait_until(lock, deadline, ready);
}

}  // namespace qarn::kernel

// The module's time base.
#pragma once

#include <cstdint>
#include <ctime>

namespace qarn::emu {

inline std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace qarn::emu

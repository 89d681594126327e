// monotonic.h: CLOCK_MONOTONIC in nanoseconds, the clock the start-up tools of bench/ time
// the program with (its own timeline, VCL_STARTUP_T0, reads the same one).
#pragma once

#include <time.h>

#include <cstdint>

namespace bench {

inline int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

}  // namespace bench

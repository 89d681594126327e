// startup_timeline.cpp: the start-up timeline (startup_timeline.h).
// Needs: POSIX clock_gettime and write.
#include "startup_timeline.h"

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vcl {
namespace {

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

struct Timeline {
    bool on = false;
    int64_t origin = -1;  // ns; -1 until the first step when no launcher gave one

    Timeline() {
        const char* flag = std::getenv("VCL_STARTUP_TIMELINE");
        on = flag && std::strcmp(flag, "1") == 0;
        if (!on) return;
        if (const char* t0 = std::getenv("VCL_STARTUP_T0")) {
            char* end = nullptr;
            const long long v = std::strtoll(t0, &end, 10);
            if (end != t0 && *end == '\0' && v > 0) origin = v;
        }
    }
};

Timeline& timeline() {
    static Timeline t;
    return t;
}

}  // namespace

void startupStep(const char* step) {
    Timeline& t = timeline();
    if (!t.on) return;
    const int64_t now = nowNs();
    if (t.origin < 0) t.origin = now;
    char line[256];
    const int n = std::snprintf(line, sizeof line, "vcl startup: %9.3f ms %s\n",
                                static_cast<double>(now - t.origin) / 1e6, step);
    if (n > 0)
        (void)!write(2, line,
                     static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
}

void startupStepOnce(bool& taken, const char* step) {
    if (taken) return;
    taken = true;
    startupStep(step);
}

namespace {

// Runs before the other static initialisers of the program (priority 101 is the earliest a
// program may use); the libraries' own initialisers have run by then.
__attribute__((constructor(101))) void librariesLoaded() {
    startupStep("libraries loaded and relocated");
}

}  // namespace

}  // namespace vcl

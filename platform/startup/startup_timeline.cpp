// startup_timeline.cpp: the start-up timeline (startup_timeline.h).
// Needs: POSIX clock_gettime and write.
// How: the settings (on or off, the origin) are read from the environment by the first step,
// in a function-local static, so C++ makes that read once whichever thread comes first; only
// the origin of a timeline without VCL_STARTUP_T0 is set later, by the first step to pass, and
// is an atomic for that. A step formats its whole line into a buffer of its own and writes it
// with one write(2), so lines of steps taken at once on several threads are never mixed.
#include "platform/startup/startup_timeline.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace startup {
namespace {

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

struct Timeline {
    bool on = false;
    std::atomic<int64_t> origin{-1};  // ns; -1 until the first step when no launcher gave one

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

void step(std::initializer_list<std::string_view> name) {
    Timeline& t = timeline();
    if (!t.on) return;
    const int64_t now = nowNs();
    int64_t origin = -1;  // the first step to come sets it, when it is not set yet
    if (t.origin.compare_exchange_strong(origin, now)) origin = now;
    char line[256];
    const int n = std::snprintf(line, sizeof line, "vcl startup: %9.3f ms ",
                                static_cast<double>(now - origin) / 1e6);
    if (n < 0) return;
    size_t used = std::min(static_cast<size_t>(n), sizeof line - 2);
    for (std::string_view part : name) {
        const size_t room = sizeof line - 1 - used;  // one byte kept for the newline
        const size_t take = part.size() < room ? part.size() : room;
        std::memcpy(line + used, part.data(), take);
        used += take;
    }
    line[used++] = '\n';
    (void)!write(2, line, used);
}

namespace {

// Runs before the other static initialisers of the program (priority 101 is the earliest a
// program may use); the libraries' own initialisers have run by then.
__attribute__((constructor(101))) void librariesLoaded() { step("libraries loaded and relocated"); }

}  // namespace

}  // namespace startup

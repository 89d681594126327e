// termination.cpp: SIGTERM and SIGINT end the program at once, with exit code 0, at any point
// of its life, and a message box's process with it.
// Needs: POSIX signals (sigaction), pthread_atfork, Linux's PR_SET_PDEATHSIG (prctl).
// How: one handler for both signals, installed once (before SDL's video starts; SDL is told to
// install none of its own, SDL_HINT_NO_SIGNAL_HANDLERS, so this one stays), calls _exit(0):
// async-signal-safe, and right wherever the program is (starting, loading the picture,
// waiting for events, in a box's loop), since it writes no files and holds nothing that must
// be flushed; the X server or the compositor frees what the connection held (SDL's shared
// memory is marked for removal as soon as the server has it). SDL's X11 message box runs in a
// process it forks; while an EndChildrenWithProgram lives, a fork handler makes the kernel
// kill such a child (SIGKILL) as soon as this process ends, so the box goes with it, however
// the program ends.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cassert>

#include "platform/vcl/sdl2/sdl2_backend.h"

namespace vcl::sdl2 {
namespace {

// Reads and writes nothing: _exit is async-signal-safe, and the process ends on the spot.
extern "C" void onTerminatingSignal(int) { _exit(0); }

// Whether a process forked now is to end with this one, and this one's pid for the child to
// compare with its parent. Written by the thread that shows the box (the program's), before
// and after it; read by inForkedChild, which runs in the child of a fork made by any thread
// (SDL's box forks on the thread that shows it): lock-free atomics, which a child may read
// after a fork in a process of several threads (the device's) as a signal handler may.
std::atomic<bool> childrenEndWithUs{false};
std::atomic<pid_t> parent{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "read in a forked child, where only async-signal-safe work may be done");

extern "C" void inForkedChild() {
    if (!childrenEndWithUs.load()) return;
    childrenEndWithUs.store(false);  // its own children are its own affair
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent.load()) _exit(0);  // the program ended before the request was in place
}

}  // namespace

void installTerminationHandler() {
    // A function-local static: installed once, whichever thread calls first (the program's
    // first constructor does, vcl_main.cpp, before any other thread exists).
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onTerminatingSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        pthread_atfork(nullptr, nullptr, inForkedChild);
        return true;
    }();
    (void)installed;
}

EndChildrenWithProgram::EndChildrenWithProgram() {
    assert(!childrenEndWithUs.load() &&
           "one EndChildrenWithProgram at a time: the first to end would let the other's "
           "children outlive the program");
    parent.store(getpid());
    childrenEndWithUs.store(true);
}

EndChildrenWithProgram::~EndChildrenWithProgram() { childrenEndWithUs.store(false); }

}  // namespace vcl::sdl2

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

#include "sdl2_backend.h"

namespace vcl::sdl2 {
namespace {

extern "C" void onTerminatingSignal(int) { _exit(0); }

// Read in the child of a fork, written by the program's one thread before and after the box.
volatile sig_atomic_t childrenEndWithUs = 0;
volatile pid_t parent = 0;

extern "C" void inForkedChild() {
    if (!childrenEndWithUs) return;
    childrenEndWithUs = 0;  // its own children are its own affair
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);  // the program ended before the request was in place
}

}  // namespace

void installTerminationHandler() {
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
    parent = getpid();
    childrenEndWithUs = 1;
}

EndChildrenWithProgram::~EndChildrenWithProgram() { childrenEndWithUs = 0; }

}  // namespace vcl::sdl2

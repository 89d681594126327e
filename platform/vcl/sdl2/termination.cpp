// termination.cpp: SIGTERM and SIGINT end the program promptly, with exit code 0, at any point
// of its life. Needs: POSIX signals (sigaction).
//   [X] one handler for both signals, installed once (before SDL's video starts; SDL is told
//       to install none of its own, SDL_HINT_NO_SIGNAL_HANDLERS, so this one stays)
//   [X] async-signal-safe: the handler only sets flags and, while a message box is up, calls
//       _exit(0) (no atexit handlers, no locks: SDL's box loop never reads events, and exit()
//       from a handler could deadlock in SDL or the C library)
//   [X] otherwise the request is a flag the backend reads: pollEvent and waitEvent (which
//       waits at most kTerminationCheck at a time) deliver it once as Event::Quit, so the
//       message loop ends as for a close, whatever it was waiting for
#include <signal.h>
#include <unistd.h>

#include "sdl2_backend.h"

namespace vcl::sdl2 {
namespace {

volatile sig_atomic_t requested = 0;
volatile sig_atomic_t exitAtOnce = 0;

extern "C" void onTerminatingSignal(int) {
    requested = 1;
    if (exitAtOnce) _exit(0);
}

}  // namespace

void installTerminationHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onTerminatingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return true;
    }();
    (void)installed;
}

bool terminationRequested() { return requested != 0; }

namespace {
bool delivered = false;  // read and written by the one thread of the loop, never by the handler
}  // namespace

bool takeTerminationRequest() {
    if (!requested || delivered) return false;
    delivered = true;
    return true;
}

ExitOnTermination::ExitOnTermination() {
    exitAtOnce = 1;
    if (requested) _exit(0);  // it came just before
}

ExitOnTermination::~ExitOnTermination() { exitAtOnce = 0; }

void forgetTerminationForTests() {
    requested = 0;
    delivered = false;
}

}  // namespace vcl::sdl2

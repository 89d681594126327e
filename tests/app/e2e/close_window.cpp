// close_window.cpp: asks a top-level window, found by its title, to close, as a window manager
// does (WM_PROTOCOLS / WM_DELETE_WINDOW), for scripts that run the program on a display
// without one.
// Needs: x11_session.h, Xlib.
//
// Usage: x11_close_window DISPLAY TITLE [TIMEOUT_MS]
// Waits up to TIMEOUT_MS (default 5000) for a mapped top-level window titled TITLE; exits with
// 0 once the request is sent, 1 when no such window appeared, 2 on bad arguments or when the
// display cannot be opened.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/app/support/x11_session.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: x11_close_window DISPLAY TITLE [TIMEOUT_MS]\n");
        return 2;
    }
    const int timeoutMs = argc == 4 ? std::atoi(argv[3]) : 5000;
    e2e::X11Client client(argv[1]);
    if (!client.connected()) {
        std::fprintf(stderr, "x11_close_window: cannot open display %s\n", argv[1]);
        return 2;
    }
    const auto window = client.waitForWindow(argv[2], timeoutMs > 0 ? timeoutMs : 5000);
    if (!window) {
        std::fprintf(stderr, "x11_close_window: no window titled \"%s\" on %s\n", argv[2], argv[1]);
        return 1;
    }
    client.requestClose(*window);
    return 0;
}

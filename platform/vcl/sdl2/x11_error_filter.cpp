// x11_error_filter.cpp: a filter in front of Xlib's error handler, for the one error that SDL
// provokes by itself when a window closes.
// Needs: Xlib (the same libX11 that SDL's X11 driver loads).
//
// SDL_WaitEvent wakes itself up with a client message that it sends to one of its windows over a
// second X connection. When a close request arrives while SDL waits, that message is sent, and
// the window is destroyed right after over the main connection; the server may handle the
// destruction first, and the message then fails with BadWindow. Xlib reports the error when
// SDL closes that connection at shutdown, and its default handler prints "X Error of failed
// request" and ends the process with 1. A message to a window that is gone has nobody to reach,
// so that error (BadWindow from SendEvent) is dropped; every other error goes to the handler
// that was there before, as if the filter were not.
#include "platform/vcl/sdl2/sdl2_backend.h"

#include <X11/Xlib.h>

namespace vcl::sdl2 {
namespace {

// X_SendEvent of <X11/Xproto.h>, the request's major opcode in the core protocol; that header
// cannot be included next to windows.h (both define BOOL).
constexpr int kSendEvent = 25;

// Written once, by installXErrorFilter's one-time initialisation, which runs before SDL's X11
// driver connects, so before any X error can come; read only after that, by the filter, on
// whichever thread Xlib reports an error on. Xlib's handler is the process's, so this is too:
// one filter, not one per connection.
XErrorHandler previousHandler = nullptr;

int filter(Display* display, XErrorEvent* error) {
    if (error && xErrorIgnored(error->error_code, error->request_code)) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

bool xErrorIgnored(int errorCode, int requestCode) {
    return errorCode == BadWindow && requestCode == kSendEvent;
}

void installXErrorFilter() {
    static const bool installed = [] {
        previousHandler = XSetErrorHandler(filter);
        return true;
    }();
    (void)installed;
}

}  // namespace vcl::sdl2

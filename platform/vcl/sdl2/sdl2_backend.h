// sdl2_backend.h: the form framework's windows, events, message box and display on SDL2.
// Needs: SDL2 (its types only forward-declared here; every SDL call is in this folder).
//
//  [X] Forms on SDL windows (resizable, hidden until shown), made at the client size; borders
//      from SDL_GetWindowBordersSize (zeros where the window system reports none).
//  [X] Frames through SDL_GetWindowSurface, fetched again for every frame; written in place
//      when it is XRGB8888, else through a scratch frame converted on endFrame.
//  [X] EXPOSED -> Paint, SHOWN, HIDDEN, SIZE_CHANGED -> Resized, MOVED, MINIMIZED, RESTORED,
//      CLOSE; SDL_QUIT -> Quit.
//  [X] window::Display from SDL_GetCurrentDisplayMode (desktop mode as fallback).
//  [X] Message boxes with SDL_ShowSimpleMessageBox; none under the offscreen or dummy driver,
//      so a headless run never waits on a box nobody sees.
//  [X] One decision about the display, made at the first need (a window, the display mode, a
//      box) and kept until shutdown: a failed start of SDL's video (or its fall back to the
//      offscreen driver when no driver was asked for) is tried again up to kVideoAttempts
//      times, kVideoRetryWait apart and longer each time (250 ms in all), when a display is
//      named (DISPLAY, WAYLAND_DISPLAY) or a driver asked for, since a first connection to an
//      X server may fail for a moment ("Resource temporarily unavailable"). Then either the
//      video runs, and the display mode and every window are on that display, or there is no
//      display: "cannot open a window: no display (<SDL's reason>)" for every window and a
//      mode of zeros, never a window made after a mode was read as zeros.
//  [X] SIGTERM and SIGINT end the program with exit code 0 at any point: a Quit event for the
//      message loop, an immediate _exit(0) while a message box is up (termination.cpp).
//  [X] Xlib errors: BadWindow from SendEvent (SDL's own wake-up message to a window destroyed
//      just after) is dropped, so closing never ends the process with Xlib's "X Error" and 1;
//      every other error reaches Xlib's handler as before (x11_error_filter.cpp).
//  [X] No D-Bus session bus is autolaunched: with none named (DBUS_SESSION_BUS_ADDRESS) and
//      none at $XDG_RUNTIME_DIR/bus, SDL's video starts with DBUS_SESSION_BUS_ADDRESS set to
//      kNoSessionBus, so libdbus neither forks the program nor starts dbus-launch.
//  [ ] High-DPI windows (pixel size != window size) are not asked for.
#pragma once

#include "vcl/backend.h"

struct SDL_Window;
struct SDL_Surface;

namespace vcl::sdl2 {

// The SDL2 backend (SDL's video starts on first use and stops at shutdown).
Backend& backend();
// Installs it, and its window::Display, for everything that follows.
void install();

// How often SDL's video is tried before there is taken to be no display, and the first wait
// between tries (the n-th wait is n times this).
inline constexpr int kVideoAttempts = 5;
inline constexpr int kVideoRetryWaitMs = 25;
// The session bus address SDL's video starts with when there is no bus to connect to: of no
// transport, refused by libdbus at once.
inline constexpr const char* kNoSessionBus = "disabled:";
// The longest waitEvent waits before it looks at a termination request again.
inline constexpr int kTerminationCheckMs = 100;

// The call that starts SDL's video: SDL_InitSubSystem(SDL_INIT_VIDEO), unless a test replaces
// it (null puts SDL's own back). Returns 0 on success, as SDL does.
using VideoStarter = int (*)();
void setVideoStarter(VideoStarter starter);

// SIGTERM and SIGINT: installed once by install(). terminationRequested tells whether one came;
// while an ExitOnTermination lives (a message box is up) one ends the process at once with 0.
void installTerminationHandler();
bool terminationRequested();
// True once for a request: the call that turns it into the one Quit event.
bool takeTerminationRequest();
void forgetTerminationForTests();
class ExitOnTermination {
public:
    ExitOnTermination();
    ~ExitOnTermination();
    ExitOnTermination(const ExitOnTermination&) = delete;
    ExitOnTermination& operator=(const ExitOnTermination&) = delete;
};

// The SDL window of a form window made by this backend, or null (for tests).
SDL_Window* sdlWindow(HWND handle);

// Puts the filter in front of Xlib's error handler (once; before SDL's video starts, so that
// SDL's own handler passes errors on to it). xErrorIgnored tells which errors it drops: an
// Xlib error code and the major opcode of the failed request.
void installXErrorFilter();
bool xErrorIgnored(int errorCode, int requestCode);

// Copies an X8R8G8B8 frame into `target`, converting to its pixel format; false when SDL
// cannot (the sizes must match).
bool copyFrame(const window::Surface& frame, SDL_Surface* target);

}  // namespace vcl::sdl2

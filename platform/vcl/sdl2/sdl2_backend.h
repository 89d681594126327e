// sdl2_backend.h: the form framework's windows, events, message box and display on SDL2.
// Needs: SDL2 (its types only forward-declared here; every SDL call is in this folder), and on
// its two desktop drivers Xlib and libwayland-client.
//
//  [X] Forms on SDL windows (resizable, hidden until shown), made at the client size; borders
//      from SDL_GetWindowBordersSize (zeros where the window system reports none).
//  [X] Frames through SDL_GetWindowSurface, fetched again for every frame; written in place
//      when it is XRGB8888, else through a scratch frame converted on endFrame. On Wayland,
//      where SDL has no such surface without GL, through wl_shm buffers of our own on the
//      window's surface (wayland_frames.h); every window event commits that surface, so the
//      decoration SDL's libdecor redraws for a new configure shows.
//  [X] EXPOSED -> Paint, SHOWN, HIDDEN, SIZE_CHANGED -> Resized, MOVED, MINIMIZED, RESTORED,
//      CLOSE; SDL_QUIT -> Quit.
//  [X] window::Display from SDL_GetCurrentDisplayMode of the display the first form window is
//      on (desktop mode as fallback), on X11 and Wayland alike.
//  [X] Message boxes with SDL_ShowMessageBox (one OK button); none under the offscreen or
//      dummy driver, so a headless run never waits on a box nobody sees. On X11 the box's
//      colours are given as the pixel values the display's default colormap has for them
//      (SDL draws with the packed RGB as a pixel, which only a 24-bit TrueColor visual shows
//      as meant): readable on a palette (8-bit) or 15/16-bit visual too (message_box.cpp).
//  [X] One decision about the display, made at the first need (a window, the display mode, a
//      box) and kept until shutdown. Unless a driver is asked for (SDL_VIDEODRIVER), SDL's video
//      is started with its X11 driver where DISPLAY names a server, then with its Wayland one
//      where a compositor may be reached (WAYLAND_SOCKET, an absolute WAYLAND_DISPLAY, or a
//      runtime folder, XDG_RUNTIME_DIR, to find its socket in); neither is "no display" at
//      once, without SDL's Wayland probe complaining on standard error. A failed start is tried
//      again up to kVideoAttempts times, kVideoRetryWait apart and longer each time (250 ms in
//      all), when a display is named (DISPLAY, WAYLAND_DISPLAY) or a driver asked for, since a
//      first connection to an X server may fail for a moment ("Resource temporarily
//      unavailable"). Then either the video runs, and the display mode and every window are on
//      that display, or there is no display: "cannot open a window: no display (<reason>)" for
//      every window and a mode of zeros, never a window made after a mode was read as zeros.
//      The decision is the backend's own (its Video, in sdl2_backend.cpp), and taken, used and
//      dropped on one thread, the one that started SDL's video (SDL's rule; checked in debug
//      builds).
//  [X] X11 only, before SDL's X11 driver connects: the Xlib error filter below, and an empty
//      compose table for Xlib's input method (XCOMPOSEFILE=/dev/null, unless the user names
//      one); neither on Wayland, where xkbcommon cannot read /dev/null.
//  [X] SIGTERM and SIGINT end the program at once with exit code 0 at any point, and the
//      process of a message box with it (termination.cpp).
//  [X] Xlib errors: BadWindow from SendEvent (SDL's own wake-up message to a window destroyed
//      just after) is dropped, so closing never ends the process with Xlib's "X Error" and 1;
//      every other error reaches Xlib's handler as before (x11_error_filter.cpp).
//  [X] No D-Bus session bus is autolaunched: with none named (DBUS_SESSION_BUS_ADDRESS) and
//      none at $XDG_RUNTIME_DIR/bus, SDL's video starts with DBUS_SESSION_BUS_ADDRESS set to
//      kNoSessionBus, so libdbus neither forks the program nor starts dbus-launch.
//  [ ] High-DPI windows (pixel size != window size) are not asked for.
#pragma once

#include "platform/vcl/backend.h"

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

// The call that starts SDL's video: SDL_InitSubSystem(SDL_INIT_VIDEO), unless a test replaces
// it (null puts SDL's own back). Returns 0 on success, as SDL does.
using VideoStarter = int (*)();
void setVideoStarter(VideoStarter starter);

// SIGTERM and SIGINT: _exit(0) at once, wherever the program is. Installed once, before the
// program's static initialisers (vcl_main.cpp) and again, harmlessly, by install().
void installTerminationHandler();
// While one lives, a process this one forks (SDL's X11 message box runs in one) is killed by
// the kernel when this process ends.
class EndChildrenWithProgram {
public:
    EndChildrenWithProgram();
    ~EndChildrenWithProgram();
    EndChildrenWithProgram(const EndChildrenWithProgram&) = delete;
    EndChildrenWithProgram& operator=(const EndChildrenWithProgram&) = delete;
};

// The error box: SDL's message box with one OK button, in colours the display shows; blocks
// until it is closed. False when SDL cannot show it.
bool showErrorBox(const char* title, const char* text);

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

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
//  [X] No display: "cannot open a window: no display (<SDL's reason>)".
//  [X] Xlib errors: BadWindow from SendEvent (SDL's own wake-up message to a window destroyed
//      just after) is dropped, so closing never ends the process with Xlib's "X Error" and 1;
//      every other error reaches Xlib's handler as before (x11_error_filter.cpp).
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

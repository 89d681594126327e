// sdl_suite.h: the SDL2 backend for a whole test suite, on one of SDL's video drivers and with
// no display named, so that no X server or compositor is needed and no box can appear anywhere.
// Needs: the SDL2 backend (link vcl_sdl2).
//
//   static void SetUpTestSuite() { sdl_suite::install("dummy"); }
//   static void TearDownTestSuite() { sdl_suite::uninstall(); }
#pragma once

#include <vcl.h>

#include <cstdlib>

#include "platform/vcl/backend.h"
#include "platform/vcl/sdl2/sdl2_backend.h"

namespace sdl_suite {

// Before SDL starts: SDL_VIDEODRIVER=driver, DISPLAY and WAYLAND_DISPLAY unset, then the backend
// and its display installed.
inline void install(const char* driver) {
    setenv("SDL_VIDEODRIVER", driver, 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    vcl::sdl2::install();
}

// A fresh application (which shuts SDL down), and the backend and its display taken away.
inline void uninstall() {
    vcl::resetApplication();
    vcl::installBackend(nullptr);
    window::setDisplay(nullptr);
}

}  // namespace sdl_suite

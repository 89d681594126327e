// wayland_frames.h: the frames of a form window on a Wayland compositor, in shared-memory
// buffers attached to the window's own surface.
// Needs: libwayland-client (the one SDL's Wayland driver runs on), memfd_create (Linux 3.17+).
//
//  [X] SDL's Wayland driver gives a window no surface of plain memory (SDL_GetWindowSurface
//      wants a GL renderer there, which the framework does not ask for): a frame is written
//      into a wl_shm buffer of the client size, XRGB8888, and attached to the wl_surface that
//      SDL made for the window, then committed.
//  [X] A buffer is written again only once the compositor has released it: at most
//      kMaxBuffers are kept, made as they are needed; a buffer of a size no longer wanted is
//      destroyed once it is released.
//  [X] The window's state as the compositor last configured it (its decoration's subsurfaces,
//      the size it acknowledged) is applied by a commit of the window's surface, which SDL
//      leaves to whoever draws: commit() makes one without a new frame.
//  [X] Everything of this file is on an event queue of its own, dispatched only here: SDL's
//      events stay in SDL's queue, in order.
//  [ ] Buffer scales other than 1 (high-DPI is not asked for: the compositor scales).
#pragma once

#include <memory>

#include "platform/window/window.h"

struct SDL_Window;

namespace vcl::sdl2 {

class WaylandFrames {
public:
    // How many buffers one window keeps at most (one shown, one being written, one spare).
    static constexpr int kMaxBuffers = 3;

    // The frames of an SDL window on SDL's Wayland driver; null on any other driver.
    static std::unique_ptr<WaylandFrames> forWindow(SDL_Window* window);
    ~WaylandFrames();

    // A buffer of width x height (each >= 1) for the next frame; false when none can be made.
    bool begin(int width, int height, window::Surface& out);
    // Shows the buffer written since begin on the window's surface.
    void show();
    // Commits the surface as it is: what the compositor's last configure changed (SDL and its
    // decoration library ack it and redraw the decoration, but only a commit of this surface
    // puts that on the screen) takes effect, the frame shown stays.
    void commit();

    struct State;

private:
    explicit WaylandFrames(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vcl::sdl2

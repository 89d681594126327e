// sdl2_window.h: a form's window on an SDL_Window: the window::Window the device draws through.
// Needs: SDL2 (types forward-declared here).
//
//  [X] clientSize from SDL_GetWindowSize (the client area with high-DPI off).
//  [X] minimized from SDL_GetWindowFlags.
//  [X] beginFrame: the window surface fetched again (a resize invalidates it), in place when
//      XRGB8888, else a scratch frame; false while minimised, empty, or without a surface.
//  [X] endFrame: convert when needed, then SDL_UpdateWindowSurface.
//  [X] On SDL's Wayland driver, which has no such surface without a GL renderer, frames and the
//      background go into buffers of our own on the window's wl_surface (wayland_frames.h),
//      written in place, from the moment the window is shown (a surface given a buffer before
//      the compositor's first configure is a protocol error). Every window event SDL reports
//      commits the surface, so that the decoration SDL's decoration library redraws for a new
//      configure (active, maximised, resized) shows without a new frame.
//  [X] A surface SDL has just made (the first frame, or after a resize) has its pages made
//      writable in one call (madvise MADV_POPULATE_WRITE, Linux 5.14+; advice only) before the
//      frame is written into it, instead of one page fault per page during the frame's copy.
//  [X] The form's background: owed from eraseBackground until endPaint; a frame shown in
//      between pays it (it covers the whole client area), else endPaint fills the window
//      surface with it (SDL_FillRect, the nearest colour the surface's format holds) and shows
//      it. One update per paint either way: the colour never flickers before a frame, and a
//      frame costs nothing more.
//  [X] The frame before the window is shown: on X11 with an EWMH window manager running, a
//      new form window asks it for the frame it will get (_NET_REQUEST_FRAME_EXTENTS) and
//      waits up to 200 ms for _NET_FRAME_EXTENTS, so borders() is right while the window is
//      still unmapped and the form gives it its final client area before anything (a device
//      sizing its back buffer) reads it. No window manager: no request and no wait.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/backend.h"

struct SDL_Window;
struct SDL_Surface;

namespace vcl::sdl2 {

class WaylandFrames;

// Every member runs on the thread that runs SDL's video (the program's). Only the frame's pixels
// are written by other threads, the device's, between beginFrame and endFrame: the device has
// them all done before it calls endFrame.
class SdlSurfaceWindow final : public window::Window {
public:
    explicit SdlSurfaceWindow(SDL_Window* w);
    ~SdlSurfaceWindow() override;
    window::Size clientSize() const override;
    bool minimized() const override;
    bool beginFrame(window::Surface& out) override;
    void endFrame() override;

    // After SDL has reported a change of the window by its window system: on Wayland the
    // surface is committed, so that what the compositor configured (the decoration redrawn
    // for it, above all) shows, without waiting for the next frame.
    void windowSystemChanged();

    // The background the paint under way owes (0xRRGGBB), and showing it at the paint's end.
    void oweBackground(uint32_t rgb);
    void showOwedBackground();

private:
    // Wayland: a buffer of the client size for a frame, while the window is shown.
    bool beginWaylandFrame(window::Surface& out);

    SDL_Window* window_;
    std::unique_ptr<WaylandFrames> wayland_;  // null on any driver but Wayland
    bool waylandFrame_ = false;               // the frame under way is in a Wayland buffer
    bool backgroundOwed_ = false;
    uint32_t background_ = 0;
    SDL_Surface* target_ = nullptr;  // the surface of the frame being written
    void* populated_ = nullptr;      // the pixels whose pages were made writable last
    bool inPlace_ = false;
    std::vector<uint32_t> scratch_;
    window::Surface frame_;
};

class SdlFormWindow final : public FormWindow {
public:
    // Takes ownership of the SDL window, which must not have been shown yet; on X11 with a
    // window manager, waits (at most 200 ms) for the frame it announces.
    explicit SdlFormWindow(SDL_Window* w);
    ~SdlFormWindow() override;

    window::Window& window() override { return surface_; }
    void show() override;
    void hide() override;
    void setCaption(const AnsiString& caption) override;
    void setClientPosition(int x, int y) override;
    void setClientSize(int width, int height) override;
    Borders borders() override;
    void eraseBackground(uint32_t rgb) override { surface_.oweBackground(rgb); }
    void endPaint() override { surface_.showOwedBackground(); }

    SDL_Window* sdl() const { return window_; }
    void windowSystemChanged() { surface_.windowSystemChanged(); }
    // Whether the window manager announced the frame before the window was first shown.
    bool frameAnnounced() const { return frameAnnounced_; }

private:
    void learnFrameBeforeMap();

    SDL_Window* window_;
    SdlSurfaceWindow surface_;
    bool frameAnnounced_ = false;
    bool shownOnce_ = false;
};

}  // namespace vcl::sdl2

// sdl2_window.cpp: a form's SDL window, its frames through the window surface.
// Needs: sdl2_window.h, sdl2_backend.h, SDL2 2.0.5+ (SDL_GetWindowBordersSize).
#include "sdl2_window.h"

#include <SDL.h>

#include <algorithm>

#include "sdl2_backend.h"

namespace vcl::sdl2 {

window::Size SdlSurfaceWindow::clientSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {std::max(w, 0), std::max(h, 0)};
}

bool SdlSurfaceWindow::minimized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

bool SdlSurfaceWindow::beginFrame(window::Surface& out) {
    target_ = nullptr;
    if (minimized()) return false;
    // Fetched again every frame: a resize frees the old surface, and its pixels may move
    // after SDL_UpdateWindowSurface.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w <= 0 || surface->h <= 0 || !surface->format) return false;
    target_ = surface;
    inPlace_ = surface->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(surface) &&
               surface->pitch % 4 == 0 && surface->pixels;
    if (inPlace_) {
        frame_ = {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    } else {
        scratch_.resize(static_cast<size_t>(surface->w) * surface->h);
        frame_ = {scratch_.data(), surface->w, surface->h, surface->w};
    }
    out = frame_;
    return true;
}

void SdlSurfaceWindow::endFrame() {
    if (!target_) return;
    if (!inPlace_) copyFrame(frame_, target_);
    SDL_UpdateWindowSurface(window_);
    target_ = nullptr;
}

bool copyFrame(const window::Surface& frame, SDL_Surface* target) {
    if (!target || !target->format || target->w != frame.width || target->h != frame.height) return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    const int result = SDL_ConvertPixels(frame.width, frame.height, SDL_PIXELFORMAT_XRGB8888, frame.pixels,
                                         frame.pitch * 4, target->format->format, target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return result == 0;
}

SdlFormWindow::SdlFormWindow(SDL_Window* w) : window_(w), surface_(w) {}

SdlFormWindow::~SdlFormWindow() { SDL_DestroyWindow(window_); }

void SdlFormWindow::show() { SDL_ShowWindow(window_); }
void SdlFormWindow::hide() { SDL_HideWindow(window_); }
void SdlFormWindow::setCaption(const AnsiString& caption) { SDL_SetWindowTitle(window_, caption.c_str()); }
void SdlFormWindow::setClientPosition(int x, int y) { SDL_SetWindowPosition(window_, x, y); }
void SdlFormWindow::setClientSize(int width, int height) {
    SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
}

Borders SdlFormWindow::borders() {
    int top = 0, left = 0, bottom = 0, right = 0;
    // On failure SDL zeroes all four, which is the fallback we want.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return {};
    return {std::max(left, 0), std::max(top, 0), std::max(right, 0), std::max(bottom, 0)};
}

}  // namespace vcl::sdl2

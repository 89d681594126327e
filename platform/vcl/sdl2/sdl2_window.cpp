// sdl2_window.cpp: a form's SDL window, its frames and its background through the window surface.
// Needs: SDL2 2.0.5+ (SDL_GetWindowBordersSize), Xlib (the frame a window manager announces),
// Linux 5.14+ for MADV_POPULATE_WRITE (advice: older kernels fault the pages in as they are written).
#include "platform/vcl/sdl2/sdl2_window.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "platform/startup/startup_timeline.h"
#include "platform/vcl/sdl2/sdl2_backend.h"
#include "platform/vcl/sdl2/wayland_frames.h"

// Last: Xlib's macros (Bool, None, Status...) would otherwise reach the framework's headers.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace vcl::sdl2 {
namespace {

// How long a new window waits for the frame its window manager announces. Openbox answers
// within a millisecond; one that does not answer in this time is taken to have no frame yet.
constexpr auto kFrameAnswerTime = std::chrono::milliseconds(200);

struct XTarget {
    Display* display = nullptr;
    ::Window window = 0;
};

// The X window behind an SDL window; empty on any other video driver.
XTarget x11Target(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

// `count` 32-bit items of a window property of the given type; empty when it is absent or not
// exactly that.
std::vector<long> property(Display* d, ::Window w, Atom name, Atom type, unsigned long count) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, name, 0, static_cast<long>(count), False, type, &actualType,
                           &format, &items, &after, &data) == Success &&
        actualType == type && format == 32 && items == count) {
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Makes the pages of [pixels, pixels + bytes) present and writable in one call. The frame's
// first copy into a new window surface (SDL's shared-memory image on X11) otherwise takes one
// page fault per 4 KiB, some 540 for 870 x 640, each an exception entry of its own: the same
// pages populated by one madvise took a third less time, measured. Only the pages' mapping is
// made, their contents stay. Advice: a kernel without MADV_POPULATE_WRITE (before 5.14) says
// EINVAL and the copy faults as before.
void populateForWriting(void* pixels, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(pixels) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(pixels) + bytes;
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)pixels;
    (void)bytes;
#endif
}

// client - border, held inside int (a stored Left near the end of the range is allowed).
int outerPosition(int client, int border) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{client} - border,
                                                std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// An EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK names a window whose own
// _NET_SUPPORTING_WM_CHECK names itself. A manager that has ended may leave the root's
// property naming a window that is gone; the BadWindow of reading that one is expected.
bool windowManagerRuns(Display* d, ::Window root) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;  // nobody ever set it
    const std::vector<long> named = property(d, root, check, XA_WINDOW, 1);
    if (named.empty()) return false;
    XSync(d, False);  // errors of earlier requests still reach the handler meant for them
    const XErrorHandler previous = XSetErrorHandler(ignoreXError);
    const std::vector<long> self =
        property(d, static_cast<::Window>(named[0]), check, XA_WINDOW, 1);
    XSync(d, False);
    XSetErrorHandler(previous);
    return !self.empty() && self[0] == named[0];
}

}  // namespace

SdlSurfaceWindow::SdlSurfaceWindow(SDL_Window* w)
    : window_(w), wayland_(WaylandFrames::forWindow(w)) {}
SdlSurfaceWindow::~SdlSurfaceWindow() = default;

window::Size SdlSurfaceWindow::clientSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {std::max(w, 0), std::max(h, 0)};
}

bool SdlSurfaceWindow::minimized() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlSurfaceWindow::beginWaylandFrame(window::Surface& out) {
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) return false;
    const window::Size size = clientSize();
    if (!wayland_->begin(size.width, size.height, frame_)) return false;
    waylandFrame_ = true;
    out = frame_;
    return true;
}

bool SdlSurfaceWindow::beginFrame(window::Surface& out) {
    target_ = nullptr;
    waylandFrame_ = false;
    if (minimized()) return false;
    if (wayland_) return beginWaylandFrame(out);
    // Fetched again every frame: a resize frees the old surface, and its pixels may move
    // after SDL_UpdateWindowSurface.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    static startup::Once surfaceFetched;  // the process's first frame, whichever window
    surfaceFetched.step("first frame: window surface fetched");
    if (!surface || surface->w <= 0 || surface->h <= 0 || !surface->format) return false;
    target_ = surface;
    if (surface->pixels && surface->pixels != populated_) {
        populateForWriting(surface->pixels,
                           static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h));
        populated_ = surface->pixels;
    }
    inPlace_ = surface->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(surface) &&
               surface->pitch % 4 == 0 && surface->pixels;
    if (inPlace_) {
        frame_ = {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                  surface->pitch / 4};
    } else {
        scratch_.resize(static_cast<size_t>(surface->w) * surface->h);
        frame_ = {scratch_.data(), surface->w, surface->h, surface->w};
    }
    out = frame_;
    return true;
}

void SdlSurfaceWindow::endFrame() {
    if (waylandFrame_) {
        waylandFrame_ = false;
        wayland_->show();
        backgroundOwed_ = false;  // the frame covered the whole client area
        return;
    }
    if (!target_) return;
    // The process's first frame, whichever window. The device has written its frame since
    // beginFrame: drawn it there (a frame that begins with a clear of the whole back buffer,
    // as the demo's do) or copied its back buffer there.
    static startup::Once written, converted, updated;
    if (inPlace_) {
        written.step("first frame: written into the surface");
    } else {
        written.step("first frame: written into a scratch frame");
        copyFrame(frame_, target_);
        converted.step("first frame: converted into the surface");
    }
    SDL_UpdateWindowSurface(window_);
    updated.step("first frame: window surface updated");
    target_ = nullptr;
    backgroundOwed_ = false;  // the frame covered the whole client area
}

void SdlSurfaceWindow::windowSystemChanged() {
    if (wayland_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) wayland_->commit();
}

void SdlSurfaceWindow::oweBackground(uint32_t rgb) {
    backgroundOwed_ = true;
    background_ = rgb;
}

void SdlSurfaceWindow::showOwedBackground() {
    if (!backgroundOwed_) return;
    backgroundOwed_ = false;
    if (minimized()) return;
    if (wayland_) {
        window::Surface frame;
        if (!beginWaylandFrame(frame)) return;
        for (int y = 0; y < frame.height; ++y)
            std::fill_n(frame.pixels + static_cast<size_t>(y) * frame.pitch, frame.width,
                        background_ & 0xffffffu);
        endFrame();
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->format || surface->w <= 0 || surface->h <= 0) return;
    const Uint32 pixel =
        SDL_MapRGB(surface->format, static_cast<Uint8>(background_ >> 16),
                   static_cast<Uint8>(background_ >> 8), static_cast<Uint8>(background_));
    if (SDL_FillRect(surface, nullptr, pixel) == 0) SDL_UpdateWindowSurface(window_);
}

bool copyFrame(const window::Surface& frame, SDL_Surface* target) {
    if (!target || !target->format || target->w != frame.width || target->h != frame.height)
        return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    const int result =
        SDL_ConvertPixels(frame.width, frame.height, SDL_PIXELFORMAT_XRGB8888, frame.pixels,
                          frame.pitch * 4, target->format->format, target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return result == 0;
}

SdlFormWindow::SdlFormWindow(SDL_Window* w) : window_(w), surface_(w) {
    assert(w && !(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) &&
           "a form window is made of an SDL window not shown yet: the frame a window manager "
           "announces is asked for before the window is mapped");
    learnFrameBeforeMap();
}

// The window manager decorates a window when it maps it, and SDL learns the borders from the
// _NET_FRAME_EXTENTS it then sets: too late for whoever sizes something from the client area
// before the window is shown. EWMH lets a client ask for that property on a window not yet
// mapped (_NET_REQUEST_FRAME_EXTENTS, sent to the root window); once it is there, SDL reads it
// from the PropertyNotify it was sent, so borders() reports it and SDL's own window moves
// account for it. Without a window manager nothing is asked and nothing waited for.
void SdlFormWindow::learnFrameBeforeMap() {
    const XTarget x = x11Target(window_);
    if (!x.display) return;
    Display* d = x.display;
    const ::Window root = DefaultRootWindow(d);
    if (!windowManagerRuns(d, root)) return;
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.display = d;
    request.xclient.window = x.window;
    request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerTime;
    std::vector<long> frame;  // left, right, top, bottom
    // Each read is a round trip, which also sends the request the first time.
    while ((frame = property(d, x.window, extents, XA_CARDINAL, 4)).empty() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (frame.empty()) return;  // no answer: the borders come after showing, as without asking
    SDL_PumpEvents();           // SDL reads the property (its events stay queued for the loop)
    const Borders announced{
        static_cast<int>(std::max(frame[0], 0L)), static_cast<int>(std::max(frame[2], 0L)),
        static_cast<int>(std::max(frame[1], 0L)), static_cast<int>(std::max(frame[3], 0L))};
    frameAnnounced_ = borders() == announced;
}

SdlFormWindow::~SdlFormWindow() { SDL_DestroyWindow(window_); }

void SdlFormWindow::show() {
    shownOnce_ = true;
    SDL_ShowWindow(window_);
}
void SdlFormWindow::hide() { SDL_HideWindow(window_); }
void SdlFormWindow::setCaption(const AnsiString& caption) {
    SDL_SetWindowTitle(window_, caption.c_str());
}
void SdlFormWindow::setClientPosition(int x, int y) {
    if (frameAnnounced_ && !shownOnce_) {
        // Not mapped yet: the window manager will put the frame's corner where the X window is
        // now, so that is frame.left/top before the client position. SDL would move it there
        // too, then wait 100 ms for the window to reach the client position, which it only
        // does once mapped; SDL learns the position from the move it sees on mapping.
        const XTarget target = x11Target(window_);
        const Borders frame = borders();
        XMoveWindow(target.display, target.window, outerPosition(x, frame.left),
                    outerPosition(y, frame.top));
        XFlush(target.display);
    } else {
        SDL_SetWindowPosition(window_, x, y);
    }
}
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

// window.h: the seam between the software device and whatever shows its frames.
// Needs: windef.h (for HWND). Implemented by MemoryWindow (memory_window.h, for tests and
// benchmarks) and by the application framework's SDL2 windows (platform/vcl/sdl2/).
//
// WHAT IT DOES
//   A Window has a handle (the HWND the device is created on), a client size, a minimised
//   flag, and a surface of its client area that a finished frame is written into and then
//   shown. The Display reports the desktop's mode. The device knows nothing else of windows.
//
// IT DOES NOT
//   handle events, titles, positions or input: that is the application framework's work.
//
// HANDLES
//   Each live Window gets a distinct non-null HWND when it is constructed. Window::fromHandle
//   maps a handle back to its window and returns null for null, stale or made-up handles, so a
//   bad HWND can be refused instead of dereferenced. Handles are not reused.
//
// FRAMES
//   beginFrame gives a surface exactly the size of the client area, in X8R8G8B8 (0xXXRRGGBB,
//   rows top to bottom, pitch in pixels); endFrame shows what was written. beginFrame returns
//   false, and nothing is to be written, while the window is minimised, its client area is
//   empty, or it has no surface to give.
#pragma once

#include <cstdint>

#include <windef.h>

namespace window {

struct Size {
    int width = 0;
    int height = 0;
};

// A writable view of a frame's pixels: 0xXXRRGGBB, row y starts at pixels + y * pitch.
struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels from one row to the next, >= width
};

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }

    // The live window with this handle, or null.
    static Window* fromHandle(HWND handle);

    virtual Size clientSize() const = 0;
    virtual bool minimized() const = 0;

    // Surface of the whole client area for the next frame; false when there is nothing to show.
    virtual bool beginFrame(Surface& out) = 0;
    // Shows the frame written since the successful beginFrame.
    virtual void endFrame() = 0;

private:
    HWND handle_;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;   // Hz, 0 when unknown
    int bitsPerPixel = 0;  // 32 on a true-colour desktop
};

class Display {
public:
    virtual ~Display() = default;
    virtual DisplayMode mode() const = 0;
};

// The display that windows are on. Until one is installed this is a memory display of
// 1920 x 1080 at 60 Hz, 32 bits per pixel.
Display& display();
// Installs a display (not owned; null restores the memory display).
void setDisplay(Display* d);

}  // namespace window

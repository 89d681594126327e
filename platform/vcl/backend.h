// backend.h: what the form framework needs from a window system, and how one is chosen.
// Needs: the window seam (window::Window). Implemented by MemoryBackend (memory_backend.h,
// tests) and the SDL2 backend (sdl2/sdl2_backend.h, the real program).
//
//  [X] A backend makes one FormWindow per form: a window::Window (the HWND the device draws
//      through) plus caption, position, size, visibility and the borders it can report.
//  [X] The form's background, erased before each OnPaint and shown where the paint presents
//      no frame.
//  [X] Events come back as plain Event records naming the window by its HWND.
//  [X] The message box, which may be unavailable (the caller then writes to standard error).
//  [X] Chosen at run time: installBackend before the first form; the memory backend otherwise.
//
// WHAT A BACKEND MUST DO
//   createWindow raises Exception with a sentence when no window can be made; the window
//   starts hidden at the given client position and size. pollEvent returns a waiting event
//   without blocking; waitEvent blocks for the next one and returns false only when no event
//   can ever come again (the loop then ends). Sizes and positions are of the client area, in
//   pixels; borders() gives the frame around it, or zeros while the window system tells none.
//   Each paint is eraseBackground(colour), OnPaint, endPaint() (also when OnPaint throws): the
//   client area is to show the colour unless a frame is presented through window() between
//   the two, which covers the whole client area. A backend may fill at once (the memory one
//   does) or only at endPaint when no frame came (SDL2 does: no cost to a frame, no flicker).
#pragma once

#include <cstdint>
#include <memory>

#include <vcl.h>
#include "platform/window/window.h"

namespace vcl {

struct WindowRequest {
    AnsiString caption;
    int clientX = 0, clientY = 0;           // screen position of the client area
    int clientWidth = 1, clientHeight = 1;  // >= 1
};

class FormWindow {
public:
    virtual ~FormWindow() = default;
    virtual window::Window& window() = 0;
    HWND handle() { return window().handle(); }

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setCaption(const AnsiString& caption) = 0;
    virtual void setClientPosition(int x, int y) = 0;
    virtual void setClientSize(int width, int height) = 0;  // each >= 1
    virtual Borders borders() = 0;                          // zeros when not known

    // The form's background colour, 0xRRGGBB, before OnPaint runs; endPaint after it.
    virtual void eraseBackground(uint32_t rgb) = 0;
    virtual void endPaint() {}
};

struct Event {
    enum class Type {
        Paint,  // part of the window must be drawn again (an expose)
        Shown,  // the window is on screen
        Hidden,
        Resized,  // the client area is now x by y pixels
        Moved,    // the client area's top left is now at (x, y)
        Minimized,
        Restored,
        Close,  // the user asks to close the window
        Quit,   // the application is asked to end
    };
    Type type = Type::Paint;
    HWND window = nullptr;  // null for Quit
    int x = 0, y = 0;
};

// Shown, Paint, Resized and Restored ask for OnPaint.
constexpr bool asksForPaint(Event::Type type) {
    return type == Event::Type::Paint || type == Event::Type::Shown ||
           type == Event::Type::Resized || type == Event::Type::Restored;
}

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<FormWindow> createWindow(const WindowRequest& request) = 0;
    virtual bool pollEvent(Event& out) = 0;
    virtual bool waitEvent(Event& out) = 0;
    // False when no box can be shown; the caller then writes the message to standard error.
    virtual bool showMessageBox(const AnsiString& title, const AnsiString& text) = 0;
    // Called once every window is gone, at the application's end.
    virtual void shutdown() {}
};

// The installed backend; the built-in memory backend until one is installed.
Backend& backend();
// Installs a backend (not owned; null brings back the built-in memory backend). Install it
// before the first form is made: windows stay with the backend that made them.
void installBackend(Backend* backend);

// The form whose window has this handle, or null.
TForm* formOfWindow(HWND handle);
// Every live form, oldest first (the message loop paints from this list).
const std::vector<TForm*>& liveForms();

// Destroys the application's forms and windows and shuts the backend down (the framework's
// main does it after the unit finalisations).
void finalizeApplication();
// finalizeApplication, then a fresh Application: for tests, so each starts clean.
void resetApplication();

}  // namespace vcl

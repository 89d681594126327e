// memory_backend.h: forms on in-memory windows, with events injected by tests.
// Needs: nothing beyond the framework and the window seam's MemoryWindow.
//
//  [X] Each form gets a window::MemoryWindow: Window::fromHandle(form->Handle) finds it and
//      the frames written through it can be read back.
//  [X] Tests post events (paint, resize, move, minimise, restore, close, quit); each takes effect
//      on the window when it is delivered, as a window system's would.
//  [X] Changes the framework makes (show, hide, size, position) post the events a window system
//      sends back (Shown, Hidden, Resized, Moved).
//  [X] The background each paint erases in: recorded (backgrounds()) and shown at once in the
//      window's image, without counting a frame; a frame presented in the paint replaces it.
//  [X] Borders set by the test, optionally known only once the window has been shown.
//  [X] Message boxes recorded; by default none can be shown (as with no display).
//  [X] Window creation can be made to fail, as without a display.
//
// When no event is left, waitEvent returns false and Run ends: a test never hangs; ranDry()
// tells that this happened.
#pragma once

#include <deque>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/window/memory_window.h"

namespace vcl {

class MemoryBackend;

class MemoryFormWindow final : public FormWindow {
public:
    MemoryFormWindow(MemoryBackend& backend, const WindowRequest& request);
    ~MemoryFormWindow() override;

    window::Window& window() override { return memory_; }
    window::MemoryWindow& memory() { return memory_; }
    void show() override;
    void hide() override;
    void setCaption(const AnsiString& caption) override { caption_ = caption; }
    void setClientPosition(int x, int y) override;
    void setClientSize(int width, int height) override;
    Borders borders() override;
    void eraseBackground(uint32_t rgb) override;

    const AnsiString& caption() const { return caption_; }
    // The colour of every erase so far, 0xRRGGBB, oldest first.
    const std::vector<uint32_t>& backgrounds() const { return backgrounds_; }
    int clientX() const { return x_; }
    int clientY() const { return y_; }
    bool shown() const { return shown_; }

    void deliver(const Event& e);  // what the event reports happens to the window

private:
    MemoryBackend& backend_;
    window::MemoryWindow memory_;
    AnsiString caption_;
    int x_, y_;
    bool shown_ = false;
    bool everShown_ = false;
    Borders borders_;
    bool bordersWhenShown_;
    std::vector<uint32_t> backgrounds_;
};

class MemoryBackend final : public Backend {
public:
    MemoryBackend() = default;
    ~MemoryBackend() override;

    // Set-up of the windows made from now on.
    void setBorders(Borders borders, bool knownOnlyOnceShown = false) {
        borders_ = borders;
        bordersWhenShown_ = knownOnlyOnceShown;
    }
    void setCanShowMessageBox(bool can) { canShowBox_ = can; }
    // A non-empty reason makes createWindow raise Exception("cannot open a window: <reason>").
    void failWindowCreation(const AnsiString& reason) { failure_ = reason; }

    void post(const Event& e) { queue_.push_back(e); }
    void postPaint(HWND w) { post({Event::Type::Paint, w}); }
    void postResize(HWND w, int clientWidth, int clientHeight) {
        post({Event::Type::Resized, w, clientWidth, clientHeight});
    }
    void postMove(HWND w, int clientX, int clientY) {
        post({Event::Type::Moved, w, clientX, clientY});
    }
    void postMinimize(HWND w) { post({Event::Type::Minimized, w}); }
    void postRestore(HWND w) { post({Event::Type::Restored, w}); }
    void postClose(HWND w) { post({Event::Type::Close, w}); }
    void postQuit() { post({Event::Type::Quit, nullptr}); }
    size_t pending() const { return queue_.size(); }
    bool ranDry() const { return ranDry_; }

    struct MessageBox {
        AnsiString title, text;
    };
    const std::vector<MessageBox>& messageBoxes() const { return boxes_; }

    // The live window with this handle, or null.
    MemoryFormWindow* find(HWND handle) const;
    int windowsMade() const { return windowsMade_; }

    std::unique_ptr<FormWindow> createWindow(const WindowRequest& request) override;
    bool pollEvent(Event& out) override;
    bool waitEvent(Event& out) override;
    bool showMessageBox(const AnsiString& title, const AnsiString& text) override;

private:
    friend class MemoryFormWindow;
    std::deque<Event> queue_;
    std::vector<MemoryFormWindow*> windows_;
    std::vector<MessageBox> boxes_;
    Borders borders_;
    bool bordersWhenShown_ = false;
    bool canShowBox_ = false;
    bool ranDry_ = false;
    int windowsMade_ = 0;
    AnsiString failure_;
};

}  // namespace vcl

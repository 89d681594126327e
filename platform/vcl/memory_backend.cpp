// memory_backend.cpp: in-memory form windows and the injected event queue.
// Needs: nothing beyond its header.
#include "platform/vcl/memory_backend.h"

#include <algorithm>

namespace vcl {

// Plays the window system for forms held in memory: a change made through a window takes effect at
// once and queues the matching event, while an injected event changes its window only when
// pollEvent takes it off the queue. Windows enter themselves in the backend's list here and leave
// it in the destructor, so the backend must outlive them. Borders are copied at creation, so a
// later setBorders leaves existing windows alone.
MemoryFormWindow::MemoryFormWindow(MemoryBackend& backend, const WindowRequest& request)
    : backend_(backend),
      memory_(request.clientWidth, request.clientHeight),
      caption_(request.caption),
      x_(request.clientX),
      y_(request.clientY),
      borders_(backend.borders_),
      bordersWhenShown_(backend.bordersWhenShown_) {
    backend_.windows_.push_back(this);
}

MemoryFormWindow::~MemoryFormWindow() {
    auto& list = backend_.windows_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void MemoryFormWindow::show() {
    if (shown_) return;
    shown_ = everShown_ = true;
    backend_.post({Event::Type::Shown, handle()});
}

void MemoryFormWindow::hide() {
    if (!shown_) return;
    shown_ = false;
    backend_.post({Event::Type::Hidden, handle()});
}

void MemoryFormWindow::setClientPosition(int x, int y) {
    // An unchanged position posts nothing, so a handler of Moved that sets the same position again
    // cannot keep the queue filled.
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    backend_.post({Event::Type::Moved, handle(), x, y});
}

void MemoryFormWindow::setClientSize(int width, int height) {
    const window::Size now = memory_.clientSize();
    if (width == now.width && height == now.height) return;
    memory_.setClientSize(width, height);
    backend_.post({Event::Type::Resized, handle(), width, height});
}

void MemoryFormWindow::eraseBackground(uint32_t rgb) {
    backgrounds_.push_back(rgb);
    memory_.showBackground(rgb);
}

Borders MemoryFormWindow::borders() {
    // everShown_ survives hide(), so borders once known stay known.
    return bordersWhenShown_ && !everShown_ ? Borders{} : borders_;
}

void MemoryFormWindow::deliver(const Event& e) {
    switch (e.type) {
        case Event::Type::Resized: {
            const window::Size now = memory_.clientSize();
            // After setClientSize(300, 200) the window already has the reported size and is left
            // alone; after postResize with those numbers it is resized here.
            if (e.x != now.width || e.y != now.height) memory_.setClientSize(e.x, e.y);
            break;
        }
        case Event::Type::Moved:
            x_ = e.x;
            y_ = e.y;
            break;
        case Event::Type::Minimized: memory_.setMinimized(true); break;
        case Event::Type::Restored: memory_.setMinimized(false); break;
        case Event::Type::Shown: shown_ = everShown_ = true; break;
        case Event::Type::Hidden: shown_ = false; break;
        default: break;
    }
}

MemoryBackend::~MemoryBackend() = default;

MemoryFormWindow* MemoryBackend::find(HWND handle) const {
    for (MemoryFormWindow* w : windows_)
        if (w->handle() == handle) return w;
    return nullptr;
}

std::unique_ptr<FormWindow> MemoryBackend::createWindow(const WindowRequest& request) {
    // Raised before the count, so windowsMade() leaves out failed attempts.
    if (!failure_.IsEmpty()) throw Exception("cannot open a window: " + failure_);
    ++windowsMade_;
    return std::make_unique<MemoryFormWindow>(*this, request);
}

bool MemoryBackend::pollEvent(Event& out) {
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    // The window is updated before the caller sees the event. An event whose window has since been
    // destroyed is still returned, but changes nothing.
    if (MemoryFormWindow* w = find(out.window)) w->deliver(out);
    return true;
}

bool MemoryBackend::waitEvent(Event& out) {
    if (pollEvent(out)) return true;
    // Stays set, even if events are posted and polled later.
    ranDry_ = true;
    return false;
}

bool MemoryBackend::showMessageBox(const AnsiString& title, const AnsiString& text) {
    // A refused box is not recorded.
    if (!canShowBox_) return false;
    boxes_.push_back({title, text});
    return true;
}

}  // namespace vcl

// window.cpp: window handles and the installed display.
// Needs: nothing beyond its header.
#include "platform/window/window.h"

#include <cstdint>
#include <unordered_map>

namespace window {
namespace {

// Live windows by handle value. Handles count up from 1 and are never reused, so a stale
// handle finds nothing. Windows are made and destroyed on the application's one thread.
std::unordered_map<uintptr_t, Window*>& liveWindows() {
    static std::unordered_map<uintptr_t, Window*> windows;
    return windows;
}
uintptr_t nextHandle = 1;

class MemoryDisplay final : public Display {
public:
    DisplayMode mode() const override { return {1920, 1080, 60, 32}; }
};

MemoryDisplay memoryDisplay;
Display* installed = nullptr;

}  // namespace

Window::Window() : handle_(reinterpret_cast<HWND>(nextHandle++)) {
    liveWindows()[reinterpret_cast<uintptr_t>(handle_)] = this;
}

Window::~Window() { liveWindows().erase(reinterpret_cast<uintptr_t>(handle_)); }

Window* Window::fromHandle(HWND handle) {
    auto& windows = liveWindows();
    auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == windows.end() ? nullptr : it->second;
}

Display& display() { return installed ? *installed : memoryDisplay; }

void setDisplay(Display* d) { installed = d; }

}  // namespace window

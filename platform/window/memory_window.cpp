// memory_window.cpp: frames kept in memory.
// Needs: nothing beyond its header.
#include "platform/window/memory_window.h"

#include <algorithm>

namespace window {

MemoryWindow::MemoryWindow(int clientWidth, int clientHeight) {
    setClientSize(clientWidth, clientHeight);
}

void MemoryWindow::setClientSize(int width, int height) {
    size_ = {std::max(width, 0), std::max(height, 0)};
    shown_.assign(static_cast<size_t>(size_.width) * size_.height, 0);
    frameBegun_ = false;
}

void MemoryWindow::showBackground(uint32_t rgb) {
    std::fill(shown_.begin(), shown_.end(), rgb & 0xFFFFFF);
}

bool MemoryWindow::beginFrame(Surface& out) {
    if (minimized_ || size_.width <= 0 || size_.height <= 0) return false;
    drawing_.resize(static_cast<size_t>(size_.width) * size_.height);
    out = {drawing_.data(), size_.width, size_.height, size_.width};
    frameBegun_ = true;
    return true;
}

void MemoryWindow::endFrame() {
    // Only a frame begun at the current size is shown: a stray endFrame, or one after a
    // resize, would swap in a buffer of the wrong size.
    if (!frameBegun_ || drawing_.size() != shown_.size()) return;
    frameBegun_ = false;
    shown_.swap(drawing_);
    ++framesShown_;
}

}  // namespace window

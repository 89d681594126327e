// memory_window.h: a Window whose frames go to memory, for tests and benchmarks without a display.
// Needs: nothing beyond the window seam.
//
// The client size and the minimised flag are set by the test. Each shown frame is kept
// (pixels() reads the last one) and counted (framesShown()). What it shows before any frame,
// or after a resize, is black, or the background a form framework paints (showBackground).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace window {

class MemoryWindow final : public Window {
public:
    MemoryWindow(int clientWidth, int clientHeight);

    void setClientSize(int width, int height);
    void setMinimized(bool minimized) { minimized_ = minimized; }
    // Shows one colour (0xRRGGBB) over the whole client area, as a window system shows a
    // window's background: pixels() reads it, framesShown() does not count it.
    void showBackground(uint32_t rgb);

    Size clientSize() const override { return size_; }
    bool minimized() const override { return minimized_; }
    bool beginFrame(Surface& out) override;
    void endFrame() override;

    // The last frame shown: clientSize().width * clientSize().height pixels, 0xXXRRGGBB.
    const std::vector<uint32_t>& pixels() const { return shown_; }
    uint32_t pixel(int x, int y) const { return shown_[static_cast<size_t>(y) * size_.width + x]; }
    int framesShown() const { return framesShown_; }

private:
    Size size_;
    bool minimized_ = false;
    std::vector<uint32_t> drawing_;  // written between beginFrame and endFrame
    std::vector<uint32_t> shown_;
    int framesShown_ = 0;
    bool frameBegun_ = false;
};

}  // namespace window

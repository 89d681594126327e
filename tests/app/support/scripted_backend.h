// scripted_backend.h: the framework's memory backend with hooks a test sets, for running the
// whole program (WinMain and its message loop) in-process.
// Needs: vcl/memory_backend.h (link app_test_support).
//
// Everything goes to the MemoryBackend it wraps; on top of it:
//   beforeWindow   runs before each window is made, and may throw (as a window system that
//                  cannot make one would, or anything the program's FormCreate meets when it
//                  reads Form1->Handle);
//   whenFirstShown runs once, when the first Shown event is delivered (the main form is on
//                  screen and the loop is running): the place to post the events of a script,
//                  a close request for one.
#pragma once

#include <functional>
#include <memory>

#include "platform/vcl/backend.h"
#include "platform/vcl/memory_backend.h"

namespace app_support {

class ScriptedBackend final : public vcl::Backend {
public:
    explicit ScriptedBackend(vcl::MemoryBackend& memory) : memory_(memory) {}

    std::function<void()> beforeWindow;
    std::function<void(HWND shown)> whenFirstShown;

    std::unique_ptr<vcl::FormWindow> createWindow(const vcl::WindowRequest& request) override;
    bool pollEvent(vcl::Event& out) override { return seen(memory_.pollEvent(out), out); }
    bool waitEvent(vcl::Event& out) override { return seen(memory_.waitEvent(out), out); }
    bool showMessageBox(const AnsiString& title, const AnsiString& text) override {
        return memory_.showMessageBox(title, text);
    }
    void shutdown() override { memory_.shutdown(); }

private:
    bool seen(bool got, const vcl::Event& e);

    vcl::MemoryBackend& memory_;
    bool shown_ = false;
};

}  // namespace app_support

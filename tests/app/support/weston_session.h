// weston_session.h: a Wayland compositor, weston with its X11 backend, nested on a private
// Xvfb, for end-to-end tests of programs on Wayland.
// Needs: weston (10; its x11-backend.so and desktop shell) and Xvfb on PATH,
// x11_session.h and program_session.h (link x11_test_support).
//
// weston runs with the pixman renderer (no GPU) and a runtime folder of its own (mode 0700, as
// a desktop session's XDG_RUNTIME_DIR is), and shows its one output in an X window on the
// Xvfb; so what it shows is read from that window, and a click on it is a click on the
// compositor's screen. Its headless backend is no use here: SDL 2.26 crashes on a compositor
// without a seat. `--debug` is left off: nothing here needs weston's debug protocols.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/support/program_session.h"
#include "tests/app/support/x11_session.h"

namespace e2e {

class WestonSession {
public:
    // A compositor whose output is width x height pixels, on an Xvfb a little larger.
    WestonSession(int width, int height);
    ~WestonSession();  // ends weston (killed after kServerEndMs), then the Xvfb

    // weston's socket is there and its desktop drawn, its cursor on its panel (the output's top
    // rows, where it covers no window); false (with a test failure saying what weston said)
    // otherwise.
    bool start();

    // The environment of a program that is to find this compositor and no X server: DISPLAY
    // and SDL_VIDEODRIVER removed, WAYLAND_DISPLAY and XDG_RUNTIME_DIR set.
    std::vector<std::string> environment() const;

    // What the compositor shows now: its whole output.
    Frame screen();
    // Clicks the first button at (x, y) of the output; the pointer then rests on weston's panel
    // (the output's top rows), where its cursor covers no window read afterwards.
    void click(int x, int y);

    // weston's standard error so far.
    std::string log() const;

private:
    void pointTo(int x, int y);  // the pointer to (x, y) of the output

    int width_, height_;
    XvfbServer xvfb_;
    std::unique_ptr<X11Client> client_;
    std::unique_ptr<ChildProcess> weston_;
    std::string runtime_;
    std::optional<XWindow> output_;
};

// Where `what` appears, pixel for pixel, in `in` (its top-left corner), or nullopt.
std::optional<std::pair<int, int>> find(const Frame& in, const Frame& what);

}  // namespace e2e

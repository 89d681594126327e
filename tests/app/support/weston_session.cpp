// weston_session.cpp: weston nested on Xvfb, what it shows, and clicks on it.
// Needs: weston and Xvfb on PATH; GoogleTest (a compositor that does not start fails the test).
#include "tests/app/support/weston_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace e2e {
namespace {

constexpr const char* kSocket = "wayland-e2e";
constexpr const char* kOutputTitle = "Weston Compositor - screen0";

}  // namespace

WestonSession::WestonSession(int width, int height)
    : width_(width), height_(height), xvfb_(width + 80, height + 64, 24) {}

bool WestonSession::start() {
    if (xvfb_.display().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    client_ = std::make_unique<X11Client>(xvfb_.display());
    if (!client_->connected()) {
        ADD_FAILURE() << "cannot connect to " << xvfb_.display();
        return false;
    }
    char folder[] = "/tmp/weston-e2e.XXXXXX";  // mode 0700, as a runtime folder must be
    if (!mkdtemp(folder)) {
        ADD_FAILURE() << "no runtime folder";
        return false;
    }
    runtime_ = folder;
    const std::optional<std::string> weston = onPath("weston");
    if (!weston) {
        ADD_FAILURE() << "weston is not on PATH";
        return false;
    }
    weston_ = std::make_unique<ChildProcess>(
        *weston, runtime_,
        std::vector<std::string>{"DISPLAY=" + xvfb_.display(), "XDG_RUNTIME_DIR=" + runtime_,
                                 "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY"},
        runtime_ + "/weston.log",
        std::vector<std::string>{"--backend=x11-backend.so", "--use-pixman", "--no-config",
                                 std::string("--socket=") + kSocket,
                                 "--width=" + std::to_string(width_),
                                 "--height=" + std::to_string(height_)});
    if (!weston_->started()) {
        ADD_FAILURE() << "weston did not start";
        return false;
    }
    const std::string socket = runtime_ + "/" + kSocket;
    const bool up =
        waitUntil([&] { return std::filesystem::exists(socket) || !weston_->running(); }, kStartMs);
    output_ = client_->waitForWindow(kOutputTitle, kStartMs);
    if (!up || !weston_->running() || !output_) {
        ADD_FAILURE() << "weston is not up; it said:\n" << log();
        return false;
    }
    // The desktop shell (a client weston starts) has drawn the background once the last row
    // of the output is no longer black.
    const bool drawn = waitUntil(
        [&] {
            const Frame f = screen();
            return f.complete() && f.geometry.height == height_ &&
                   f.at(width_ / 2, height_ - 1) != kBlack;
        },
        kStartMs);
    if (!drawn) {
        ADD_FAILURE() << "weston's desktop was not drawn; it said:\n" << log();
        return false;
    }
    // weston draws its cursor where the pointer is, on the output's middle at first: where a
    // window may come.
    pointTo(width_ / 2, 2);
    return true;
}

// weston's X11 backend follows the pointer from where it entered the output's window, by the
// motions since: so it is made to enter there, from outside the window.
void WestonSession::pointTo(int x, int y) {
    const Geometry g = client_->geometry(*output_);
    client_->movePointer(g.x + g.width + 8, g.y + g.height + 8);
    client_->movePointer(g.x + x, g.y + y);
}

WestonSession::~WestonSession() {
    if (weston_ && weston_->running()) {
        kill(weston_->pid(), SIGTERM);
        weston_->waitForExit(kServerEndMs);
    }
    weston_.reset();  // killed if it has not ended
    client_.reset();
    if (!runtime_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }
}

std::vector<std::string> WestonSession::environment() const {
    return {"DISPLAY",
            "SDL_VIDEODRIVER",
            "XAUTHORITY",
            "WAYLAND_SOCKET",
            std::string("WAYLAND_DISPLAY=") + kSocket,
            "XDG_RUNTIME_DIR=" + runtime_};
}

Frame WestonSession::screen() { return output_ ? capture(*client_, *output_) : Frame{}; }

void WestonSession::click(int x, int y) {
    if (!output_) return;
    pointTo(x, y);
    const Geometry g = client_->geometry(*output_);
    client_->click(g.x + x, g.y + y);
    pointTo(width_ / 2, 2);  // its cursor back on weston's panel
}

std::string WestonSession::log() const { return readFile(runtime_ + "/weston.log"); }

std::optional<std::pair<int, int>> find(const Frame& in, const Frame& what) {
    const int w = what.geometry.width, h = what.geometry.height;
    if (!in.complete() || !what.complete() || w < 1 || h < 1) return std::nullopt;
    // A few spread points first, so that most places are passed over after one or two reads.
    std::vector<std::pair<int, int>> probes;
    for (int py : {h / 2, 0, h / 4, 3 * h / 4, h - 1})
        for (int px : {w / 2, 0, w / 4, 3 * w / 4, w - 1}) probes.emplace_back(px, py);
    for (int oy = 0; oy + h <= in.geometry.height; ++oy)
        for (int ox = 0; ox + w <= in.geometry.width; ++ox) {
            bool same = true;
            for (auto [px, py] : probes)
                if (!(same = in.at(ox + px, oy + py) == what.at(px, py))) break;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x) same = in.at(ox + x, oy + y) == what.at(x, y);
            if (same) return std::pair{ox, oy};
        }
    return std::nullopt;
}

}  // namespace e2e

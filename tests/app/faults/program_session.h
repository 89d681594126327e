// program_session.h: the built program on a private X server, for the fault tests: start it,
// find its window, and read frames that it has certainly drawn after a given moment.
// Needs: ../e2e/x11_session.h, GoogleTest; DEMO_PROGRAM, DEMO_ASSETS_DIR, FAULTS_OUTPUT_DIR.
//
// Where the square falls on the 870 x 640 client area (worked out in
// tests/app/e2e/program_e2e_test.cpp from the camera and the projection): columns 242..628 and
// rows 127..513 are covered. The picture's corner patches are red (lower left), green (lower
// right), blue (upper left) and yellow (upper right), about 60 screen pixels wide.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/x11_session.h"

namespace faults {

constexpr int kClientWidth = 870;
constexpr int kClientHeight = 640;
constexpr int kSquareLeft = 242, kSquareRight = 628, kSquareTop = 127, kSquareBottom = 513;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kBlack = 0x000000;

// Generous for a loaded two-core machine: every wait polls and ends as soon as it can.
constexpr int kStartMs = 20000;
constexpr int kAnswerMs = 10000;

inline bool isWhite(uint32_t p) { return (p & 0xffffff) == kWhite; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls `done` every 20 ms until it holds or timeoutMs have passed.
template <class Predicate>
bool waitUntil(Predicate done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Frame {
    e2e::Geometry geometry;
    std::vector<uint32_t> pixels;
    bool complete() const { return pixels.size() == static_cast<size_t>(geometry.width) * geometry.height; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * geometry.width + x]; }
};

// The program's frame, roughly, at any client size: the four corners of the client area white
// (a 4 x 4 block each, so that no chequered background passes) and the middle of the square,
// which lies at the middle of the client area, not white.
inline bool looksLikeTheFrame(const Frame& f) {
    const int w = f.geometry.width, h = f.geometry.height;
    if (!f.complete() || w < 16 || h < 16) return false;
    for (auto [cx, cy] : {std::pair{2, 2}, {w - 6, 2}, {2, h - 6}, {w - 6, h - 6}})
        for (int y = cy; y < cy + 4; ++y)
            for (int x = cx; x < cx + 4; ++x)
                if (!isWhite(f.at(x, y))) return false;
    return !isWhite(f.at(w / 2, h / 2));
}

class ProgramSession {
public:
    explicit ProgramSession(int screenWidth = 1280, int screenHeight = 1024, int depth = 24)
        : server_(screenWidth, screenHeight, depth) {}

    // Starts Xvfb's client connection; false (with a test failure) when Xvfb did not start.
    bool connect() {
        if (server_.display().empty()) {
            ADD_FAILURE() << "Xvfb did not start";
            return false;
        }
        client_ = std::make_unique<e2e::X11Client>(server_.display());
        if (!client_->connected()) ADD_FAILURE() << "cannot connect to " << server_.display();
        return client_->connected();
    }

    // Starts the program in `folder` (standard error into stderrPath when given).
    std::unique_ptr<e2e::ChildProcess> start(const std::string& folder, const std::string& stderrPath = "") {
        return std::make_unique<e2e::ChildProcess>(
            DEMO_PROGRAM, folder,
            std::vector<std::string>{"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11", "XAUTHORITY"},
            stderrPath);
    }

    // Whatever the window shows now.
    Frame capture(e2e::XWindow w) {
        Frame f;
        f.geometry = client_->geometry(w);
        f.pixels = client_->capture(w, f.geometry);
        return f;
    }

    // Waits for the window's first frame: an unpainted window is black on Xvfb.
    Frame firstFrame(e2e::XWindow w) {
        Frame f;
        waitUntil([&] { return looksLikeTheFrame(f = capture(w)); }, kStartMs);
        return f;
    }

    // A frame the program has drawn after this call: once the program has answered a ping
    // (so it has taken in every event sent before, a resize included), the window is painted
    // black from here and one expose sent; the frame is read once its corner has turned white
    // again. The program presents a frame in one request, so the frame read is whole.
    Frame freshFrame(e2e::XWindow w) {
        Frame f;
        if (!client_->ping(w, kAnswerMs)) {
            ADD_FAILURE() << "the program did not answer before the frame was asked for";
            return f;
        }
        client_->fill(w, kBlack);
        client_->exposeBurst(w, 1);
        const bool drawn = waitUntil(
            [&] {
                f = capture(w);
                return f.complete() && f.geometry.width > 2 && f.geometry.height > 2 && isWhite(f.at(1, 1));
            },
            kAnswerMs);
        if (!drawn) ADD_FAILURE() << "no frame was drawn after an expose";
        return f;
    }

    // Asks the window to close and returns the exit code (nullopt when it did not end in time).
    std::optional<int> closeAndWait(e2e::XWindow w, e2e::ChildProcess& program) {
        client_->requestClose(w);
        return program.waitForExit(kAnswerMs);
    }

    void save(const Frame& f, const std::string& name) {
        e2e::writePpm(std::string(FAULTS_OUTPUT_DIR) + "/" + name + ".ppm", f.pixels, f.geometry.width,
                      f.geometry.height);
    }

    e2e::XvfbServer& server() { return server_; }
    e2e::X11Client& client() { return *client_; }

private:
    e2e::XvfbServer server_;
    std::unique_ptr<e2e::X11Client> client_;
};

}  // namespace faults

// program_session.h: the built program on a private X server: start it, find its window, and
// read frames that it has certainly drawn after a given moment.
// Needs: x11_session.h, GoogleTest (link x11_test_support).
//
// Where the square falls is worked out in tests/support/demo_frame.h. The picture's corner
// patches are red (lower left), green (lower right), blue (upper left) and yellow (upper
// right), about 60 screen pixels wide.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/support/pixels.h"
#include "tests/app/support/x11_session.h"

namespace e2e {

constexpr uint32_t kBlack = 0x000000;

// Generous for a loaded two-core machine: every wait polls and ends as soon as it can.
constexpr int kStartMs = 20000;
constexpr int kAnswerMs = 10000;

// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);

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
    Geometry geometry;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top to bottom
    bool complete() const {
        return pixels.size() == static_cast<size_t>(geometry.width) * geometry.height;
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * geometry.width + x]; }
};

// What window w shows now, with its geometry.
Frame capture(X11Client& client, XWindow w);

// The program's frame, roughly, at any client size: the four corners of the client area white
// (a 4 x 4 block each, so that no chequered background passes) and the middle of the square,
// which lies at the middle of the client area, not white.
bool looksLikeTheFrame(const Frame& f);

class ProgramSession {
public:
    // `program` is the executable to start, `outputDir` where save() writes; a private Xvfb
    // with one screen of the given size and depth.
    ProgramSession(std::string program, std::string outputDir, int screenWidth = 1280,
                   int screenHeight = 1024, int depth = 24);

    // Opens this test's connection to the server; false (with a test failure) when Xvfb did
    // not start or does not answer.
    bool connect();

    // Starts the program in `folder` on this server (standard error into stderrPath when given).
    std::unique_ptr<ChildProcess> start(const std::string& folder,
                                        const std::string& stderrPath = "");

    // Whatever the window shows now.
    Frame capture(XWindow w);

    // Waits for the window's first frame: an unpainted window is black on Xvfb.
    Frame firstFrame(XWindow w);
    // Waits until the window's corner has turned white, the clear colour: a first frame
    // whatever the square shows (white too without the picture). Incomplete when none came.
    Frame clearedFrame(XWindow w);

    // A frame the program has drawn after this call: once the program has answered a ping
    // (so it has taken in every event sent before, a resize included), the window is painted
    // black from here and one expose sent; the frame is read once its corner has turned white
    // again. The program presents a frame in one request, so the frame read is whole.
    Frame freshFrame(XWindow w);

    // Asks the window to close and returns the exit code (nullopt when it did not end in time).
    std::optional<int> closeAndWait(XWindow w, ChildProcess& program);

    // Writes the frame as <outputDir>/<name>.ppm.
    void save(const Frame& f, const std::string& name);

    XvfbServer& server() { return server_; }
    X11Client& client() { return *client_; }

private:
    std::string program_, outputDir_;
    XvfbServer server_;
    std::unique_ptr<X11Client> client_;
};

}  // namespace e2e

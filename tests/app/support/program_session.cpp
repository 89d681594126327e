// program_session.cpp: the built program's session on a private X server.
// Needs: GoogleTest (failures are reported where the session cannot go on).
#include "tests/app/support/program_session.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "tests/support/ppm.h"

namespace e2e {

using app_support::isWhite;

// Runs a program against a private X server and judges from captured pixels when its drawing has
// arrived. The constructor starts the server and connect() makes the client that captures, pings
// and close requests go through, so connect() must have returned true before those are used;
// start() needs just the server. The waiting methods take one capture after another and test its
// pixels until the test holds or time runs out.
Frame capture(X11Client& client, XWindow w) {
    Frame f;
    f.geometry = client.geometry(w);
    f.pixels = client.capture(w, f.geometry);
    return f;
}

namespace {

// Captures the window until a whole frame with its pixel (corner, corner) white has come, or
// timeoutMs have passed; then the frame, or one with no pixels. A frame smaller than 2 * corner
// a side does not count.
Frame frameWithWhiteCorner(X11Client& client, XWindow w, int corner, int timeoutMs) {
    Frame f;
    const bool white = waitUntil(
        [&] {
            f = capture(client, w);
            return f.complete() && f.geometry.width > 2 * corner &&
                   f.geometry.height > 2 * corner && isWhite(f.at(corner, corner));
        },
        timeoutMs);
    // The last capture may be a full frame with the wrong corner. Emptying its pixels makes
    // complete() false for a window of any area, which is how freshFrame() notices a timeout.
    if (!white) f.pixels.clear();
    return f;
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool looksLikeTheFrame(const Frame& f) {
    const int w = f.geometry.width, h = f.geometry.height;
    if (!f.complete() || w < 16 || h < 16) return false;
    // In a 100 x 80 frame the blocks start at (2, 2), (94, 2), (2, 74) and (94, 74), two pixels
    // clear of the edges. The minimum of 16 a side keeps them apart from each other and from the
    // middle pixel.
    for (auto [cx, cy] : {std::pair{2, 2}, {w - 6, 2}, {2, h - 6}, {w - 6, h - 6}})
        for (int y = cy; y < cy + 4; ++y)
            for (int x = cx; x < cx + 4; ++x)
                if (!isWhite(f.at(x, y))) return false;
    return !isWhite(f.at(w / 2, h / 2));
}

ProgramSession::ProgramSession(std::string program, std::string outputDir, int screenWidth,
                               int screenHeight, int depth)
    : program_(std::move(program)),
      outputDir_(std::move(outputDir)),
      server_(screenWidth, screenHeight, depth) {}

bool ProgramSession::connect() {
    if (server_.display().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    client_ = std::make_unique<X11Client>(server_.display());
    if (!client_->connected()) ADD_FAILURE() << "cannot connect to " << server_.display();
    return client_->connected();
}

std::unique_ptr<ChildProcess> ProgramSession::start(const std::string& folder,
                                                    const std::string& stderrPath) {
    // XAUTHORITY without an '=' tells ChildProcess to remove that variable from the inherited
    // environment.
    return std::make_unique<ChildProcess>(
        program_, folder,
        std::vector<std::string>{"DISPLAY=" + server_.display(), "SDL_VIDEODRIVER=x11",
                                 "XAUTHORITY"},
        stderrPath);
}

Frame ProgramSession::capture(XWindow w) { return e2e::capture(*client_, w); }

Frame ProgramSession::firstFrame(XWindow w) {
    Frame f;
    // The predicate stores each capture in f, so after a timeout the caller gets the last one,
    // which need not look like the frame.
    waitUntil([&] { return looksLikeTheFrame(f = capture(w)); }, kStartMs);
    return f;
}

Frame ProgramSession::clearedFrame(XWindow w) {
    return frameWithWhiteCorner(*client_, w, 5, kStartMs);
}

Frame ProgramSession::freshFrame(XWindow w) {
    Frame f;
    if (!client_->ping(w, kAnswerMs)) {
        ADD_FAILURE() << "the program did not answer before the frame was asked for";
        return f;
    }
    // fill() ends with an XSync, so the black is in place before the expose is sent. Without it a
    // white corner left from an earlier frame would pass for a new one.
    client_->fill(w, kBlack);
    client_->exposeBurst(w, 1);
    f = frameWithWhiteCorner(*client_, w, 1, kAnswerMs);
    if (!f.complete()) ADD_FAILURE() << "no frame was drawn after an expose";
    return f;
}

std::optional<int> ProgramSession::closeAndWait(XWindow w, ChildProcess& program) {
    client_->requestClose(w);
    // A program ended by a signal gives nullopt too, just like one that is still running.
    return program.waitForExit(kAnswerMs);
}

void ProgramSession::save(const Frame& f, const std::string& name) {
    ppm::write(outputDir_ + "/" + name + ".ppm", f.geometry.width, f.geometry.height, f.pixels);
}

}  // namespace e2e

// The built program on a Wayland compositor through SDL's Wayland driver: weston nested on a
// private Xvfb (weston_session.h), the program started with no X server named. Its window
// shows the very frame the program draws on a bare X server at the same client size, pixel for
// pixel (the compositor's decoration reports no size to SDL, so the client area is the form's
// stored 870 x 640); maximised by the compositor it shows the X11 frame of the maximised size;
// SIGTERM, SIGINT and the decoration's close button end it with 0, minimised or not; it says
// nothing.
//
// Skipped without weston (scripts/test.sh installs it, with the decoration plugin).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "tests/app/support/weston_session.h"
#include "tests/support/demo_frame.h"
#include "tests/support/ppm.h"

namespace {

using demo_frame::kClientHeight;
using demo_frame::kClientWidth;

constexpr int kOutputWidth = 1200, kOutputHeight = 960;
// libdecor's cairo decoration: a title bar of 24 pixels above the client area, with its
// buttons, 32 pixels wide, at the right end: close, then maximise, then minimise.
constexpr int kTitleBar = 24;
constexpr int kButton = 32;

// The program's frame on a bare X server (no window manager: the client area is the size
// asked), at width x height. The window is at (192, 110): the screen is large enough for it.
e2e::Frame x11Frame(int width, int height) {
    e2e::ProgramSession session(DEMO_PROGRAM, DEMO_SCREENSHOT_DIR, 192 + width + 64,
                                110 + height + 64);
    if (!session.connect()) return {};
    auto program = session.start(DEMO_ASSETS_DIR);
    const auto w = session.client().waitForWindow("Form1", e2e::kStartMs);
    if (!w) {
        ADD_FAILURE() << "no window on the bare X server";
        return {};
    }
    e2e::Frame f = session.firstFrame(*w);
    if (width != f.geometry.width || height != f.geometry.height) {
        session.client().resize(*w, width, height);
        f = session.freshFrame(*w);
    }
    session.closeAndWait(*w, *program);
    if (f.geometry.width != width || f.geometry.height != height) {
        ADD_FAILURE() << "the X11 frame is " << f.geometry.width << " x " << f.geometry.height;
        return {};
    }
    return f;
}

class ProgramOnWeston : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::onPath("weston")) GTEST_SKIP() << "weston is not installed";
        ASSERT_TRUE(weston_.start());
    }

    std::unique_ptr<e2e::ChildProcess> start(const std::string& name) {
        errors_ = std::string(DEMO_SCREENSHOT_DIR "/wayland_stderr_") + name + ".txt";
        std::vector<std::string> environment = weston_.environment();
        // In a sanitizer build, no leak check at the end: the decoration's plugin (pango and
        // fontconfig under it) and SDL's Wayland driver keep allocations for good, some in
        // libraries loaded and unloaded at run time that LeakSanitizer cannot name, so no
        // suppression reaches them. The program's own are checked on X11 (tests/app/e2e).
        if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
            environment.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
        return std::make_unique<e2e::ChildProcess>(DEMO_PROGRAM, DEMO_ASSETS_DIR, environment,
                                                   errors_);
    }

    // Where `frame` shows on the compositor's screen (its top-left), waiting for it; the
    // screen is saved as <name>.ppm when it does not come.
    std::optional<std::pair<int, int>> waitFor(const e2e::Frame& frame, const std::string& name) {
        std::optional<std::pair<int, int>> at;
        e2e::Frame screen;
        e2e::waitUntil(
            [&] { return (at = e2e::find(screen = weston_.screen(), frame)).has_value(); },
            e2e::kStartMs);
        if (!at) {
            ppm::write(DEMO_SCREENSHOT_DIR "/" + name + ".ppm", screen.geometry.width,
                       screen.geometry.height, screen.pixels);
            ADD_FAILURE() << "the X11 frame of " << frame.geometry.width << " x "
                          << frame.geometry.height << " is nowhere on the screen (" << name
                          << ".ppm); the program said: " << e2e::readFile(errors_);
        }
        return at;
    }

    e2e::WestonSession weston_{kOutputWidth, kOutputHeight};
    std::string errors_;
};

TEST_F(ProgramOnWeston, ShowsTheX11FrameOfTheSameClientSizeAndSaysNothing) {
    const e2e::Frame reference = x11Frame(kClientWidth, kClientHeight);
    ASSERT_TRUE(reference.complete());
    auto program = start("frame");
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(waitFor(reference, "wayland_frame").has_value());
    ASSERT_TRUE(program->running());
    ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
    const auto code = program->waitForExit(e2e::kAnswerMs);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::readFile(errors_), "") << "the program said something";
}

// Maximised from the decoration's button, the window is resized by the compositor: the frame
// is stretched from the start-up size as on X11, so it is the X11 frame of the new size.
TEST_F(ProgramOnWeston, MaximisedByTheCompositorShowsTheX11FrameOfItsNewSize) {
    const e2e::Frame reference = x11Frame(kClientWidth, kClientHeight);
    ASSERT_TRUE(reference.complete());
    auto program = start("maximised");
    const auto at = waitFor(reference, "wayland_before_maximising");
    ASSERT_TRUE(at.has_value());
    weston_.click(at->first + kClientWidth - kButton - kButton / 2, at->second - kTitleBar / 2);
    // Maximised, the client area reaches the output's right and bottom edges and its left
    // one; it begins under the title bar, whose first white row below is the client's top.
    e2e::Frame screen;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            screen = weston_.screen();
            return screen.complete() && app_support::isWhite(screen.at(2, kOutputHeight - 3)) &&
                   app_support::isWhite(screen.at(kOutputWidth - 3, kOutputHeight - 3));
        },
        e2e::kStartMs))
        << "the window was not maximised";
    int top = kOutputHeight - 3;
    while (top > 0 && app_support::isWhite(screen.at(2, top - 1))) --top;
    const int width = kOutputWidth, height = kOutputHeight - top;
    ASSERT_GT(height, kClientHeight);
    const e2e::Frame stretched = x11Frame(width, height);
    ASSERT_TRUE(stretched.complete());
    const auto now = waitFor(stretched, "wayland_maximised");
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->first, 0);
    EXPECT_EQ(now->second, top);
    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(e2e::kAnswerMs), std::optional<int>(0));
}

// Each way the program is ended there, with exit code 0; also after the compositor minimised
// it (weston then shows nothing of it, and tells it nothing: the program goes on running).
enum class End { Sigterm, Sigint, CloseButton, SigtermWhenMinimised };
struct EndCase {
    const char* name;
    End end;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ProgramOnWestonEnds : public ProgramOnWeston,
                            public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramOnWestonEnds, WithZero) {
    const e2e::Frame reference = x11Frame(kClientWidth, kClientHeight);
    ASSERT_TRUE(reference.complete());
    auto program = start(GetParam().name);
    const auto at = waitFor(reference, std::string("wayland_end_") + GetParam().name);
    ASSERT_TRUE(at.has_value());
    switch (GetParam().end) {
        case End::Sigterm: ASSERT_EQ(::kill(program->pid(), SIGTERM), 0); break;
        case End::Sigint: ASSERT_EQ(::kill(program->pid(), SIGINT), 0); break;
        case End::CloseButton:
            weston_.click(at->first + kClientWidth - kButton / 2, at->second - kTitleBar / 2);
            break;
        case End::SigtermWhenMinimised:
            weston_.click(at->first + kClientWidth - 2 * kButton - kButton / 2,
                          at->second - kTitleBar / 2);
            ASSERT_TRUE(e2e::waitUntil(
                [&] { return !e2e::find(weston_.screen(), reference).has_value(); }, e2e::kStartMs))
                << "the window was not minimised";
            ASSERT_TRUE(program->running()) << "the program ended when it was minimised";
            ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
            break;
    }
    const auto code = program->waitForExit(e2e::kAnswerMs);
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramOnWestonEnds,
    ::testing::Values(EndCase{"Sigterm", End::Sigterm}, EndCase{"Sigint", End::Sigint},
                      EndCase{"CloseButton", End::CloseButton},
                      EndCase{"SigtermWhenMinimised", End::SigtermWhenMinimised}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

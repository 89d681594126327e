// The built program when its window is resized, minimised, flooded with exposes, or closed
// while paints are pending, on a private X server.
//
// Resizing: the device's back buffer keeps the client size it was made with (870 x 640) and
// Present stretches it onto the current client area, each window pixel taking the back buffer
// pixel under its centre: window column x shows back buffer column floor((x + 0.5) * 870 / W).
// The square covers back buffer columns 242..628 and rows 127..513, so
//   at 435 x 320 (half): column x shows 2x + 1, covered for 121 <= x <= 313 and rows
//     63 <= y <= 256, where halving gives 121 and 314, 63.5 and 256.5;
//   at 1740 x 1280 (double): column x shows floor(x / 2 + 0.25), covered for 484 <= x <= 1257
//     and rows 254 <= y <= 1027, where doubling gives 484 and 1256, 254 and 1026.
// Either way every edge lies within a pixel of the scaled edge, which is what the test checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tests/app/support/program_session.h"
#include "tests/support/demo_frame.h"

namespace {

using app_support::isWhite;
using e2e::Frame;

// The first and last covered (not white) pixel along a row or a column of a frame.
struct Extent {
    int first = -1, last = -1;
};

// Along row `at` (across) or column `at` (down).
Extent coveredAlong(const Frame& f, bool row, int at) {
    Extent e;
    const int length = row ? f.geometry.width : f.geometry.height;
    for (int i = 0; i < length; ++i)
        if (!isWhite(row ? f.at(i, at) : f.at(at, i))) {
            if (e.first < 0) e.first = i;
            e.last = i;
        }
    return e;
}

class WindowFaults : public ::testing::Test {
protected:
    // Room for the window doubled in size at (192, 110): the server reads only pixels on screen.
    e2e::ProgramSession session_{DEMO_PROGRAM, FAULTS_OUTPUT_DIR, 2048, 1536};
    std::unique_ptr<e2e::ChildProcess> program_;
    e2e::XWindow window_ = 0;
    Frame first_;

    void SetUp() override {
        ASSERT_TRUE(session_.connect());
        program_ = session_.start(DEMO_ASSETS_DIR);
        ASSERT_TRUE(program_->started());
        const auto w = session_.client().waitForWindow("Form1", e2e::kStartMs);
        ASSERT_TRUE(w.has_value()) << "no window titled Form1 appeared";
        window_ = *w;
        first_ = session_.firstFrame(window_);
        ASSERT_TRUE(e2e::looksLikeTheFrame(first_)) << "the first frame never came";
        ASSERT_EQ(first_.geometry.width, demo_frame::kClientWidth);
        ASSERT_EQ(first_.geometry.height, demo_frame::kClientHeight);
    }

    void TearDown() override {
        if (!program_ || !program_->running()) return;
        const auto code = session_.closeAndWait(window_, *program_);
        EXPECT_TRUE(code.has_value()) << "the program did not end after the close request";
        if (code) {
            EXPECT_EQ(*code, 0);
        }
    }

    bool answers() { return session_.client().ping(window_, e2e::kAnswerMs); }
};

struct Scale {
    const char* name;
    int width, height;  // the new client size: 870 x 640 times the factor
    double factor;
};
void PrintTo(const Scale& s, std::ostream* os) { *os << s.name; }

class StretchedFrame : public WindowFaults, public ::testing::WithParamInterface<Scale> {};

TEST_P(StretchedFrame, PutsTheSquareWithinAPixelOfItsScaledEdges) {
    const Scale s = GetParam();
    session_.client().resize(window_, s.width, s.height);
    const Frame f = session_.freshFrame(window_);
    ASSERT_EQ(f.geometry.width, s.width);
    ASSERT_EQ(f.geometry.height, s.height);
    session_.save(f, std::string("stretched_") + s.name);

    // Through the lower corner patches (20 pixels inside the square at full size) and through
    // the left ones.
    const int row = static_cast<int>((demo_frame::kSquare.bottom - 20) * s.factor);
    const int column = static_cast<int>((demo_frame::kSquare.left + 20) * s.factor);
    const Extent across = coveredAlong(f, true, row);
    const Extent down = coveredAlong(f, false, column);
    EXPECT_NEAR(across.first, demo_frame::kSquare.left * s.factor, 1.0) << "left edge, row " << row;
    EXPECT_NEAR(across.last, demo_frame::kSquare.right * s.factor, 1.0)
        << "right edge, row " << row;
    EXPECT_NEAR(down.first, demo_frame::kSquare.top * s.factor, 1.0)
        << "top edge, column " << column;
    EXPECT_NEAR(down.last, demo_frame::kSquare.bottom * s.factor, 1.0)
        << "bottom edge, column " << column;
    EXPECT_TRUE(e2e::looksLikeTheFrame(f));
}

INSTANTIATE_TEST_SUITE_P(Resized, StretchedFrame,
                         ::testing::Values(Scale{"Half", 435, 320, 0.5},
                                           Scale{"Double", 1740, 1280, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowFaults, DownToOneByOneAndBackShowsTheOriginalFrameAgain) {
    for (auto [w, h] : {std::pair{1, 1}, {1, 640}, {870, 1}, {1, 1}}) {
        session_.client().resize(window_, w, h);
        ASSERT_TRUE(answers()) << "no answer at " << w << " x " << h;
        ASSERT_TRUE(program_->running()) << "ended at " << w << " x " << h;
    }
    session_.client().resize(window_, demo_frame::kClientWidth, demo_frame::kClientHeight);
    const Frame back = session_.freshFrame(window_);
    ASSERT_EQ(back.geometry.width, demo_frame::kClientWidth);
    ASSERT_EQ(back.geometry.height, demo_frame::kClientHeight);
    EXPECT_TRUE(back.pixels == first_.pixels)
        << "the frame at the original size differs from the first one";
}

TEST_F(WindowFaults, ExposeBurstsAreAllAnsweredAndMemoryStaysFlat) {
    // One burst first, so that what the first burst allocates for good (event queues, the
    // X connection's buffers) is in the baseline.
    session_.client().exposeBurst(window_, 2000);
    ASSERT_TRUE(answers());
    const auto before = e2e::residentKilobytes(program_->pid());
    ASSERT_TRUE(before.has_value());

    for (int round = 0; round < 5; ++round) {
        session_.client().exposeBurst(window_, 2000);
        ASSERT_TRUE(answers()) << "no answer after burst " << round;
    }
    const Frame after = session_.freshFrame(window_);
    EXPECT_TRUE(after.pixels == first_.pixels)
        << "the frame after the bursts differs from the first one";
    const auto rss = e2e::residentKilobytes(program_->pid());
    ASSERT_TRUE(rss.has_value());
    EXPECT_LE(*rss, *before + 2048)
        << "resident memory grew from " << *before << " kB to " << *rss << " kB";
}

TEST_F(WindowFaults, ClosedRightAfterABurstOfExposesEndsWithZero) {
    session_.client().exposeBurst(window_, 2000);
    const auto code = session_.closeAndWait(window_, *program_);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
}

// Minimised and restored, in the two ways a window disappears on X: unmapped by the program's
// own hand (no window manager; SDL reports an unmap as hidden and minimised, a map as shown and
// restored), and iconified by a real window manager (openbox), which also marks the window
// iconic (WM_STATE) and hidden (_NET_WM_STATE_HIDDEN). An unmapped window can be neither
// drawn nor read, so that nothing is drawn while minimised is checked in-process
// (in_process_faults_test.cpp); here: the program keeps answering while minimised, and draws
// its frame again on its own once restored.
enum class Minimise { UnmapThenMap, WindowManagerIconify };

const char* nameOf(Minimise m) {
    return m == Minimise::UnmapThenMap ? "UnmapThenMap" : "WindowManagerIconify";
}
void PrintTo(Minimise m, std::ostream* os) { *os << nameOf(m); }

class MinimisedAndRestored : public ::testing::TestWithParam<Minimise> {};

TEST_P(MinimisedAndRestored, KeepsAnsweringAndDrawsAgainOnRestore) {
    const bool withManager = GetParam() == Minimise::WindowManagerIconify;
    const std::optional<std::string> openbox = withManager ? e2e::onPath("openbox") : std::nullopt;
    if (withManager && !openbox)
        GTEST_SKIP() << "openbox is not installed (Debian package openbox)";

    e2e::ProgramSession session(DEMO_PROGRAM, FAULTS_OUTPUT_DIR);
    ASSERT_TRUE(session.connect());
    std::unique_ptr<e2e::ChildProcess> manager;
    if (withManager) {
        const std::string home = FAULTS_OUTPUT_DIR "/openbox_home";
        std::filesystem::create_directories(home);
        manager = std::make_unique<e2e::ChildProcess>(
            *openbox, FAULTS_OUTPUT_DIR,
            std::vector<std::string>{"DISPLAY=" + session.server().display(), "HOME=" + home,
                                     "XAUTHORITY"},
            FAULTS_OUTPUT_DIR "/openbox_stderr.txt");
        ASSERT_TRUE(manager->started());
        ASSERT_TRUE(
            e2e::waitUntil([&] { return session.client().windowManagerRunning(); }, e2e::kStartMs))
            << "openbox did not start managing the screen";
        ASSERT_TRUE(session.client().waitUntilManaging(e2e::kStartMs))
            << "openbox does not map windows";
    }

    auto program = session.start(DEMO_ASSETS_DIR);
    ASSERT_TRUE(program->started());
    const auto found = session.client().waitForClientWindow("Form1", e2e::kStartMs);
    ASSERT_TRUE(found.has_value()) << "no window titled Form1 appeared";
    const e2e::XWindow w = *found;
    ASSERT_TRUE(e2e::looksLikeTheFrame(session.firstFrame(w))) << "the first frame never came";
    auto& x = session.client();

    // Paint over the frame: the window shows the frame again only if the program draws it anew.
    x.fill(w, e2e::kBlack);
    if (withManager) {
        x.iconify(w);
        ASSERT_TRUE(
            e2e::waitUntil([&] { return x.wmState(w) == 3L && !x.viewable(w); }, e2e::kAnswerMs))
            << "the window manager did not iconify the window";
    } else {
        x.unmap(w);
        ASSERT_FALSE(x.viewable(w));
    }
    ASSERT_TRUE(x.ping(w, e2e::kAnswerMs)) << "no answer while minimised";
    ASSERT_TRUE(program->running());

    x.map(w);  // for a window manager: the ICCCM request to bring an iconic window back
    ASSERT_TRUE(e2e::waitUntil([&] { return x.viewable(w); }, e2e::kAnswerMs)) << "not restored";
    if (withManager) {
        EXPECT_EQ(x.wmState(w), 1L) << "not in the normal state again";
    }
    Frame f;
    EXPECT_TRUE(e2e::waitUntil([&] { return e2e::looksLikeTheFrame(f = session.capture(w)); },
                               e2e::kAnswerMs))
        << "the frame was not drawn again after the restore";
    session.save(f, withManager ? "restored_iconify" : "restored_unmap");
    // And the paints go on.
    EXPECT_TRUE(e2e::looksLikeTheFrame(session.freshFrame(w)));

    x.requestClose(w);
    const auto code = program->waitForExit(e2e::kAnswerMs);
    ASSERT_TRUE(code.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, MinimisedAndRestored,
                         ::testing::Values(Minimise::UnmapThenMap, Minimise::WindowManagerIconify),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

}  // namespace

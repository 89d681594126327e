// The built program when its first connection to the X server fails (a preloaded library makes
// it fail once, fail_first_x_connection.c): it tries again, shows its window and draws the
// square, with or without a video driver asked for. And SIGTERM and SIGINT, sent while the
// no-device error box is up (an 8-bit server, which the device refuses) or while the window
// is up: the program is gone within a second, with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_session.h"
#include "tests/support/demo_frame.h"

namespace {

// A sanitizer build's program must let the preloaded library come before its runtime.
std::string asanOptionsForPreload() {
    const char* now = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (now && *now ? std::string(now) + ":" : "") +
           "verify_asan_link_order=0";
}

struct FirstConnection {
    const char* name;
    const char* driver;  // SDL_VIDEODRIVER, or null for SDL's own choice
};
void PrintTo(const FirstConnection& c, std::ostream* os) { *os << c.name; }

const FirstConnection kFirstConnections[] = {
    {"X11Asked", "SDL_VIDEODRIVER=x11"},
    {"NoDriverAsked", "SDL_VIDEODRIVER"},
};

class FirstConnectionFails : public ::testing::TestWithParam<FirstConnection> {};

TEST_P(FirstConnectionFails, TheProgramStillShowsItsWindowAndDrawsTheSquare) {
    e2e::ProgramSession session(DEMO_PROGRAM, FAULTS_OUTPUT_DIR);
    ASSERT_TRUE(session.connect());
    const std::string errors =
        std::string(FAULTS_OUTPUT_DIR "/first_connection_stderr_") + GetParam().name + ".txt";
    // A runtime folder as a desktop session has: SDL's own choice tries Wayland too, whose
    // client library complains without one.
    const std::string runtime = FAULTS_OUTPUT_DIR "/runtime";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    e2e::ChildProcess program(DEMO_PROGRAM, DEMO_ASSETS_DIR,
                              {"DISPLAY=" + session.server().display(), GetParam().driver,
                               "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + runtime,
                               "LD_PRELOAD=" FAIL_FIRST_X_CONNECTION, asanOptionsForPreload()},
                              errors);
    ASSERT_TRUE(program.started());
    const auto w = session.client().waitForWindow("Form1", e2e::kStartMs);
    ASSERT_TRUE(w.has_value()) << "no window; the program said: " << e2e::readFile(errors);
    EXPECT_FALSE(session.client().waitForWindow("demo", 200).has_value()) << "an error box came up";
    const e2e::Frame frame = session.firstFrame(*w);
    session.save(frame, std::string("first_connection_") + GetParam().name);
    ASSERT_TRUE(e2e::looksLikeTheFrame(frame)) << "the square was not drawn";
    ASSERT_EQ(frame.geometry.width, demo_frame::kClientWidth);
    ASSERT_EQ(frame.geometry.height, demo_frame::kClientHeight);
    // White just outside the square, its picture inside: the corner patches (the picture's
    // top-left, red, at the square's lower left; bottom-right, yellow, at its upper right).
    EXPECT_TRUE(e2e::isWhite(frame.at(demo_frame::kSquare.left - 2, 320)));
    EXPECT_TRUE(e2e::isWhite(frame.at(demo_frame::kSquare.right + 2, 320)));
    const uint32_t lowerLeft =
        frame.at(demo_frame::kSquare.left + 20, demo_frame::kSquare.bottom - 20);
    const uint32_t upperRight =
        frame.at(demo_frame::kSquare.right - 20, demo_frame::kSquare.top + 20);
    EXPECT_GT(lowerLeft >> 16 & 0xff, 150u) << std::hex << lowerLeft;  // red
    EXPECT_LT(lowerLeft >> 8 & 0xff, 90u) << std::hex << lowerLeft;
    EXPECT_GT(upperRight >> 8 & 0xff, 150u) << std::hex << upperRight;  // yellow
    EXPECT_LT(upperRight & 0xff, 90u) << std::hex << upperRight;
    const auto code = session.closeAndWait(*w, program);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::readFile(errors), "") << "the program said something";
}

INSTANTIATE_TEST_SUITE_P(Drivers, FirstConnectionFails, ::testing::ValuesIn(kFirstConnections),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
struct SignalCase {
    const char* name;
    int signal;
    bool errorBox;  // on an 8-bit server, where the no-device box is up; else the window
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase kSignalCases[] = {
    {"SigtermWhileTheErrorBoxIsUp", SIGTERM, true},
    {"SigintWhileTheErrorBoxIsUp", SIGINT, true},
    {"SigtermWhileTheWindowIsUp", SIGTERM, false},
    {"SigintWhileTheWindowIsUp", SIGINT, false},
};

class TerminatingSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminatingSignal, EndsTheProgramWithinASecondWithZero) {
    const SignalCase& c = GetParam();
    e2e::ProgramSession session(DEMO_PROGRAM, FAULTS_OUTPUT_DIR, 1280, 1024, c.errorBox ? 8 : 24);
    ASSERT_TRUE(session.connect());
    auto program = session.start(DEMO_ASSETS_DIR);
    ASSERT_TRUE(program->started());
    if (c.errorBox) {
        ASSERT_TRUE(session.client().waitForWindow("demo", e2e::kStartMs).has_value())
            << "no error box appeared";
    } else {
        const auto w = session.client().waitForWindow("Form1", e2e::kStartMs);
        ASSERT_TRUE(w.has_value());
        ASSERT_TRUE(e2e::looksLikeTheFrame(session.firstFrame(*w)));
    }
    ASSERT_TRUE(program->running());
    ASSERT_EQ(::kill(program->pid(), c.signal), 0);
    const auto code = program->waitForExit(1000);
    ASSERT_TRUE(code.has_value()) << "still running a second after the signal";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignal, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

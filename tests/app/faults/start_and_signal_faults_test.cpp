// The built program when its first connection to the X server fails (a preloaded library makes
// it fail once, fail_first_x_connection.c): it tries again, shows its window and draws the
// square, with or without a video driver asked for. And SIGTERM and SIGINT, sent while the
// no-device error box is up (an 8-bit server, which the device refuses) or while the window
// is up: the program ends with exit code 0, and the box (SDL shows it from a process of its
// own) and the window are gone from the screen with it; the box is readable there, in its
// own colours. And SIGTERM at a random moment while the program loads a picture that takes
// about a second to decode: it ends there, with 0, without waiting for the picture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/app/support/program_session.h"
#include "tests/platform/d3dx8/test_images.h"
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
    EXPECT_TRUE(app_support::isWhite(frame.at(demo_frame::kSquare.left - 2, 320)));
    EXPECT_TRUE(app_support::isWhite(frame.at(demo_frame::kSquare.right + 2, 320)));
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
    const auto code = program->waitForExit(e2e::kAnswerMs);
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, 0);
    // Nothing of the program left on the screen: its windows go with its connections.
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            return !session.client().findWindow("demo") && !session.client().findWindow("Form1");
        },
        e2e::kAnswerMs))
        << "a window of the program is still on the screen";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignal, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The box on an 8-bit palette desktop, in the colours it is drawn with everywhere (SDL's own
// scheme): mostly its dark background, its message and its button's label in the light text
// colour, the button's face and border in their greys. Read through the window's colormap.
TEST(ErrorBoxOnEightBits, ShowsItsTextAndButtonInTheirColours) {
    e2e::ProgramSession session(DEMO_PROGRAM, FAULTS_OUTPUT_DIR, 1280, 1024, 8);
    ASSERT_TRUE(session.connect());
    auto program = session.start(DEMO_ASSETS_DIR);
    const auto box = session.client().waitForWindow("demo", e2e::kStartMs);
    ASSERT_TRUE(box.has_value()) << "no error box appeared";
    constexpr uint32_t kBackground = 0x383635, kText = 0xd1cfcd, kButtonBorder = 0x8c8781,
                       kButtonFace = 0x696663;
    auto count = [](const e2e::Frame& f, uint32_t rgb) {
        return std::count(f.pixels.begin(), f.pixels.end(), rgb);
    };
    // The box is drawn once it is mapped: what is read is taken once its text has come.
    e2e::Frame f;
    EXPECT_TRUE(e2e::waitUntil(
        [&] { return (f = session.capture(*box)).complete() && count(f, kText) > 200; },
        e2e::kAnswerMs))
        << "no text in the box's text colour";
    session.save(f, "error_box_8_bit");
    EXPECT_GT(count(f, kBackground), static_cast<long>(f.pixels.size() / 2));
    EXPECT_GT(count(f, kButtonFace), 1000);  // the face of a button some 80 x 40 pixels
    EXPECT_GT(count(f, kButtonBorder), 100);
    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(e2e::kAnswerMs), std::optional<int>(0));
}

// ---------------------------------------------------------------------------------------------
// SIGTERM at a random moment of the start, after one of its steps (VCL_STARTUP_TIMELINE=1 on
// standard error tells which have been taken). The picture is a legitimate progressive JPEG of
// 6000 x 6000 (23 MB) that takes about a second to decode and scale (0.9 s measured on the
// machine of 2027-01-03), so a moment up to 250 ms after the device is made falls inside its
// load even on a machine several times as fast.
struct StartMoment {
    const char* name;
    const char* after;     // the step the moment follows
    int withinMs;          // the moment: uniform in [0, withinMs] after the step is seen
    const char* notTaken;  // a step the program must not have reached, or null
};
void PrintTo(const StartMoment& m, std::ostream* os) { *os << m.name; }

const StartMoment kStartMoments[] = {
    {"WhileThePictureIsLoaded", "device made", 250, "texture j.bmp loaded"},
    {"AnyMomentOfTheStart", "main", 60, nullptr},
};

class SignalDuringStart : public ::testing::TestWithParam<StartMoment> {
protected:
    static void SetUpTestSuite() {
        std::filesystem::create_directories(kFolder);
        constexpr int kSide = 6000;
        testimg::Bytes samples(size_t{kSide} * kSide * 3);
        std::mt19937 noise(7);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint8_t>((i / 3 % kSide) / 24 + (noise() & 31));
        const testimg::Bytes jpeg = testimg::writeJpeg(kSide, kSide, 3, samples, 90, true);
        std::ofstream(std::string(kFolder) + "/j.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(kFolder); }
    static constexpr const char* kFolder = FAULTS_OUTPUT_DIR "/slow_picture";
};

TEST_P(SignalDuringStart, EndsTheProgramThereWithZero) {
    const StartMoment& m = GetParam();
    e2e::XvfbServer server(1280, 1024, 24);
    ASSERT_FALSE(server.display().empty());
    const std::string errors = std::string(FAULTS_OUTPUT_DIR "/start_signal_") + m.name + ".txt";
    e2e::ChildProcess program(DEMO_PROGRAM, kFolder,
                              {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "XAUTHORITY",
                               "VCL_STARTUP_TIMELINE=1", "VCL_STARTUP_T0"},
                              errors);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(e2e::waitUntil(
        [&] { return e2e::readFile(errors).find(m.after) != std::string::npos; }, e2e::kStartMs))
        << "the program never reached \"" << m.after << "\": " << e2e::readFile(errors);
    std::random_device seed;
    const int delay = std::uniform_int_distribution<int>(0, m.withinMs)(seed);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    const auto code = program.waitForExit(e2e::kAnswerMs);
    ASSERT_TRUE(code.has_value()) << "still running, or ended by the signal itself";
    EXPECT_EQ(*code, 0);
    if (m.notTaken) {
        EXPECT_EQ(e2e::readFile(errors).find(m.notTaken), std::string::npos)
            << "the signal came " << delay << " ms after \"" << m.after
            << "\" but the program went on to \"" << m.notTaken << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalDuringStart, ::testing::ValuesIn(kStartMoments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

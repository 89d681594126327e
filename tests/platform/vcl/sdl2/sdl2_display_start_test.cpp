// The start of SDL's video through the backend's seam (setVideoStarter), on SDL's dummy
// driver. The one decision about the display, the start failing on purpose: failures for a
// moment are tried again and then the display, the window and the device's display mode all
// agree; a display that never answers is "no display" for the mode, the window and the box
// alike, decided once. Which drivers are tried, from the environment: X11 where DISPLAY names a
// server, Wayland where a compositor can be reached, none at all (and no SDL call) when neither
// can, with the compose file Xlib gets for each. The session bus SDL starts with: a bus the
// user has, named or at $XDG_RUNTIME_DIR/bus, is left to libdbus; without one, libdbus is given
// an address it refuses at once instead of autolaunching a bus. And the terminating signals,
// sent to this process: it ends at once with 0, and a process it forked for a message box with
// it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <d3d8.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <vcl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/vcl/registry.h"
#include "platform/vcl/sdl2/sdl2_backend.h"
#include "tests/platform/vcl/sdl2/sdl_suite.h"

class TStartForm : public TForm {
public:
    __fastcall TStartForm(TComponent* Owner) : TForm(Owner) {}
};
TStartForm* StartForm;

namespace {

// SDL's dummy video for a suite, started through the starter each test gives.
template <class Param>
class OnDummyVideo : public ::testing::TestWithParam<Param> {
protected:
    static void SetUpTestSuite() {
        sdl_suite::install("dummy");  // a driver asked for: worth trying again
    }
    static void TearDownTestSuite() {
        sdl_suite::uninstall();
        vcl::sdl2::setVideoStarter(nullptr);
    }
    // SDL shut down: the next need decides again, starting the video through `starter`.
    static void restartThrough(vcl::sdl2::VideoStarter starter) {
        vcl::resetApplication();
        vcl::sdl2::setVideoStarter(starter);
    }
};

// The seam: the first `failures` starts fail as a busy X server makes them fail.
int failures = 0;
int starts = 0;
int flakyStart() {
    if (starts++ < failures) {
        SDL_SetError("Resource temporarily unavailable");
        return -1;
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

struct StartCase {
    const char* name;
    int failures;
    bool display;  // expected: a display after all
    int starts;    // how often SDL's video is tried, in all, however often it is needed
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase kStartCases[] = {
    {"FirstTryWorks", 0, true, 1},
    {"FirstTryFails", 1, true, 2},
    {"AllButTheLastTryFail", vcl::sdl2::kVideoAttempts - 1, true, vcl::sdl2::kVideoAttempts},
    {"EveryTryFails", vcl::sdl2::kVideoAttempts, false, vcl::sdl2::kVideoAttempts},
};

class DisplayStart : public OnDummyVideo<StartCase> {
protected:
    static void SetUpTestSuite() {
        OnDummyVideo::SetUpTestSuite();
        vcl::registerFormDescription(
            "Start.dfm", "object StartForm: TStartForm\n  Width = 300\n  Height = 200\nend\n");
    }
    void SetUp() override {
        failures = GetParam().failures;
        starts = 0;
        restartThrough(flakyStart);
    }
};

// The program's order: the display mode through Direct3D first, then the window, then a box.
TEST_P(DisplayStart, TheModeTheWindowAndTheBoxAgreeOnOneDecision) {
    const StartCase& c = GetParam();
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{1, 2, 3, D3DFMT_A8L8};
    const HRESULT hr = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);

    Application->CreateForm(__classid(TStartForm), &StartForm);
    bool windowMade = false;
    try {
        windowMade = static_cast<HWND>(StartForm->Handle) != nullptr;
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message.str(),
                  "cannot open a window: no display (Resource temporarily unavailable)");
    }
    EXPECT_EQ(windowMade, c.display);
    const window::DisplayMode again = window::display().mode();
    if (c.display) {
        // SDL's dummy display: 1024 x 768, 32 bits per pixel (RGB888 in 4 bytes).
        EXPECT_EQ(hr, D3D_OK);
        EXPECT_EQ(mode.Width, 1024u);
        EXPECT_EQ(mode.Height, 768u);
        EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(again.bitsPerPixel, 32);
    } else {
        // No display is a failure, and the caller's mode is left as it was: never format 0.
        EXPECT_EQ(hr, D3DERR_NOTAVAILABLE);
        EXPECT_EQ(mode.Width, 1u);
        EXPECT_EQ(mode.Format, D3DFMT_A8L8);
        EXPECT_EQ(again.bitsPerPixel, 0);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(vcl::backend().showMessageBox("demo", "text")) << "a box without a display";
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(starts, c.starts) << "the display was decided more than once";
    d3d->Release();
}

INSTANTIATE_TEST_SUITE_P(Starts, DisplayStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Retrying is bounded: every try failing costs at most the waits between tries.
TEST(DisplayStartRetries, WaitAFewHundredMillisecondsInAll) {
    int waited = 0;
    for (int attempt = 1; attempt < vcl::sdl2::kVideoAttempts; ++attempt)
        waited += vcl::sdl2::kVideoRetryWaitMs * attempt;
    EXPECT_LE(waited, 400);
    EXPECT_GE(waited, 100);
}

// ---------------------------------------------------------------------------------------------
// Which drivers are tried
// ---------------------------------------------------------------------------------------------
// Each start of SDL's video, as the driver it was asked for and the compose file Xlib would
// read; every start refused, so that each driver to try is tried.
struct Try {
    std::string driver, composeFile;
    bool operator==(const Try&) const = default;
};
void PrintTo(const Try& t, std::ostream* os) { *os << t.driver << " (" << t.composeFile << ")"; }
std::vector<Try> tries;
int refusingStart() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* compose = std::getenv("XCOMPOSEFILE");
    tries.push_back({driver ? driver : "", compose ? compose : ""});
    SDL_SetError("refused");
    return -1;
}

struct DriverCase {
    const char* name;
    std::vector<std::string> environment;  // NAME=value, or NAME to unset
    std::vector<Try> attempt;              // the starts of one attempt, in order
    bool retried;                          // a display is named: kVideoAttempts attempts
    const char* reason;                    // in "no display (...)"
};
void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

const char* const kDisplayVariables[] = {"DISPLAY",         "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                         "XDG_RUNTIME_DIR", "XCOMPOSEFILE",    "SDL_VIDEODRIVER"};

const DriverCase kDriverCases[] = {
    {"NothingNamed", {}, {}, false, "neither DISPLAY nor WAYLAND_DISPLAY names one"},
    {"X11Named", {"DISPLAY=:5"}, {{"x11", "/dev/null"}}, true, "refused"},
    {"WaylandNamed",
     {"WAYLAND_DISPLAY=wayland-5", "XDG_RUNTIME_DIR=/run/user/5"},
     {{"wayland", ""}},
     true,
     "refused"},
    {"WaylandNamedWithoutARuntimeFolder",
     {"WAYLAND_DISPLAY=wayland-5"},
     {},
     false,
     "neither DISPLAY nor WAYLAND_DISPLAY names one"},
    {"WaylandSocketByItsPath",
     {"WAYLAND_DISPLAY=/run/user/5/wayland-5"},
     {{"wayland", ""}},
     true,
     "refused"},
    {"WaylandSocketHandedDown", {"WAYLAND_SOCKET=5"}, {{"wayland", ""}}, false, "refused"},
    {"OnlyARuntimeFolder", {"XDG_RUNTIME_DIR=/run/user/5"}, {{"wayland", ""}}, false, "refused"},
    {"BothNamed",
     {"DISPLAY=:5", "WAYLAND_DISPLAY=wayland-5", "XDG_RUNTIME_DIR=/run/user/5"},
     {{"x11", "/dev/null"}, {"wayland", ""}},
     true,
     "refused; refused"},
    {"TheUsersComposeFile",
     {"DISPLAY=:5", "XCOMPOSEFILE=/home/u/.XCompose"},
     {{"x11", "/home/u/.XCompose"}},
     true,
     "refused"},
    {"ADriverAsked", {"DISPLAY=:5", "SDL_VIDEODRIVER=wayland"}, {{"wayland", ""}}, true, "refused"},
};

class DriversTried : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override {
        for (const char* name : kDisplayVariables)
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        vcl::sdl2::install();
        vcl::resetApplication();
        vcl::sdl2::setVideoStarter(refusingStart);
        for (const char* name : kDisplayVariables) unsetenv(name);
        for (const std::string& e : GetParam().environment) {
            const auto eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        tries.clear();
    }
    void TearDown() override {
        sdl_suite::uninstall();
        vcl::sdl2::setVideoStarter(nullptr);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        for (const char* name : kDisplayVariables) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(DriversTried, AreTheDisplaysNamedOneAtATimeAndNoneWhenNoneIs) {
    const DriverCase& c = GetParam();
    EXPECT_EQ(window::display().mode().width, 0);  // every start refused: no display
    std::vector<Try> expected;
    for (int i = 0; i < (c.retried ? vcl::sdl2::kVideoAttempts : 1); ++i)
        expected.insert(expected.end(), c.attempt.begin(), c.attempt.end());
    EXPECT_EQ(tries, expected);
    std::string said = "no exception";
    try {
        vcl::backend().createWindow({});
    } catch (const Exception& raised) {
        said = raised.Message.str();
    }
    EXPECT_EQ(said, std::string("cannot open a window: no display (") + c.reason + ")");
    EXPECT_EQ(tries.size(), expected.size()) << "the display was decided again";
}

INSTANTIATE_TEST_SUITE_P(Environments, DriversTried, ::testing::ValuesIn(kDriverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A backend that chose a driver itself, stopped and started again with SDL_VIDEODRIVER asking
// for that same driver, takes it as asked: the choice it made is forgotten with the stop
// (SDL_Quit clears every hint), not taken for the one asked.
class DriverAskedAfterARestart : public DriversTried {};

TEST_P(DriverAskedAfterARestart, IsTheOneTried) {
    EXPECT_EQ(window::display().mode().width, 0);  // wayland, chosen from WAYLAND_DISPLAY
    ASSERT_FALSE(tries.empty());
    ASSERT_EQ(tries.front().driver, "wayland");
    sdl_suite::uninstall();
    vcl::sdl2::install();
    vcl::resetApplication();
    setenv("DISPLAY", ":5", 1);
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    tries.clear();
    EXPECT_EQ(window::display().mode().width, 0);
    EXPECT_EQ(tries, std::vector<Try>(vcl::sdl2::kVideoAttempts, Try{"wayland", ""}));
}

INSTANTIATE_TEST_SUITE_P(WaylandChosen, DriverAskedAfterARestart,
                         ::testing::Values(kDriverCases[2]),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The session bus
// ---------------------------------------------------------------------------------------------
// What SDL's video saw when it started; nullopt for no address at all.
std::optional<std::string> seenAddress;
int recordingStart() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    seenAddress = address ? std::optional<std::string>(address) : std::nullopt;
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

enum class RuntimeDir { Unset, Empty, WithBus };

struct BusCase {
    const char* name;
    const char* address;  // DBUS_SESSION_BUS_ADDRESS before the start; null: unset
    RuntimeDir runtime;
    const char* seen;  // what SDL sees; null: unset
};
void PrintTo(const BusCase& c, std::ostream* os) { *os << c.name; }

const BusCase kBusCases[] = {
    {"NoBusAnywhere", nullptr, RuntimeDir::Empty, vcl::sdl2::kNoSessionBus},
    {"NoRuntimeDirectory", nullptr, RuntimeDir::Unset, vcl::sdl2::kNoSessionBus},
    {"BusInTheRuntimeDirectory", nullptr, RuntimeDir::WithBus, nullptr},
    {"BusNamed", "unix:path=/run/user/1000/bus", RuntimeDir::Empty, "unix:path=/run/user/1000/bus"},
    {"BusNamedAndInTheRuntimeDirectory", "unix:abstract=/tmp/dbus-x", RuntimeDir::WithBus,
     "unix:abstract=/tmp/dbus-x"},
};

class SessionBus : public OnDummyVideo<BusCase> {
protected:
    void SetUp() override {
        restartThrough(recordingStart);
        seenAddress.reset();
        runtime_ = std::filesystem::temp_directory_path() /
                   ("session_bus_test." + std::to_string(getpid()));
        std::filesystem::remove_all(runtime_);
        std::filesystem::create_directory(runtime_);
    }
    void TearDown() override {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime_);
    }
    std::filesystem::path runtime_;
};

TEST_P(SessionBus, IsTheUsersOrNoneButNeverAutolaunched) {
    const BusCase& c = GetParam();
    if (c.address)
        setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.runtime == RuntimeDir::Unset)
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    if (c.runtime == RuntimeDir::WithBus)
        std::ofstream(runtime_ / "bus") << "";  // a socket there, as far as a name goes

    ASSERT_GT(window::display().mode().width, 0) << "SDL's dummy video did not start";
    if (c.seen) {
        ASSERT_TRUE(seenAddress.has_value());
        EXPECT_EQ(*seenAddress, c.seen);
    } else {
        EXPECT_FALSE(seenAddress.has_value()) << "set to " << *seenAddress;
    }
}

INSTANTIATE_TEST_SUITE_P(Buses, SessionBus, ::testing::ValuesIn(kBusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// SIGTERM and SIGINT
// ---------------------------------------------------------------------------------------------
class Termination : public ::testing::TestWithParam<int> {};

TEST_P(Termination, EndsTheProcessAtOnceWithZero) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            vcl::sdl2::installTerminationHandler();
            raise(signal);
            std::exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// A process forked while a message box is up (SDL's X11 box runs in one) ends with the program;
// one forked at any other time is left alone.
bool gone(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    return state == "Z" || state == "X";  // ended, not yet reaped by whoever adopted it
}

struct ForkCase {
    const char* name;
    bool duringBox;
    bool childEnds;
};
void PrintTo(const ForkCase& c, std::ostream* os) { *os << c.name; }

class ForkedChild : public ::testing::TestWithParam<ForkCase> {};

TEST_P(ForkedChild, EndsWithTheProgramOnlyWhenForkedForABox) {
    const ForkCase& c = GetParam();
    const std::string pidFile =
        std::filesystem::temp_directory_path() / ("forked_child_test." + std::to_string(getpid()));
    std::filesystem::remove(pidFile);
    EXPECT_EXIT(
        {
            vcl::sdl2::installTerminationHandler();
            std::optional<vcl::sdl2::EndChildrenWithProgram> box;
            if (c.duringBox) box.emplace();
            const pid_t child = fork();
            if (child == 0) {
                // Nothing of its parent's held open: the test's pipes end with the parent.
                const int null = open("/dev/null", O_RDWR);
                for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
                close_range(3, ~0u, 0);
                for (;;) pause();
            }
            std::ofstream(pidFile) << child;
            raise(SIGTERM);
            std::exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
    pid_t child = 0;
    std::ifstream(pidFile) >> child;
    std::filesystem::remove(pidFile);
    ASSERT_GT(child, 0);
    bool ended = false;
    for (int i = 0; i < 500 && !(ended = gone(child)); ++i) usleep(10000);  // up to 5 s
    EXPECT_EQ(ended, c.childEnds);
    if (!ended) kill(child, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Forks, ForkedChild,
                         ::testing::Values(ForkCase{"ForAMessageBox", true, true},
                                           ForkCase{"AtAnyOtherTime", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The built program without a display it can use: none named at all, or one named that does
// not answer. Either way it says so in one line that is the only one on standard error, does
// not crash, and ends with 0, whether or not SDL was told to use X11: left to itself, SDL would
// fall back to a display-less driver where nobody sees the window, and its Wayland probe would
// complain that there is no runtime folder (XDG_RUNTIME_DIR) to find a compositor in.
//
// The rows that name a display give the program a runtime folder as a desktop session has:
// without one, the Wayland client library that SDL tries prints complaints of its own about the
// variable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/support/program_session.h"

namespace {

#define RUNTIME_DIR FAULTS_OUTPUT_DIR "/runtime"

struct NoDisplayCase {
    const char* name;
    std::vector<std::string> environment;  // NAME=value, or NAME to unset
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

const NoDisplayCase kNoDisplays[] = {
    // None named.
    {"NoneNamedX11Asked",
     {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"}},
    {"NoneNamedNoDriverAsked",
     {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}},
    {"NoneNamedNoDriverAskedWithARuntimeFolder",
     {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER",
      "XDG_RUNTIME_DIR=" RUNTIME_DIR}},
    // One named that does not answer.
    {"NoSuchDisplayX11Asked",
     {"DISPLAY=:99999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11", "XAUTHORITY",
      "XDG_RUNTIME_DIR=" RUNTIME_DIR}},
    {"NoSuchDisplayNoDriverAsked",
     {"DISPLAY=:99999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY",
      "XDG_RUNTIME_DIR=" RUNTIME_DIR}},
    {"MalformedDisplay",
     {"DISPLAY=not a display", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY",
      "XDG_RUNTIME_DIR=" RUNTIME_DIR}},
    {"NoSuchWaylandSocket",
     {"DISPLAY", "WAYLAND_DISPLAY=wayland-no-such-socket", "SDL_VIDEODRIVER", "XAUTHORITY",
      "XDG_RUNTIME_DIR=" RUNTIME_DIR}},
};

class ProgramWithoutADisplay : public ::testing::TestWithParam<NoDisplayCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(RUNTIME_DIR);
        chmod(RUNTIME_DIR, 0700);
    }
};

TEST_P(ProgramWithoutADisplay, SaysSoInItsOwnLineAloneAndEndsWithZero) {
    const std::string errors =
        std::string(FAULTS_OUTPUT_DIR "/no_display_stderr_") + GetParam().name + ".txt";
    e2e::ChildProcess program(DEMO_PROGRAM, DEMO_ASSETS_DIR, GetParam().environment, errors);
    ASSERT_TRUE(program.started());
    const auto code = program.waitForExit(e2e::kStartMs);
    ASSERT_TRUE(code.has_value()) << "the program hung or crashed";
    EXPECT_EQ(*code, 0);
    const std::string said = e2e::readFile(errors);
    EXPECT_EQ(said.rfind("demo: cannot open a window: no display (", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than the program's one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramWithoutADisplay, ::testing::ValuesIn(kNoDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

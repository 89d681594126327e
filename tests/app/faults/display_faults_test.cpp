// The built program pointed at displays that do not answer (tests/app/e2e covers DISPLAY
// unset): it says once that there is no display, does not crash, and ends with 0.
//
// Each run gets a runtime folder (XDG_RUNTIME_DIR) as a desktop session has: without one, the
// Wayland client library that SDL tries prints complaints of its own about the variable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "program_session.h"

namespace {

struct DeadDisplay {
    const char* name;
    std::vector<std::string> environment;
};
void PrintTo(const DeadDisplay& d, std::ostream* os) { *os << d.name; }

const DeadDisplay kDeadDisplays[] = {
    {"NoSuchDisplayX11Asked",
     {"DISPLAY=:99999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11", "XAUTHORITY"}},
    {"NoSuchDisplayNoDriverAsked",
     {"DISPLAY=:99999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"}},
    {"MalformedDisplay",
     {"DISPLAY=not a display", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"}},
    {"NoSuchWaylandSocket",
     {"DISPLAY", "WAYLAND_DISPLAY=wayland-no-such-socket", "SDL_VIDEODRIVER", "XAUTHORITY"}},
};

class ProgramOnDeadDisplay : public ::testing::TestWithParam<DeadDisplay> {};

TEST_P(ProgramOnDeadDisplay, SaysSoOnceAndEndsWithZero) {
    const std::string errors =
        std::string(FAULTS_OUTPUT_DIR "/dead_display_stderr_") + GetParam().name + ".txt";
    const std::string runtime = FAULTS_OUTPUT_DIR "/runtime";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    std::vector<std::string> environment = GetParam().environment;
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    e2e::ChildProcess program(DEMO_PROGRAM, DEMO_ASSETS_DIR, environment, errors);
    ASSERT_TRUE(program.started());
    const auto code = program.waitForExit(e2e::kStartMs);
    ASSERT_TRUE(code.has_value()) << "the program hung or crashed";
    EXPECT_EQ(*code, 0);
    const std::string said = e2e::readFile(errors);
    EXPECT_EQ(said.rfind("demo: cannot open a window: no display", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramOnDeadDisplay, ::testing::ValuesIn(kDeadDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The session bus SDL's video starts with, seen through the backend's seam (setVideoStarter) on
// SDL's dummy driver: a bus the user has, named or at $XDG_RUNTIME_DIR/bus, is left to libdbus;
// without one, libdbus is given an address it refuses at once instead of autolaunching a bus.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "vcl/backend.h"
#include "vcl/registry.h"
#include "vcl/sdl2/sdl2_backend.h"

namespace {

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
    const char* seen;     // what SDL sees; null: unset
};
void PrintTo(const BusCase& c, std::ostream* os) { *os << c.name; }

const BusCase kBusCases[] = {
    {"NoBusAnywhere", nullptr, RuntimeDir::Empty, vcl::sdl2::kNoSessionBus},
    {"NoRuntimeDirectory", nullptr, RuntimeDir::Unset, vcl::sdl2::kNoSessionBus},
    {"BusInTheRuntimeDirectory", nullptr, RuntimeDir::WithBus, nullptr},
    {"BusNamed", "unix:path=/run/user/1000/bus", RuntimeDir::Empty, "unix:path=/run/user/1000/bus"},
    {"BusNamedAndInTheRuntimeDirectory", "unix:abstract=/tmp/dbus-x", RuntimeDir::WithBus, "unix:abstract=/tmp/dbus-x"},
};

class SessionBus : public ::testing::TestWithParam<BusCase> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        vcl::sdl2::install();
    }
    static void TearDownTestSuite() {
        vcl::resetApplication();
        vcl::sdl2::setVideoStarter(nullptr);
        vcl::installBackend(nullptr);
        window::setDisplay(nullptr);
    }
    void SetUp() override {
        vcl::resetApplication();  // SDL shut down: the next need starts its video again
        vcl::sdl2::setVideoStarter(recordingStart);
        seenAddress.reset();
        runtime_ = std::filesystem::temp_directory_path() / ("session_bus_test." + std::to_string(getpid()));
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
    if (c.address) setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.runtime == RuntimeDir::Unset) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    if (c.runtime == RuntimeDir::WithBus) std::ofstream(runtime_ / "bus") << "";  // a socket there, as far as a name goes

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

}  // namespace

// The end-to-end tests' X server helper ends its server however the server takes SIGTERM: a
// stand-in Xvfb on PATH that announces a display as Xvfb does (-displayfd) and then either
// ends on SIGTERM or ignores it. Destroying the helper returns, and the server is gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/app/support/x11_session.h"

namespace {

struct ServerCase {
    const char* name;
    const char* onSigterm;  // the stand-in's trap for TERM: "" ignores it, "exit 0" ends
};
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class XvfbServerEnd : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("xvfb_server_test." + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (folder_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }
    // An executable "Xvfb" that writes its pid to `pidFile`, display 42 to fd 3, then waits.
    void writeStandIn(const char* onSigterm) {
        const auto script = folder_ / "Xvfb";
        std::ofstream(script) << "#!/bin/sh\ntrap '" << onSigterm << "' TERM\necho $$ > '"
                              << pidFile().string()
                              << "'\necho 42 >&3\nexec 3>&-\nwhile :; do sleep 0.05; done\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    std::filesystem::path pidFile() const { return folder_ / "pid"; }

    std::filesystem::path folder_;
    std::string oldPath_;
};

TEST_P(XvfbServerEnd, EndsTheServerWhenDestroyed) {
    writeStandIn(GetParam().onSigterm);
    pid_t pid = 0;
    {
        const e2e::XvfbServer server(64, 64);
        ASSERT_EQ(server.display(), ":42");
        std::ifstream(pidFile()) >> pid;
        ASSERT_GT(pid, 0);
    }
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "the server still runs";
    EXPECT_EQ(errno, ESRCH) << "the server was not waited for";
}

INSTANTIATE_TEST_SUITE_P(Servers, XvfbServerEnd,
                         ::testing::Values(ServerCase{"EndsOnSigterm", "exit 0"},
                                           ServerCase{"IgnoresSigterm", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

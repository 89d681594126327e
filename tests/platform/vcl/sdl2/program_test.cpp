// A whole program on vcl_main, as a child process: units around WinMain, OnCreate before the
// first paint, the VCL_EXIT_AFTER_FIRST_PAINT hook, and the end without a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each test goes through run, which builds the child's environment, spawns the sample program with
// its two output streams sent to files, polls until it ends and hands back an Outcome to compare.
// The order of the printed lines is what shows the order of the program's steps.
extern char** environ;

namespace {

// An exitCode of -1 means no normal exit: the spawn failed, a signal ended the child or the time
// ran out. A real exit status is 0 to 255, so the two can't be confused.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the sample program with `set` (NAME=value) added to and `unset` taken from the
// environment; gives up after 20 s.
Outcome run(const std::vector<std::string>& set, const std::vector<std::string>& unset) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : unset) drop = drop || u == name;
        // Names being set are dropped as well, so the child never gets two entries for one name:
        // an inherited SDL_VIDEODRIVER=x11 goes when SDL_VIDEODRIVER=dummy is set.
        for (const std::string& s : set) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    // These pointers reach into env's strings, so env must stay unchanged until the spawn.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string base = ::testing::TempDir() + "vcl_sample_" + std::to_string(getpid());
    const std::string outPath = base + ".out", errPath = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    char program[] = VCL_SAMPLE_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) != 0) return outcome;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // 2000 polls with 10 ms sleeps make the 20 s; WNOHANG returns 0 while the child still runs.
    for (int waited = 0; waited < 2000; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
            outcome.out = slurp(outPath);
            outcome.err = slurp(errPath);
            return outcome;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    waitpid(pid, &status, 0);
    return outcome;
}

TEST(Program, RunsUnitsAroundWinMainAndEndsAfterTheFirstPaintWithTheHook) {
    const Outcome o = run({"SDL_VIDEODRIVER=dummy", "VCL_EXIT_AFTER_FIRST_PAINT=1"},
                          {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "init\ncreate handle 870x640\npaint\nend of WinMain\nfinal\n");
    EXPECT_EQ(o.err, "");
}

TEST(Program, WithoutADisplaySaysSoOnStandardErrorAndEndsWithZero) {
    const Outcome o =
        run({"SDL_VIDEODRIVER=x11"}, {"DISPLAY", "WAYLAND_DISPLAY", "VCL_EXIT_AFTER_FIRST_PAINT"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "init\nend of WinMain\nfinal\n");
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // reason in brackets open.
    EXPECT_EQ(o.err.rfind("vcl_sample_program: cannot open a window: no display (", 0), 0u)
        << o.err;
}

}  // namespace

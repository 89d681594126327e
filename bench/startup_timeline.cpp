// startup_timeline.cpp: where the program's start goes, as medians over many starts.
//
//   startup_timeline [--runs N] [--markdown] PROGRAM [ARGS...]
//   startup_timeline [--runs N] --vs OTHER PROGRAM [ARGS...]
//
// Starts PROGRAM N times (default 20, after 3 not counted), each with VCL_STARTUP_TIMELINE=1 and
// VCL_STARTUP_T0 set to this process's CLOCK_MONOTONIC nanoseconds just before posix_spawn, so
// the steps the program writes on standard error ("vcl startup: <ms> ms <step>",
// platform/startup/startup_timeline.h) count from the moment it was started. Adds "process
// ended" (the wait returned) and prints, per step in the order the program takes them, the
// median time since the start, the median time since the step before, and the range over the
// runs: as text, or with --markdown as a Markdown table for bench/README.md. The caller sets up
// the display (bench/startup.sh runs it on its Xvfb) and the current folder (the program reads
// j.bmp there).
// With --vs, PROGRAM and OTHER (another build of it, same arguments) start in turn, run after
// run, so a change in the machine's load reaches both alike; each one's table is printed, then
// the medians of both at each step they share: how to measure one start-up cut.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/common/monotonic.h"

extern char** environ;

namespace {

using bench::nowNs;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Step {
    std::string name;
    double ms;
};

// One start of the program: its steps, "process ended" last; empty when it could not be started
// or did not end with status 0.
std::vector<Step> runOnce(char** argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const int64_t t0 = nowNs();
    setenv("VCL_STARTUP_T0", std::to_string(t0).c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    const double endMs = static_cast<double>(nowNs() - t0) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_timeline: %s ended with status %d:\n%s", argv[0], status,
                     err.c_str());
        return {};
    }
    std::vector<Step> steps;
    constexpr const char kTag[] = "vcl startup: ";
    size_t at = 0;
    while (at < err.size()) {
        const size_t end = std::min(err.find('\n', at), err.size());
        const std::string line = err.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, sizeof kTag - 1, kTag) != 0) continue;
        char* rest = nullptr;
        const double ms = std::strtod(line.c_str() + sizeof kTag - 1, &rest);
        if (!rest || std::strncmp(rest, " ms ", 4) != 0) continue;
        steps.push_back({rest + 4, ms});
    }
    steps.push_back({"process ended", endMs});
    return steps;
}

struct Table {
    std::vector<std::string> order;  // step names in the order of the first run
    std::map<std::string, std::vector<double>> at, since;

    void add(const std::vector<Step>& steps) {
        std::map<std::string, int> seen;  // a step taken twice is numbered
        double previous = 0;
        for (const Step& s : steps) {
            std::string name = s.name;
            if (const int n = seen[s.name]++) name += " (" + std::to_string(n + 1) + ")";
            if (!at.count(name)) order.push_back(name);
            at[name].push_back(s.ms);
            since[name].push_back(s.ms - previous);
            previous = s.ms;
        }
    }

    void print(bool markdown, int runs) const {
        if (markdown) {
            std::printf(
                "| step | since start, ms | since the step before, ms | range over %d runs, ms |\n",
                runs);
            std::printf("| --- | ---: | ---: | ---: |\n");
        } else {
            std::printf("%-44s %12s %14s   %s\n", "step (medians of runs)", "since start",
                        "since before", "range");
        }
        for (const std::string& name : order) {
            const auto& v = at.at(name);
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            if (markdown)
                std::printf("| %s | %.2f | %.2f | %.2f .. %.2f |\n", name.c_str(), median(v),
                            median(since.at(name)), *lo, *hi);
            else
                std::printf("%-44s %9.2f ms %11.2f ms   %.2f .. %.2f ms\n", name.c_str(), median(v),
                            median(since.at(name)), *lo, *hi);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 20, warmup = 3;
    bool markdown = false;
    const char* other = nullptr;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--runs") == 0 && first + 1 < argc)
            runs = std::max(1, std::atoi(argv[++first]));
        else if (std::strcmp(argv[first], "--markdown") == 0)
            markdown = true;
        else if (std::strcmp(argv[first], "--vs") == 0 && first + 1 < argc)
            other = argv[++first];
        else
            break;
    }
    if (first >= argc) {
        std::fprintf(
            stderr,
            "usage: startup_timeline [--runs N] [--markdown] [--vs OTHER] PROGRAM [ARGS...]\n");
        return 2;
    }
    setenv("VCL_STARTUP_TIMELINE", "1", 1);

    std::vector<char*> otherArgv(argv + first, argv + argc);
    otherArgv.push_back(nullptr);
    if (other) otherArgv[0] = const_cast<char*>(other);
    Table mine, theirs;
    for (int r = 0; r < warmup + runs; ++r) {
        const std::vector<Step> steps = runOnce(argv + first);
        if (steps.empty()) return 1;
        if (r >= warmup) mine.add(steps);
        if (!other) continue;
        const std::vector<Step> otherSteps = runOnce(otherArgv.data());
        if (otherSteps.empty()) return 1;
        if (r >= warmup) theirs.add(otherSteps);
    }
    if (other) std::printf("%s:\n", argv[first]);
    mine.print(markdown, runs);
    if (!other) return 0;
    std::printf("\n%s:\n", other);
    theirs.print(markdown, runs);
    std::printf("\nmedians since start, %s vs %s:\n", argv[first], other);
    for (const std::string& name : mine.order)
        if (theirs.at.count(name))
            std::printf("%-44s %9.2f ms %9.2f ms  %+7.2f ms\n", name.c_str(),
                        median(mine.at.at(name)), median(theirs.at.at(name)),
                        median(mine.at.at(name)) - median(theirs.at.at(name)));
    return 0;
}

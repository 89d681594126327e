// signal_latency.cpp: how long the program takes to end after SIGTERM, sent at random moments
// of its life, as percentiles over many runs.
//
//   signal_latency [--runs N] [--seed S] PROGRAM FOLDER
//
// Starts PROGRAM N times (default 50), half of them in FOLDER (its usual j.bmp) and half in a
// folder of its own holding a j.bmp that takes a good part of a second to load (a 24-bit BMP
// of 6000 x 6000, 108 MB, written here and removed at the end), each with
// VCL_STARTUP_TIMELINE=1 and standard error into a file. Each run is sent SIGTERM at a moment
// drawn uniformly from the start to well after the first frame (0 to 120 ms after posix_spawn
// in FOLDER, 0 to 500 ms with the large picture, which covers the picture's load); the latency
// is from just before kill() to the return of waitpid(), on CLOCK_MONOTONIC. The last start-up
// step the program had written when the signal came says where it was (before its first step:
// the dynamic loader, where SIGTERM's default action ends it and the status is "killed by
// SIGTERM" rather than exit code 0). Each moment is also given to a run sent SIGKILL, the
// floor: what the kernel takes to end the process and release its memory (about 0.08 ms per MB
// of 4 KiB pages on a virtual machine), which no handler can shorten; the two runs of a moment
// go in turn, in either order, so both see the same load. Prints each run, then the
// percentiles of both, the exit statuses and the places as Markdown. The caller sets up the
// display (bench/signal_latency.sh).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/monotonic.h"

extern char** environ;

namespace {

using bench::nowNs;

struct Run {
    double moment = 0;   // ms after posix_spawn
    double latency = 0;  // ms from kill to the wait's return
    std::string status;  // "exit 0", "killed by SIGTERM", ...
    std::string place;   // the last start-up step written before the signal
    bool slow = false;
};

// The last "vcl startup: <ms> ms <step>" line of the file.
std::string lastStep(const std::string& path) {
    std::ifstream in(path);
    std::string line, last = "(no step yet: the dynamic loader)";
    while (std::getline(in, line)) {
        const auto at = line.find(" ms ");
        if (line.rfind("vcl startup:", 0) == 0 && at != std::string::npos)
            last = line.substr(at + 4);
    }
    return last;
}

Run runOnce(const std::string& program, const std::string& folder, double momentMs,
            const std::string& errors, int signal) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VCL_", 4) != 0) env.emplace_back(*e);
    env.emplace_back("VCL_STARTUP_TIMELINE=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int64_t started = nowNs();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "signal_latency: cannot start %s\n", program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    const int64_t at = started + static_cast<int64_t>(momentMs * 1e6);
    while (nowNs() < at) std::this_thread::sleep_for(std::chrono::microseconds(100));
    Run r;
    r.moment = (nowNs() - started) / 1e6;
    const int64_t sent = nowNs();
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    r.latency = (nowNs() - sent) / 1e6;
    if (WIFEXITED(status))
        r.status = "exit " + std::to_string(WEXITSTATUS(status));
    else
        r.status = std::string("killed by ") + sigabbrev_np(WTERMSIG(status));
    r.place = lastStep(errors);
    return r;
}

// A 24-bit bottom-up BMP of side x side, a smooth picture, as j.bmp in `folder`.
bool writeLargePicture(const std::string& folder, int side) {
    const uint32_t row = (static_cast<uint32_t>(side) * 3 + 3) / 4 * 4;
    const uint32_t pixels = row * static_cast<uint32_t>(side);
    std::vector<uint8_t> header(54, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) header[at + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54 + pixels);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(side));
    put32(22, static_cast<uint32_t>(side));
    header[26] = 1;
    header[28] = 24;
    put32(34, pixels);
    std::ofstream out(folder + "/j.bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), 54);
    std::vector<uint8_t> line(row, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            line[3 * x] = static_cast<uint8_t>(x * 255 / side);
            line[3 * x + 1] = static_cast<uint8_t>(y * 255 / side);
            line[3 * x + 2] = static_cast<uint8_t>((x + y) & 255);
        }
        out.write(reinterpret_cast<const char*>(line.data()), row);
    }
    return static_cast<bool>(out);
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least p of the runs at or below it.
    const size_t rank = static_cast<size_t>(std::ceil(p * v.size()));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 50;
    unsigned seed = std::random_device{}();
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    }
    if (argc - i != 2 || runs < 1) {
        std::fprintf(stderr, "usage: signal_latency [--runs N] [--seed S] PROGRAM FOLDER\n");
        return 2;
    }
    const std::string program = argv[i], folder = argv[i + 1];
    char slow[] = "/tmp/signal_latency_picture.XXXXXX";
    if (!mkdtemp(slow) || !writeLargePicture(slow, 6000)) {
        std::fprintf(stderr, "signal_latency: cannot write the large picture\n");
        return 1;
    }
    const std::string slowFolder = slow;
    const std::string errors = slowFolder + "/stderr.txt";
    std::mt19937 random(seed);
    std::vector<Run> all, floor;
    for (int n = 0; n < runs; ++n) {
        const bool slow = n % 2 == 1;
        const double moment = std::uniform_real_distribution<double>(0, slow ? 500 : 120)(random);
        const std::string& in = slow ? slowFolder : folder;
        const bool killFirst = n % 4 >= 2;
        Run killed;
        if (killFirst) killed = runOnce(program, in, moment, errors, SIGKILL);
        Run r = runOnce(program, in, moment, errors, SIGTERM);
        if (!killFirst) killed = runOnce(program, in, moment, errors, SIGKILL);
        r.slow = killed.slow = slow;
        std::printf(
            "run %2d: %s, SIGTERM at %7.2f ms (%s), ended after %6.3f ms: %s; SIGKILL: "
            "%6.3f ms\n",
            n + 1, slow ? "large picture" : "j.bmp        ", r.moment, r.place.c_str(), r.latency,
            r.status.c_str(), killed.latency);
        all.push_back(r);
        floor.push_back(killed);
    }
    unlink(errors.c_str());
    unlink((slowFolder + "/j.bmp").c_str());
    rmdir(slow);
    std::map<std::string, int> statuses, places;
    for (const Run& r : all) {
        ++statuses[r.status];
        ++places[r.place];
    }
    std::printf("\nThe signal to the end of the process over %d runs each (seed %u), ms:\n\n", runs,
                seed);
    std::printf(
        "| signal | runs | p50 | p90 | p99 | max |\n"
        "| --- | --- | ---: | ---: | ---: | ---: |\n");
    auto rows = [](const char* signal, const std::vector<Run>& runs) {
        for (int part = 0; part < 3; ++part) {
            std::vector<double> v;
            for (const Run& r : runs)
                if (part == 0 || r.slow == (part == 2)) v.push_back(r.latency);
            if (v.empty()) continue;
            const char* name = part == 0   ? "all"
                               : part == 1 ? "with j.bmp"
                                           : "with the large picture";
            std::printf("| %s | %s | %.3f | %.3f | %.3f | %.3f |\n", signal, name,
                        percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.99),
                        *std::max_element(v.begin(), v.end()));
        }
    };
    rows("SIGTERM", all);
    rows("SIGKILL (the floor)", floor);
    std::printf("\n");
    std::printf("| how it ended | runs |\n| --- | ---: |\n");
    for (const auto& [status, count] : statuses)
        std::printf("| %s | %d |\n", status.c_str(), count);
    std::printf("\n| last start-up step before the signal | runs |\n| --- | ---: |\n");
    for (const auto& [place, count] : places) std::printf("| %s | %d |\n", place.c_str(), count);
    return 0;
}

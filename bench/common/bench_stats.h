// bench_stats.h: the medians, ratios and target lines every benchmark binary of bench/ shares.
//
// A benchmark records the seconds per frame of each of its repetitions under a key
// ("DemoFrame/870/640"); a later benchmark of the same run, or the summary printed after the
// run, reads the median of those and divides. Registration order is execution order.
//
// The two halves of a ratio are measured interleaved (runInterleaved): on a machine shared with
// builds the load moves over seconds, enough to shift a figure by half between two benchmarks
// run one after the other, while it hardly moves within 10 ms. So each side draws a block of
// frames of about 10 ms in turn, round after round, and both see the same machine.
//
//   std::vector<bench::Side> sides = {ours, llvmpipe};
//   bench::runInterleaved(state, sides);   // records both sides' seconds per frame
//
// Times are wall clock (steady_clock), because llvmpipe draws on threads of its own. Only the
// run that reached the minimum time is kept (the library's shorter calibration runs are not).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr double kMinTime = 0.25;  // seconds per repetition
constexpr int kRepetitions = 5;

inline std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> s;
    return s;
}

// Median seconds per iteration of the repetitions recorded under key; 0 when none.
inline double median(const std::string& key) {
    auto it = samples().find(key);
    if (it == samples().end() || it->second.empty()) return 0.0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline std::string key(const std::string& name, int64_t a, int64_t b) {
    return name + "/" + std::to_string(a) + "/" + std::to_string(b);
}

// a / b when both were measured, else 0 (printed as "-").
inline double ratio(double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; }

// Times the loop body the way the library does (from just before the first iteration to just
// after the last) and records seconds per iteration under key.
class Recorder {
public:
    Recorder(benchmark::State& state, std::string k) : state_(state), key_(std::move(k)) {}
    void start() { t0_ = std::chrono::steady_clock::now(); }
    double stop() {
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
        const double per = state_.iterations() ? s / static_cast<double>(state_.iterations()) : 0.0;
        if (!state_.error_occurred() && s >= kMinTime) samples()[key_].push_back(per);
        return per;
    }

private:
    benchmark::State& state_;
    std::string key_;
    std::chrono::steady_clock::time_point t0_;
};

// counter = ours / median(reference), when the reference ran earlier in this run.
inline void setRatio(benchmark::State& state, const char* counter, double ours,
                     const std::string& reference) {
    const double r = ratio(ours, median(reference));
    if (r > 0) state.counters[counter] = r;
}

// One side of an interleaved measurement: a frame to draw, the key its seconds per frame are
// recorded under, the counter that shows them, and a check of the result run after the timed
// loop (an empty answer means the frame was right; any other is the error the benchmark fails
// with).
struct Side {
    std::string key;
    std::string counter;
    std::function<void()> frame;
    std::function<std::string()> check;
};

constexpr double kBlockSeconds = 0.010;      // one side's turn
constexpr double kInterleavedMinTime = 0.5;  // seconds per repetition, all sides together

// Draws the sides in turn, a block of frames of about kBlockSeconds each, round after round (one
// round per iteration of the library's loop), and records each side's seconds per frame. A block
// of short frames starts with one untimed frame, which brings back into the caches what the
// other sides pushed out, so each side is timed as a loop of its own frames would be.
inline void runInterleaved(benchmark::State& state, std::vector<Side>& sides) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    const size_t n = sides.size();
    std::vector<int> frames(n, 1);
    std::vector<bool> warm(n, false);
    for (size_t i = 0; i < n; ++i) {  // block sizes from three frames after one
        sides[i].frame();
        const auto t0 = Clock::now();
        for (int k = 0; k < 3; ++k) sides[i].frame();
        const double per = seconds(t0, Clock::now()) / 3;
        frames[i] =
            static_cast<int>(std::clamp(kBlockSeconds / std::max(per, 1e-9), 1.0, 100000.0));
        warm[i] = per < kBlockSeconds / 4;
    }
    std::vector<double> total(n, 0.0);
    std::vector<int64_t> count(n, 0);
    const auto start = Clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            if (warm[i]) sides[i].frame();
            const auto t0 = Clock::now();
            for (int k = 0; k < frames[i]; ++k) sides[i].frame();
            total[i] += seconds(t0, Clock::now());
            count[i] += frames[i];
            benchmark::ClobberMemory();
        }
    }
    const double elapsed = seconds(start, Clock::now());
    for (size_t i = 0; i < n; ++i) {
        if (!sides[i].check) continue;
        const std::string error = sides[i].check();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const double per = count[i] ? total[i] / static_cast<double>(count[i]) : 0.0;
        if (elapsed >= kInterleavedMinTime && !state.error_occurred())
            samples()[sides[i].key].push_back(per);
        state.counters[sides[i].counter + "_us"] = per * 1e6;
    }
    if (n == 2 && count[0] && count[1])
        state.counters[sides[0].counter + "_x_" + sides[1].counter] = ratio(
            total[0] / static_cast<double>(count[0]), total[1] / static_cast<double>(count[1]));
}

inline benchmark::internal::Benchmark* interleaved(benchmark::internal::Benchmark* b) {
    return b->UseRealTime()
        ->MinTime(kInterleavedMinTime)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// The settings of a benchmark timed alone: wall clock, kRepetitions of at least
// kMinTime seconds, only the aggregates reported, microseconds.
inline benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* b) {
    return b->UseRealTime()
        ->MinTime(kMinTime)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

// One target line: "<what>  <value>  target <= <limit>  MET|MISSED", or "not measured" when the
// run had no figure for it (filtered out, or the peer is absent).
inline bool printTarget(const char* what, double value, double limit) {
    if (!(value > 0)) {
        std::printf("  %-58s      -   target <= %-5.2f  not measured in this run\n", what, limit);
        return false;
    }
    const bool met = value <= limit;
    std::printf("  %-58s %6.3f  target <= %-5.2f  %s\n", what, value, limit,
                met ? "MET" : "MISSED");
    return met;
}

}  // namespace bench

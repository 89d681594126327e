// floor.cpp: the floor's benchmarks (floor.h): each part in each form, then the parts in a row.
#include "bench/floor/floor.h"

#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/bench_stats.h"
#include "bench/floor/floor_kernels.h"

namespace floorbench {
namespace {

constexpr size_t kColorBytes = size_t{kWidth} * kHeight * 4;
constexpr size_t kDepthBytes = size_t{kWidth} * kHeight * 2;
constexpr uint32_t kWhite = 0xFFFFFFFFu;  // also the depth clear (0xFFFF) twice over

// A block on 2 MiB pages where the kernel has them (fewer TLB misses over megabytes), 32-byte
// aligned in any case.
struct Block {
    void* p = nullptr;
    explicit Block(size_t bytes) {
        constexpr size_t kHuge = size_t{2} << 20;
        const size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
        if (posix_memalign(&p, kHuge, size) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(p, size, MADV_HUGEPAGE);
#endif
    }
    ~Block() { std::free(p); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

struct Buffers {
    Block colorBlock{kColorBytes}, depthBlock{kDepthBytes}, screenBlock{kColorBytes};
    std::vector<uint32_t> texels = std::vector<uint32_t>(kTextureSide * kTextureSide + kTexturePad);
    uint32_t* color = static_cast<uint32_t*>(colorBlock.p);
    uint16_t* depth = static_cast<uint16_t*>(depthBlock.p);
    uint32_t* screen = static_cast<uint32_t*>(screenBlock.p);
    Buffers() {
        uint32_t seed = 12345;
        for (auto& t : texels) t = (seed = seed * 1664525u + 1013904223u) >> 8;
        std::fill(color, color + kColorBytes / 4, 0u);
        std::fill(depth, depth + kDepthBytes / 2, uint16_t{0xFFFF});
        std::fill(screen, screen + kColorBytes / 4, 0u);
    }
};

enum Part { kFillColor, kFillDepth, kSquare, kCopy, kParts };
const char* const kPartNames[kParts] = {"FloorFillColor", "FloorFillDepth", "FloorSquare",
                                        "FloorCopy"};

template <typename Fn>
size_t count(const Variant<Fn>* list) {
    size_t n = 0;
    while (list[n].name) ++n;
    return n;
}

size_t formCount(Part part) {
    return part == kSquare ? count(kSquares) : part == kCopy ? count(kCopies) : count(kFills);
}

const char* formName(Part part, size_t i) {
    return part == kSquare ? kSquares[i].name : part == kCopy ? kCopies[i].name : kFills[i].name;
}

// One pass of form i of a part over b.
void runPart(Part part, size_t i, Buffers& b) {
    switch (part) {
        case kFillColor: kFills[i].fn(b.color, kColorBytes, kWhite); break;
        case kFillDepth: kFills[i].fn(b.depth, kDepthBytes, kWhite); break;
        case kSquare: kSquares[i].fn(b.color, b.depth, b.texels.data()); break;
        case kCopy: kCopies[i].fn(b.screen, b.color, kColorBytes); break;
        case kParts: break;
    }
}

// --- checks: each form, run once from poisoned buffers, does all the work it stands for ----

constexpr uint32_t kPoisonColor = 0x12345678u, kPoisonScreen = 0x9ABCDEF0u;
constexpr uint16_t kPoisonDepth = 0x1234;

// The texel square pixel (x, y) shows (floor_kernels.h), and whether (x, y) is in the square.
uint32_t texelAt(const Buffers& b, int x, int y) {
    const int sx = x - kSquareX, sy = y - kSquareY;
    const uint32_t u = (static_cast<uint32_t>(sx) * kTexelStep) >> 16;
    const uint32_t v = (static_cast<uint32_t>(kSquareSide - 1 - sy) * kTexelStep) >> 16;
    return b.texels[v * kTextureSide + u];
}
bool inSquare(int x, int y) {
    return x >= kSquareX && x < kSquareX + kSquareSide && y >= kSquareY &&
           y < kSquareY + kSquareSide;
}
// Pixels whose depth a check sets to 0 before the square, so the test fails there.
bool nearer(int x, int y) { return (x + 3 * y) % 7 == 0; }

void poison(Buffers& b, bool depthForSquare) {
    std::fill(b.color, b.color + kColorBytes / 4, kPoisonColor);
    std::fill(b.screen, b.screen + kColorBytes / 4, kPoisonScreen);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            b.depth[y * kWidth + x] = !depthForSquare ? kPoisonDepth : nearer(x, y) ? 0 : 0xFFFF;
}

// The colour and depth pixel (x, y) holds after the square was drawn over `color` and the
// depth poison() set for it.
uint32_t squareColor(const Buffers& b, int x, int y, uint32_t color) {
    return inSquare(x, y) && !nearer(x, y) ? texelAt(b, x, y) : color;
}
uint16_t squareDepth(int x, int y) {
    return nearer(x, y) ? 0 : inSquare(x, y) ? kSquareDepth : 0xFFFF;
}

std::string checkPart(Part part, size_t i, Buffers& b) {
    poison(b, part == kSquare);
    runPart(part, i, b);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t p = static_cast<size_t>(y) * kWidth + x;
            bool right = true;
            switch (part) {
                case kFillColor: right = b.color[p] == kWhite; break;
                case kFillDepth: right = b.depth[p] == 0xFFFF; break;
                case kSquare:
                    right = b.color[p] == squareColor(b, x, y, kPoisonColor) &&
                            b.depth[p] == squareDepth(x, y);
                    break;
                case kCopy: right = b.screen[p] == kPoisonColor; break;
                case kParts: break;
            }
            if (!right)
                return std::string(kPartNames[part]) + "/" + formName(part, i) +
                       " is wrong at pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return {};
}

// A whole frame: white outside the square, the texture inside, the copy equal to both.
std::string checkFrame(const std::string& name, Buffers& b, const std::function<void()>& frame) {
    poison(b, false);
    frame();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t p = static_cast<size_t>(y) * kWidth + x;
            const uint32_t want = inSquare(x, y) ? texelAt(b, x, y) : kWhite;
            if (b.color[p] != want || b.screen[p] != want ||
                b.depth[p] != (inSquare(x, y) ? kSquareDepth : 0xFFFF))
                return name + " draws a wrong frame at pixel (" + std::to_string(x) + ", " +
                       std::to_string(y) + ")";
        }
    return {};
}

std::string partKey(Part part, size_t i) {
    return std::string(kPartNames[part]) + "/" + formName(part, i);
}

// The fastest form of a part: by this run's medians, or, when the part was filtered out of the
// run, by the fastest of 30 passes of each form.
size_t fastestForm(Part part) {
    static std::map<Part, size_t> calibrated;
    size_t best = 0;
    double bestTime = 0;
    for (size_t i = 0; i < formCount(part); ++i) {
        const double t = bench::median(partKey(part, i));
        if (t > 0 && (bestTime == 0 || t < bestTime)) best = i, bestTime = t;
    }
    if (bestTime > 0) return best;
    if (auto it = calibrated.find(part); it != calibrated.end()) return it->second;
    Buffers b;
    for (size_t i = 0; i < formCount(part); ++i) {
        double fastest = 0;
        for (int pass = 0; pass < 30; ++pass) {
            const auto t0 = std::chrono::steady_clock::now();
            runPart(part, i, b);
            benchmark::ClobberMemory();
            const double t =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (fastest == 0 || t < fastest) fastest = t;
        }
        if (bestTime == 0 || fastest < bestTime) best = i, bestTime = fastest;
    }
    return calibrated[part] = best;
}

size_t formIndex(Part part, const char* name) {
    for (size_t i = 0; i < formCount(part); ++i)
        if (std::string(formName(part, i)) == name) return i;
    return formCount(part);
}

// A mix of forms for the frame in a row; nullptr: the part's fastest form of this run.
struct Mix {
    const char* name;
    const char* fill;
    const char* copy;
};
constexpr Mix kMixes[] = {
    {"best", nullptr, nullptr},
    {"libc", "memset", "memcpy"},
    {"stores", "avx2_store", "avx2_store"},
    {"stream_copy", "avx2_store", "avx2_stream"},
    {"stream", "avx2_stream", "avx2_stream"},
};

std::map<std::string, std::string>& mixForms() {  // "Floor/<mix>" -> its forms, as run
    static std::map<std::string, std::string> m;
    return m;
}

// The buffers of the floor's benchmarks: one set per side, made once.
Buffers& buffers(const std::string& key) {
    static std::map<std::string, std::unique_ptr<Buffers>> all;
    auto& b = all[key];
    if (!b) b = std::make_unique<Buffers>();
    return *b;
}

// Each form of a part in turn.
void BM_FloorPart(benchmark::State& state, Part part) {
    std::vector<bench::Side> sides;
    for (size_t i = 0; i < formCount(part); ++i) {
        Buffers* b = &buffers(partKey(part, i));
        sides.push_back({partKey(part, i), formName(part, i),
                         [part, i, b] { runPart(part, i, *b); },
                         [part, i, b] { return checkPart(part, i, *b); }});
    }
    bench::runInterleaved(state, sides);
}

bool available(const Mix& mix) {
    return !mix.fill || (formIndex(kFillColor, mix.fill) < formCount(kFillColor) &&
                         formIndex(kCopy, mix.copy) < formCount(kCopy));
}

// The frame's floor in a mix of forms, as a side of an interleaved measurement under key.
bench::Side mixSide(const Mix& mix, const std::string& key) {
    const size_t fillColor = mix.fill ? formIndex(kFillColor, mix.fill) : fastestForm(kFillColor);
    const size_t fillDepth = mix.fill ? formIndex(kFillDepth, mix.fill) : fastestForm(kFillDepth);
    const size_t square = fastestForm(kSquare);
    const size_t copy = mix.copy ? formIndex(kCopy, mix.copy) : fastestForm(kCopy);
    mixForms()[std::string("Floor/") + mix.name] =
        std::string("colour ") + formName(kFillColor, fillColor) + ", depth " +
        formName(kFillDepth, fillDepth) + ", square " + formName(kSquare, square) + ", copy " +
        formName(kCopy, copy);
    Buffers* b = &buffers(key);
    std::function<void()> frame = [=] {
        runPart(kFillColor, fillColor, *b);
        runPart(kFillDepth, fillDepth, *b);
        benchmark::ClobberMemory();
        runPart(kSquare, square, *b);
        benchmark::ClobberMemory();
        runPart(kCopy, copy, *b);
        benchmark::ClobberMemory();
    };
    return {key, mix.name, frame, [b, frame, name = std::string("Floor/") + mix.name] {
                return checkFrame(name, *b, frame);
            }};
}

// Every mix in turn.
void BM_Floor(benchmark::State& state) {
    std::vector<bench::Side> sides;
    for (const Mix& mix : kMixes)
        if (available(mix)) sides.push_back(mixSide(mix, std::string("Floor/") + mix.name));
    bench::runInterleaved(state, sides);
}

// The fastest mix of this run; when BM_Floor did not run, the one whose fastest of 30 frames
// (after 5 to warm up) is the shortest.
const Mix& fastestMix() {
    const Mix* best = &kMixes[0];
    double bestTime = 0;
    for (const Mix& mix : kMixes) {
        const double t = bench::median(std::string("Floor/") + mix.name);
        if (t > 0 && (bestTime == 0 || t < bestTime)) best = &mix, bestTime = t;
    }
    if (bestTime > 0) return *best;
    static const Mix* calibrated = nullptr;
    if (calibrated) return *calibrated;
    for (const Mix& mix : kMixes) {
        if (!available(mix)) continue;
        const bench::Side side = mixSide(mix, "Floor/calibration");
        double fastest = 0;
        for (int pass = 0; pass < 35; ++pass) {
            const auto t0 = std::chrono::steady_clock::now();
            side.frame();
            const double t =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (pass >= 5 && (fastest == 0 || t < fastest)) fastest = t;
        }
        if (bestTime == 0 || fastest < bestTime) best = &mix, bestTime = fastest;
    }
    return *(calibrated = best);
}

}  // namespace

void registerFloorBenchmarks() {
    for (int p = 0; p < kParts; ++p)
        bench::interleaved(benchmark::RegisterBenchmark(
            ("BM_" + std::string(kPartNames[p])).c_str(), BM_FloorPart, static_cast<Part>(p)));
    bench::interleaved(benchmark::RegisterBenchmark("BM_Floor", BM_Floor));
}

bench::Side floorSide(const std::string& key) { return mixSide(fastestMix(), key); }

double floorSeconds() { return bench::median(std::string("Floor/") + fastestMix().name); }

std::string floorDescription() {
    const std::string key = std::string("Floor/") + fastestMix().name;
    return key + " (" + mixForms()[key] + ")";
}

void printFloorParts() {
    bool measured = false;  // nothing printed, not even the heading, for a run without the floor
    for (int p = 0; p < kParts; ++p)
        for (size_t i = 0; i < formCount(static_cast<Part>(p)); ++i)
            measured = measured || bench::median(partKey(static_cast<Part>(p), i)) > 0;
    for (const Mix& mix : kMixes)
        measured = measured || bench::median(std::string("Floor/") + mix.name) > 0;
    if (!measured) return;
    std::printf(
        "floor, single-threaded, %s build of its loops (forms measured in turn, fastest first):\n",
        instructionSet());
    for (int p = 0; p < kParts; ++p) {
        const Part part = static_cast<Part>(p);
        std::vector<std::pair<double, std::string>> forms;
        for (size_t i = 0; i < formCount(part); ++i)
            if (const double t = bench::median(partKey(part, i)); t > 0)
                forms.emplace_back(t, formName(part, i));
        if (forms.empty()) continue;
        std::sort(forms.begin(), forms.end());
        std::printf("  %-10s", kPartNames[part] + 5);
        for (const auto& [t, name] : forms) std::printf("  %s %.1f us", name.c_str(), t * 1e6);
        std::printf("\n");
    }
    std::vector<std::pair<double, std::string>> mixes;
    for (const Mix& mix : kMixes) {
        const std::string key = std::string("Floor/") + mix.name;
        if (const double t = bench::median(key); t > 0)
            mixes.emplace_back(t, key + " (" + mixForms()[key] + ")");
    }
    std::sort(mixes.begin(), mixes.end());
    for (const auto& [t, what] : mixes)
        std::printf("  in a row %8.1f us  %s\n", t * 1e6, what.c_str());
}

}  // namespace floorbench

// frame_bench.cpp: the demo frame and N textured quads through our whole stack, next to the floor
// (floor/floor.h) and next to Mesa's llvmpipe drawing the same pictures (peer/), in one run that
// ends with every ratio the performance targets need, each with its target and MET or MISSED.
//
//   ./frame_bench                          everything, about three minutes
//   FRAME_BENCH_PIN_CPUS=2 ./frame_bench   the same with the process (ours and llvmpipe's
//                                          threads) pinned to the first 2 CPUs it may use, and
//                                          LP_NUM_THREADS=2 unless set: the pinned target
//   ./frame_bench --benchmark_filter=Demo  a part (a ratio needs its benchmark in the run)
//
// What runs, in this order:
//   BM_FloorFillColor, BM_FloorFillDepth, BM_FloorSquare, BM_FloorCopy, BM_Floor
//                         the floor (floor/floor.h): the frame's unavoidable memory work, each
//                         part in each form, then in a row in several mixes
//   BM_DemoFrameVsFloor   ours next to the floor's fastest mix: the frame-over-floor ratio
//   BM_DemoFrame/W/H      ours next to llvmpipe's render-only frame (peer/llvmpipe_benchmarks.h)
//                         at 870 x 640, 1920 x 1080, 3840 x 2160. Ours is the program's paint:
//                         dxDevice8::Clear(true), Draw(buffer, 0), Present() into a MemoryWindow
//                         through dxMain, dxDevice8 and the software device, the scene set up as
//                         the program does it (j.bmp from assets/)
//   BM_Quads/N/S          ours next to llvmpipe, N = 1 .. 65536 textured S x S quads, S = 8 and
//                         32, one DrawPrimitive (one glDrawArrays) each, at 870 x 640
//   BM_QuadScaling/S      ours at 256, 4096 and 65536 quads and llvmpipe at 4096 and 65536, all
//                         in turn: the cost of one more quad (the slope 4096 -> 65536, ours over
//                         llvmpipe's) and whether ours is linear: one more quad may cost no
//                         more from 4096 to 65536 than from 256 to 4096 (their ratio <= 1.1)
// The two halves of each ratio are drawn in turn, about 10 ms each, for the whole benchmark
// (bench::runInterleaved), so both see the same machine load; each benchmark is 5 repetitions of
// at least 0.5 s, wall clock, and the ratios divide medians. Ours includes all a frame must do,
// Present's copy into the window's buffer too; llvmpipe's ends with glFinish (the frame is then in
// OSMesa's client buffer) and excludes the read-back. After each benchmark both frames are
// checked (textured where the texture is, white corners), and a wrong frame fails it.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <d3d8.h>
#include <d3dx8.h>
#include "bench/common/bench_stats.h"
#include "bench/floor/floor.h"
#include "bench/peer/llvmpipe_benchmarks.h"
#include "dx/dxDevice8.h"
#include "dx/dxMain.h"
#include "platform/window/memory_window.h"
#include "shapes/dxCuadradoTex.h"

#ifndef FRAME_BENCH_ASSETS_DIR
#define FRAME_BENCH_ASSETS_DIR "."
#endif

namespace {

constexpr int kW = 870, kH = 640;
constexpr float kAspect = 870.0f / 640.0f;  // the scene's, at every size
constexpr int kCounts[] = {1, 16, 256, 4096, 65536};
constexpr int kSizes[] = {8, 32};
constexpr int kFrameSizes[][2] = {{870, 640}, {1920, 1080}, {3840, 2160}};

// --- our device ----------------------------------------------------------------------------

// One device on one MemoryWindow, with the texture loaded from j.bmp. Kept for the whole run,
// one per window size: creating it is not part of drawing a frame.
struct Context {
    window::MemoryWindow window;
    dxMain main;
    dxDevice8* device = nullptr;
    IDirect3DTexture8* texture = nullptr;
    bool ok = false;

    Context(int w, int h) : window(w, h) {
        if (FAILED(main.Init())) return;
        if (FAILED(main.CreateDevice(window.handle(), true, &device)) || !device) return;
        texture = device->LoadTexture("j.bmp");
        ok = texture != nullptr;
    }
    ~Context() {
        if (texture) texture->Release();
        delete device;  // releases the device, after everything made on it
    }

    // Level 0 of the texture as 256 x 256 X8R8G8B8 words, for the peer.
    std::vector<uint32_t> texels() const {
        std::vector<uint32_t> out(256 * 256, 0xFFFFFFFFu);
        D3DLOCKED_RECT r{};
        if (texture && SUCCEEDED(texture->LockRect(0, &r, nullptr, D3DLOCK_READONLY))) {
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    out[y * 256 + x] = static_cast<const uint32_t*>(static_cast<const void*>(
                        static_cast<const uint8_t*>(r.pBits) + y * r.Pitch))[x];
            texture->UnlockRect(0);
        }
        return out;
    }
};

Context* contextFor(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<Context>> contexts;
    auto& c = contexts[{w, h}];
    if (!c) c = std::make_unique<Context>(w, h);
    return c->ok ? c.get() : nullptr;
}

// A batch whose vertex buffer is released with it (the batch only stores it), and its shapes.
struct Batch {
    dxBufferTextura buffer;
    std::vector<std::unique_ptr<dxCuadradoTex>> squares;
    ~Batch() {
        if (IDirect3DVertexBuffer8* vb = buffer.GetVertexBuffer()) vb->Release();
    }
};

// The demo scene on c, exactly as the program builds it.
std::unique_ptr<Batch> demoScene(Context& c) {
    auto b = std::make_unique<Batch>();
    auto square = std::make_unique<dxCuadradoTex>(0);
    square->SetTexture(c.texture, 0, 0, 256, 256);
    square->SetVertex(-1.0f, -1.0f, 0.0f);
    square->SetVertex(-1.0f, 1.0f, 0.0f);
    square->SetVertex(1.0f, -1.0f, 0.0f);
    square->SetVertex(1.0f, 1.0f, 0.0f);
    b->buffer.Add(square.get());
    b->squares.push_back(std::move(square));
    c.device->CreateBuffer(&b->buffer);
    c.device->SetClearColor(255, 255, 255);
    c.device->SetCamera(0.0f, 0.0f, -4.0f);
    c.device->SetProjection(0.1f, 1000.0f, kAspect, 0.785398185f);
    return b;
}

// The program's paint.
inline void paint(dxDevice8& d, dxBufferTextura& b) {
    d.Clear(true);
    d.Draw(&b, 0);
    d.Present();
}

// The texels of j.bmp's level 0 (without the X byte), to check that a frame shows the texture.
const std::unordered_set<uint32_t>& texelSet() {
    static const std::unordered_set<uint32_t> s = [] {
        std::unordered_set<uint32_t> out;
        if (Context* c = contextFor(kW, kH))
            for (uint32_t t : c->texels()) out.insert(t & 0xFFFFFFu);
        return out;
    }();
    return s;
}

// Our side of an interleaved measurement: one paint of b on c, recorded under key; its check
// wants the frame presented, the pixel (x, y) textured and, when corners is set, the corners
// white.
bench::Side ourSide(Context& c, Batch& b, const std::string& key, int x, int y, bool corners) {
    const auto before = c.window.framesShown();
    return {key, "ours", [&c, &b] { paint(*c.device, b.buffer); },
            [&c, x, y, corners, before]() -> std::string {
                const auto& px = c.window.pixels();
                const int w = c.window.clientSize().width, h = c.window.clientSize().height;
                auto at = [&](int i, int j) {
                    return px[static_cast<size_t>(j) * w + i] & 0xFFFFFFu;
                };
                if (c.window.framesShown() <= before) return "our frames were not presented";
                if (!texelSet().count(at(x, y)))
                    return "our frame is not textured where it should be";
                if (corners && (at(0, 0) != 0xFFFFFFu || at(w - 1, h - 1) != 0xFFFFFFu))
                    return "our frame's corners are not the white clear";
                return {};
            }};
}

// Ours next to the floor, interleaved: the frame-over-floor ratio.
void BM_DemoFrameVsFloor(benchmark::State& state) {
    Context* c = contextFor(kW, kH);
    if (!c) {
        state.SkipWithError("no device on the MemoryWindow, or j.bmp not loaded");
        return;
    }
    std::unique_ptr<Batch> b = demoScene(*c);
    std::vector<bench::Side> sides = {ourSide(*c, *b, "VsFloor/DemoFrame", kW / 2, kH / 2, true),
                                      floorbench::floorSide("VsFloor/Floor")};
    sides[1].counter = "floor";
    bench::runInterleaved(state, sides);
    state.SetLabel(floorbench::floorDescription());
}

// Ours next to llvmpipe (alone when there is no llvmpipe), interleaved.
void runAgainstPeer(benchmark::State& state, bench::Side ours, bool peerMade, bench::Side peer,
                    const std::string& whyNot) {
    std::vector<bench::Side> sides = {std::move(ours)};
    if (peerMade) sides.push_back(std::move(peer));
    bench::runInterleaved(state, sides);
    state.SetLabel(peerMade ? peer::peerLabel() : whyNot);
}

void BM_DemoFrame(benchmark::State& state, int w, int h) {
    Context* c = contextFor(w, h);
    if (!c) {
        state.SkipWithError("no device on the MemoryWindow, or j.bmp not loaded");
        return;
    }
    std::unique_ptr<Batch> b = demoScene(*c);
    bench::Side lp;
    std::string whyNot;
    const bool made = peer::demoFrameSide(w, h, lp, whyNot);
    runAgainstPeer(state, ourSide(*c, *b, bench::key("DemoFrame", w, h), w / 2, h / 2, true), made,
                   std::move(lp), whyNot);
}

// N textured S x S quads laid out like the peer's: a grid of S-pixel cells from the top left,
// wrapping over the target; identity view and projection, so the vertices are in normalised
// device coordinates (an orthographic view), depth 0.5.
std::unique_ptr<Batch> quadScene(Context& c, int count, int size) {
    auto b = std::make_unique<Batch>();
    const int w = c.window.clientSize().width, h = c.window.clientSize().height;
    const int cols = std::max(w / size, 1), rows = std::max(h / size, 1);
    auto nx = [w](double px) { return static_cast<float>(px / (w / 2.0) - 1.0); };
    auto ny = [h](double py) { return static_cast<float>(1.0 - py / (h / 2.0)); };
    b->squares.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Edges half a pixel off the centres: exactly size x size pixels, none on an edge.
        const double x = (i % cols) * size - 0.5, y = (i / cols) % rows * size - 0.5;
        auto q = std::make_unique<dxCuadradoTex>(0);
        q->SetTexture(c.texture, 0, 0, 256, 256);
        q->SetVertex(nx(x), ny(y + size), 0.5f);
        q->SetVertex(nx(x), ny(y), 0.5f);
        q->SetVertex(nx(x + size), ny(y + size), 0.5f);
        q->SetVertex(nx(x + size), ny(y), 0.5f);
        b->buffer.Add(q.get());
        b->squares.push_back(std::move(q));
    }
    c.device->CreateBuffer(&b->buffer);
    c.device->SetClearColor(255, 255, 255);
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    c.device->GetDevice()->SetTransform(D3DTS_VIEW, &id);
    c.device->GetDevice()->SetTransform(D3DTS_PROJECTION, &id);
    return b;
}

void BM_Quads(benchmark::State& state, int count, int size) {
    Context* c = contextFor(kW, kH);
    if (!c) {
        state.SkipWithError("no device on the MemoryWindow, or j.bmp not loaded");
        return;
    }
    std::unique_ptr<Batch> b = quadScene(*c, count, size);
    bench::Side lp;
    std::string whyNot;
    const bool made = peer::quadsSide(count, size, lp, whyNot);
    runAgainstPeer(state,
                   ourSide(*c, *b, bench::key("Quads", count, size), size / 2, size / 2, false),
                   made, std::move(lp), whyNot);
}

// The cost of one more quad and the line it follows: ours at 256, 4096 and 65536 quads and
// llvmpipe at 4096 and 65536, all in turn, so the slopes compare times taken under one load.
constexpr int kScalingCounts[] = {256, 4096, 65536};

void BM_QuadScaling(benchmark::State& state, int size) {
    Context* c = contextFor(kW, kH);
    if (!c) {
        state.SkipWithError("no device on the MemoryWindow, or j.bmp not loaded");
        return;
    }
    std::vector<std::unique_ptr<Batch>> batches;
    std::vector<bench::Side> sides;
    for (int n : kScalingCounts) {
        batches.push_back(quadScene(*c, n, size));
        sides.push_back(ourSide(*c, *batches.back(), bench::key("Scaling/Quads", n, size), size / 2,
                                size / 2, false));
        sides.back().counter = "ours" + std::to_string(n);
    }
    std::string whyNot;
    for (int n : {4096, 65536}) {
        bench::Side lp;
        if (!peer::quadsSide(n, size, lp, whyNot)) break;
        lp.key = "Scaling/" + lp.key;
        lp.counter = "llvmpipe" + std::to_string(n);
        sides.push_back(std::move(lp));
    }
    bench::runInterleaved(state, sides);
    state.SetLabel(whyNot.empty() ? peer::peerLabel() : whyNot);
}

// --- pinning -------------------------------------------------------------------------------

// FRAME_BENCH_PIN_CPUS=N: the process keeps the first N CPUs of those it may run on (threads
// made later, llvmpipe's too, inherit that), and llvmpipe gets N threads unless LP_NUM_THREADS
// says otherwise. Returns N, 0 when unpinned, -1 on a bad value.
int pinFromEnvironment(std::string& cpus) {
    const char* env = std::getenv("FRAME_BENCH_PIN_CPUS");
    if (!env || !*env) return 0;
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (*end || n < 1 || n > CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    long taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            cpus += (taken++ ? "," : "") + std::to_string(cpu);
        }
    if (taken < n || sched_setaffinity(0, sizeof chosen, &chosen) != 0) return -1;
    setenv("LP_NUM_THREADS", std::to_string(n).c_str(), 0);
    return static_cast<int>(n);
}

// --- the summary ---------------------------------------------------------------------------

// Cost of one more quad between two counts (the frame's fixed part, clear and present, cancels).
double slope(const char* name, int size, int from, int to) {
    const double a = bench::median(bench::key(name, from, size)),
                 b = bench::median(bench::key(name, to, size));
    return a > 0 && b > 0 ? (b - a) / (to - from) : 0.0;
}

// A median as "%9.3f ms" (or "%9.1f ns" a quad), or "-" in its place when it was not measured in
// this run (a filter left its benchmark out, or there is no llvmpipe).
std::string figure(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value > 0 ? value : 1.0);
    std::string out = text;
    if (value > 0) return out;
    const size_t last = out.find_last_of("0123456789");
    for (char& c : out) c = ' ';
    out[last] = '-';
    return out;
}

void printSummary(int pinned, const std::string& cpus) {
    using bench::key;
    using bench::median;
    using bench::ratio;
    auto ms = [](double s) { return figure(s * 1e3, "%9.3f ms"); };
    auto ns = [](double s, int n) { return figure(s / n * 1e9, "%9.1f ns"); };
    const std::string peer = peer::peerLabel().empty() ? "llvmpipe did not run" : peer::peerLabel();
    std::printf(
        "\n--- frame_bench summary (medians of %d repetitions, wall clock; each ratio's halves "
        "measured in turn) ---\n",
        bench::kRepetitions);
    if (pinned > 0) std::printf("pinned to %d CPUs (%s)\n", pinned, cpus.c_str());
    std::printf("peer: %s\n", peer.c_str());
    floorbench::printFloorParts();
    // A row for each benchmark of the run; none for those a filter left out.
    auto quotient = [](double a, double b) { return figure(ratio(a, b), "%6.3f"); };
    const double frameF = median("VsFloor/DemoFrame"), floorF = median("VsFloor/Floor");
    if (frameF > 0)
        std::printf("demo frame  870x640   ours %s  floor    %s  ours/floor    %s  (%s)\n",
                    ms(frameF).c_str(), ms(floorF).c_str(), quotient(frameF, floorF).c_str(),
                    floorbench::floorDescription().c_str());
    for (const auto& s : kFrameSizes) {
        const double ours = median(key("DemoFrame", s[0], s[1]));
        const double lp = median(key("LlvmpipeDemoFrame", s[0], s[1]));
        if (ours > 0)
            std::printf("demo frame %4dx%-4d  ours %s  llvmpipe %s  ours/llvmpipe %s\n", s[0], s[1],
                        ms(ours).c_str(), ms(lp).c_str(), quotient(ours, lp).c_str());
    }
    for (int size : kSizes) {
        for (int n : kCounts) {
            const double ours = median(key("Quads", n, size)),
                         lp = median(key("LlvmpipeQuads", n, size));
            if (ours > 0)
                std::printf(
                    "quads %5d x %2dpx  ours %s (%s/quad)  llvmpipe %s (%s/quad)  ours/llvmpipe "
                    "%s\n",
                    n, size, ms(ours).c_str(), ns(ours, n).c_str(), ms(lp).c_str(),
                    ns(lp, n).c_str(), quotient(ours, lp).c_str());
        }
        const double so = slope("Scaling/Quads", size, 4096, 65536);
        const double sl = slope("Scaling/LlvmpipeQuads", size, 4096, 65536);
        if (so > 0)
            std::printf(
                "one more %2dpx quad (4096 -> 65536, BM_QuadScaling): ours %s  llvmpipe %s  "
                "ours/llvmpipe %s; ours 256 -> 4096 %s\n",
                size, ns(so, 1).c_str(), ns(sl, 1).c_str(), quotient(so, sl).c_str(),
                ns(slope("Scaling/Quads", size, 256, 4096), 1).c_str());
    }

    std::printf("\ntargets (ratios of medians of this run):\n");
    bench::printTarget("demo frame 870x640 / single-threaded floor", ratio(frameF, floorF), 1.0);
    const double frameL =
        ratio(median(key("DemoFrame", kW, kH)), median(key("LlvmpipeDemoFrame", kW, kH)));
    if (pinned > 0) {
        const std::string what =
            "pinned to " + std::to_string(pinned) + " CPUs: demo frame / llvmpipe pinned";
        bench::printTarget(what.c_str(), frameL, 0.5);
        std::printf("  (the other llvmpipe targets are for a run without FRAME_BENCH_PIN_CPUS)\n");
        return;
    }
    bench::printTarget("demo frame 870x640 / llvmpipe render-only, all threads", frameL, 0.33);
    for (const auto& s : kFrameSizes) {
        if (s[0] == kW && s[1] == kH) continue;
        const std::string what =
            "demo frame " + std::to_string(s[0]) + "x" + std::to_string(s[1]) + " / llvmpipe";
        bench::printTarget(what.c_str(),
                           ratio(median(key("DemoFrame", s[0], s[1])),
                                 median(key("LlvmpipeDemoFrame", s[0], s[1]))),
                           0.5);
    }
    for (int size : kSizes) {
        const std::string what = "one more " + std::to_string(size) + "x" + std::to_string(size) +
                                 " quad / llvmpipe per draw (4096 -> 65536)";
        bench::printTarget(what.c_str(),
                           ratio(slope("Scaling/Quads", size, 4096, 65536),
                                 slope("Scaling/LlvmpipeQuads", size, 4096, 65536)),
                           0.5);
    }
    // Linear (or better): one more quad costs no more from 4096 to 65536 quads than from 256 to
    // 4096, within 10 %.
    for (int size : kSizes) {
        const std::string what =
            "time linear in " + std::to_string(size) + "px quads: slope 4096->65536 / 256->4096";
        bench::printTarget(what.c_str(),
                           ratio(slope("Scaling/Quads", size, 4096, 65536),
                                 slope("Scaling/Quads", size, 256, 4096)),
                           1.1);
    }
    std::printf("  %-58s      -   target <= 0.50   run with FRAME_BENCH_PIN_CPUS=2\n",
                "pinned to 2 CPUs: demo frame / llvmpipe pinned");
}

void registerAll() {
    floorbench::registerFloorBenchmarks();
    bench::interleaved(benchmark::RegisterBenchmark("BM_DemoFrameVsFloor", BM_DemoFrameVsFloor));
    for (const auto& s : kFrameSizes)
        bench::interleaved(benchmark::RegisterBenchmark("BM_DemoFrame", BM_DemoFrame, s[0], s[1])
                               ->Args({s[0], s[1]}));
    for (int size : kSizes)
        for (int n : kCounts)
            bench::interleaved(
                benchmark::RegisterBenchmark("BM_Quads", BM_Quads, n, size)->Args({n, size}));
    for (int size : kSizes)
        bench::interleaved(
            benchmark::RegisterBenchmark("BM_QuadScaling", BM_QuadScaling, size)->Arg(size));
}

}  // namespace

int main(int argc, char** argv) {
    std::string cpus;
    const int pinned = pinFromEnvironment(cpus);
    if (pinned < 0) {
        std::fprintf(
            stderr, "frame_bench: FRAME_BENCH_PIN_CPUS must be a CPU count this process may use\n");
        return 1;
    }
    // The program reads j.bmp from its current folder; so does this benchmark.
    if (chdir(FRAME_BENCH_ASSETS_DIR) != 0) {
        std::fprintf(stderr, "frame_bench: cannot enter %s\n", FRAME_BENCH_ASSETS_DIR);
        return 1;
    }
    if (Context* c = contextFor(kW, kH))
        peer::setPeerTexture(c->texels());  // llvmpipe draws j.bmp too
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(pinned, cpus);
    return 0;
}

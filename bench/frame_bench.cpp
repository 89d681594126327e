// frame_bench.cpp: how fast a frame is, in one binary and one run, next to the machine's floor
// and next to Mesa's llvmpipe drawing the same picture.
//
//   ./frame_bench                          everything (about a minute); medians of 5 repetitions
//   ./frame_bench --benchmark_filter=Demo  a part (the ratios need their references in the run)
//
// What runs, in this order (registration order is execution order, so the ratios computed by
// the later benchmarks read medians measured earlier in the same run):
//
// BM_FloorFillColor     store loop over 870 x 640 x 4 bytes (the colour clear's memory work)
// BM_FloorFillDepth     store loop over 870 x 640 x 2 bytes (the depth clear's)
// BM_FloorSquarePixels  per pixel of the demo square (387 x 387, columns 242..628, rows 127..513):
//                       one 16-bit depth compare and write, one point-sampled texel read from a
//                       256 x 256 table, one 32-bit colour write
// BM_FloorCopy          copy loop over 870 x 640 x 4 bytes (the present's)
// BM_Floor              the four in a row: the frame's floor
// BM_LlvmpipeDemoFrame/W/H  the demo frame through llvmpipe (OSMesa), its default threads
// BM_DemoFrame/W/H      one whole frame as the program draws it: dxDevice8::Clear(true),
//                       Draw(buffer, 0), Present() into a MemoryWindow, through dxMain/dxDevice8
//                       and the software device, set up like the demo scene (j.bmp from assets);
//                       counters x_floor (870 x 640 only) and x_llvmpipe (ours / llvmpipe)
// BM_LlvmpipeQuads/N/S  clear, N textured S x S quads (one glDrawArrays each), read-back
// BM_Quads/N/S          clear, one dxBufferTextura of N dxCuadradoTex (one DrawPrimitive each),
//                       present; items = quads, sec_per_quad, sec_per_px, x_llvmpipe
// BM_Summary            one iteration that prints the ratios from the medians above
//
// All times are wall-clock (UseRealTime): llvmpipe draws on its own threads, ours on the calling
// thread only. Every benchmark sets its state up outside the timed loop. Each repetition also
// records its own time per iteration (steady clock around the loop); the medians of those feed
// the ratio counters and the summary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d3d8.h"
#include "d3dx8.h"
#include "dx/dxDevice8.h"
#include "dx/dxMain.h"
#include "peer/llvmpipe_frame.h"
#include "shapes/dxCuadradoTex.h"
#include "window/memory_window.h"

#ifndef FRAME_BENCH_ASSETS_DIR
#define FRAME_BENCH_ASSETS_DIR "."
#endif

namespace {

constexpr int kW = 870, kH = 640;
constexpr int kSqX = 242, kSqY = 127, kSq = 387;  // the square on screen at 870 x 640
constexpr float kAspect = 870.0f / 640.0f;        // the scene's, at every size

// --- per-repetition times, medians -------------------------------------------------------

constexpr double kMinTime = 0.25;  // seconds per repetition
constexpr int kRepetitions = 5;

std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> s;
    return s;
}

// Median seconds per iteration of the repetitions recorded under key; 0 when none.
double median(const std::string& key) {
    auto it = samples().find(key);
    if (it == samples().end() || it->second.empty()) return 0.0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string key(const char* name, int64_t a, int64_t b) {
    return std::string(name) + "/" + std::to_string(a) + "/" + std::to_string(b);
}

// Times the loop body the way the library does (it starts with the first iteration) and records
// seconds per iteration under key.
class Recorder {
public:
    Recorder(benchmark::State& state, std::string k) : state_(state), key_(std::move(k)) {}
    void start() { t0_ = std::chrono::steady_clock::now(); }
    double stop() {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
        const double per = state_.iterations() ? s / static_cast<double>(state_.iterations()) : 0.0;
        // The library runs a benchmark with growing iteration counts until one run lasts the
        // minimum time; only that run is reported, and only that one is kept here.
        if (!state_.error_occurred() && s >= kMinTime) samples()[key_].push_back(per);
        return per;
    }

private:
    benchmark::State& state_;
    std::string key_;
    std::chrono::steady_clock::time_point t0_;
};

// --- the floor ---------------------------------------------------------------------------
// Plain loops, one pass each. GCC would turn the fills and the copy into memset and memcpy
// calls (whose large-size paths use other instructions): the attribute keeps them store loops
// (vectorised, as the device's own loops may be).
#if defined(__GNUC__) && !defined(__clang__)
#define FLOOR_LOOP __attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#else
#define FLOOR_LOOP __attribute__((noinline))
#endif

FLOOR_LOOP void floorFillColor(uint32_t* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = 0xFFFFFFFFu;
}
FLOOR_LOOP void floorFillDepth(uint16_t* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = 0xFFFF;
}
FLOOR_LOOP void floorSquare(uint32_t* __restrict color, uint16_t* __restrict depth,
                            const uint32_t* __restrict texels) {
    const uint16_t z = 63903;                // the square's depth at view distance 4
    const uint32_t du = (256u << 16) / kSq;  // 16.16 texels per pixel
    for (int y = 0; y < kSq; ++y) {
        const uint32_t* trow = texels + ((static_cast<uint32_t>(kSq - 1 - y) * du) >> 16) * 256;
        uint32_t* __restrict crow = color + (kSqY + y) * kW + kSqX;
        uint16_t* __restrict zrow = depth + (kSqY + y) * kW + kSqX;
        for (int x = 0; x < kSq; ++x) {
            // Branch-free, so the compiler vectorises it as a span loop would be: the test
            // decides both writes.
            const uint16_t old = zrow[x];
            const bool pass = z <= old;
            const uint32_t texel = trow[(static_cast<uint32_t>(x) * du) >> 16];
            zrow[x] = pass ? z : old;
            crow[x] = pass ? texel : crow[x];
        }
    }
}
FLOOR_LOOP void floorCopy(uint32_t* dst, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = src[i];
}

struct FloorBuffers {
    std::vector<uint32_t> color = std::vector<uint32_t>(kW * kH);
    std::vector<uint16_t> depth = std::vector<uint16_t>(kW * kH, 0xFFFF);
    std::vector<uint32_t> screen = std::vector<uint32_t>(kW * kH);
    std::vector<uint32_t> texels = std::vector<uint32_t>(256 * 256);
    FloorBuffers() {
        uint32_t seed = 12345;
        for (auto& t : texels) t = (seed = seed * 1664525u + 1013904223u) >> 8;
    }
};

// part: 0 colour fill, 1 depth fill, 2 square, 3 copy, 4 all four.
void runFloor(benchmark::State& state, int part, const char* name) {
    FloorBuffers f;
    Recorder rec(state, name);
    rec.start();
    for (auto _ : state) {
        if (part == 0 || part == 4) floorFillColor(f.color.data(), kW * kH);
        if (part == 1 || part == 4) floorFillDepth(f.depth.data(), kW * kH);
        benchmark::ClobberMemory();
        // LESSEQUAL at one depth: every pass draws all the square's pixels, cleared or not.
        if (part == 2 || part == 4) floorSquare(f.color.data(), f.depth.data(), f.texels.data());
        benchmark::ClobberMemory();
        if (part == 3 || part == 4) floorCopy(f.screen.data(), f.color.data(), kW * kH);
        benchmark::DoNotOptimize(f.screen.data());
        benchmark::DoNotOptimize(f.color.data());
        benchmark::DoNotOptimize(f.depth.data());
        benchmark::ClobberMemory();
    }
    rec.stop();
}
void BM_FloorFillColor(benchmark::State& s) { runFloor(s, 0, "FloorFillColor"); }
void BM_FloorFillDepth(benchmark::State& s) { runFloor(s, 1, "FloorFillDepth"); }
void BM_FloorSquarePixels(benchmark::State& s) { runFloor(s, 2, "FloorSquarePixels"); }
void BM_FloorCopy(benchmark::State& s) { runFloor(s, 3, "FloorCopy"); }
void BM_Floor(benchmark::State& s) { runFloor(s, 4, "Floor"); }

// --- our frame: the demo scene through dxMain, dxDevice8 and the software device ------------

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

void setRatio(benchmark::State& state, const char* counter, double ours, const std::string& ref) {
    const double r = median(ref);
    if (ours > 0 && r > 0) state.counters[counter] = ours / r;
}

void BM_DemoFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Context* c = contextFor(w, h);
    if (!c) {
        state.SkipWithError("no device on the MemoryWindow, or j.bmp not loaded");
        return;
    }
    std::unique_ptr<Batch> b = demoScene(*c);
    paint(*c->device, b->buffer);  // one frame before timing, like the peer
    if (c->window.framesShown() < 1) {
        state.SkipWithError("the frame was not presented");
        return;
    }
    Recorder rec(state, key("DemoFrame", w, h));
    rec.start();
    for (auto _ : state) {
        paint(*c->device, b->buffer);
        benchmark::DoNotOptimize(c->window.pixels().data());
        benchmark::ClobberMemory();
    }
    const double t = rec.stop();
    if (w == kW && h == kH) setRatio(state, "x_floor", t, "Floor");
    setRatio(state, "x_llvmpipe", t, key("LlvmpipeDemoFrame", w, h));
    state.counters["px"] = static_cast<double>(w) * h;
}

// N textured S x S quads laid out like the peer's drawQuads: a grid of S-pixel cells from the
// top left, wrapping over the target; identity view and projection, so the vertices are in
// normalised device coordinates (an orthographic view), depth 0.5.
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

void setPerQuadCounters(benchmark::State& state, int count, int size) {
    const auto kPerItem = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["sec_per_quad"] = benchmark::Counter(count, kPerItem);
    state.counters["sec_per_px"] = benchmark::Counter(static_cast<double>(count) * size * size, kPerItem);
}

void BM_Quads(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    Context* c = contextFor(kW, kH);
    if (!c) {
        state.SkipWithError("no device on the MemoryWindow, or j.bmp not loaded");
        return;
    }
    std::unique_ptr<Batch> b = quadScene(*c, count, size);
    paint(*c->device, b->buffer);
    Recorder rec(state, key("Quads", count, size));
    rec.start();
    for (auto _ : state) {
        paint(*c->device, b->buffer);
        benchmark::DoNotOptimize(c->window.pixels().data());
        benchmark::ClobberMemory();
    }
    const double t = rec.stop();
    setPerQuadCounters(state, count, size);
    setRatio(state, "x_llvmpipe", t, key("LlvmpipeQuads", count, size));
}

// --- the peer ----------------------------------------------------------------------------

peer::LlvmpipeFrame* peerFor(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<peer::LlvmpipeFrame>> frames;
    auto& f = frames[{w, h}];
    if (!f) {
        f = std::make_unique<peer::LlvmpipeFrame>(w, h);
        if (f->ok())
            if (Context* c = contextFor(kW, kH)) f->setTexture(c->texels().data());  // j.bmp
    }
    return f->ok() ? f.get() : nullptr;
}

bool peerOrSkip(benchmark::State& state) {
    if (peer::LlvmpipeFrame::available()) return true;
    state.SkipWithError("OSMesa absent (libosmesa6-dev at build time): llvmpipe peer skipped");
    return false;
}

void BM_LlvmpipeDemoFrame(benchmark::State& state) {
    if (!peerOrSkip(state)) return;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    peer::LlvmpipeFrame* f = peerFor(w, h);
    if (!f) {
        state.SkipWithError("OSMesa context could not be created");
        return;
    }
    f->renderFrame();  // the first draw compiles llvmpipe's shaders
    Recorder rec(state, key("LlvmpipeDemoFrame", w, h));
    rec.start();
    for (auto _ : state) {
        f->renderFrame();
        benchmark::DoNotOptimize(f->image().data());
        benchmark::ClobberMemory();
    }
    rec.stop();
    state.SetLabel(f->label());
}

void BM_LlvmpipeQuads(benchmark::State& state) {
    if (!peerOrSkip(state)) return;
    const int count = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    peer::LlvmpipeFrame* f = peerFor(kW, kH);
    if (!f) {
        state.SkipWithError("OSMesa context could not be created");
        return;
    }
    f->drawQuads(count, size);  // builds the vertex buffer, compiles the shaders
    Recorder rec(state, key("LlvmpipeQuads", count, size));
    rec.start();
    for (auto _ : state) {
        f->drawQuads(count, size);
        benchmark::DoNotOptimize(f->image().data());
        benchmark::ClobberMemory();
    }
    rec.stop();
    setPerQuadCounters(state, count, size);
    state.SetLabel(f->label());
}

// --- the summary -------------------------------------------------------------------------

constexpr int kCounts[] = {1, 16, 256, 4096, 65536};
constexpr int kSizes[] = {8, 32};
constexpr int kFrameSizes[][2] = {{870, 640}, {1920, 1080}, {3840, 2160}};

// Cost of one more quad: the slope between the two largest counts (the frame's fixed part,
// clear and present, cancels out).
double slope(const char* name, int size) {
    const double a = median(key(name, 4096, size)), b = median(key(name, 65536, size));
    return a > 0 && b > 0 ? (b - a) / (65536 - 4096) : 0.0;
}

void BM_Summary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(samples().size());
    auto put = [&state](const char* name, double v) {
        if (v > 0 && v == v) state.counters[name] = v;
    };
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    put("frame_x_floor", ratio(median(key("DemoFrame", kW, kH)), median("Floor")));
    put("frame_x_llvmpipe", ratio(median(key("DemoFrame", kW, kH)), median(key("LlvmpipeDemoFrame", kW, kH))));
    put("quad8_x_llvmpipe", ratio(slope("Quads", 8), slope("LlvmpipeQuads", 8)));
    put("quad32_x_llvmpipe", ratio(slope("Quads", 32), slope("LlvmpipeQuads", 32)));
    // Linearity: per-quad cost at 65536 over the slope (1.0 = no fixed part left, straight line).
    put("quad8_linearity", ratio(median(key("Quads", 65536, 8)) / 65536, slope("Quads", 8)));
}

void printSummary() {
    auto ms = [](double s) { return s * 1e3; };
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    std::printf("\n--- frame_bench summary (medians of the repetitions, wall clock) ---\n");
    const double floor = median("Floor");
    std::printf("floor (870x640)                 %9.3f ms  [fill colour %.3f, fill depth %.3f, "
                "square %.3f, copy %.3f]\n",
                ms(floor), ms(median("FloorFillColor")), ms(median("FloorFillDepth")),
                ms(median("FloorSquarePixels")), ms(median("FloorCopy")));
    for (const auto& s : kFrameSizes) {
        const double ours = median(key("DemoFrame", s[0], s[1]));
        const double lp = median(key("LlvmpipeDemoFrame", s[0], s[1]));
        std::printf("demo frame %4dx%-4d  ours %9.3f ms  llvmpipe %9.3f ms  ours/llvmpipe %6.3f",
                    s[0], s[1], ms(ours), ms(lp), ratio(ours, lp));
        if (s[0] == kW && s[1] == kH) std::printf("  ours/floor %6.3f", ratio(ours, floor));
        std::printf("\n");
    }
    for (int size : kSizes) {
        for (int n : kCounts) {
            const double ours = median(key("Quads", n, size)), lp = median(key("LlvmpipeQuads", n, size));
            std::printf("quads %5d x %2dpx  ours %9.3f ms (%7.1f ns/quad)  llvmpipe %9.3f ms "
                        "(%7.1f ns/quad)  ours/llvmpipe %6.3f\n",
                        n, size, ms(ours), ours / n * 1e9, ms(lp), lp / n * 1e9, ratio(ours, lp));
        }
        const double so = slope("Quads", size), sl = slope("LlvmpipeQuads", size);
        std::printf("one more %2dpx quad (4096 -> 65536): ours %7.1f ns  llvmpipe %7.1f ns  "
                    "ours/llvmpipe %6.3f\n",
                    size, so * 1e9, sl * 1e9, ratio(so, sl));
    }
}

void registerAll() {
    auto common = [&](benchmark::internal::Benchmark* b) {
        b->UseRealTime()->MinTime(kMinTime)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    };
    common(benchmark::RegisterBenchmark("BM_FloorFillColor", BM_FloorFillColor)->Unit(benchmark::kMicrosecond));
    common(benchmark::RegisterBenchmark("BM_FloorFillDepth", BM_FloorFillDepth)->Unit(benchmark::kMicrosecond));
    common(benchmark::RegisterBenchmark("BM_FloorSquarePixels", BM_FloorSquarePixels)->Unit(benchmark::kMicrosecond));
    common(benchmark::RegisterBenchmark("BM_FloorCopy", BM_FloorCopy)->Unit(benchmark::kMicrosecond));
    common(benchmark::RegisterBenchmark("BM_Floor", BM_Floor)->Unit(benchmark::kMicrosecond));
    for (const auto& s : kFrameSizes)
        common(benchmark::RegisterBenchmark("BM_LlvmpipeDemoFrame", BM_LlvmpipeDemoFrame)
                   ->Args({s[0], s[1]})
                   ->Unit(benchmark::kMicrosecond));
    for (const auto& s : kFrameSizes)
        common(benchmark::RegisterBenchmark("BM_DemoFrame", BM_DemoFrame)
                   ->Args({s[0], s[1]})
                   ->Unit(benchmark::kMicrosecond));
    for (int size : kSizes)
        for (int n : kCounts)
            common(benchmark::RegisterBenchmark("BM_LlvmpipeQuads", BM_LlvmpipeQuads)
                       ->Args({n, size})
                       ->Unit(benchmark::kMicrosecond));
    for (int size : kSizes)
        for (int n : kCounts)
            common(benchmark::RegisterBenchmark("BM_Quads", BM_Quads)
                       ->Args({n, size})
                       ->Unit(benchmark::kMicrosecond));
    benchmark::RegisterBenchmark("BM_Summary", BM_Summary)->Iterations(1)->Repetitions(1);
}

}  // namespace

int main(int argc, char** argv) {
    // The program reads j.bmp from its current folder; so does this benchmark.
    if (chdir(FRAME_BENCH_ASSETS_DIR) != 0) {
        std::fprintf(stderr, "frame_bench: cannot enter %s\n", FRAME_BENCH_ASSETS_DIR);
        return 1;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}

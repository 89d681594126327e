// The deferred frame (deferred_frame.h) against drawing at once: the same calls, clears and draws (some
// long enough to be set up in several runs), through raster::draw and raster::clear into one
// target and recorded, set up, binned into bands and rendered on a thread pool into another,
// must leave the same pixels and depths (and no write outside either target), whatever the
// band height, the thread count and the command lists' size; presented, the same pixels whether drawn
// onto the surface or copied; and a ThreadPool runs every job once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d8/raster/deferred_frame.h"
#include "platform/d3d8/raster/pipeline.h"
#include "platform/d3d8/raster/thread_pool.h"
#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace {

using rastertest::Target;
using rastertest::Vertex;

struct Lcg {
    uint32_t s;
    uint32_t next() { return s = s * 1664525u + 1013904223u; }
    double unit() { return static_cast<double>(next() >> 8) / 16777216.0; }
};

// One step of the scene: a clear (rects empty: the whole viewport) or a draw.
struct Step {
    bool isClear = false;
    bool clearColor = false, clearDepth = false;
    std::vector<D3DRECT> rects;
    uint32_t argb = 0;
    float z = 0;
    raster::DrawCall call;  // vertices point into `vertices`
    std::vector<Vertex> vertices;
};

// Triangles, strips, fans, lines and points in assorted states, with partial clears between
// them; positions spill past the target so that the scissor and clipping take part.
std::vector<Step> scene(Target& t, const raster::Texture& tex) {
    Lcg r{2024};
    std::vector<Step> steps;
    Step first;
    first.isClear = first.clearColor = first.clearDepth = true;
    first.argb = 0xff102030;
    first.z = 1.0f;
    steps.push_back(first);
    const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN,
                                      D3DPT_LINELIST,     D3DPT_LINESTRIP,     D3DPT_POINTLIST};
    for (int k = 0; k < 60; ++k) {
        Step s;
        if (k % 9 == 8) {
            s.isClear = true;
            s.clearColor = k % 2 == 0;
            s.clearDepth = !s.clearColor || k % 4 == 0;
            const LONG x = LONG(r.next() % 90), y = LONG(r.next() % 70);
            s.rects = {{x, y, x + LONG(r.next() % 60), y + LONG(r.next() % 50)}};
            s.argb = r.next();
            s.z = static_cast<float>(r.unit());
            steps.push_back(std::move(s));
            continue;
        }
        for (int i = 0; i < 24; ++i)
            s.vertices.push_back(rastertest::screenVertex(
                t.width(), t.height(), r.unit() * 130 - 15, r.unit() * 100 - 12, r.unit(),
                r.next() | 0x40000000u, static_cast<float>(r.unit() * 2),
                static_cast<float>(r.unit() * 2)));
        const D3DPRIMITIVETYPE type = types[k % 6];
        const uint32_t count = type == D3DPT_TRIANGLELIST ? 8
                               : type == D3DPT_LINELIST   ? 12
                               : type == D3DPT_POINTLIST  ? 24
                                                          : 20;
        s.call = rastertest::makeCall(t, s.vertices, type, count, k % 11 == 3);
        s.call.state.zFunc = k % 5 == 1 ? D3DCMP_GREATEREQUAL : D3DCMP_LESSEQUAL;
        s.call.state.zWrite = k % 7 != 2;
        s.call.state.alphaBlend = k % 3 == 1;
        s.call.state.srcBlend = D3DBLEND_SRCALPHA;
        s.call.state.destBlend = D3DBLEND_INVSRCALPHA;
        s.call.state.shadeMode = k % 4 == 3 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
        s.call.state.fillMode = k % 10 == 6 ? D3DFILL_WIREFRAME : D3DFILL_SOLID;
        if (k % 3 == 0) {  // textured: point sampled, or bilinear
            s.call.texture = &tex;
            s.call.stage0.colorOp = D3DTOP_MODULATE;
            s.call.stage0.colorArg1 = D3DTA_TEXTURE;
            s.call.stage0.colorArg2 = D3DTA_DIFFUSE;
            s.call.stage0.magFilter = k % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        }
        if (k % 13 == 5) s.call.viewport = {10, 7, 60, 50, 0.0f, 1.0f};
        steps.push_back(std::move(s));
    }
    // Draws longer than one recorded run (kRunPrimitives), so that they are cut into runs and
    // set up on several threads: a fan's runs all need its vertex 0, a strip's runs start on
    // either parity (the small command lists of some rows cut them anywhere), and flat shading takes
    // its lead vertex from the call's numbering. Each in its own corner of the target (the
    // first two reach past its edges), so that the scene drawn before stays in view.
    const struct {
        D3DPRIMITIVETYPE type;
        uint32_t count;
        bool flat;
    } longDraws[] = {{D3DPT_TRIANGLEFAN, 700, false},
                     {D3DPT_TRIANGLESTRIP, 601, true},
                     {D3DPT_TRIANGLELIST, 300, false},
                     {D3DPT_LINESTRIP, 513, false},
                     {D3DPT_TRIANGLEFAN, 257, true}};
    for (int j = 0; j < 5; ++j) {
        const auto& d = longDraws[j];
        const double left = j * 21 - 6, top = j % 2 ? 44 : -5;
        Step s;
        const uint64_t n = raster::vertexCountFor(d.type, d.count);
        for (uint64_t i = 0; i < n; ++i)
            s.vertices.push_back(rastertest::screenVertex(
                t.width(), t.height(), left + r.unit() * 26, top + r.unit() * 34, r.unit(),
                r.next() | 0x40000000u, static_cast<float>(r.unit()),
                static_cast<float>(r.unit())));
        s.call = rastertest::makeCall(t, s.vertices, d.type, d.count, false);
        s.call.state.cullMode = D3DCULL_NONE;
        s.call.state.zFunc = D3DCMP_ALWAYS;
        s.call.state.shadeMode = d.flat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
        steps.push_back(std::move(s));
    }
    return steps;
}

struct SplitRow {
    const char* name;
    int threads;  // 0: all
    int bandRows;
    uint32_t maxCommands = 0;  // 0: the default store; a small one draws in many command lists
};
void PrintTo(const SplitRow& row, std::ostream* os) { *os << row.name; }

class DeferredDrawing : public ::testing::TestWithParam<SplitRow> {};

// The scene drawn at once into t.
void drawAtOnce(Target& t, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (!s.isClear) {
            raster::draw(s.call);
            continue;
        }
        raster::ColorBuffer color = t.colorBuffer();
        raster::DepthBuffer depth = t.depthBuffer();
        raster::clear(s.clearColor ? &color : nullptr, s.clearDepth ? &depth : nullptr,
                      {0, 0, t.width(), t.height(), 0, 1},
                      s.rects.empty() ? nullptr : s.rects.data(),
                      static_cast<uint32_t>(s.rects.size()), s.argb, s.z);
    }
}

// The scene recorded into the deferred frame.
void record(raster::DeferredFrame& frame, const std::vector<Step>& steps, int w, int h) {
    raster::PreparedDraw prepared;
    for (const Step& s : steps) {
        if (s.isClear) {
            frame.addClear(s.clearColor, s.clearDepth, {0, 0, w, h, 0, 1},
                           s.rects.empty() ? nullptr : s.rects.data(),
                           static_cast<uint32_t>(s.rects.size()), s.argb, s.z);
            continue;
        }
        raster::prepareDraw(s.call, raster::kPrepareAll, prepared);
        frame.addDraw(s.call, prepared);
    }
}

constexpr int kW = 101, kH = 77;  // bands that do not divide the height

struct SceneTexture {
    std::vector<uint32_t> texels = std::vector<uint32_t>(16 * 16);
    std::vector<raster::TextureLevel> levels;
    raster::Texture tex;
    SceneTexture() {
        for (int i = 0; i < 256; ++i) texels[i] = 0x80000000u | uint32_t(i) * 0x010203u;
        levels = {{texels.data(), 16, 16, 16}};
        tex = {levels.data(), 1, true};
    }
};

TEST_P(DeferredDrawing, LeavesThePixelsOfDrawingAtOnce) {
    const SplitRow& row = GetParam();
    const SceneTexture texture;
    Target atOnce(kW, kH), deferred(kW, kH);
    drawAtOnce(atOnce, scene(atOnce, texture.tex));

    raster::ThreadPool pool(row.threads);
    raster::DeferredFrame frame;
    frame.setMaxCommands(row.maxCommands);
    frame.setTargets(deferred.colorBuffer(), deferred.depthBuffer(), row.bandRows, &pool);
    record(frame, scene(deferred, texture.tex), kW, kH);
    EXPECT_FALSE(frame.empty());
    frame.render();
    EXPECT_TRUE(frame.empty());

    EXPECT_TRUE(deferred.bordersIntact());
    EXPECT_GT(atOnce.drawnCount(), kW * kH / 2) << "the scene draws too little to compare";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(deferred.color(x, y), atOnce.color(x, y)) << "colour at " << x << ", " << y;
            ASSERT_EQ(deferred.depth(x, y), atOnce.depth(x, y)) << "depth at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Splits, DeferredDrawing,
    ::testing::Values(SplitRow{"OneThreadOneRow", 1, 1}, SplitRow{"OneThreadBands16", 1, 16},
                      SplitRow{"TwoThreadsBands8", 2, 8}, SplitRow{"TwoThreadsBands64", 2, 64},
                      SplitRow{"AllThreadsBands3", 0, 3}, SplitRow{"AllThreadsBands32", 0, 32},
                      SplitRow{"AllThreadsOneBand", 0, 4096},
                      // Command lists of 64 commands, each drawn while the next is binned; some
                      // draw calls cross from one list into the next.
                      SplitRow{"OneThreadCommandLists64", 1, 8, 64},
                      SplitRow{"TwoThreadsCommandLists64", 2, 8, 64},
                      SplitRow{"AllThreadsCommandLists64", 0, 8, 64},
                      SplitRow{"AllThreadsCommandLists1", 0, 8, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- presenting -------------------------------------------------------------------------------

// render(present): the frame shown on the surface is drawing at once's, whichever way it gets
// there. The command list left begins with a clear of the whole colour buffer: drawn onto the surface,
// the colour buffer left as it was (here a marker colour, standing for a discarded back
// buffer's old contents). Otherwise (no clear first, a clear of depth only or of a part, part
// of the frame drawn already by command lists of 64 handed off): drawn into the colour buffer and
// copied. The surface starts in another colour, which only a frame that owes nothing to the
// colour buffer's old contents may ignore.
enum class FirstStep { WholeClear, NoClear, DepthOnlyClear, PartialClear };

struct PresentRow {
    const char* name;
    FirstStep first;
    uint32_t maxCommands;
    bool onto;  // expected: the frame drawn onto the surface
};
void PrintTo(const PresentRow& row, std::ostream* os) { *os << row.name; }

class PresentedFrame : public ::testing::TestWithParam<PresentRow> {};

// The scene with its first step (a whole clear of colour and depth) as the row makes it.
std::vector<Step> sceneFor(Target& t, const raster::Texture& tex, FirstStep first) {
    std::vector<Step> steps = scene(t, tex);
    switch (first) {
        case FirstStep::WholeClear: break;
        case FirstStep::NoClear: steps.erase(steps.begin()); break;
        case FirstStep::DepthOnlyClear: steps.front().clearColor = false; break;
        case FirstStep::PartialClear: steps.front().rects = {{0, 0, 101, 76}}; break;
    }
    return steps;
}

TEST_P(PresentedFrame, ShowsThePixelsOfDrawingAtOnce) {
    const PresentRow& row = GetParam();
    constexpr uint32_t kMarker = 0xff13579bu, kShownBefore = 0xff2468acu;
    const SceneTexture texture;
    Target atOnce(kW, kH), deferred(kW, kH), surface(kW, kH);
    atOnce.fill(kMarker, 65535);
    deferred.fill(kMarker, 65535);
    surface.fill(kShownBefore, 65535);
    drawAtOnce(atOnce, sceneFor(atOnce, texture.tex, row.first));

    raster::ThreadPool pool(0);
    raster::DeferredFrame frame;
    frame.setMaxCommands(row.maxCommands);
    frame.setTargets(deferred.colorBuffer(), deferred.depthBuffer(), 8, &pool);
    record(frame, sceneFor(deferred, texture.tex, row.first), kW, kH);
    const raster::ColorBuffer shown = surface.colorBuffer();
    frame.render(&shown);

    EXPECT_TRUE(surface.bordersIntact());
    EXPECT_TRUE(deferred.bordersIntact());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(surface.color(x, y), atOnce.color(x, y)) << "shown at " << x << ", " << y;
            ASSERT_EQ(deferred.color(x, y), row.onto ? kMarker : atOnce.color(x, y))
                << "colour buffer at " << x << ", " << y;
            ASSERT_EQ(deferred.depth(x, y), atOnce.depth(x, y)) << "depth at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Presents, PresentedFrame,
    ::testing::Values(PresentRow{"WholeClearFirstOntoTheSurface", FirstStep::WholeClear, 0, true},
                      PresentRow{"NoClearFirstCopied", FirstStep::NoClear, 0, false},
                      PresentRow{"DepthOnlyClearFirstCopied", FirstStep::DepthOnlyClear, 0, false},
                      PresentRow{"PartialClearFirstCopied", FirstStep::PartialClear, 0, false},
                      PresentRow{"CommandListsHandedOffCopied", FirstStep::WholeClear, 64, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the pool ---------------------------------------------------------------------------------

struct PoolRow {
    const char* name;
    int threads;
    int jobs;
};
void PrintTo(const PoolRow& row, std::ostream* os) { *os << row.name; }

class Pool : public ::testing::TestWithParam<PoolRow> {};

// Many runs in a row, as frames come: each job of each run exactly once, all done on return.
TEST_P(Pool, RunsEveryJobOnceEachRun) {
    const PoolRow& row = GetParam();
    raster::ThreadPool pool(row.threads);
    if (row.threads > 0)
        EXPECT_EQ(pool.threads(), row.threads);
    else
        EXPECT_GE(pool.threads(), 1);
    std::vector<std::atomic<int>> calls(static_cast<size_t>(row.jobs));
    for (int run = 0; run < 200; ++run) {
        auto job = [&](int i) { calls[static_cast<size_t>(i)].fetch_add(1); };
        pool.run(row.jobs, job);
        for (int i = 0; i < row.jobs; ++i)
            ASSERT_EQ(calls[static_cast<size_t>(i)].load(), run + 1) << "job " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Pool,
    ::testing::Values(PoolRow{"OneThread", 1, 7}, PoolRow{"TwoThreadsOneJob", 2, 1},
                      PoolRow{"TwoThreadsManyJobs", 2, 33}, PoolRow{"AllThreadsFewJobs", 0, 3},
                      PoolRow{"AllThreadsManyJobs", 0, 100}, PoolRow{"NoJobs", 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef NDEBUG
// A job that runs the pool again would overwrite the run it belongs to: a debug build stops
// there, with the rule in its message. (One thread: no worker is left behind by the death.)
TEST(PoolDeathTest, AJobThatRunsThePoolAgainIsCaught) {
    raster::ThreadPool pool(1);
    auto inner = [](int) {};
    auto outer = [&](int) { pool.run(1, inner); };
    EXPECT_DEATH(pool.run(1, outer), "one thread at a time");
}
#endif

}  // namespace

// raster_bench.cpp: the rasterizer alone (raster::clear, draw, present, no device and no window
// seam) on the program's frame, next to the floor (floor/floor.h), and its cost per pixel and per
// triangle.
//
// BM_Floor...           the floor's benchmarks (floor/floor.h), first, for the ratio
// BM_RasterDemoFrame    clear 870 x 640 X8R8G8B8 + D16, draw the demo's textured square
//                       (two triangles, 387 x 387 pixels, 256 x 256 texture, point, LESSEQUAL
//                       with write), present into a plain 870 x 640 buffer, in turn with the
//                       floor's fastest mix: raster_x_floor (medians of 5 repetitions)
// BM_RasterFrameByLevel the same frame with the texel copy's SSE2 kernel and with its AVX2 one
//                       (cpu_features.h), in turn: sse2_x_avx2 (skipped without AVX2)
// BM_RasterClear, BM_RasterDrawSquare, BM_RasterPresent: the frame's three parts alone
// BM_RasterDrawSquareGeneral the square again with the texture MODULATEd by a Gouraud diffuse:
//                       the general span (per pixel in double, the diffuse it MODULATEs in
//                       single precision), where the square above takes the texel copy
// BM_FillTriangle/n     one textured right triangle with legs of n pixels (items = pixels)
// BM_StripTriangles/n   a strip of n small one-colour triangles (items = triangles)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <d3dx8.h>
#include "bench/common/bench_stats.h"
#include "bench/floor/floor.h"
#include "platform/d3d8/raster/cpu_features.h"
#include "platform/d3d8/raster/raster.h"

namespace {

constexpr int kW = 870, kH = 640;

struct TexVertex {
    float x, y, z, u, v;
};

struct Frame {
    std::vector<uint32_t> color = std::vector<uint32_t>(kW * kH);
    std::vector<uint16_t> depth = std::vector<uint16_t>(kW * kH);
    std::vector<uint32_t> screen = std::vector<uint32_t>(kW * kH);
    std::vector<uint32_t> texels = std::vector<uint32_t>(256 * 256);
    raster::TextureLevel level{};
    raster::Texture texture{};
    TexVertex square[4] = {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}};
    raster::DrawCall call;

    Frame() {
        uint32_t seed = 12345;
        for (auto& t : texels) t = (seed = seed * 1664525u + 1013904223u) >> 8;
        level = {texels.data(), 256, 256, 256};
        texture = {&level, 1, false};
        call.type = D3DPT_TRIANGLESTRIP;
        call.primitiveCount = 2;
        call.vertices = reinterpret_cast<const uint8_t*>(square);
        call.stride = sizeof(TexVertex);
        call.fvf = D3DFVF_XYZ | D3DFVF_TEX1;
        D3DXMATRIX world, view, proj;
        D3DXMatrixIdentity(&world);
        const D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&proj, 0.785398185f, 1.359375f, 0.1f, 1000.f);
        call.world = world;
        call.view = view;
        call.projection = proj;
        call.viewport = {0, 0, kW, kH, 0.0f, 1.0f};
        call.state.cullMode = D3DCULL_NONE;
        call.state.lighting = false;
        call.stage0.colorOp = D3DTOP_SELECTARG1;
        call.stage0.colorArg1 = D3DTA_TEXTURE;
        call.stage0.alphaOp = D3DTOP_DISABLE;
        call.texture = &texture;
        call.color = {color.data(), kW, kH, kW};
        call.depth = {depth.data(), kW, kH, kW};
    }
};

// The rasterizer's frame next to the floor's, in turn (bench::runInterleaved).
void BM_RasterDemoFrame(benchmark::State& state) {
    Frame f;
    raster::ColorBuffer back = f.call.color, window{f.screen.data(), kW, kH, kW};
    raster::DepthBuffer z = f.call.depth;
    std::vector<bench::Side> sides = {{"VsFloor/RasterDemoFrame", "raster",
                                       [&] {
                                           raster::clear(&back, &z, f.call.viewport, nullptr, 0,
                                                         0xFFFFFFFFu, 1.0f);
                                           raster::draw(f.call);
                                           raster::present(back, window);
                                       },
                                       nullptr},
                                      floorbench::floorSide("VsFloor/Floor")};
    sides[1].counter = "floor";
    bench::runInterleaved(state, sides);
    state.SetLabel(floorbench::floorDescription());
}

// The frame on each vector level of the texel copy, in turn.
void BM_RasterFrameByLevel(benchmark::State& state) {
    if (raster::detectedSimdLevel() != raster::SimdLevel::Avx2) {
        state.SkipWithError("this processor has no AVX2: one level only");
        return;
    }
    Frame f;
    raster::ColorBuffer back = f.call.color, window{f.screen.data(), kW, kH, kW};
    raster::DepthBuffer z = f.call.depth;
    auto frame = [&](raster::SimdLevel level) {
        return [&, level] {
            raster::forceSimdLevel(level);
            raster::clear(&back, &z, f.call.viewport, nullptr, 0, 0xFFFFFFFFu, 1.0f);
            raster::draw(f.call);
            raster::present(back, window);
        };
    };
    std::vector<bench::Side> sides = {
        {"RasterFrame/sse2", "sse2", frame(raster::SimdLevel::Sse2), nullptr},
        {"RasterFrame/avx2", "avx2", frame(raster::SimdLevel::Avx2), nullptr}};
    bench::runInterleaved(state, sides);
    raster::forceSimdLevel(raster::detectedSimdLevel());
}

// The three parts of the frame alone, to see where the time goes.
void BM_RasterClear(benchmark::State& state) {
    Frame f;
    raster::ColorBuffer back = f.call.color;
    raster::DepthBuffer z = f.call.depth;
    for (auto _ : state) {
        raster::clear(&back, &z, f.call.viewport, nullptr, 0, 0xFFFFFFFFu, 1.0f);
        benchmark::ClobberMemory();
    }
}

// The frame's draw alone, on a cleared frame each time (the clear untimed).
void timeDraw(benchmark::State& state, Frame& f) {
    raster::ColorBuffer back = f.call.color;
    raster::DepthBuffer z = f.call.depth;
    for (auto _ : state) {
        state.PauseTiming();
        raster::clear(&back, &z, f.call.viewport, nullptr, 0, 0xFFFFFFFFu, 1.0f);
        state.ResumeTiming();
        raster::draw(f.call);
        benchmark::ClobberMemory();
    }
}

void BM_RasterDrawSquare(benchmark::State& state) {
    Frame f;
    timeDraw(state, f);
}

// The demo square with a colour at each corner and MODULATE(TEXTURE, DIFFUSE): every pixel
// through the general span function.
void BM_RasterDrawSquareGeneral(benchmark::State& state) {
    Frame f;
    struct ColorTexVertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    const ColorTexVertex square[4] = {{-1, -1, 0, 0xFFFF0000u, 0, 0},
                                      {-1, 1, 0, 0xFF00FF00u, 0, 1},
                                      {1, -1, 0, 0xFF0000FFu, 1, 0},
                                      {1, 1, 0, 0xFFFFFFFFu, 1, 1}};
    f.call.vertices = reinterpret_cast<const uint8_t*>(square);
    f.call.stride = sizeof(ColorTexVertex);
    f.call.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    f.call.stage0.colorOp = D3DTOP_MODULATE;
    f.call.stage0.colorArg2 = D3DTA_DIFFUSE;
    timeDraw(state, f);
}

void BM_RasterPresent(benchmark::State& state) {
    Frame f;
    raster::ColorBuffer back = f.call.color, window{f.screen.data(), kW, kH, kW};
    for (auto _ : state) {
        raster::present(back, window);
        benchmark::DoNotOptimize(f.screen.data());
        benchmark::ClobberMemory();
    }
}

// --- triangle sizes ----------------------------------------------------------------------

// A right triangle with legs of n pixels, textured like the demo square, into a 1024 x 1024
// target with identity transforms (w = 1, the affine texel copy).
void BM_FillTriangle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kSide = 1100;
    std::vector<uint32_t> color(kSide * kSide), texels(256 * 256, 0x00808080u);
    std::vector<uint16_t> depth(kSide * kSide, 0xFFFF);
    raster::TextureLevel level{texels.data(), 256, 256, 256};
    raster::Texture texture{&level, 1, false};
    auto ndc = [](double px) { return static_cast<float>(px / (kSide / 2.0) - 1.0); };
    // Screen (0.5, 0.5), (n + 0.5, 0.5), (0.5, n + 0.5): the centres i, j >= 1 with i + j < n + 1
    // (the hypotenuse is a right edge), n (n - 1) / 2 of them.
    const TexVertex v[3] = {{ndc(0.5), -ndc(0.5), 0.5f, 0, 0},
                            {ndc(n + 0.5), -ndc(0.5), 0.5f, 1, 0},
                            {ndc(0.5), -ndc(n + 0.5), 0.5f, 0, 1}};
    raster::DrawCall call;
    call.type = D3DPT_TRIANGLELIST;
    call.primitiveCount = 1;
    call.vertices = reinterpret_cast<const uint8_t*>(v);
    call.stride = sizeof(TexVertex);
    call.fvf = D3DFVF_XYZ | D3DFVF_TEX1;
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    call.world = call.view = call.projection = id;
    call.viewport = {0, 0, kSide, kSide, 0.0f, 1.0f};
    call.state.cullMode = D3DCULL_NONE;
    call.state.lighting = false;
    // Depth LESSEQUAL with write at one depth: every repetition passes and draws all its pixels.
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    call.texture = &texture;
    call.color = {color.data(), kSide, kSide, kSide};
    call.depth = {depth.data(), kSide, kSide, kSide};
    for (auto _ : state) {
        raster::draw(call);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * (n - 1) / 2);
}

// A strip of n triangles zig-zagging over the 870 x 640 target in cells of 8 x 8 pixels,
// untextured, one colour (the constant span), LESSEQUAL with write: per-triangle cost.
void BM_StripTriangles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<uint32_t> color(kW * kH);
    std::vector<uint16_t> depth(kW * kH, 0xFFFF);
    struct ColorVertex {
        float x, y, z;
        uint32_t c;
    };
    std::vector<ColorVertex> v;
    for (int k = 0; k < n / 2 + 2; ++k) {
        const double px = (k * 8) % 864 + 3, py = ((k * 8) / 864 % 78) * 8 + 3;
        v.push_back({static_cast<float>(px / (kW / 2.0) - 1),
                     static_cast<float>(1 - (py + 8) / (kH / 2.0)), 0.5f, 0xFF336699u});
        v.push_back({static_cast<float>(px / (kW / 2.0) - 1),
                     static_cast<float>(1 - py / (kH / 2.0)), 0.5f, 0xFF336699u});
    }
    raster::DrawCall call;
    call.type = D3DPT_TRIANGLESTRIP;
    call.primitiveCount = static_cast<uint32_t>(n);
    call.vertices = reinterpret_cast<const uint8_t*>(v.data());
    call.stride = sizeof(ColorVertex);
    call.fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    call.world = call.view = call.projection = id;
    call.viewport = {0, 0, kW, kH, 0.0f, 1.0f};
    call.state.cullMode = D3DCULL_NONE;
    call.state.lighting = false;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_DIFFUSE;
    call.color = {color.data(), kW, kH, kW};
    call.depth = {depth.data(), kW, kH, kW};
    for (auto _ : state) {
        raster::draw(call);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

int main(int argc, char** argv) {
    floorbench::registerFloorBenchmarks();
    bench::interleaved(benchmark::RegisterBenchmark("BM_RasterDemoFrame", BM_RasterDemoFrame));
    bench::interleaved(
        benchmark::RegisterBenchmark("BM_RasterFrameByLevel", BM_RasterFrameByLevel));
    benchmark::RegisterBenchmark("BM_RasterClear", BM_RasterClear);
    benchmark::RegisterBenchmark("BM_RasterDrawSquare", BM_RasterDrawSquare);
    benchmark::RegisterBenchmark("BM_RasterDrawSquareGeneral", BM_RasterDrawSquareGeneral);
    benchmark::RegisterBenchmark("BM_RasterPresent", BM_RasterPresent);
    benchmark::RegisterBenchmark("BM_FillTriangle", BM_FillTriangle)
        ->RangeMultiplier(4)
        ->Range(4, 1024);
    benchmark::RegisterBenchmark("BM_StripTriangles", BM_StripTriangles)->Arg(1000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double floor = bench::median("VsFloor/Floor"),
                 frame = bench::median("VsFloor/RasterDemoFrame");
    std::printf("\n--- raster_bench summary (medians) ---\n");
    floorbench::printFloorParts();
    std::printf("raster demo frame %.1f us, floor %.1f us: %s\n", frame * 1e6, floor * 1e6,
                floorbench::floorDescription().c_str());
    bench::printTarget("raster demo frame / single-threaded floor", bench::ratio(frame, floor),
                       1.0);
    return 0;
}

// raster_bench.cpp: the rasterizer's cost on the program's frame, next to the "floor": plain
// single-threaded loops doing only the memory work that frame cannot avoid.
//
// BM_RasterDemoFrame    clear 870 x 640 X8R8G8B8 + D16, draw the demo's textured square
//                       (two triangles, ~387 x 387 pixels, 256 x 256 texture, point, LESSEQUAL
//                       with write), present into a plain 870 x 640 buffer
// BM_FloorFillColor     store loop over 870 x 640 x 4 bytes
// BM_FloorFillDepth     store loop over 870 x 640 x 2 bytes
// BM_FloorSquarePixels  per pixel of the square: one 16-bit depth compare and write, one texel
//                       read, one 32-bit write
// BM_FloorCopy          copy loop over 870 x 640 x 4 bytes
// BM_FloorFrame         the four floor loops in a row (the frame's floor)
// BM_FillTriangle/n     one textured right triangle with legs of n pixels (items = pixels)
// BM_StripTriangles/n   a strip of n small one-colour triangles (items = triangles)
// BM_RasterClear, BM_RasterDrawSquare, BM_RasterPresent: the frame's three parts alone
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx8.h"
#include "platform/d3d8/raster/raster.h"

namespace {

constexpr int kW = 870, kH = 640;
// The square's pixels as the demo camera shows it: columns 242..628, rows 127..513.
constexpr int kSqX = 242, kSqY = 127, kSq = 387;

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

void BM_RasterDemoFrame(benchmark::State& state) {
    Frame f;
    raster::ColorBuffer back = f.call.color, window{f.screen.data(), kW, kH, kW};
    raster::DepthBuffer z = f.call.depth;
    for (auto _ : state) {
        raster::clear(&back, &z, f.call.viewport, nullptr, 0, 0xFFFFFFFFu, 1.0f);
        raster::draw(f.call);
        raster::present(back, window);
        benchmark::DoNotOptimize(f.screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterDemoFrame);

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
BENCHMARK(BM_RasterClear);

void BM_RasterDrawSquare(benchmark::State& state) {
    Frame f;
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
BENCHMARK(BM_RasterDrawSquare);

void BM_RasterPresent(benchmark::State& state) {
    Frame f;
    raster::ColorBuffer back = f.call.color, window{f.screen.data(), kW, kH, kW};
    for (auto _ : state) {
        raster::present(back, window);
        benchmark::DoNotOptimize(f.screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterPresent);

// --- the floor ---------------------------------------------------------------------------

// Plain loops, one pass each. GCC would turn the fills and the copy into memset and memcpy
// calls: the attribute keeps them store loops (vectorised), as the floor is defined.
#if defined(__GNUC__) && !defined(__clang__)
#define FLOOR_LOOP __attribute__((noinline, optimize("no-tree-loop-distribute-patterns")))
#else
#define FLOOR_LOOP __attribute__((noinline))
#endif

FLOOR_LOOP void floorFillColor(uint32_t* p) {
    for (int i = 0; i < kW * kH; ++i) p[i] = 0xFFFFFFFFu;
}
FLOOR_LOOP void floorFillDepth(uint16_t* p) {
    for (int i = 0; i < kW * kH; ++i) p[i] = 0xFFFF;
}
FLOOR_LOOP void floorSquare(uint32_t* __restrict color, uint16_t* __restrict depth, const uint32_t* __restrict texels) {
    const uint16_t z = 63903;                // the square's depth at view distance 4
    const uint32_t du = (256u << 16) / kSq;  // 16.16 texels per pixel
    for (int y = 0; y < kSq; ++y) {
        const uint32_t* trow = texels + ((static_cast<uint32_t>(kSq - 1 - y) * du) >> 16) * 256;
        uint32_t* __restrict crow = color + (kSqY + y) * kW + kSqX;
        uint16_t* __restrict zrow = depth + (kSqY + y) * kW + kSqX;
        for (int x = 0; x < kSq; ++x) {
            // Branch-free, so that the compiler can vectorise it: the test decides both writes.
            const uint16_t old = zrow[x];
            const bool pass = z <= old;
            const uint32_t texel = trow[(static_cast<uint32_t>(x) * du) >> 16];
            zrow[x] = pass ? z : old;
            crow[x] = pass ? texel : crow[x];
        }
    }
}
FLOOR_LOOP void floorCopy(uint32_t* dst, const uint32_t* src) {
    for (int i = 0; i < kW * kH; ++i) dst[i] = src[i];
}

void BM_FloorFillColor(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        floorFillColor(f.color.data());
        benchmark::DoNotOptimize(f.color.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorFillColor);

void BM_FloorFillDepth(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        floorFillDepth(f.depth.data());
        benchmark::DoNotOptimize(f.depth.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorFillDepth);

void BM_FloorSquarePixels(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        state.PauseTiming();
        floorFillDepth(f.depth.data());
        state.ResumeTiming();
        floorSquare(f.color.data(), f.depth.data(), f.texels.data());
        benchmark::DoNotOptimize(f.color.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorSquarePixels);

void BM_FloorCopy(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        floorCopy(f.screen.data(), f.color.data());
        benchmark::DoNotOptimize(f.screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorCopy);

void BM_FloorFrame(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        floorFillColor(f.color.data());
        floorFillDepth(f.depth.data());
        benchmark::ClobberMemory();
        floorSquare(f.color.data(), f.depth.data(), f.texels.data());
        benchmark::ClobberMemory();
        floorCopy(f.screen.data(), f.color.data());
        benchmark::DoNotOptimize(f.screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorFrame);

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
BENCHMARK(BM_FillTriangle)->RangeMultiplier(4)->Range(4, 1024);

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
        v.push_back({static_cast<float>(px / (kW / 2.0) - 1), static_cast<float>(1 - (py + 8) / (kH / 2.0)), 0.5f, 0xFF336699u});
        v.push_back({static_cast<float>(px / (kW / 2.0) - 1), static_cast<float>(1 - py / (kH / 2.0)), 0.5f, 0xFF336699u});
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
BENCHMARK(BM_StripTriangles)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

// texel_span_bench.cpp: the texel copy's kernels on their own, per pixel, next to the
// one-pixel loop, measured interleaved (bench_stats.h) so the ratios hold on a machine shared
// with builds. raster_bench's BM_RasterFrameByLevel has the whole frame on each level.
//
// BM_TexelSpan/<case>   one block of 387 spans of a case through the one-pixel loop, the SSE2
//                       kernel and the AVX2 kernel in turn (items = pixels); counters loop_us,
//                       sse2_us, avx2_us. Cases:
//                         demo       387 pixels, 0.66 texel a pixel (the demo square's rows:
//                                    256 texels over 387 pixels), one depth, LESSEQUAL + write
//                         minified   387 pixels, 16 texels a pixel (no run of eight in a row)
//                         sloped     387 pixels, 0.66 texel a pixel, depth sloped, one pixel in
//                                    three failing the test
//                         short12    12-pixel spans (a 12 x 12 quad's rows); short20, short32
//                                    likewise
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/bench_stats.h"
#include "platform/d3d8/raster/cpu_features.h"
#include "platform/d3d8/raster/texel_span.h"

namespace {

constexpr int kRows = 387;
constexpr int kTexSide = 256;

struct SpanCase {
    const char* name;
    int length;        // pixels a span
    double texelStep;  // texels a pixel
    bool slopedDepth;  // else one depth all along
};

constexpr SpanCase kCases[] = {
    {"demo", 387, 256.0 / 387.0, false},   {"minified", 387, 16.0, false},
    {"sloped", 387, 256.0 / 387.0, true},  {"short12", 12, 256.0 / 387.0, false},
    {"short20", 20, 256.0 / 387.0, false}, {"short32", 32, 256.0 / 387.0, false},
};

// Rows of colour and depth, a texture, and the spans' descriptions, made once.
struct SpanBlock {
    std::vector<uint32_t> color, texels;
    std::vector<uint16_t> depth;
    std::vector<raster::TexelSpan<raster::DepthLessEqualWrite>> spans;

    explicit SpanBlock(const SpanCase& c)
        : color(static_cast<size_t>(kRows) * c.length),
          texels(kTexSide * kTexSide),
          depth(static_cast<size_t>(kRows) * c.length, 0xFFFF) {
        uint32_t seed = 12345;
        for (auto& t : texels) t = (seed = seed * 1664525u + 1013904223u) >> 8;
        const double two32 = 4294967296.0, two40 = 1099511627776.0;
        for (int y = 0; y < kRows; ++y) {
            raster::TexelSpan<raster::DepthLessEqualWrite> sp{};
            sp.color = color.data() + static_cast<size_t>(y) * c.length;
            sp.depth = depth.data() + static_cast<size_t>(y) * c.length;
            sp.n = c.length;
            sp.z = {static_cast<uint64_t>((0.5 * 65535.0 + 0.5) * two32),
                    c.slopedDepth ? static_cast<uint64_t>(20.0 * two32) : 0};
            sp.s = {static_cast<uint64_t>((0.5 + 1.0 / (1 << 24)) * two40),
                    static_cast<uint64_t>(c.texelStep * two40), kTexSide - 1};
            sp.t = {static_cast<uint64_t>((y * 256.0 / 387.0) * two40), 0, kTexSide - 1};
            sp.texels = texels.data();
            sp.pitch = kTexSide;
            sp.andMask = 0xffffffffu;
            sp.orMask = 0xff000000u;
            spans.push_back(sp);
        }
        if (c.slopedDepth)  // one pixel in three already nearer
            for (size_t i = 0; i < depth.size(); i += 3) depth[i] = 0;
    }
    template <class Fn>
    void draw(Fn&& fn) {
        for (const auto& sp : spans) fn(sp);
    }
};

void BM_TexelSpan(benchmark::State& state, const SpanCase& c) {
    SpanBlock loop(c), sse2(c), avx2(c);
    using Span = raster::TexelSpan<raster::DepthLessEqualWrite>;
    std::vector<bench::Side> sides = {
        {std::string("TexelSpan/loop/") + c.name, "loop",
         [&] { loop.draw([](const Span& s) { raster::texelCopyLoop(s, 0); }); }, nullptr},
        {std::string("TexelSpan/sse2/") + c.name, "sse2",
         [&] { sse2.draw([](const Span& s) { raster::texelCopySse2(s); }); }, nullptr},
    };
    if (raster::detectedSimdLevel() == raster::SimdLevel::Avx2)
        sides.push_back({std::string("TexelSpan/avx2/") + c.name, "avx2",
                         [&] { avx2.draw([](const Span& s) { raster::texelCopyAvx2(s); }); },
                         nullptr});
    // The kernels must give the loop's pixels: checked once, on what each drew.
    for (auto& side : sides) side.frame();
    if (sse2.color != loop.color || sse2.depth != loop.depth ||
        (sides.size() == 3 && (avx2.color != loop.color || avx2.depth != loop.depth))) {
        state.SkipWithError("a kernel drew other pixels than the one-pixel loop");
        return;
    }
    bench::runInterleaved(state, sides);
    for (const auto& side : sides)
        state.counters[side.counter + "_ns_per_pixel"] =
            bench::median(side.key) * 1e9 / (kRows * c.length);
    state.SetItemsProcessed(state.iterations() * kRows * c.length);
}

}  // namespace

int main(int argc, char** argv) {
    for (const SpanCase& c : kCases)
        bench::interleaved(benchmark::RegisterBenchmark(
            (std::string("BM_TexelSpan/") + c.name).c_str(), BM_TexelSpan, c));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n--- texel_span_bench summary (medians, ns a pixel) ---\n");
    for (const SpanCase& c : kCases) {
        const double px = kRows * c.length,
                     loop = bench::median(std::string("TexelSpan/loop/") + c.name);
        const double sse2 = bench::median(std::string("TexelSpan/sse2/") + c.name);
        const double avx2 = bench::median(std::string("TexelSpan/avx2/") + c.name);
        std::printf("%-9s loop %6.3f  sse2 %6.3f (x%.2f)  avx2 %6.3f (x%.2f)\n", c.name,
                    loop * 1e9 / px, sse2 * 1e9 / px, bench::ratio(loop, sse2), avx2 * 1e9 / px,
                    bench::ratio(loop, avx2));
    }
    return 0;
}

// resample_bench.cpp: scaling long thin pictures to the program's 256 x 256 with the area
// filter (D3DX's TRIANGLE and BOX), against the same number of texels in a square picture.
// The work must stay near source + destination texels whatever the shape; a 1 x 2^26 picture
// (256 MiB of texels, the largest the decoder accepts) must scale in well under a second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/d3dx8/resample.h"

namespace {

d3dx8::RgbaImage picture(uint32_t width, uint32_t height) {
    d3dx8::RgbaImage image(width, height);
    for (size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return image;
}

// Arguments: source width, source height.
void BM_AreaTo256(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const d3dx8::RgbaImage source = picture(width, height);
    const d3dx8::ResampleOptions area{d3dx8::ResampleFilter::Area, d3dx8::Edge::Wrap,
                                      d3dx8::Edge::Wrap};
    for (auto _ : state) {
        d3dx8::RgbaImage out = d3dx8::resample(source, 256, 256, area);
        benchmark::DoNotOptimize(out.texels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * width * height);
}

BENCHMARK(BM_AreaTo256)
    ->ArgNames({"w", "h"})
    ->Args({1, 65535})
    ->Args({65535, 1})
    ->Args({1, 1 << 26})
    ->Args({1 << 26, 1})
    ->Args({8192, 8192})
    ->Args({1, 1 << 20})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

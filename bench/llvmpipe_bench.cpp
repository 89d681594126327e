// The llvmpipe peer: our demo frame and a per-draw workload rendered by Mesa's llvmpipe through
// OSMesa, the reference our software device's figures are compared with.
//
//   ./llvmpipe_bench                       llvmpipe with its default threads (one per CPU)
//   LP_NUM_THREADS=1 ./llvmpipe_bench      single-threaded llvmpipe
//   ./llvmpipe_bench --peer_ppm=frame.ppm  write the 870 x 640 demo frame as a PPM and exit
//
// Times are wall-clock (llvmpipe rasterizes on its own threads). Every iteration ends with a
// glReadPixels of the whole image, which waits for the rendering to finish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peer/llvmpipe_frame.h"

namespace {

#ifdef DEMO_HAVE_OSMESA

// One context per image size for the whole run: creating one starts llvmpipe's threads, which is
// not part of drawing a frame.
peer::LlvmpipeFrame* frameFor(int width, int height) {
  static std::map<std::pair<int, int>, std::unique_ptr<peer::LlvmpipeFrame>> frames;
  auto& f = frames[{width, height}];
  if (!f) f = std::make_unique<peer::LlvmpipeFrame>(width, height);
  return f->ok() ? f.get() : nullptr;
}

// Clear, the textured square, read-back: one paint of the program at the given size.
void BM_LlvmpipeDemoFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  peer::LlvmpipeFrame* frame = frameFor(width, height);
  if (!frame) {
    state.SkipWithError("OSMesa context could not be created");
    return;
  }
  frame->renderFrame();  // the first draw compiles llvmpipe's shaders
  for (auto _ : state) {
    frame->renderFrame();
    benchmark::DoNotOptimize(frame->image().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  const double pixels = static_cast<double>(width) * height;
  state.counters["px"] = pixels;
  state.counters["sec_per_px"] = benchmark::Counter(
      pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(frame->label());
}

// N textured 8 x 8 quads at 870 x 640, one glDrawArrays each, plus the frame's clear and
// read-back (N = 1 shows that fixed part): the per-draw cost.
void BM_LlvmpipeQuads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  constexpr int kSize = 8;
  peer::LlvmpipeFrame* frame =
      frameFor(peer::LlvmpipeFrame::kDemoWidth, peer::LlvmpipeFrame::kDemoHeight);
  if (!frame) {
    state.SkipWithError("OSMesa context could not be created");
    return;
  }
  frame->drawQuads(count, kSize);  // builds the vertex buffer, compiles the shaders
  for (auto _ : state) {
    frame->drawQuads(count, kSize);
    benchmark::DoNotOptimize(frame->image().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  const double pixels = static_cast<double>(count) * kSize * kSize;
  const auto kPerItem =
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["sec_per_quad"] = benchmark::Counter(count, kPerItem);
  state.counters["sec_per_px"] = benchmark::Counter(pixels, kPerItem);
  state.SetLabel(frame->label());
}

void registerBenchmarks() {
  benchmark::RegisterBenchmark("BM_LlvmpipeDemoFrame", BM_LlvmpipeDemoFrame)
      ->Args({870, 640})
      ->Args({1920, 1080})
      ->Args({3840, 2160})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_LlvmpipeQuads", BM_LlvmpipeQuads)
      ->Arg(1)
      ->Arg(16)
      ->Arg(256)
      ->Arg(4096)
      ->Arg(65536)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

int writePpm(const char* path) {
  peer::LlvmpipeFrame frame;
  if (!frame.ok()) {
    std::fprintf(stderr, "llvmpipe peer: no OSMesa context\n");
    return 1;
  }
  frame.renderFrame();
  if (!frame.writePpm(path)) {
    std::fprintf(stderr, "llvmpipe peer: cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: %d x %d, %s\n", path, frame.width(), frame.height(), frame.label().c_str());
  return 0;
}

#else  // !DEMO_HAVE_OSMESA

void BM_LlvmpipePeer(benchmark::State& state) {
  state.SkipWithError("libosmesa6-dev not installed: llvmpipe peer skipped");
}

void registerBenchmarks() { benchmark::RegisterBenchmark("BM_LlvmpipePeer", BM_LlvmpipePeer); }

int writePpm(const char*) {
  std::fprintf(stderr, "libosmesa6-dev not installed: llvmpipe peer skipped\n");
  return 1;
}

#endif  // DEMO_HAVE_OSMESA

}  // namespace

int main(int argc, char** argv) {
  constexpr const char kPpmFlag[] = "--peer_ppm=";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kPpmFlag, sizeof kPpmFlag - 1) == 0)
      return writePpm(argv[i] + sizeof kPpmFlag - 1);
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  registerBenchmarks();
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

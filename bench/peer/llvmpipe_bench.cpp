// llvmpipe_bench.cpp: the llvmpipe peer alone (peer/llvmpipe_benchmarks.h), with its default
// texture, for looking at llvmpipe without our device; frame_bench runs the same benchmarks next
// to ours.
//
//   ./llvmpipe_bench                       llvmpipe with its default threads (one per CPU)
//   LP_NUM_THREADS=1 ./llvmpipe_bench      single-threaded llvmpipe
//   ./llvmpipe_bench --peer_ppm=frame.ppm  write the 870 x 640 demo frame as a PPM and exit
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/peer/llvmpipe_benchmarks.h"
#include "bench/peer/llvmpipe_frame.h"

namespace {

int writePpm(const char* path) {
    peer::LlvmpipeFrame frame;
    if (!frame.ok()) {
        std::fprintf(stderr, "llvmpipe peer: no OSMesa context (libosmesa6-dev at build time?)\n");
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
    for (const auto& s : {std::pair{870, 640}, std::pair{1920, 1080}, std::pair{3840, 2160}})
        peer::registerDemoFrame(s.first, s.second);
    for (int size : {8, 32})
        for (int count : {1, 16, 256, 4096, 65536}) peer::registerQuads(count, size);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

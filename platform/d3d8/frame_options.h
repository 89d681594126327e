// frame_options.h: the threads and the band height a new device draws its frames with.
// Needs: nothing beyond the rasterizer's defaults (raster::kDefaultBandRows, kMaxCommands and
// ThreadPool::machineThreads). Implemented in frame_options.cpp.
//   [X] threads: D3D8_RENDER_THREADS when the environment holds a positive number there, else
//       one per processor the process may run on (raster::ThreadPool::machineThreads)
//   [X] band rows: D3D8_BAND_ROWS the same way, else raster::kDefaultBandRows
//   [X] max commands: the primitives and clears a command list of the deferred frame holds
//       before it is drawn, raster::kMaxCommands unless setFrameOptions gives fewer (tests
//       cross many command lists)
//   [X] setFrameOptions overrides all three for devices made afterwards (tests and benchmarks
//       compare thread counts and band heights); a 0 field goes back to the rule above
//   [X] an environment value that is not a whole positive number below 4097 is ignored
#pragma once

namespace d3d8 {

struct FrameOptions {
    int threads = 0;      // 0: D3D8_RENDER_THREADS or the machine's
    int bandRows = 0;     // 0: D3D8_BAND_ROWS or the default
    int maxCommands = 0;  // 0: raster::kMaxCommands
};

void setFrameOptions(const FrameOptions& options);

// What a device made now uses, every field resolved (> 0).
FrameOptions frameOptions();

}  // namespace d3d8

// frame_options.h: the threads and the band height a new device draws its frames with.
// Needs: nothing beyond the rasterizer's defaults (raster::kDefaultBandRows, kMaxCommands and
// ThreadPool::machineThreads). Implemented in frame_options.cpp (resolveFrameOptions) and
// direct3d.cpp (setFrameOptions, which keeps the options on the Direct3D object).
//   [X] threads: D3D8_RENDER_THREADS when the environment holds a positive number there, else
//       one per processor the process may run on (raster::ThreadPool::machineThreads)
//   [X] band rows: D3D8_BAND_ROWS the same way, else raster::kDefaultBandRows
//   [X] max commands: the primitives and clears a command list of the deferred frame holds
//       before it is drawn, raster::kMaxCommands unless setFrameOptions gives fewer (tests
//       cross many command lists)
//   [X] setFrameOptions overrides all three for the devices one Direct3D object makes
//       afterwards (tests and benchmarks compare thread counts and band heights); a 0 field
//       goes back to the rule above. The options are that object's own: there is no layer-wide
//       setting, so devices of other Direct3D objects (another test's, another thread's) keep
//       theirs
//   [X] an environment value that is not a whole positive number below 4097 is ignored
//   [X] the environment is read when a device is made, once for all three fields
#pragma once

#include <d3d8.h>

namespace d3d8 {

struct FrameOptions {
    int threads = 0;      // 0: D3D8_RENDER_THREADS or the machine's
    int bandRows = 0;     // 0: D3D8_BAND_ROWS or the default
    int maxCommands = 0;  // 0: raster::kMaxCommands
};

// The options of the devices d3d makes from now on (a device already made keeps its own).
// False, and nothing kept, when d3d is null or not this layer's Direct3D object.
bool setFrameOptions(IDirect3D8* d3d, const FrameOptions& options);

// What a device made now with `asked` uses: every field resolved (> 0) by the rules above.
FrameOptions resolveFrameOptions(const FrameOptions& asked);

}  // namespace d3d8

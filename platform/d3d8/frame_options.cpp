// frame_options.cpp: the frame options from what was asked, the environment or the machine.
// Needs: nothing beyond the rasterizer's defaults.
// How: each field taken from what the Direct3D object was asked, else parsed from the
// environment (strtol, the whole text), else the default; read again for every device made.
#include "platform/d3d8/frame_options.h"

#include <cstdlib>

#include "platform/d3d8/raster/deferred_frame.h"
#include "platform/d3d8/raster/thread_pool.h"

namespace d3d8 {
namespace {

int fromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value > 0 && value <= 4096) ? static_cast<int>(value) : 0;
}

}  // namespace

FrameOptions resolveFrameOptions(const FrameOptions& asked) {
    FrameOptions o = asked;
    if (o.threads <= 0) o.threads = fromEnvironment("D3D8_RENDER_THREADS");
    if (o.threads <= 0) o.threads = raster::ThreadPool::machineThreads();
    if (o.bandRows <= 0) o.bandRows = fromEnvironment("D3D8_BAND_ROWS");
    if (o.bandRows <= 0) o.bandRows = raster::kDefaultBandRows;
    if (o.maxCommands <= 0 || o.maxCommands > static_cast<int>(raster::kMaxCommands))
        o.maxCommands = static_cast<int>(raster::kMaxCommands);
    return o;
}

}  // namespace d3d8

// cpu_features.cpp: the processor's vector level, read once, and the tests' override.
// Needs: GCC or Clang (__builtin_cpu_init, __builtin_cpu_supports).
// How: a function-local static detects the level and reads D3D8_RASTER_SIMD at the first call;
// the forced level is kept in an atomic.
#include "platform/d3d8/raster/cpu_features.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace raster {
namespace {

SimdLevel detect() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SimdLevel::Avx2;
#endif
    return SimdLevel::Sse2;
}

SimdLevel startLevel() {
    const char* forced = std::getenv("D3D8_RASTER_SIMD");
    return forced && std::strcmp(forced, "sse2") == 0 ? SimdLevel::Sse2 : detectedSimdLevel();
}

std::atomic<SimdLevel>& current() {
    static std::atomic<SimdLevel> level{startLevel()};
    return level;
}

}  // namespace

SimdLevel detectedSimdLevel() {
    static const SimdLevel level = detect();
    return level;
}

SimdLevel simdLevel() { return current().load(std::memory_order_relaxed); }

bool forceSimdLevel(SimdLevel level) {
    if (level == SimdLevel::Avx2 && detectedSimdLevel() != SimdLevel::Avx2) return false;
    current().store(level, std::memory_order_relaxed);
    return true;
}

}  // namespace raster

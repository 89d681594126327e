// cpu_features.h: which vector instruction set the span functions use, found once (at the first
// draw), with a seam that lets tests force the baseline.
// Needs: GCC or Clang (__builtin_cpu_supports); x86-64 for anything above the baseline.
//   [X] the build is generic x86-64: SSE2 is the baseline, always there
//   [X] AVX2 used when the processor reports it with FMA (__builtin_cpu_supports("avx2") and
//       "fma": every AVX2 processor made has both), decided once, at the first call;
//       chooseSpans reads it once per draw, never per pixel; the single-precision diffuse
//       (single_precision.h) uses the FMA instructions at this level
//   [X] tests may force a level (SSE2 always; AVX2 only where the processor has it), in
//       process (forceSimdLevel) or for a whole run: D3D8_RASTER_SIMD=sse2 in the environment
//       starts at SSE2 (any other value is ignored)
//   [X] detection and the environment read once, at the first call, thread-safe; the forced
//       level read safely by draws on other threads
//   [ ] AVX-512: not used
#pragma once

namespace raster {

enum class SimdLevel { Sse2, Avx2 };  // Avx2: AVX2 and FMA

// The best level this processor runs.
SimdLevel detectedSimdLevel();

// The level the span functions are chosen for: detectedSimdLevel() unless forced (or started
// at SSE2 by D3D8_RASTER_SIMD=sse2).
SimdLevel simdLevel();

// For tests: use `level` from the next draw on; false (and nothing changes) when the
// processor cannot run it. Not for use while another thread draws.
bool forceSimdLevel(SimdLevel level);

}  // namespace raster

// floor.h: the floor of the demo frame, for any benchmark that needs a ratio to it.
//
// The floor is the frame's unavoidable memory work (floor_kernels.h: colour and depth clear, the
// square's depth test, texel reads and colour writes, the present copy) done single-threaded as
// fast as this machine can: every part in each form floor_kernels.cpp offers (libc, x86 string
// instructions, AVX2 stores, AVX2 non-temporal stores; for the square a plain loop, a gather and
// a permute), all buffers on 2 MiB pages where the kernel gives them. It is a measuring stick:
// if the real frame ever beats it, the floor is wrong.
//
// registerFloorBenchmarks() registers, in this order:
//   BM_FloorFillColor  the colour clear alone, 870 x 640 x 4 bytes, each form in turn
//   BM_FloorFillDepth  the depth clear alone, 870 x 640 x 2 bytes, each form in turn
//   BM_FloorSquare     the square's 387 x 387 pixels alone, each form in turn
//   BM_FloorCopy       the present copy alone, 870 x 640 x 4 bytes, each form in turn
//   BM_Floor           the four in a row, as a frame does them, in several mixes in turn:
//                      best (each part's fastest form above), libc, stores (AVX2 stores
//                      everywhere), stream_copy (AVX2 stores, streaming copy), stream (streaming
//                      fills and copy); the square in its fastest form in all
// Forms and mixes are measured interleaved (bench_stats.h), so the fastest is the fastest under
// the same load. The floor is the fastest mix. When a filter leaves a part or BM_Floor out of the
// run, its fastest form or mix is chosen by a short calibration instead.
#pragma once

#include <string>

#include "bench/common/bench_stats.h"

namespace floorbench {

void registerFloorBenchmarks();

// The floor's frame in its fastest mix, as a side of an interleaved measurement recorded under
// key: for a ratio measured under the same load as the frame it divides.
bench::Side floorSide(const std::string& key);

// Median seconds of the fastest mix in BM_Floor; 0 when it did not run.
double floorSeconds();
// "Floor/<mix> (colour ..., depth ..., square ..., copy ...)" of that mix.
std::string floorDescription();
// Lines of the floor's forms and mixes with their medians, fastest first, for a summary.
void printFloorParts();

}  // namespace floorbench

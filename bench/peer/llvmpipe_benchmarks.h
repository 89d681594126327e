// llvmpipe_benchmarks.h: the llvmpipe peer as sides of an interleaved measurement
// (common/bench_stats.h), for any benchmark that prints a ratio to llvmpipe (frame_bench), and
// as benchmarks of their own (llvmpipe_bench).
//
//   demoFrameSide(W, H)   the render-only demo frame at W x H (LlvmpipeFrame::render: clear, the
//                         textured square, glFinish); recorded as LlvmpipeDemoFrame/W/H
//   quadsSide(N, S)       clear, N textured S x S quads (one glDrawArrays each), glFinish, at
//                         870 x 640; recorded as LlvmpipeQuads/N/S
// The read-back (glReadPixels) is never timed: each side's check reads the image once after the
// timed loop and fails the benchmark when it is not the frame (the centre, or the first quad,
// not a texel of the texture; for the demo frame a corner not the white clear).
//
// One context per image size for the whole run: creating one starts llvmpipe's threads, which
// is not part of drawing a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/common/bench_stats.h"

namespace peer {

// The 256 x 256 X8R8G8B8 texture the peer draws with, rows top to bottom; call before the run
// (the default is four coloured quadrants).
void setPeerTexture(std::vector<std::uint32_t> texels);

// False, with the reason, when this build has no OSMesa or no context can be made.
bool demoFrameSide(int width, int height, bench::Side& out, std::string& whyNot);
bool quadsSide(int count, int size, bench::Side& out, std::string& whyNot);

// BM_LlvmpipeDemoFrame/W/H and BM_LlvmpipeQuads/N/S: the sides above measured alone.
void registerDemoFrame(int width, int height);
void registerQuads(int count, int size);

// The peer as it ran, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), 2 threads"; empty when it never did.
std::string peerLabel();

}  // namespace peer

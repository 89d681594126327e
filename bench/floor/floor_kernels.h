// floor_kernels.h: the floor's memory loops, each in every form this machine offers, so the floor
// can take the fastest. Plain functions over plain buffers: floor_kernels.cpp alone is built with
// -O3 -march=native (it is a measuring stick, never shipped); callers are built as usual.
//
// The demo frame's unavoidable memory work at 870 x 640:
//   colour clear   870 x 640 x 4 bytes written (0xFFFFFFFF, white)
//   depth clear    870 x 640 x 2 bytes written (0xFFFF, 1.0)
//   the square     per pixel of its 387 x 387 pixels (columns 242..628, rows 127..513): one 16-bit
//                  depth read, compare (LESSEQUAL) and write, one point-sampled texel read from a
//                  256 x 256 table (u and v step by 256/387 texel per pixel, v runs bottom up),
//                  one 32-bit colour write where the test passed
//   present        870 x 640 x 4 bytes copied to the window's buffer
#pragma once

#include <cstddef>
#include <cstdint>

namespace floorbench {

constexpr int kWidth = 870, kHeight = 640;
constexpr int kSquareX = 242, kSquareY = 127, kSquareSide = 387;
constexpr int kTextureSide = 256;
// Words the texel table carries past its end: a vector load of eight texels may start at the
// last one.
constexpr int kTexturePad = 8;
constexpr uint16_t kSquareDepth = 63903;  // the square's D16 depth at view distance 4
// Texels per pixel along u and v, 16.16: 256 texels over 387 pixels. Square pixel (x, y), both
// 0..386 from its top left, shows texel ((x * kTexelStep) >> 16, ((386 - y) * kTexelStep) >> 16).
constexpr uint32_t kTexelStep = (static_cast<uint32_t>(kTextureSide) << 16) / kSquareSide;

// Fills `bytes` bytes at dst (32-byte aligned, bytes a multiple of 4) with the 32-bit pattern.
using FillFn = void (*)(void* dst, size_t bytes, uint32_t pattern);
// Copies `bytes` bytes (both 32-byte aligned, a multiple of 4).
using CopyFn = void (*)(void* dst, const void* src, size_t bytes);
// The square's pixels into a kWidth-pitched colour and depth buffer, from a kTextureSide^2 table
// (plus kTexturePad words).
using SquareFn = void (*)(uint32_t* color, uint16_t* depth, const uint32_t* texels);

template <typename Fn>
struct Variant {
    const char* name;
    Fn fn;
};

// Each list ends with {nullptr, nullptr}. Forms this build's processor lacks are left out.
extern const Variant<FillFn> kFills[];
extern const Variant<CopyFn> kCopies[];
extern const Variant<SquareFn> kSquares[];

// The instruction set floor_kernels.cpp was built for, e.g. "AVX2".
const char* instructionSet();

}  // namespace floorbench

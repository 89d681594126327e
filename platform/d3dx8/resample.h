// resample.h: scaling an RGBA image to another size with one of the D3DX filters.
// Needs: nothing beyond the C++ standard library. Used by texture_loader for the top level (Filter)
// and for each lower mip level, made from the level above it (MipFilter).
//
// FILTERS (each channel, alpha included, filtered on its own; no premultiplication)
//   None    no scaling: the image is copied to the top-left corner and cut off where it does
//           not fit; texels it does not cover are transparent black 0x00000000
//   Point   the source texel under the destination texel's centre
//   Linear  bilinear between the four source texels nearest the destination texel's centre
//           (texel centres at half-integers); beyond the edges the image wraps around, or
//           repeats its edge texels (Clamp, which equals mirroring for these distances)
//   Area    every destination texel is the area-weighted mean of the source texels its
//           footprint covers: each source texel contributes in proportion to the area it
//           shares with the footprint, so every source texel counts equally overall. Halving
//           a size is the 2 x 2 box average; enlarging repeats texels, with texels on a
//           boundary mixed by area
//
// ROUNDING
//   The weights are exact integers and each result is rounded once, halves upward: the mean
//   of 0 and 255 is 128, the mean of 1 and 2 is 2.
#pragma once

#include "platform/d3dx8/rgba_image.h"

namespace d3dx8 {

enum class ResampleFilter { None, Point, Linear, Area };
enum class Edge { Wrap, Clamp };

struct ResampleOptions {
    ResampleFilter filter = ResampleFilter::Area;
    Edge edgeU = Edge::Wrap;  // Linear only
    Edge edgeV = Edge::Wrap;
};

// A new image of width x height (both at least 1) made from `source` (not empty). The same
// size returns a copy whatever the filter.
RgbaImage resample(const RgbaImage& source, uint32_t width, uint32_t height,
                   const ResampleOptions& options);

}  // namespace d3dx8

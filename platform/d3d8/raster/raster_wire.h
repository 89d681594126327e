// raster_wire.h: lines (wireframe edges, LINELIST, LINESTRIP) and points (FILL_POINT,
// POINTLIST).
// Needs: the general per-pixel path (general_pixel.h) in the .cpp, to shade every pixel as
// triangles do. Implemented in raster_wire.cpp.
//   [X] aliased lines by the diamond-exit rule: a pixel is drawn when the line, travelling from
//       its start to its end, leaves the pixel's diamond |x - cx| + |y - cy| < 1/2; a line that
//       ends inside a diamond does not leave it, and LASTPIXEL TRUE adds that pixel. The
//       diamond is open; a line or an end point exactly on a diamond's edge or corner is
//       decided as if the line were moved left by an infinitesimal e and down by e^2 (the
//       rule's boundary convention, on the 24.8 grid): a point on the diamond's right edges or
//       its right corner is inside, on its left edges or its other corners outside (a real
//       Direct3D 8 leaves a line ending on a lower-left edge undrawn there, LASTPIXEL or not);
//       a line exactly halfway between two columns draws the left one, between two rows the
//       lower one (the upper one when its slope is negative), and a 45 degree line through
//       pixel corners one pixel per column. One pixel per column of an x-major line
//       (|dx| >= |dy|), per row of a y-major one.
//   [X] exact integer stepping (FloorStepper), columns (rows) limited to the scissor first, so
//       the work is bounded by the scissor whatever the end points; the diamond test exact in
//       64-bit integers, the boundary nudge kept symbolic
//   [X] depth, colour and texture coordinates interpolated along the line, perspective-correct,
//       from the unsnapped end points (at the pixel centre's place along the major axis)
//   [X] depth-tested, shaded and written like triangle pixels (general_pixel.h)
//   [X] points: the pixel whose centre a one-pixel square around the position covers, by the
//       triangles' top-left rule, shaded with the vertex's attributes
#pragma once

#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/setup.h"

namespace raster {

// a, b from toScreen(..., perspective = true).
using LineFn = void (*)(const PixelState& ctx, const ScreenVertex& a, const ScreenVertex& b,
                        bool lastPixel);
using PointFn = void (*)(const PixelState& ctx, const ScreenVertex& p);

// The line and point functions for the context's target format, chosen once per draw.
LineFn lineFunction(const PixelState& ctx);
PointFn pointFunction(const PixelState& ctx);

}  // namespace raster

// raster_wire.h: lines (wireframe edges, LINELIST, LINESTRIP) and points (FILL_POINT,
// POINTLIST).
// Needs: draw_context.h, setup.h (ScreenVertex). Implemented in raster_wire.cpp.
//   [X] GDI-style non-antialiased lines, the "diamond exit" rule on the 24.8 grid: along the
//       major axis (x when |dx| >= |dy|) one pixel per column (row) from the start's pixel up
//       to, not including, the end's; LASTPIXEL adds the end's
//   [X] in each column the row nearest the line; a line passing exactly between two rows
//       takes the upper one (smaller y), exactly between two columns the right one (larger x);
//       pixel of a coordinate: x -> floor(x + 0.5), y -> ceil(y - 0.5)
//   [X] exact integer stepping (FloorStepper), columns (rows) limited to the scissor first, so
//       the work is bounded by the scissor whatever the end points
//   [X] depth, colour and texture coordinates interpolated along the line, perspective-correct
//   [X] depth-tested, shaded and written like triangle pixels (shade.h)
//   [X] points: the pixel of the position, shaded with the vertex's attributes
#pragma once

#include "draw_context.h"
#include "setup.h"

namespace raster {

// a, b from toScreen(..., perspective = true).
using LineFn = void (*)(const DrawContext& ctx, const ScreenVertex& a, const ScreenVertex& b, bool lastPixel);
using PointFn = void (*)(const DrawContext& ctx, const ScreenVertex& p);

// The line and point functions for the context's target format, chosen once per draw.
LineFn lineFunction(const DrawContext& ctx);
PointFn pointFunction(const DrawContext& ctx);

}  // namespace raster

// raster_triangle.h: which pixel centres a triangle covers, handed out as one span per row.
// Needs: the set-up Triangle (setup.h) and the exact steppers (numeric.h). Implemented here
// (the row walker is a template so the span call inlines) and in raster_triangle.cpp (edge
// setup).
//   [X] pixel (i, j) is sampled at its centre (i, j), integer coordinates (not i + 0.5)
//   [X] top-left rule: a centre exactly on an edge is covered only for a top edge (horizontal,
//       interior below) or a left edge; shared edges are covered exactly once. Top = horizontal
//       with dx > 0 (interior below, clockwise, y down); left = dy < 0 (the edge climbs,
//       interior to its right)
//   [X] exact 24.8 fixed-point edge functions in 64-bit integers
//   [X] each row's span [x0, x1) is worked out from the edges directly, kept incrementally
//       (FloorStepper), never by testing every pixel of the bounding box
//   [X] rows and spans scissored to the viewport and the buffers: the work is bounded by the
//       scissor's area whatever the vertices; rows limited to [ceil(min y), floor(max y)]
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/setup.h"

namespace raster {

// Pixels that may be written: x0 <= x < x1, y0 <= y < y1.
struct Scissor {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// One edge a -> b of a clockwise triangle as a bound on the pixel column i in row j: with
// dx = bx - ax, dy = by - ay (fixed point), the centre (256 i, 256 j) is inside when
//   C(j) - 256 * dy * i >= 0,  C(j) = dx * (256 j - ay) + dy * ax - (top-left edge ? 0 : 1),
// the -1 turning ">= 0" into "> 0" for edges whose centres do not count. So dy > 0 bounds i
// from above by floor(C / (256 dy)), dy < 0 from below by -floor(C / (256 |dy|)), and dy = 0
// keeps or drops the whole row by the sign of C. C grows by 256 dx per row.
struct EdgeBound {
    int kind = 0;  // +1: upper bound, -1: lower bound, 0: horizontal (row test)
    FloorStepper step;
    int64_t c = 0;      // horizontal edges: C(j)
    int64_t cStep = 0;  // horizontal edges: C(j + 1) - C(j)
};

struct TriangleEdges {
    EdgeBound edge[3];
    int rowFirst = 0, rowLast = -1;  // rows to walk, inclusive, inside the scissor
};

// The edges positioned at the first row; rowFirst > rowLast when no row is inside the scissor.
TriangleEdges setupEdges(const Triangle& tri, const Scissor& box);

// Calls emit(y, x0, x1) for every row with covered pixels, top to bottom, x0 < x1.
template <class Emit>
void rasterTriangle(const Triangle& tri, const Scissor& box, Emit&& emit) {
    TriangleEdges e = setupEdges(tri, box);
    for (int j = e.rowFirst; j <= e.rowLast; ++j) {
        int64_t lo = box.x0, hi = int64_t{box.x1} - 1;
        bool keep = true;
        for (EdgeBound& b : e.edge) {
            if (b.kind > 0) {
                hi = std::min(hi, b.step.q);
                b.step.next();
            } else if (b.kind < 0) {
                lo = std::max(lo, -b.step.q);
                b.step.next();
            } else {
                keep = keep && b.c >= 0;
                b.c += b.cStep;
            }
        }
        if (keep && lo <= hi) emit(j, static_cast<int>(lo), static_cast<int>(hi) + 1);
    }
}

}  // namespace raster

// raster_triangle.cpp: edge setup for the row walker of raster_triangle.h.
// Needs: nothing beyond its header.
// How: setupEdges classifies each edge as top, left or neither and fixes the row range, once
// per triangle, before the row walker runs.
#include "platform/d3d8/raster/raster_triangle.h"

namespace raster {

TriangleEdges setupEdges(const Triangle& tri, const Scissor& box) {
    TriangleEdges e;
    const int64_t yMin = std::min({tri.y[0], tri.y[1], tri.y[2]});
    const int64_t yMax = std::max({tri.y[0], tri.y[1], tri.y[2]});
    const int64_t first = std::max<int64_t>(box.y0, ceilDiv(yMin, kSubPixel));
    const int64_t last = std::min<int64_t>(int64_t{box.y1} - 1, floorDiv(yMax, kSubPixel));
    if (box.empty() || first > last) return e;
    e.rowFirst = static_cast<int>(first);
    e.rowLast = static_cast<int>(last);

    for (int k = 0; k < 3; ++k) {
        const int64_t ax = tri.x[k], ay = tri.y[k];
        const int64_t bx = tri.x[(k + 1) % 3], by = tri.y[(k + 1) % 3];
        const int64_t dx = bx - ax, dy = by - ay;
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        const int64_t c = dx * (first * kSubPixel - ay) + dy * ax - (topLeft ? 0 : 1);
        EdgeBound& b = e.edge[k];
        if (dy == 0) {
            b.kind = 0;
            b.c = c;
            b.cStep = dx * kSubPixel;
        } else {
            b.kind = dy > 0 ? 1 : -1;
            const int64_t d = (dy > 0 ? dy : -dy) * kSubPixel;
            b.step.init(c, d, dx * kSubPixel);
        }
    }
    return e;
}

}  // namespace raster

// bins.cpp: a command's rows, and the bands they fall in.
// Needs: the fixed-point helpers (numeric.h) that give the rows the row walker visits.
// How: each add works out the command's first and last row inside its scissor, stores the
// command once and appends its number to the list of every band those rows reach.
#include "platform/d3d8/raster/bins.h"

#include <algorithm>

#include "platform/d3d8/raster/numeric.h"

namespace raster {

void Bins::setBands(int rows, int bandRows) {
    rows_ = rows;
    bandRows_ = bandRows;
    clear();
    bands.resize(static_cast<size_t>((rows + bandRows - 1) / bandRows));
}

void Bins::clear() {
    for (std::vector<uint32_t>& band : bands) band.clear();
    triangles.clear();
    singles.clear();
    lines.clear();
    points.clear();
}

void Bins::bin(Kind kind, uint32_t index, int64_t rowFirst, int64_t rowLast) {
    const int64_t first = std::max<int64_t>(rowFirst, 0),
                  last = std::min<int64_t>(rowLast, int64_t{rows_} - 1);
    if (first > last) return;
    const uint32_t ref = static_cast<uint32_t>(kind) << kKindShift | index;
    for (int64_t b = first / bandRows_; b <= last / bandRows_; ++b)
        bands[static_cast<size_t>(b)].push_back(ref);
}

void Bins::addTriangle(const Scissor& box, uint32_t state, const Triangle& tri, SpanFn fn,
                       const CombinePlan& plan, const SinglePlanes* single) {
    const int64_t yMin = std::min({tri.y[0], tri.y[1], tri.y[2]});
    const int64_t yMax = std::max({tri.y[0], tri.y[1], tri.y[2]});
    const int64_t first = std::max<int64_t>(box.y0, ceilDiv(yMin, kSubPixel));
    const int64_t last = std::min<int64_t>(int64_t{box.y1} - 1, floorDiv(yMax, kSubPixel));
    if (box.empty() || first > last) return;
    uint32_t singleIndex = kNoSingle;
    if (single) {
        singleIndex = static_cast<uint32_t>(singles.size());
        singles.push_back(*single);
    }
    triangles.emplace_back(tri, fn, plan, state, singleIndex);  // in place: one copy of tri
    bin(kTriangle, static_cast<uint32_t>(triangles.size() - 1), first, last);
}

void Bins::addLine(const Scissor& box, uint32_t state, LineFn fn, const ScreenVertex& a,
                   const ScreenVertex& b, bool lastPixel) {
    const int64_t first = std::max<int64_t>(box.y0, floorDiv(std::min(a.y, b.y), kSubPixel) - 1);
    const int64_t last =
        std::min<int64_t>(int64_t{box.y1} - 1, floorDiv(std::max(a.y, b.y), kSubPixel) + 1);
    if (box.empty() || first > last) return;
    lines.push_back({a, b, fn, state, lastPixel});
    bin(kLine, static_cast<uint32_t>(lines.size() - 1), first, last);
}

void Bins::addPoint(const Scissor& box, uint32_t state, PointFn fn, const ScreenVertex& p) {
    const int64_t row = floorDiv(p.y, kSubPixel);
    const int64_t first = std::max<int64_t>(box.y0, row - 1),
                  last = std::min<int64_t>(int64_t{box.y1} - 1, row + 1);
    if (box.empty() || first > last) return;
    points.push_back({p, fn, state});
    bin(kPoint, static_cast<uint32_t>(points.size() - 1), first, last);
}

void Bins::addClear(uint32_t index, int y0, int y1) { bin(kClear, index, y0, int64_t{y1} - 1); }

}  // namespace raster

// bins.h: the set-up commands of one stretch of the deferred frame, binned by band of rows.
// Needs: the set-up triangle (setup.h), the span, line and point functions (span.h,
// raster_wire.h) the commands draw with, and the scissor (raster_triangle.h) that bounds their
// rows. Implemented in bins.cpp.
//   [X] a triangle goes to the bands of the rows its edges can cover, [ceil(min y), floor(max
//       y)] inside its scissor, which are the rows the row walker visits; nothing when none is
//   [X] lines and points to the bands of their end points' rows, one row more on each side (the
//       line and point functions test every pixel against the scissor, so a wider bin is safe)
//   [X] a clear to the bands its rows reach
//   [X] the commands keep their order of arrival in every band
//   [X] the lists keep their capacity from frame to frame: a steady scene allocates nothing
//
// The primitive walk (pipeline.h) adds to a Bins; the deferred frame (deferred_frame.h) owns
// them and draws their bands. This file calls neither: the stages call downward only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/raster_triangle.h"
#include "platform/d3d8/raster/raster_wire.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/span.h"

namespace raster {

// Bands of 16 rows: at 870 x 640 on 15 threads of a machine shared with builds, 8 and 16 rows
// drew the demo frame in 0.21 to 0.25 ms, 32 rows in 0.30 to 0.47 and 64 rows in 0.49 to 0.71
// (more bands than threads: a thread the system holds back delays less of the frame), and one
// thread draws bands of 16 no slower than one band.
inline constexpr int kDefaultBandRows = 16;

// The set-up commands of one stretch of a batch, binned by band: what one thread of the
// set-up pass writes, and what every band's thread then reads. Commands name their prepared
// state by its number in the batch; clears by theirs.
class Bins {
public:
    struct TriangleCommand {
        // A constructor, so that emplace_back makes it in place on every compiler (clang 14
        // has no parenthesised aggregate initialisation).
        TriangleCommand(const Triangle& t, SpanFn f, const CombinePlan& p, uint32_t s, uint32_t sp)
            : tri(t), fn(f), plan(p), state(s), single(sp) {}
        Triangle tri;
        SpanFn fn;
        CombinePlan plan;
        uint32_t state;
        uint32_t single;  // its single-precision diffuse in singles, or kNoSingle
    };
    static constexpr uint32_t kNoSingle = ~0u;
    struct LineCommand {
        ScreenVertex a, b;
        LineFn fn;
        uint32_t state;
        bool lastPixel;
    };
    struct PointCommand {
        ScreenVertex p;
        PointFn fn;
        uint32_t state;
    };
    enum Kind : uint32_t { kTriangle = 0, kLine = 1, kPoint = 2, kClear = 3 };
    static constexpr int kKindShift = 30;

    // rows of the target, in bands of bandRows; drops every command.
    void setBands(int rows, int bandRows);
    void clear();  // drops the commands, keeps the capacity

    // box: the command's scissor, which bounds the rows it is binned to; single: the
    // triangle's single-precision diffuse, or null.
    void addTriangle(const Scissor& box, uint32_t state, const Triangle& tri, SpanFn fn,
                     const CombinePlan& plan, const SinglePlanes* single);
    void addLine(const Scissor& box, uint32_t state, LineFn fn, const ScreenVertex& a,
                 const ScreenVertex& b, bool lastPixel);
    void addPoint(const Scissor& box, uint32_t state, PointFn fn, const ScreenVertex& p);
    // The batch's clear number `index`, over rows y0 .. y1 - 1.
    void addClear(uint32_t index, int y0, int y1);

    std::vector<TriangleCommand> triangles;
    std::vector<SinglePlanes> singles;
    std::vector<LineCommand> lines;
    std::vector<PointCommand> points;
    std::vector<std::vector<uint32_t>> bands;  // per band: kind << kKindShift | index

private:
    void bin(Kind kind, uint32_t index, int64_t rowFirst, int64_t rowLast);
    int rows_ = 0, bandRows_ = kDefaultBandRows;
};

}  // namespace raster

// pipeline.h: a DrawPrimitive call in two steps: the state derived from the call (kept between
// draws and rebuilt only for the parts that changed), then the primitives, drawn at once or, by
// the deferred frame (deferred_frame.h), set up later from vertices it fetched and binned.
// Needs: nothing beyond the stages of this folder, which it chains in order.
// Implemented in pipeline.cpp.
//   [X] what each derived part reads: the vertex layout: FVF, stride, TEXCOORDINDEX; the vertex
//       stage: World, View, Projection, LIGHTING, the texture's size; the clip volume and
//       viewport mapping: the viewport; the pixel state, the span set, the line and point
//       functions: targets, viewport, render states, stage 0, the texture
//   [X] prepareDraw(all parts) then drawPrepared is exactly draw()
//   [X] derived once per change: target and scissor, vertex layout (the coordinate set stage 0
//       reads), World * View * Projection, clip volume, viewport mapping, texture view, stage 0
//       as drawn, the span functions for the depth state and the line and point functions for
//       the target format
//   [X] per primitive: fetch, transform (a four-vertex cache serves strips and fans), flat
//       shading, clip, divide and map, cull by the clipped polygon's winding, then fill:
//       SOLID spans, WIREFRAME edges as lines (culled first), POINT vertices
//   [X] each set-up triangle, line or point is drawn at once, or binned with its span, line or
//       point function into a Bins (bins.h), which the deferred frame draws later with the
//       same functions
//   [X] a run of primitives (first .. first + count - 1 of the call, numbered as in the call)
//       gives the same primitives from the call's vertices or from vertices fetched ahead
//   [X] binPrepared reads nothing but its arguments and writes nothing but bins and last: runs
//       of one frame may be set up on several threads at once
//   [X] affine interpolation when the polygon's w are all equal (exact), else perspective
//   [X] no allocation when drawing at once, no per-pixel indirect call (one span function call
//       per row)
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/clip.h"
#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/raster_wire.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/span.h"
#include "platform/d3d8/raster/transform.h"
#include "platform/d3d8/raster/vertex_fetch.h"

namespace raster {

class Bins;

// The render states the primitive walk itself reads (the pixel state holds the rest).
struct PrimitiveRules {
    uint32_t fillMode = D3DFILL_SOLID;
    uint32_t cullMode = D3DCULL_CCW;
    uint32_t shadeMode = D3DSHADE_GOURAUD;
    bool lastPixel = true;
};

// The parts of PreparedDraw a change can invalidate.
enum PrepareParts : uint32_t {
    kPrepareLayout = 1u << 0,      // fvf, stride, stage 0's TEXCOORDINDEX
    kPrepareTransforms = 1u << 1,  // world, view, projection
    kPrepareViewport = 1u << 2,
    kPrepareStates = 1u << 3,  // render states, stage 0, the texture, the targets
    kPrepareAll = 0xfu,
};

struct PreparedDraw {
    bool drawable = false;  // false: the call draws nothing (no target, empty scissor)
    uint64_t version = 0;   // grows with every prepareDraw, whatever it rebuilds
    PixelState ctx;
    PrimitiveRules rules;
    VertexLayout layout;
    VertexStage stage;
    ClipVolume volume;
    ViewportMap map;
    SpanSet spans;
    LineFn lineFn = nullptr;
    PointFn pointFn = nullptr;
    // The combiner's plan for the last solid triangle drawn with ctx, by the only inputs of
    // planCombine that vary from triangle to triangle: the next triangle of the same diffuse
    // reuses it. Dropped when ctx is rebuilt.
    struct LastPlan {
        bool valid = false;
        bool colorConstant = false;
        uint32_t color = 0;
        CombinePlan plan;
    } lastPlan;
};

// Primitives first .. first + count - 1 of a call of `type`, with the vertices they read:
// the call's own (bytes, read with the prepared layout), or fetched ahead. Fetched vertices
// hold the call's vertices from `base` on, in order; a fan's run (fanHead) holds the fan's
// vertex 0 first, then the call's vertices from base on.
struct PrimitiveRun {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint64_t first = 0, count = 0;
    const uint8_t* bytes = nullptr;
    const InVertex* fetched = nullptr;
    uint64_t base = 0;
    bool fanHead = false;

    InVertex vertex(uint64_t index, const VertexLayout& layout) const {
        if (!fetched) return fetchVertex(bytes, layout, index);
        if (fanHead) return fetched[index == 0 ? 0 : index - base + 1];
        return fetched[index - base];
    }
};

// The call's vertices first .. last - 1 that primitives first .. first + count - 1 of `type`
// read (a fan's vertex 0 aside: fanHead), for fetching them ahead.
void runVertices(D3DPRIMITIVETYPE type, uint64_t first, uint64_t count, uint64_t& begin,
                 uint64_t& end);

// Rebuilds the parts of out that `parts` names (and what depends on them) from call.
void prepareDraw(const DrawCall& call, uint32_t parts, PreparedDraw& out);

// Draws the call's primitives (type, count, vertices) with the prepared state into the buffers
// at once. Updates prepared's lastPlan only. Drawing at once is draw()'s (raster.h), the
// reference of the tests and benchmarks; the device bins instead (binPrepared).
void drawPrepared(const DrawCall& call, PreparedDraw& prepared);

// Sets up the run's primitives with the prepared state and bins them into bins, each command
// naming the state by `state` (the number its frame keeps the prepared state under). last is
// the plan cache of the thread that calls (invalid at first, and whenever prepared changes).
void binPrepared(const PrimitiveRun& run, const PreparedDraw& prepared,
                 PreparedDraw::LastPlan& last, Bins& bins, uint32_t state);

}  // namespace raster

// pipeline.h: a DrawPrimitive call in two steps: the state derived from the call (kept between
// draws and rebuilt only for the parts that changed), then the primitives, drawn at once or
// binned into a deferred frame (tiles.h).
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
//       point function into the deferred frame, which draws it later with the same functions
//   [X] affine interpolation when the polygon's w are all equal (exact), else perspective
//   [X] no allocation when drawing at once, no per-pixel indirect call (one span function call
//       per row)
#pragma once

#include <cstdint>

#include "clip.h"
#include "pixel_state.h"
#include "raster_wire.h"
#include "setup.h"
#include "span.h"
#include "transform.h"
#include "vertex_fetch.h"

namespace raster {

class Tiles;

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
    PixelState ctx;
    uint64_t ctxVersion = 0;  // grows each time ctx is rebuilt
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

// Rebuilds the parts of out that `parts` names (and what depends on them) from call.
void prepareDraw(const DrawCall& call, uint32_t parts, PreparedDraw& out);

// Draws the call's primitives (type, count, vertices) with the prepared state: into the
// buffers at once when tiles is null, else set up now and binned into tiles, which then no
// longer reads the vertices. Updates prepared's lastPlan only.
void drawPrepared(const DrawCall& call, PreparedDraw& prepared, Tiles* tiles);

}  // namespace raster

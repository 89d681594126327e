// pipeline.cpp: one DrawPrimitive call through the stages, in order.
// Needs: nothing beyond the stages it chains and the bins (bins.h) it sets up into.
// How: prepareDraw rebuilds only the parts the caller marks; drawPrepared and binPrepared walk
// the primitives through the stages, handing each one to its span, line or point function or
// to the frame's bins.
#include "platform/d3d8/raster/pipeline.h"
#include "platform/d3d8/raster/bins.h"
#include "platform/d3d8/raster/clip.h"
#include "platform/d3d8/raster/combine.h"
#include "platform/d3d8/raster/general_pixel.h"
#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/raster_triangle.h"
#include "platform/d3d8/raster/raster_wire.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/span.h"
#include "platform/d3d8/raster/transform.h"
#include "platform/d3d8/raster/vertex_fetch.h"

namespace raster {
namespace {

// The last few transformed vertices, by stream index, each with whether it needs clipping and
// its screen vertex (worked out when first asked for, with and without the divide of the
// attributes by w): a strip's or a fan's triangle shares two vertices with the one before.
// The slots of one triangle are pinned while it takes its three: a new vertex never evicts
// one of them. Nothing but its masks is set when it is made: zeroing the slots would store
// over a kilobyte per draw call.
class VertexCache {
public:
    struct Entry {
        ClipVertex clip;
        bool inside;  // insideVolume: clipping keeps a triangle of such vertices as it is
        bool screenMade[2];
        ScreenVertex screen[2];  // toScreen(clip, map, perspective), by perspective
    };

    VertexCache() : valid_(0), pinned_(0), next_(0) {}

    void unpin() { pinned_ = 0; }

    template <class Make>
    Entry& get(uint64_t index, Make&& make) {
        for (int i = 0; i < kSize; ++i)
            if ((valid_ & (1u << i)) && index_[i] == index) {
                pinned_ |= 1u << i;
                return entry_[i];
            }
        int slot = next_;
        while (pinned_ & (1u << slot)) slot = (slot + 1) % kSize;  // at most 3 of 4 are pinned
        next_ = (slot + 1) % kSize;
        index_[slot] = index;
        valid_ |= 1u << slot;
        pinned_ |= 1u << slot;
        make(index, entry_[slot]);
        return entry_[slot];
    }

private:
    static constexpr int kSize = 4;
    // Only the masks start known: a slot's index and entry are written when it is first taken.
    unsigned valid_, pinned_;  // bit i: slot i
    int next_;
    uint64_t index_[kSize];
    Entry entry_[kSize];
};

void copyColor(ClipVertex& to, const ClipVertex& from) {
    to.r = from.r;
    to.g = from.g;
    to.b = from.b;
    to.a = from.a;
}

bool sameColor(const ClipVertex& p, const ClipVertex& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

struct PrimitiveWalker {
    const PreparedDraw& p;
    PreparedDraw::LastPlan& last;
    const PrimitiveRun& run;
    Bins* bins;      // null: draw at once
    uint32_t state;  // the number commands name the prepared state by, in bins
    VertexCache cache;

    // Made member by member: list-initialising the walker had the compiler zero all of it,
    // cache slots included (1200 bytes a draw call).
    PrimitiveWalker(const PreparedDraw& prepared, PreparedDraw::LastPlan& plan,
                    const PrimitiveRun& r, Bins* b, uint32_t s)
        : p(prepared), last(plan), run(r), bins(b), state(s) {}

    VertexCache::Entry& entry(uint64_t index) {
        return cache.get(index, [this](uint64_t i, VertexCache::Entry& e) {
            e.clip = transformVertex(p.stage, run.vertex(i, p.layout));
            e.inside = insideVolume(e.clip, p.volume);
            e.screenMade[0] = e.screenMade[1] = false;
        });
    }

    ClipVertex vertex(uint64_t index) {
        cache.unpin();
        return entry(index).clip;
    }

    const ScreenVertex& screen(VertexCache::Entry& e, bool perspective) {
        if (!e.screenMade[perspective]) {
            e.screen[perspective] = toScreen(e.clip, p.map, perspective);
            e.screenMade[perspective] = true;
        }
        return e.screen[perspective];
    }

    void walk() {
        const bool flat = p.rules.shadeMode == D3DSHADE_FLAT;
        const uint64_t end = run.first + run.count;
        switch (run.type) {
            case D3DPT_POINTLIST:
                for (uint64_t i = run.first; i < end; ++i) point(vertex(i));
                break;
            case D3DPT_LINELIST:
            case D3DPT_LINESTRIP:
                for (uint64_t k = run.first; k < end; ++k) {
                    const uint64_t i = run.type == D3DPT_LINELIST ? 2 * k : k;
                    ClipVertex a = vertex(i), b = vertex(i + 1);
                    if (flat) copyColor(b, a);
                    line(a, b);
                }
                break;
            default:  // triangle list, strip, fan
                for (uint64_t k = run.first; k < end; ++k) {
                    uint64_t idx[3];
                    triangleIndices(run.type, k, idx);
                    triangleAt(idx[0], idx[1], idx[2]);
                }
                break;
        }
    }

    // The triangle of stream vertices (ia, ib, ic). Three vertices inside the volume, smoothly
    // shaded, take their screen vertices from the cache: the same values triangle() works out
    // for them, as clipping keeps such a triangle as it is.
    void triangleAt(uint64_t ia, uint64_t ib, uint64_t ic) {
        cache.unpin();
        VertexCache::Entry &ea = entry(ia), &eb = entry(ib), &ec = entry(ic);
        if (p.rules.shadeMode == D3DSHADE_FLAT || !ea.inside || !eb.inside || !ec.inside) {
            triangle(ea.clip, eb.clip, ec.clip);
            return;
        }
        const ClipVertex &a = ea.clip, &b = eb.clip, &c = ec.clip;
        const bool colorConstant = sameColor(a, b) && sameColor(a, c);
        const bool equalW = b.w == a.w && c.w == a.w;
        const bool affine = !p.ctx.generalOnly && equalW;
        const ScreenVertex sv[3] = {screen(ea, !affine), screen(eb, !affine), screen(ec, !affine)};
        drawClipped(a, b, c, sv, nullptr, 3, affine, equalW && wantsSingle(p.ctx), colorConstant);
    }

    void point(const ClipVertex& v) {
        if (!pointVisible(v)) return;
        const ScreenVertex s = toScreen(v, p.map, true);
        if (bins)
            bins->addPoint(p.ctx.box, state, p.pointFn, s);
        else
            p.pointFn(p.ctx, s);
    }

    void line(ClipVertex a, ClipVertex b) {
        if (!clipLine(a, b, p.volume)) return;
        const ScreenVertex sa = toScreen(a, p.map, true), sb = toScreen(b, p.map, true);
        if (bins)
            bins->addLine(p.ctx.box, state, p.lineFn, sa, sb, p.rules.lastPixel);
        else
            p.lineFn(p.ctx, sa, sb, p.rules.lastPixel);
    }

    void triangle(ClipVertex a, ClipVertex b, ClipVertex c) {
        const PixelState& ctx = p.ctx;
        // Flat shading: the whole triangle takes its first vertex's colour.
        if (p.rules.shadeMode == D3DSHADE_FLAT) {
            copyColor(b, a);
            copyColor(c, a);
        }
        const bool colorConstant = sameColor(a, b) && sameColor(a, c);

        // Clip to the volume: a convex polygon of up to kMaxClipVertices.
        ClipVertex poly[kMaxClipVertices];
        const int n = clipTriangle(a, b, c, p.volume, poly);
        if (n < 3) return;

        // Equal w everywhere: affine interpolation is exactly perspective-correct.
        bool equalW = true;
        for (int i = 1; i < n; ++i) equalW = equalW && poly[i].w == poly[0].w;
        const bool affine = !ctx.generalOnly && equalW;

        // Divide by w, map to the viewport, snap to the 24.8 grid.
        ScreenVertex sv[kMaxClipVertices];
        for (int i = 0; i < n; ++i) sv[i] = toScreen(poly[i], p.map, !affine);
        drawClipped(a, b, c, sv, poly, n, affine, equalW && wantsSingle(ctx), colorConstant);
    }

    // The rest of triangle(): (a, b, c) the triangle, its colours as shaded, sv its clipped
    // polygon of n vertices on the screen and poly the same in clip space (null: the triangle
    // itself); single: its triangles take the single-precision diffuse.
    void drawClipped(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                     const ScreenVertex* sv, const ClipVertex* poly, int n, bool affine,
                     bool single, bool colorConstant) {
        const PixelState& ctx = p.ctx;
        // One diffuse for the whole triangle: its planes are constant and exact in single
        // precision too, and the stored bytes are the double-precision combiner's; only the
        // alpha test, which reads the unrounded alpha, can tell them apart.
        single = single && !(colorConstant && !ctx.alphaTest);
        // Cull by the winding of the whole clipped polygon; no area draws nothing.
        int64_t area = 0;
        for (int i = 1; i + 1 < n; ++i) area += winding(sv[0], sv[i], sv[i + 1]);
        if (area == 0 || culled(p.rules.cullMode, area)) return;

        if (p.rules.fillMode == D3DFILL_WIREFRAME) {  // the three edges, each clipped as a line
            line(a, b);
            line(b, c);
            line(c, a);
            return;
        }
        if (p.rules.fillMode == D3DFILL_POINT) {
            point(a);
            point(b);
            point(c);
            return;
        }

        // Solid: what the combiner needs for this triangle, then the polygon as a fan.
        const uint32_t color = packColor(a.r, a.g, a.b, a.a);
        if (!last.valid || last.colorConstant != colorConstant || last.color != color) {
            last.plan = planCombine(ctx.stage, ctx.tfactor, ctx.tex.levels != nullptr,
                                    ctx.tex.alphaOr, colorConstant, color);
            last.valid = true;
            last.colorConstant = colorConstant;
            last.color = color;
        }
        const CombinePlan plan = last.plan;
        for (int i = 1; i + 1 < n; ++i) {
            // A fan triangle turned against the polygon is a rounding sliver: skip it.
            const int64_t w = winding(sv[0], sv[i], sv[i + 1]);
            if (w == 0 || (w > 0) != (area > 0)) continue;
            Triangle tri;
            if (!setupTriangle(sv[0], sv[i], sv[i + 1], affine, tri)) continue;
            tri.colorConstant = colorConstant;
            tri.color = color;
            const SpanFn fn = pickSpan(p.spans, ctx, tri, plan);
            SinglePlanes planes;
            const bool hasSingle =
                single && (poly ? singlePlanesFor(poly[0], poly[i], poly[i + 1], p.map, planes)
                                : singlePlanesFor(a, b, c, p.map, planes));
            const SinglePlanes* singlePlanes = hasSingle ? &planes : nullptr;
            if (bins) {
                bins->addTriangle(ctx.box, state, tri, fn, plan, singlePlanes);
                continue;
            }
            const SpanJob job{&ctx, &tri, plan, singlePlanes};
            rasterTriangle(tri, ctx.box, [&](int y, int x0, int x1) { fn(job, y, x0, x1); });
        }
    }
};

}  // namespace

void prepareDraw(const DrawCall& call, uint32_t parts, PreparedDraw& out) {
    ++out.version;
    if (parts & (kPrepareViewport | kPrepareStates)) {
        out.ctx = PixelState{};
        out.drawable = makePixelState(call, out.ctx);
        out.spans = chooseSpans(out.ctx);
        out.lineFn = lineFunction(out.ctx);
        out.pointFn = pointFunction(out.ctx);
        out.lastPlan.valid = false;
    }
    if (parts & kPrepareStates)
        out.rules = {call.state.fillMode, call.state.cullMode, call.state.shadeMode,
                     call.state.lastPixel};
    if (parts & (kPrepareLayout | kPrepareStates))
        out.layout = vertexLayout(call.fvf, call.stride, call.stage0.texCoordIndex & 0xffffu);
    if (parts & (kPrepareTransforms | kPrepareStates)) out.stage = vertexStageFor(call);
    if (parts & kPrepareViewport) {
        out.volume = clipVolumeFor(call.viewport);
        out.map = viewportMapFor(call.viewport);
    }
}

void runVertices(D3DPRIMITIVETYPE type, uint64_t first, uint64_t count, uint64_t& begin,
                 uint64_t& end) {
    switch (type) {
        case D3DPT_POINTLIST: begin = first, end = first + count; return;
        case D3DPT_LINELIST: begin = 2 * first, end = 2 * (first + count); return;
        case D3DPT_LINESTRIP: begin = first, end = first + count + 1; return;
        case D3DPT_TRIANGLELIST: begin = 3 * first, end = 3 * (first + count); return;
        case D3DPT_TRIANGLESTRIP: begin = first, end = first + count + 2; return;
        default: begin = first + 1, end = first + count + 2; return;  // a fan, vertex 0 aside
    }
}

void drawPrepared(const DrawCall& call, PreparedDraw& prepared) {
    if (!call.vertices || !prepared.drawable) return;
    if (vertexCountFor(call.type, call.primitiveCount) == 0) return;
    PrimitiveRun run;
    run.type = call.type;
    run.count = call.primitiveCount;
    run.bytes = call.vertices;
    PrimitiveWalker(prepared, prepared.lastPlan, run, nullptr, 0).walk();
}

void binPrepared(const PrimitiveRun& run, const PreparedDraw& prepared,
                 PreparedDraw::LastPlan& last, Bins& bins, uint32_t state) {
    if (!prepared.drawable || run.count == 0) return;
    PrimitiveWalker(prepared, last, run, &bins, state).walk();
}

void draw(const DrawCall& call) {
    // Per-draw state: where pixels go and what the stages need, derived once.
    PreparedDraw prepared;
    prepareDraw(call, kPrepareAll, prepared);
    drawPrepared(call, prepared);
}

}  // namespace raster

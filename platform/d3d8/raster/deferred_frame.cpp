// deferred_frame.cpp: draws recorded into command lists, set up in stretches on the pool, binned
// by rows, and the bands drawn on the pool.
// Needs: the primitive walk (pipeline.h) to set up with, the bins (bins.h) it sets up into, the
// row walker (raster_triangle.h) that draws a binned triangle's rows, and clear and present
// (raster.h), run per band.
// How: addDraw keeps a copy of the prepared state while its version repeats and fetches each
// run's vertices; render's set-up pass cuts the command list's items by their running work into one
// stretch per thread and walks each stretch's runs into its own Bins; the band pass then draws,
// for each band, the commands every stretch binned for it, stretch after stretch (onto the
// window's surface when the command list left at a present begins with a whole clear). A full
// command list is set up and drawn by a thread started for it (which runs the pool) while the
// other list takes the next calls.
#include "platform/d3d8/raster/deferred_frame.h"

#include <algorithm>
#include <cassert>
#include <system_error>

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/raster_triangle.h"

namespace raster {
namespace {

// The least work (primitives) worth a stretch of its own: below it the set-up of a stretch
// costs less than waking a thread for it.
constexpr uint64_t kStretchWork = 128;

}  // namespace

// --- recording -----------------------------------------------------------------------------

DeferredFrame::DeferredFrame() {
    for (CommandList& b : lists_) b.bins.resize(1);  // no target yet: one stretch, no band
}

DeferredFrame::~DeferredFrame() { wait(); }

void DeferredFrame::setTargets(const ColorBuffer& color, const DepthBuffer& depth, int bandRows,
                               ThreadPool* pool) {
    if (!empty()) render();
    assert(!drawer_.joinable() && "the targets change only while no drawer thread reads them");
    color_ = color;
    depth_ = depth;
    pool_ = pool;
    bandRows_ = bandRows > 0 ? bandRows : kDefaultBandRows;
    rows_ = color.empty() ? 0 : color.height;
    const size_t stretches = static_cast<size_t>(pool ? pool->threads() : 1);
    for (CommandList& b : lists_) {
        b.bins.resize(stretches);
        for (Bins& bins : b.bins) bins.setBands(rows_, bandRows_);
    }
}

void DeferredFrame::setMaxCommands(uint32_t count) {
    if (!empty()) render();
    maxCommands_ = count == 0 ? kMaxCommands : std::min(count, kMaxCommands);
}

uint32_t DeferredFrame::stateFor(const PreparedDraw& prepared) {
    std::vector<PreparedDraw>& states = open_->states;
    if (states.empty() || prepared.version != lastVersion_) {
        lastVersion_ = prepared.version;
        states.push_back(prepared);
    }
    return static_cast<uint32_t>(states.size() - 1);
}

void DeferredFrame::addDraw(const DrawCall& call, const PreparedDraw& prepared) {
    if (!call.vertices || !prepared.drawable) return;
    if (vertexCountFor(call.type, call.primitiveCount) == 0) return;
    const uint64_t runPrimitives = std::min(kRunPrimitives, maxCommands_);
    for (uint64_t first = 0; first < call.primitiveCount; first += runPrimitives) {
        makeRoom();
        CommandList& b = *open_;
        RunItem run;
        run.state = stateFor(prepared);
        run.type = call.type;
        run.fanHead = call.type == D3DPT_TRIANGLEFAN;
        run.first = first;
        run.count = std::min<uint64_t>(runPrimitives, call.primitiveCount - first);
        run.offset = b.vertices.size();
        uint64_t end = 0;
        runVertices(call.type, first, run.count, run.base, end);
        if (run.fanHead) b.vertices.push_back(fetchVertex(call.vertices, prepared.layout, 0));
        for (uint64_t i = run.base; i < end; ++i)
            b.vertices.push_back(fetchVertex(call.vertices, prepared.layout, i));
        b.order.push_back(static_cast<uint32_t>(kRunItem) << kItemShift |
                          static_cast<uint32_t>(b.runs.size()));
        b.runs.push_back(run);
        b.work += run.count;
        b.workThrough.push_back(b.work);
    }
}

void DeferredFrame::addClear(bool color, bool depth, const Viewport& viewport, const D3DRECT* rects,
                             uint32_t rectCount, uint32_t argb, float z) {
    const uint32_t count = rectCount == 0 ? 1 : rectCount;
    for (uint32_t i = 0; i < count; ++i) {
        ClearCommand c{viewport.x,
                       viewport.y,
                       viewport.x + viewport.width,
                       viewport.y + viewport.height,
                       color,
                       depth,
                       argb,
                       z};
        if (rectCount != 0) {
            c.x0 = std::max<int>(c.x0, rects[i].x1);
            c.y0 = std::max<int>(c.y0, rects[i].y1);
            c.x1 = std::min<int>(c.x1, rects[i].x2);
            c.y1 = std::min<int>(c.y1, rects[i].y2);
        }
        if (c.x0 >= c.x1 || c.y0 >= c.y1) continue;
        makeRoom();
        CommandList& b = *open_;
        b.order.push_back(static_cast<uint32_t>(kClearItem) << kItemShift |
                          static_cast<uint32_t>(b.clears.size()));
        b.clears.push_back(c);
        b.work += 1;
        b.workThrough.push_back(b.work);
    }
}

// --- drawing -------------------------------------------------------------------------------

void DeferredFrame::setUpStretch(CommandList& list, int stretch, size_t from, size_t to) {
    Bins& bins = list.bins[static_cast<size_t>(stretch)];
    PreparedDraw::LastPlan last;  // this thread's plan cache, for the state it last set up
    uint32_t lastState = UINT32_MAX;
    for (size_t i = from; i < to; ++i) {
        const uint32_t ref = list.order[i];
        const uint32_t index = ref & ((1u << kItemShift) - 1);
        if (static_cast<ItemKind>(ref >> kItemShift) == kClearItem) {
            const ClearCommand& c = list.clears[index];
            bins.addClear(index, c.y0, c.y1);
            continue;
        }
        const RunItem& item = list.runs[index];
        if (item.state != lastState) {
            lastState = item.state;
            last.valid = false;
        }
        PrimitiveRun run;
        run.type = item.type;
        run.first = item.first;
        run.count = item.count;
        run.fetched = list.vertices.data() + item.offset;
        run.base = item.base;
        run.fanHead = item.fanHead;
        binPrepared(run, list.states[item.state], last, bins, item.state);
    }
}

void DeferredFrame::setUp(CommandList& list) {
    // Stretches of about equal work, at most one per thread; an item is not cut.
    const uint64_t work = list.work;
    const int most = static_cast<int>(list.bins.size());
    const int stretches =
        static_cast<int>(std::clamp<uint64_t>(work / kStretchWork, 1, static_cast<uint64_t>(most)));
    list.stretches = stretches;
    // Stretch s takes the items whose work starts in [work * s / n, work * (s + 1) / n).
    auto startOf = [&](int s) -> size_t {
        if (s == 0) return 0;
        if (s == stretches) return list.order.size();
        const uint64_t mark = work * static_cast<uint64_t>(s) / static_cast<uint64_t>(stretches);
        return static_cast<size_t>(
            std::upper_bound(list.workThrough.begin(), list.workThrough.end(), mark) -
            list.workThrough.begin());
    };
    auto job = [&](int s) { setUpStretch(list, s, startOf(s), startOf(s + 1)); };
    if (pool_ && stretches > 1)
        pool_->run(stretches, job);
    else
        for (int s = 0; s < stretches; ++s) job(s);
}

void DeferredFrame::renderBand(const CommandList& list, int band, const ColorBuffer* present,
                               bool onto) const {
    const int y0 = band * bandRows_, y1 = std::min(rows_, y0 + bandRows_);
    PixelState ctx;
    uint32_t current = UINT32_MAX;
    auto contextFor = [&](uint32_t index) -> const PixelState& {
        if (index != current) {
            current = index;
            ctx = list.states[index].ctx;
            ctx.box.y0 = std::max(ctx.box.y0, y0);
            ctx.box.y1 = std::min(ctx.box.y1, y1);
            if (onto) {
                ctx.color = present->pixels;
                ctx.colorPitch = present->pitch;
            }
        }
        return ctx;
    };
    ColorBuffer color = onto ? *present : color_;
    DepthBuffer depth = depth_;
    for (int s = 0; s < list.stretches; ++s) {
        const Bins& bins = list.bins[static_cast<size_t>(s)];
        for (const uint32_t ref : bins.bands[static_cast<size_t>(band)]) {
            const uint32_t index = ref & ((1u << Bins::kKindShift) - 1);
            switch (static_cast<Bins::Kind>(ref >> Bins::kKindShift)) {
                case Bins::kTriangle: {
                    const Bins::TriangleCommand& t = bins.triangles[index];
                    const PixelState& c = contextFor(t.state);
                    if (c.box.empty()) break;
                    const SinglePlanes* single =
                        t.single == Bins::kNoSingle ? nullptr : &bins.singles[t.single];
                    const SpanJob job{&c, &t.tri, t.plan, single};
                    rasterTriangle(t.tri, c.box,
                                   [&](int y, int x0, int x1) { t.fn(job, y, x0, x1); });
                    break;
                }
                case Bins::kLine: {
                    const Bins::LineCommand& l = bins.lines[index];
                    const PixelState& c = contextFor(l.state);
                    if (!c.box.empty()) l.fn(c, l.a, l.b, l.lastPixel);
                    break;
                }
                case Bins::kPoint: {
                    const Bins::PointCommand& p = bins.points[index];
                    const PixelState& c = contextFor(p.state);
                    if (!c.box.empty()) p.fn(c, p.p);
                    break;
                }
                case Bins::kClear: {
                    const ClearCommand& k = list.clears[index];
                    const int top = std::max(k.y0, y0), bottom = std::min(k.y1, y1);
                    if (top >= bottom) break;
                    const Viewport rows{k.x0, top, k.x1 - k.x0, bottom - top, 0.0f, 1.0f};
                    clear(k.color ? &color : nullptr, k.depth ? &depth : nullptr, rows, nullptr, 0,
                          k.argb, k.z);
                    break;
                }
            }
        }
    }
    if (present && !onto) {
        // The band's rows of the frame, copied while they are in cache.
        ColorBuffer src = color_, dst = *present;
        const ptrdiff_t srcOffset = static_cast<ptrdiff_t>(y0) * src.pitch;
        if (src.pixels) src.pixels += srcOffset;
        if (src.pixels16) src.pixels16 += srcOffset;
        dst.pixels += static_cast<ptrdiff_t>(y0) * dst.pitch;
        src.height = dst.height = y1 - y0;
        raster::present(src, dst);
    }
}

void DeferredFrame::drawList(CommandList& list, const ColorBuffer* present, bool onto) {
    if (list.order.empty() && (!present || onto)) return;
    setUp(list);
    // Only bands with work (all of them when the frame is to be copied out).
    list.active.clear();
    const size_t bands = list.bins.empty() ? 0 : list.bins[0].bands.size();
    for (size_t b = 0; b < bands; ++b) {
        bool work = present != nullptr && !onto;
        for (int s = 0; s < list.stretches && !work; ++s)
            work = !list.bins[static_cast<size_t>(s)].bands[b].empty();
        if (work) list.active.push_back(static_cast<int>(b));
    }
    auto job = [&](int i) { renderBand(list, list.active[static_cast<size_t>(i)], present, onto); };
    if (pool_)
        pool_->run(static_cast<int>(list.active.size()), job);
    else
        for (size_t i = 0; i < list.active.size(); ++i) job(static_cast<int>(i));

    for (int s = 0; s < list.stretches; ++s) list.bins[static_cast<size_t>(s)].clear();
    list.stretches = 0;
    list.states.clear();
    list.runs.clear();
    list.clears.clear();
    list.vertices.clear();
    list.order.clear();
    list.workThrough.clear();
    list.work = 0;
}

void DeferredFrame::wait() {
    if (drawer_.joinable()) drawer_.join();
}

void DeferredFrame::makeRoom() {
    if (open_->work < maxCommands_) return;
    wait();  // the other command list is drawn and empty
    CommandList& full = *open_;
    open_ = &lists_[open_ == &lists_[0] ? 1 : 0];
    assert(open_->order.empty() && open_->work == 0 &&
           "the command list wait() hands back has been drawn and emptied by the drawer");
    if (!pool_) return drawList(full, nullptr, false);
    try {
        drawer_ = std::thread([this, &full] { drawList(full, nullptr, false); });
    } catch (const std::system_error&) {
        drawList(full, nullptr, false);  // no thread to be had: draw it now, the same pixels
    }
}

bool DeferredFrame::drawsOnto(const CommandList& list, const ColorBuffer& present) const {
    if (list.order.empty() || color_.format != D3DFMT_X8R8G8B8 ||
        present.format != D3DFMT_X8R8G8B8 || !present.pixels || present.width != color_.width ||
        present.height != color_.height)
        return false;
    const uint32_t first = list.order.front();
    if (static_cast<ItemKind>(first >> kItemShift) != kClearItem) return false;
    const ClearCommand& c = list.clears[first & ((1u << kItemShift) - 1)];
    return c.color && c.x0 == 0 && c.y0 == 0 && c.x1 == color_.width && c.y1 == color_.height;
}

void DeferredFrame::render(const ColorBuffer* present) {
    wait();
    drawList(*open_, present, present && drawsOnto(*open_, *present));
    assert(empty() && "render draws every command list, so the frame is empty afterwards");
}

}  // namespace raster

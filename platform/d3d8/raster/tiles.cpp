// tiles.cpp: binning by rows, and the bands drawn on the pool.
// Needs: the row walker (raster_triangle.h), whose rows the bins match, and clear and present
// (raster.h), run per band.
// How: bin() appends a command's index to each band its rows reach; renderBand draws a band's
// commands with their context, its scissor cut to the band's rows, on the pool's threads. A
// full batch is drawn by a thread started for it (which runs the pool) while the other batch
// takes the next commands; that batch starts with the last context, under the same number,
// since a draw call goes on binning with the number addContext gave it.
#include "tiles.h"

#include <algorithm>
#include <system_error>

#include "numeric.h"
#include "raster.h"
#include "raster_triangle.h"

namespace raster {

Tiles::Tiles() = default;

Tiles::~Tiles() { wait(); }

void Tiles::setTargets(const ColorBuffer& color, const DepthBuffer& depth, int bandRows,
                       ThreadPool* pool) {
    if (!empty()) render();
    color_ = color;
    depth_ = depth;
    pool_ = pool;
    bandRows_ = bandRows > 0 ? bandRows : kDefaultBandRows;
    rows_ = color.empty() ? 0 : color.height;
    for (Batch& b : batches_) {
        b.bands.resize(static_cast<size_t>((rows_ + bandRows_ - 1) / bandRows_));
        b.contexts.clear();
        b.contextBase = 0;
    }
}

void Tiles::setMaxCommands(uint32_t count) {
    if (!empty()) render();
    maxCommands_ = count == 0 ? kMaxCommands : std::min(count, kMaxCommands);
}

uint32_t Tiles::addContext(const PixelState& ctx, uint64_t version) {
    std::vector<PixelState>& contexts = open_->contexts;
    if (!contexts.empty() && version == lastVersion_)
        return open_->contextBase + static_cast<uint32_t>(contexts.size() - 1);
    lastVersion_ = version;
    contexts.push_back(ctx);
    return open_->contextBase + static_cast<uint32_t>(contexts.size() - 1);
}

void Tiles::bin(Kind kind, uint32_t index, int64_t rowFirst, int64_t rowLast) {
    const int64_t first = std::max<int64_t>(rowFirst, 0),
                  last = std::min<int64_t>(rowLast, int64_t{rows_} - 1);
    if (first > last) return;
    const uint32_t ref = static_cast<uint32_t>(kind) << kKindShift | index;
    for (int64_t b = first / bandRows_; b <= last / bandRows_; ++b)
        open_->bands[static_cast<size_t>(b)].push_back(ref);
    ++open_->commands;
}

void Tiles::addTriangle(uint32_t ctx, const Triangle& tri, SpanFn fn, const CombinePlan& plan) {
    makeRoom();
    const Scissor& box = open_->context(ctx).box;
    const int64_t yMin = std::min({tri.y[0], tri.y[1], tri.y[2]});
    const int64_t yMax = std::max({tri.y[0], tri.y[1], tri.y[2]});
    const int64_t first = std::max<int64_t>(box.y0, ceilDiv(yMin, kSubPixel));
    const int64_t last = std::min<int64_t>(int64_t{box.y1} - 1, floorDiv(yMax, kSubPixel));
    if (box.empty() || first > last) return;
    open_->triangles.emplace_back(tri, fn, plan, ctx);  // made in place: one copy of the triangle
    bin(kTriangle, static_cast<uint32_t>(open_->triangles.size() - 1), first, last);
}

void Tiles::addLine(uint32_t ctx, LineFn fn, const ScreenVertex& a, const ScreenVertex& b,
                    bool lastPixel) {
    makeRoom();
    const Scissor& box = open_->context(ctx).box;
    const int64_t first = std::max<int64_t>(box.y0, floorDiv(std::min(a.y, b.y), kSubPixel) - 1);
    const int64_t last =
        std::min<int64_t>(int64_t{box.y1} - 1, floorDiv(std::max(a.y, b.y), kSubPixel) + 1);
    if (box.empty() || first > last) return;
    open_->lines.push_back({a, b, fn, ctx, lastPixel});
    bin(kLine, static_cast<uint32_t>(open_->lines.size() - 1), first, last);
}

void Tiles::addPoint(uint32_t ctx, PointFn fn, const ScreenVertex& p) {
    makeRoom();
    const Scissor& box = open_->context(ctx).box;
    const int64_t row = floorDiv(p.y, kSubPixel);
    const int64_t first = std::max<int64_t>(box.y0, row - 1),
                  last = std::min<int64_t>(int64_t{box.y1} - 1, row + 1);
    if (box.empty() || first > last) return;
    open_->points.push_back({p, fn, ctx});
    bin(kPoint, static_cast<uint32_t>(open_->points.size() - 1), first, last);
}

void Tiles::addClear(bool color, bool depth, const Viewport& viewport, const D3DRECT* rects,
                     uint32_t rectCount, uint32_t argb, float z) {
    const uint32_t count = rectCount == 0 ? 1 : rectCount;
    for (uint32_t i = 0; i < count; ++i) {
        makeRoom();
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
        open_->clears.push_back(c);
        bin(kClear, static_cast<uint32_t>(open_->clears.size() - 1), c.y0, int64_t{c.y1} - 1);
    }
}

void Tiles::renderBand(const Batch& batch, int band, const ColorBuffer* present) const {
    const int y0 = band * bandRows_, y1 = std::min(rows_, y0 + bandRows_);
    PixelState ctx;
    uint32_t current = UINT32_MAX;
    auto contextFor = [&](uint32_t index) -> const PixelState& {
        if (index != current) {
            current = index;
            ctx = batch.context(index);
            ctx.box.y0 = std::max(ctx.box.y0, y0);
            ctx.box.y1 = std::min(ctx.box.y1, y1);
        }
        return ctx;
    };
    ColorBuffer color = color_;
    DepthBuffer depth = depth_;
    for (const uint32_t ref : batch.bands[static_cast<size_t>(band)]) {
        const uint32_t index = ref & ((1u << kKindShift) - 1);
        switch (static_cast<Kind>(ref >> kKindShift)) {
            case kTriangle: {
                const TriangleCommand& t = batch.triangles[index];
                const PixelState& c = contextFor(t.ctx);
                if (c.box.empty()) break;
                const SpanJob job{&c, &t.tri, t.plan};
                rasterTriangle(t.tri, c.box, [&](int y, int x0, int x1) { t.fn(job, y, x0, x1); });
                break;
            }
            case kLine: {
                const LineCommand& l = batch.lines[index];
                const PixelState& c = contextFor(l.ctx);
                if (!c.box.empty()) l.fn(c, l.a, l.b, l.lastPixel);
                break;
            }
            case kPoint: {
                const PointCommand& p = batch.points[index];
                const PixelState& c = contextFor(p.ctx);
                if (!c.box.empty()) p.fn(c, p.p);
                break;
            }
            case kClear: {
                const ClearCommand& k = batch.clears[index];
                const int top = std::max(k.y0, y0), bottom = std::min(k.y1, y1);
                if (top >= bottom) break;
                const Viewport rows{k.x0, top, k.x1 - k.x0, bottom - top, 0.0f, 1.0f};
                clear(k.color ? &color : nullptr, k.depth ? &depth : nullptr, rows, nullptr, 0,
                      k.argb, k.z);
                break;
            }
        }
    }
    if (present) {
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

void Tiles::drawBatch(Batch& batch, const ColorBuffer* present) const {
    if (batch.commands == 0 && !present) return;
    // Only bands with work (all of them when the frame is to be copied out).
    batch.active.clear();
    for (size_t b = 0; b < batch.bands.size(); ++b)
        if (present || !batch.bands[b].empty()) batch.active.push_back(static_cast<int>(b));
    auto job = [&](int i) { renderBand(batch, batch.active[static_cast<size_t>(i)], present); };
    if (pool_)
        pool_->run(static_cast<int>(batch.active.size()), job);
    else
        for (size_t i = 0; i < batch.active.size(); ++i) job(static_cast<int>(i));

    for (std::vector<uint32_t>& band : batch.bands) band.clear();
    batch.triangles.clear();
    batch.lines.clear();
    batch.points.clear();
    batch.clears.clear();
    batch.commands = 0;
}

void Tiles::wait() {
    if (drawer_.joinable()) drawer_.join();
}

void Tiles::makeRoom() {
    if (open_->commands < maxCommands_) return;
    wait();  // the other batch is drawn and empty
    Batch& full = *open_;
    Batch& next = batches_[open_ == &batches_[0] ? 1 : 0];
    next.contexts.clear();
    if (!full.contexts.empty()) {
        // The draw call under way names the last context.
        next.contexts.push_back(full.contexts.back());
        next.contextBase = full.contextBase + static_cast<uint32_t>(full.contexts.size() - 1);
    } else {
        next.contextBase = full.contextBase;
    }
    open_ = &next;
    if (!pool_) return drawBatch(full, nullptr);
    try {
        drawer_ = std::thread([this, &full] { drawBatch(full, nullptr); });
    } catch (const std::system_error&) {
        drawBatch(full, nullptr);  // no thread to be had: draw it now, the same pixels
    }
}

void Tiles::render(const ColorBuffer* present) {
    wait();
    drawBatch(*open_, present);
    open_->contexts.clear();
    open_->contextBase = 0;
}

}  // namespace raster

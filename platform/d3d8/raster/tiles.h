// tiles.h: the deferred frame: triangles, lines, points and clears set up at draw time, binned
// into bands of rows (tiles as wide as the target), and drawn band by band on a thread pool
// when pixels are needed.
// Needs: the thread pool (thread_pool.h) to draw the bands on, a C++20 thread to draw a full
// batch beside the binning, and the row walker's row range (raster_triangle.h) to bin by.
// Implemented in tiles.cpp.
//   [X] each band draws the commands that reach its rows in submission order, each command
//       with a copy of its pixel state whose scissor is cut to the band: a pixel is written by
//       one thread only, by the same functions and in the same order as drawing at once, so
//       the frame is bit-identical whatever the thread count and the band height
//   [X] bands span the whole width: the span functions start their fixed-point steppers at a
//       span's first pixel, so a span cut at a tile's left edge could differ in the last bit
//   [X] pixel states, triangles, lines and points are kept by value: a binned draw reads
//       nothing of its call but the texture its context points at (the caller keeps that alive
//       and unchanged until render) and the colour and depth buffers
//   [X] a clear is noted per band and done by the band's thread (each pixel written once by
//       it), ordered with the draws; a partial clear is a rectangle command like any other
//   [X] render(present): each band then copies its rows onto the window surface while they
//       are in cache; render() without it leaves the buffers complete
//   [X] a frame holding kMaxCommands commands (or the count setMaxCommands gives) is handed
//       to the pool to draw while binning goes on into a second store; the next hand-off and
//       every render and setTargets wait for it first, so batches draw in submission order and
//       memory stays bounded (two stores)
//   [X] the caller must not touch the colour or depth buffers, nor free or change a texture a
//       binned command reads, until render (or setTargets, or the destructor) has returned
//   [X] a triangle goes to the bands of the rows its edges can cover, [ceil(min y), floor(max
//       y)] inside its scissor, which are the rows the row walker visits; nothing when none is
//   [X] lines and points to the bands of their end points' rows, one row more on each side (the
//       line and point functions test every pixel against the scissor, so a wider bin is safe)
//   [X] a clear to the bands its rectangle (inside the viewport) reaches
//   [X] the row walker's and the line walker's steppers are exact integers, so they give the
//       same spans and pixels from the band's first row as from the scissor's
//   [X] the lists keep their capacity from frame to frame: a steady scene allocates nothing
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "pixel_state.h"
#include "raster_wire.h"
#include "setup.h"
#include "span.h"
#include "thread_pool.h"

namespace raster {

// Bands of 16 rows: at 870 x 640 on 15 threads of a machine shared with builds, 8 and 16 rows
// drew the demo frame in 0.21 to 0.25 ms, 32 rows in 0.30 to 0.47 and 64 rows in 0.49 to 0.71
// (more bands than threads: a thread the system holds back delays less of the frame), and one
// thread draws bands of 16 no slower than one band.
inline constexpr int kDefaultBandRows = 16;
inline constexpr uint32_t kMaxCommands = 1u << 16;

class Tiles {
public:
    Tiles();
    ~Tiles();  // waits for a batch still drawing
    Tiles(const Tiles&) = delete;
    Tiles& operator=(const Tiles&) = delete;

    // The commands a store holds before it is handed to the pool (0: kMaxCommands); tests use a
    // small store to cross many hand-offs. Waits for and draws what is pending first.
    void setMaxCommands(uint32_t count);

    // The buffers every command of the frame writes (the device's back and depth buffers),
    // the band height in rows (<= 0: kDefaultBandRows) and the threads that draw (not owned).
    // Draws what is pending first.
    void setTargets(const ColorBuffer& color, const DepthBuffer& depth, int bandRows,
                    ThreadPool* pool);

    bool empty() const { return open_->commands == 0 && !drawer_.joinable(); }
    int bandRows() const { return bandRows_; }

    // Returns the index later commands name for ctx; the same index while version repeats.
    uint32_t addContext(const PixelState& ctx, uint64_t version);
    void addTriangle(uint32_t ctx, const Triangle& tri, SpanFn fn, const CombinePlan& plan);
    void addLine(uint32_t ctx, LineFn fn, const ScreenVertex& a, const ScreenVertex& b,
                 bool lastPixel);
    void addPoint(uint32_t ctx, PointFn fn, const ScreenVertex& p);
    // raster::clear, deferred: the same arguments, the same pixels.
    void addClear(bool color, bool depth, const Viewport& viewport, const D3DRECT* rects,
                  uint32_t rectCount, uint32_t argb, float z);

    // Draws every pending command and empties the frame. present: a surface of the colour
    // buffer's size (X8R8G8B8) that each band then copies its rows onto.
    void render(const ColorBuffer* present = nullptr);

private:
    struct TriangleCommand {
        // A constructor, so that emplace_back makes it in place on every compiler (clang 14
        // has no parenthesised aggregate initialisation).
        TriangleCommand(const Triangle& t, SpanFn f, const CombinePlan& p, uint32_t c)
            : tri(t), fn(f), plan(p), ctx(c) {}
        Triangle tri;
        SpanFn fn;
        CombinePlan plan;
        uint32_t ctx;
    };
    struct LineCommand {
        ScreenVertex a, b;
        LineFn fn;
        uint32_t ctx;
        bool lastPixel;
    };
    struct PointCommand {
        ScreenVertex p;
        PointFn fn;
        uint32_t ctx;
    };
    struct ClearCommand {
        int x0, y0, x1, y1;  // the rectangle, inside the viewport and the buffers
        bool color, depth;
        uint32_t argb;
        float z;
    };
    enum Kind : uint32_t { kTriangle = 0, kLine = 1, kPoint = 2, kClear = 3 };
    static constexpr int kKindShift = 30;

    // One store of commands: the one being binned, or the one the pool draws.
    struct Batch {
        std::vector<PixelState> contexts;  // contexts[i] is the context numbered contextBase + i
        uint32_t contextBase = 0;
        std::vector<TriangleCommand> triangles;
        std::vector<LineCommand> lines;
        std::vector<PointCommand> points;
        std::vector<ClearCommand> clears;
        std::vector<std::vector<uint32_t>> bands;  // per band: kind << kKindShift | index
        std::vector<int> active;                   // the bands a render draws
        uint32_t commands = 0;

        const PixelState& context(uint32_t index) const { return contexts[index - contextBase]; }
    };

    void bin(Kind kind, uint32_t index, int64_t rowFirst, int64_t rowLast);
    void renderBand(const Batch& batch, int band, const ColorBuffer* present) const;
    // Draws and drops the batch's commands, keeps its contexts.
    void drawBatch(Batch& batch, const ColorBuffer* present) const;
    void makeRoom();  // hands the open batch off when it is full
    void wait();      // until the batch handed off has been drawn

    ColorBuffer color_;
    DepthBuffer depth_;
    ThreadPool* pool_ = nullptr;
    int bandRows_ = kDefaultBandRows;
    int rows_ = 0;  // rows of the colour buffer
    uint32_t maxCommands_ = kMaxCommands;

    Batch batches_[2];
    Batch* open_ = &batches_[0];  // the batch being binned
    uint64_t lastVersion_ = 0;
    std::thread drawer_;  // joinable while the other batch draws
};

}  // namespace raster

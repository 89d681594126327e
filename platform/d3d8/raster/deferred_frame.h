// deferred_frame.h: the deferred frame: draws and clears recorded at call time (the vertices
// fetched then) into command lists, set up on a thread pool when pixels are needed, binned into
// bands of rows (each as wide as the target) and drawn band by band on the pool.
// Needs: the thread pool (thread_pool.h) to set up and draw on, a C++20 thread to draw a full
// command list beside the recording, the primitive walk (pipeline.h) to set up with and the
// bins (bins.h) to set up into.
// Implemented in deferred_frame.cpp.
//   [X] a draw is recorded with a copy of its prepared state (one per change of state) and
//       its vertices fetched: a recorded draw reads nothing of its call but the texture its
//       state points at (the caller keeps that alive and unchanged until render) and the
//       colour and depth buffers; the vertex buffer may change at once
//   [X] a draw of many primitives is recorded as runs of at most kRunPrimitives, so that one
//       large draw is set up on several threads and a command list stays bounded
//   [X] render: first the set-up pass: the command list's draws and clears, in order, cut into
//       stretches of about equal work, one thread each, each into its own Bins; then the band
//       pass: each band draws what every stretch binned for its rows, stretch after stretch,
//       in submission order, each command with a copy of its pixel state whose scissor is cut
//       to the band: a pixel is written by one thread only, by the same functions and in the
//       same order as drawing at once, so the frame is bit-identical whatever the thread count,
//       the band height and the command list's size
//   [X] bands span the whole width: the span functions start their fixed-point steppers at a
//       span's first pixel, so a span cut at a band's left edge would differ in the last bit
//   [X] a clear is noted per band and done by the band's thread (each pixel written once by
//       it), ordered with the draws; a partial clear is a rectangle command like any other
//   [X] render(present): each band then copies its rows onto the window surface while they
//       are in cache; render() without it leaves the buffers complete
//   [X] render(present) when the command list left begins with a clear of the whole colour buffer,
//       the surface has the colour buffer's size and both are X8R8G8B8: the frame is drawn
//       straight onto the surface (nothing before that clear shows, so the pixels are the
//       copy's, whatever the surface held), and the colour buffer is left as it was (a
//       discarded back buffer's contents are undefined after a present)
//   [X] a command list holding kMaxCommands primitives and clears (or the count
//       setMaxCommands gives) is handed to a thread that sets it up and draws it on the pool
//       while recording goes on into the second list; the next hand-off and every render and
//       setTargets wait for it first, so the lists draw in submission order and memory stays
//       bounded (two command lists)
//   [X] the caller must not touch the colour or depth buffers, nor free or change a texture a
//       recorded draw reads, until render (or setTargets, or the destructor) has returned
//   [X] each command binned to the bands its rows reach (bins.h); a clear by its rectangle
//       inside the viewport
//   [X] the row walker's and the line walker's steppers are exact integers, so they give the
//       same spans and pixels from the band's first row as from the scissor's
//   [X] the lists keep their capacity from frame to frame: a steady scene allocates nothing
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/d3d8/raster/bins.h"
#include "platform/d3d8/raster/pipeline.h"
#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/raster_wire.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/span.h"
#include "platform/d3d8/raster/thread_pool.h"

namespace raster {

inline constexpr uint32_t kMaxCommands = 1u << 16;
// The primitives of one recorded run: a large draw is set up on many threads.
inline constexpr uint32_t kRunPrimitives = 256;

// Its public members are called from one thread at a time (the device's: the recording
// thread); the frame starts the drawer thread itself and runs the pool from one of the two.
class DeferredFrame {
public:
    DeferredFrame();
    ~DeferredFrame();  // waits for a command list still drawing
    DeferredFrame(const DeferredFrame&) = delete;
    DeferredFrame& operator=(const DeferredFrame&) = delete;

    // The primitives and clears a command list holds before it is handed to the pool (0:
    // kMaxCommands); tests use a small one to cross many hand-offs, a draw's runs then as
    // small. Waits for and draws what is pending first.
    void setMaxCommands(uint32_t count);

    // The buffers every command of the frame writes (the device's back and depth buffers),
    // the band height in rows (<= 0: kDefaultBandRows) and the threads that draw (not owned).
    // Draws what is pending first.
    void setTargets(const ColorBuffer& color, const DepthBuffer& depth, int bandRows,
                    ThreadPool* pool);

    bool empty() const { return open_->order.empty() && !drawer_.joinable(); }
    int bandRows() const { return bandRows_; }

    // The call's primitives, with the prepared state (prepared.version tells a change of it):
    // the vertices are fetched now, the rest is done at render.
    void addDraw(const DrawCall& call, const PreparedDraw& prepared);
    // raster::clear, deferred: the same arguments, the same pixels.
    void addClear(bool color, bool depth, const Viewport& viewport, const D3DRECT* rects,
                  uint32_t rectCount, uint32_t argb, float z);

    // Draws every pending command and empties the frame. present: a surface of the colour
    // buffer's size (X8R8G8B8) that each band then copies its rows onto, or that the frame is
    // drawn onto (see above).
    void render(const ColorBuffer* present = nullptr);

private:
    // A PrimitiveRun without its pointers (written once per draw call: a PrimitiveRun in it
    // made recording 8 px quads ~15 ns a quad slower); set-up makes the run from it.
    struct RunItem {
        uint32_t state;  // its prepared state: states[state]
        D3DPRIMITIVETYPE type;
        bool fanHead;
        uint64_t first, count;  // the call's primitives first .. first + count - 1
        uint64_t base;  // the call's vertex that vertices[offset] holds (after a fan's head)
        size_t offset;
    };
    struct ClearCommand {
        int x0, y0, x1, y1;  // the rectangle, inside the viewport and the buffers
        bool color, depth;
        uint32_t argb;
        float z;
    };
    enum ItemKind : uint32_t { kRunItem = 0, kClearItem = 1 };
    static constexpr int kItemShift = 31;

    // One command list: the one being recorded, or the one the pool draws.
    struct CommandList {
        std::vector<PreparedDraw> states;
        std::vector<RunItem> runs;
        std::vector<ClearCommand> clears;
        std::vector<InVertex> vertices;
        std::vector<uint32_t> order;        // submission order: kind << kItemShift | index
        std::vector<uint64_t> workThrough;  // the work of order[0 .. i], for cutting stretches
        uint64_t work = 0;                  // primitives and clears recorded
        std::vector<Bins> bins;             // one per stretch of the set-up pass
        int stretches = 0;                  // the bins the last set-up pass filled
        std::vector<int> active;            // the bands a render draws
    };

    // The drawing of one command list, on whichever thread owns it (see lists_): each writes
    // that list (its bins, then its emptying) and the pixels, and reads the targets.
    void setUp(CommandList& list);  // the set-up pass
    void setUpStretch(CommandList& list, int stretch, size_t from, size_t to);
    // onto: the command list is drawn onto present instead of the colour buffer.
    void renderBand(const CommandList& list, int band, const ColorBuffer* present, bool onto) const;
    // Sets up, draws and empties the command list.
    void drawList(CommandList& list, const ColorBuffer* present, bool onto);
    void makeRoom();  // hands the open command list off when it is full
    void wait();      // until the command list handed off has been drawn; hands it back
    uint32_t stateFor(const PreparedDraw& prepared);
    // The command list can be drawn onto present instead of being copied there (see above).
    bool drawsOnto(const CommandList& list, const ColorBuffer& present) const;

    // The targets, read by whichever thread draws a command list: written only by
    // setTargets, which waits for the drawer first.
    ColorBuffer color_;
    DepthBuffer depth_;
    ThreadPool* pool_ = nullptr;
    int bandRows_ = kDefaultBandRows;
    int rows_ = 0;  // rows of the colour buffer
    // Read and written by the recording thread only.
    uint32_t maxCommands_ = kMaxCommands;
    uint64_t lastVersion_ = 0;  // the version of open_->states.back()

    // The two command lists. *open_ belongs to the recording thread, which records into it and
    // draws it at render. While drawer_ is joinable the other list belongs to the drawer
    // thread, which sets it up, draws it on the pool and empties it, and the recording thread
    // touches neither it nor the pool; wait() joins the drawer and so hands that list back,
    // empty. makeRoom() waits before it hands the open list off, so at most one drawer runs,
    // the pool has one caller at a time and the lists draw in submission order.
    CommandList lists_[2];
    CommandList* open_ = &lists_[0];
    std::thread drawer_;  // joinable while it owns the list that is not *open_
};

}  // namespace raster

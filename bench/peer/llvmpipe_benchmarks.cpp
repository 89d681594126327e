// llvmpipe_benchmarks.cpp: the llvmpipe peer's sides and benchmarks (llvmpipe_benchmarks.h).
#include "bench/peer/llvmpipe_benchmarks.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "bench/peer/llvmpipe_frame.h"

namespace peer {
namespace {

// Holds the texels handed over by setPeerTexture; while it is empty, frameFor leaves each frame
// with the default texture that its constructor uploads.
std::vector<std::uint32_t>& texture() {
    static std::vector<std::uint32_t> t;
    return t;
}

// Shared by both side builders and overwritten by each one that gets a frame, so it describes the
// latest one; it stays empty until then.
std::string& label() {
    static std::string l;
    return l;
}

// Returns a frame still owned by the static map, which never erases entries, so the lambdas of a
// side can keep the raw pointer. A frame whose context failed stays cached too: later calls for
// that size report the failure again without another attempt. whyNot is written only when null is
// returned.
LlvmpipeFrame* frameFor(int w, int h, std::string& whyNot) {
    if (!LlvmpipeFrame::available()) {
        whyNot = "OSMesa absent (libosmesa6-dev at build time): llvmpipe peer skipped";
        return nullptr;
    }
    static std::map<std::pair<int, int>, std::unique_ptr<LlvmpipeFrame>> frames;
    auto& f = frames[{w, h}];
    if (!f) {
        f = std::make_unique<LlvmpipeFrame>(w, h);
        if (f->ok() && !texture().empty()) f->setTexture(texture().data());
    }
    if (!f->ok()) whyNot = "OSMesa context could not be created";
    return f->ok() ? f.get() : nullptr;
}

// The pixel (x, y from the top) of the last read-back, without its alpha.
std::uint32_t pixel(const LlvmpipeFrame& f, int x, int y) {
    // The read-back stores the bottom row first, so y is flipped: at 870 x 640, pixel (0, 0) is
    // index 639 * 870 = 555930.
    return f.image()[static_cast<size_t>(f.height() - 1 - y) * f.width() + x] & 0xFFFFFFu;
}

// The set of texel colours is built once, on the first call, and does not follow later texture
// changes. Without a supplied texture there is nothing to compare with and the test passes.
bool textured(const LlvmpipeFrame& f, int x, int y) {
    static const std::unordered_set<std::uint32_t> texels = [] {
        std::unordered_set<std::uint32_t> s;
        for (std::uint32_t t : texture()) s.insert(t & 0xFFFFFFu);
        return s;
    }();
    return texture().empty() || texels.count(pixel(f, x, y)) != 0;
}

void runAlone(benchmark::State& state, bool made, bench::Side side, const std::string& whyNot) {
    if (!made) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    std::vector<bench::Side> sides = {std::move(side)};
    bench::runInterleaved(state, sides);
    state.SetLabel(label());
}

}  // namespace

// Must come before the first side is built: frameFor uploads the texels only when it creates a
// frame.
void setPeerTexture(std::vector<std::uint32_t> texels) { texture() = std::move(texels); }

bool demoFrameSide(int w, int h, bench::Side& out, std::string& whyNot) {
    LlvmpipeFrame* f = frameFor(w, h, whyNot);
    if (!f) return false;
    f->render();  // the first draw compiles llvmpipe's shaders
    label() = f->label();
    out = {bench::key("LlvmpipeDemoFrame", w, h), "llvmpipe", [f] { f->render(); },
           [f, w, h]() -> std::string {
               f->readBack();
               // At 870 x 640 the square spans roughly x 242 to 628 and y 127 to 513, so the
               // centre (435, 320) must be a texel and the corners keep the clear colour.
               if (!textured(*f, w / 2, h / 2) || pixel(*f, 0, 0) != 0xFFFFFFu ||
                   pixel(*f, w - 1, h - 1) != 0xFFFFFFu)
                   return "llvmpipe's frame is not the demo frame (centre untextured or a corner "
                          "not white)";
               return {};
           }};
    return true;
}

// Uses the same cached context as the 870 x 640 demo frame; the two can alternate because render
// and renderQuads each set their own matrices and vertex pointers.
bool quadsSide(int count, int size, bench::Side& out, std::string& whyNot) {
    LlvmpipeFrame* f = frameFor(LlvmpipeFrame::kDemoWidth, LlvmpipeFrame::kDemoHeight, whyNot);
    if (!f) return false;
    f->renderQuads(count, size);  // builds the vertex buffer, compiles the shaders
    label() = f->label();
    out = {bench::key("LlvmpipeQuads", count, size), "llvmpipe",
           [f, count, size] { f->renderQuads(count, size); },
           [f, size]() -> std::string {
               f->readBack();
               return textured(*f, size / 2, size / 2) ? ""
                                                       : "llvmpipe's first quad is not textured";
           }};
    return true;
}

// The side is built inside the benchmark body, so registering creates no context. The lambda works
// from its captured sizes; Args repeats them for the benchmark's name.
void registerDemoFrame(int width, int height) {
    bench::interleaved(
        benchmark::RegisterBenchmark("BM_LlvmpipeDemoFrame", [width,
                                                              height](benchmark::State& state) {
            bench::Side side;
            std::string whyNot;
            const bool made = demoFrameSide(width, height, side, whyNot);
            runAlone(state, made, std::move(side), whyNot);
        })->Args({width, height}));
}

void registerQuads(int count, int size) {
    bench::interleaved(
        benchmark::RegisterBenchmark("BM_LlvmpipeQuads", [count, size](benchmark::State& state) {
            bench::Side side;
            std::string whyNot;
            const bool made = quadsSide(count, size, side, whyNot);
            runAlone(state, made, std::move(side), whyNot);
        })->Args({count, size}));
}

std::string peerLabel() { return label(); }

}  // namespace peer

// Culling by screen winding under each cull mode, for lists, strips (every odd triangle
// reordered to keep the first one's winding) and fans.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// With y down, (x1-x0)(y2-y0) - (x2-x0)(y1-y0) > 0 is clockwise:
//   (1,1),(7,1),(1,7): 6*6 - 0 = 36 > 0, clockwise;  (1,1),(1,7),(7,1): 0 - 36 < 0, counter.
// CULL_CW removes clockwise triangles, CULL_CCW (the default) counter-clockwise ones.
struct CullCase {
    const char* name;
    bool clockwise;
    uint32_t cullMode;
    bool drawn;
};

void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

class Culling : public ::testing::TestWithParam<CullCase> {};

TEST_P(Culling, ListTriangle) {
    const CullCase& c = GetParam();
    Target t(8, 8);
    std::vector<Vertex> v = {
        screenVertex(8, 8, 1, 1, 0.5, kWhite),
        screenVertex(8, 8, c.clockwise ? 7 : 1, c.clockwise ? 1 : 7, 0.5, kWhite),
        screenVertex(8, 8, c.clockwise ? 1 : 7, c.clockwise ? 7 : 1, 0.5, kWhite)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 1);
    call.state.cullMode = c.cullMode;
    raster::draw(call);
    // The triangle covers 1 <= i, 1 <= j, i + j < 8 (the hypotenuse is a right edge in both
    // listings): 6 + 5 + 4 + 3 + 2 + 1 = 21 pixels.
    EXPECT_EQ(t.drawnCount(), c.drawn ? 21 : 0);
}

INSTANTIATE_TEST_SUITE_P(Windings, Culling,
                         ::testing::Values(CullCase{"ClockwiseNone", true, D3DCULL_NONE, true},
                                           CullCase{"ClockwiseCullCw", true, D3DCULL_CW, false},
                                           CullCase{"ClockwiseCullCcw", true, D3DCULL_CCW, true},
                                           CullCase{"CounterNone", false, D3DCULL_NONE, true},
                                           CullCase{"CounterCullCw", false, D3DCULL_CW, true},
                                           CullCase{"CounterCullCcw", false, D3DCULL_CCW, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A strip over a 16 x 16 target, four vertices lower left, upper left, lower right, upper
// right (the demo square's order): triangle 0 = (v0, v1, v2) = (0,16),(0,0),(16,16):
// 0*16 - 16*(-16) = 256 > 0, clockwise; triangle 1 = (v1, v3, v2) = (0,0),(16,0),(16,16):
// 16*16 - 16*0 > 0, clockwise as well. Read naively as (v1, v2, v3) it would be
// counter-clockwise. Mirrored (upper left first) both become counter-clockwise.
struct StripCase {
    const char* name;
    bool mirrored;
    uint32_t cullMode;
    int pixels;  // 256: both triangles, 0: none
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripCulling : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripCulling, OddTrianglesKeepTheFirstWinding) {
    const StripCase& c = GetParam();
    Target t(16, 16);
    const double top = c.mirrored ? 16 : 0, bottom = c.mirrored ? 0 : 16;
    std::vector<Vertex> v = {
        screenVertex(16, 16, 0, bottom, 0.5, kWhite), screenVertex(16, 16, 0, top, 0.5, kWhite),
        screenVertex(16, 16, 16, bottom, 0.5, kWhite), screenVertex(16, 16, 16, top, 0.5, kWhite)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
    call.state.cullMode = c.cullMode;
    raster::draw(call);
    EXPECT_EQ(t.drawnCount(), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Strips, StripCulling,
                         ::testing::Values(StripCase{"ClockwiseNone", false, D3DCULL_NONE, 256},
                                           StripCase{"ClockwiseCullCcw", false, D3DCULL_CCW, 256},
                                           StripCase{"ClockwiseCullCw", false, D3DCULL_CW, 0},
                                           StripCase{"MirroredCullCcw", true, D3DCULL_CCW, 0},
                                           StripCase{"MirroredCullCw", true, D3DCULL_CW, 256}),
                         [](const auto& info) { return std::string(info.param.name); });

// A longer strip zig-zagging along a row of 4 x 8 cells (eight triangles): with CULL_CCW
// all eight survive and tile the 16 x 8 target exactly; with CULL_CW none does.
TEST(StripCullingLong, EveryTriangleOfAZigZagKeepsTheWinding) {
    for (uint32_t mode : {D3DCULL_CCW, D3DCULL_CW}) {
        Target t(16, 8);
        std::vector<Vertex> v;
        for (int k = 0; k <= 4; ++k) {
            v.push_back(screenVertex(16, 8, 4 * k, 8, 0.5, kWhite));
            v.push_back(screenVertex(16, 8, 4 * k, 0, 0.5, kWhite));
        }
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 8);
        call.state.cullMode = mode;
        raster::draw(call);
        EXPECT_EQ(t.drawnCount(), mode == D3DCULL_CCW ? 128 : 0);
    }
}

// A fan keeps the winding of its first triangle: centre (8,8) and a ring listed clockwise on
// screen; CULL_CCW keeps all and covers the square, CULL_CW drops all.
TEST(FanCulling, FanTrianglesShareTheWinding) {
    for (uint32_t mode : {D3DCULL_CCW, D3DCULL_CW}) {
        Target t(16, 16);
        std::vector<Vertex> v = {screenVertex(16, 16, 8, 8, 0.5, kWhite)};
        const double ring[][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}, {0, 0}};  // clockwise
        for (auto& p : ring) v.push_back(screenVertex(16, 16, p[0], p[1], 0.5, kWhite));
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLEFAN, 4);
        call.state.cullMode = mode;
        raster::draw(call);
        EXPECT_EQ(t.drawnCount(), mode == D3DCULL_CCW ? 256 : 0);
    }
}

}  // namespace
}  // namespace rastertest

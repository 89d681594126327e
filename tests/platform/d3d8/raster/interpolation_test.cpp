// Attributes (colour, depth) are interpolated from the unsnapped vertex positions: the 1/256
// pixel snap decides coverage only. Values worked out by hand from the geometry; each case
// would come out one unit (or several D16 units) off with planes built from snapped vertices.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

class Interpolation : public ::testing::TestWithParam<Path> {};

uint32_t green(int g) { return 0xFF000000u | static_cast<uint32_t>(g) << 8; }

// A 16 x 4 quad from x = 0.713 (green 0) to x = 16 (green 255), full height: pixel i has green
// 255 (i - 0.713) / 15.287. Column 5: 255 * 4.287 / 15.287 = 71.511 -> 72 (the left edge
// snapped to 183/256 = 0.71484 would give 71.489 -> 71); column 10: 255 * 9.287 / 15.287 =
// 154.92 -> 155. Depth 0 at the left edge to 1 at the right: column 5 has
// 4.287 / 15.287 * 65535 = 18378.2 -> 18378 (snapped: some 5 units less).
TEST_P(Interpolation, AffineRampFromTheExactEdge) {
    Target t(16, 4);
    std::vector<Vertex> v = {
        screenVertex(16, 4, 0.713, 4, 0, green(0)), screenVertex(16, 4, 0.713, 0, 0, green(0)),
        screenVertex(16, 4, 16, 4, 1, green(255)), screenVertex(16, 4, 16, 0, 1, green(255))};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.state.zFunc = D3DCMP_ALWAYS;
    raster::draw(call);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(t.color(5, j), green(72)) << j;
        EXPECT_EQ(t.color(10, j), green(155)) << j;
        EXPECT_EQ(t.depth(5, j), 18378) << j;
    }
}

// A Gouraud quad crossing the far plane. The projection keeps x and y, sets w = z and clip
// z = 1.5 (z - 1), so the near plane is at z = 1 and the far plane (clip z = w) at z = 3. The
// quad runs from (-1, +-1, 1), green 0, to (9/8, +-5, 5), green 254: on the screen it fills
// the height of the 16 x 16 target, and along it (parameter t) x = -1 + 17 t / 8, z = 1 + 4 t,
// green = 254 t. The far plane cuts it at t = 1/2 (x = 1/16, NDC 1/48, screen column 8.167).
// Column 8 has NDC X = 0 = x / z, so t = 8/17: green 2032/17 = 119.53 -> 120 (from the snapped
// cut at 2091/256 the planes give 119.47 -> 119); depth 1.5 (z - 1) / z = 48/49, D16
// 64197.55 -> 64198 (snapped: about 64187). Column 9 lies beyond the cut and stays clear.
TEST_P(Interpolation, GouraudRowAtTheFarPlane) {
    Target t(16, 16);
    std::vector<Vertex> v = {{-1, -1, 1, green(0), 0, 0},
                             {-1, 1, 1, green(0), 0, 0},
                             {1.125f, -5, 5, green(254), 0, 0},
                             {1.125f, 5, 5, green(254), 0, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.projection = identity();
    call.projection._33 = 1.5f;
    call.projection._43 = -1.5f;
    call.projection._34 = 1.0f;
    call.projection._44 = 0.0f;
    raster::draw(call);
    for (int j = 0; j < 16; j += 5) {
        EXPECT_EQ(t.color(8, j), green(120)) << j;
        EXPECT_EQ(t.depth(8, j), 64198) << j;
        EXPECT_FALSE(t.drawn(9, j)) << j;
    }
}

// A colour exactly halfway between two integers: a 16 x 4 quad from x = 0 (green 0) to x = 16
// (green 255), and a line along row 2 over the same span, each alone in its target. Column i
// has green 255 i / 16; at column 8 that is 127.5 exactly (every number here is a binary
// fraction, so no rounding gets in the way). The reference frames show such a value going down
// across a triangle (127) and up along a line (128); column 4 (63.75) goes to 64 in both.
TEST_P(Interpolation, ExactHalvesGoDownAcrossATriangleAndUpAlongALine) {
    const std::vector<Vertex> quad = {
        screenVertex(16, 4, 0, 4, 0, green(0)), screenVertex(16, 4, 0, 0, 0, green(0)),
        screenVertex(16, 4, 16, 4, 0, green(255)), screenVertex(16, 4, 16, 0, 0, green(255))};
    Target filled(16, 4);
    raster::draw(makeCall(filled, quad, D3DPT_TRIANGLESTRIP, 2, general(GetParam())));
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(filled.color(8, j), green(127)) << j;
        EXPECT_EQ(filled.color(4, j), green(64)) << j;
    }
    const std::vector<Vertex> line = {screenVertex(16, 4, 0, 2, 0, green(0)),
                                      screenVertex(16, 4, 16, 2, 0, green(255))};
    Target drawn(16, 4);
    raster::draw(makeCall(drawn, line, D3DPT_LINELIST, 1, general(GetParam())));
    EXPECT_EQ(drawn.color(8, 2), green(128));
    EXPECT_EQ(drawn.color(4, 2), green(64));
}

INSTANTIATE_TEST_SUITE_P(Paths, Interpolation, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest

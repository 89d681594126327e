// Clipping: triangles crossing the near plane (z = 0) or reaching behind the eye (w <= 0)
// draw exactly their visible part; the far plane cuts at z = w.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A projection with w = z and clip z = z - 1: the near plane is the model plane z = 1, the
// eye at z = 0, and a point (x, y, z) lands at NDC (x/z, y/z), pixel (8 + 8x/z, 8 - 8y/z) of
// a 16 x 16 target.
D3DMATRIX eyeProjection() {
    D3DMATRIX p = identity();
    p._34 = 1.0f;
    p._44 = 0.0f;
    p._43 = -1.0f;
    return p;
}

// A triangle clipped by the near or the far plane, on a 16 x 16 target: the pixels it covers
// and, where given, the depth along one row.
struct ClipCase {
    const char* name;
    std::vector<Vertex> vertices;
    bool eye;  // drawn with eyeProjection(); else with the identity (screen-placed vertices)
    bool (*covered)(int i, int j);
    int depthRow = -1;  // -1: no depth checked; else pixels depthFirst .. depthLast of the row
    int depthFirst = 0, depthLast = -1;
    uint16_t depth = 0;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClippedTriangles : public ::testing::TestWithParam<std::tuple<ClipCase, Path>> {};

TEST_P(ClippedTriangles, DrawExactlyTheirVisiblePart) {
    const auto& [c, path] = GetParam();
    Target t(16, 16);
    raster::DrawCall call = makeCall(t, c.vertices, D3DPT_TRIANGLELIST, 1, general(path));
    if (c.eye) call.projection = eyeProjection();
    raster::draw(call);
    EXPECT_EQ(t.mask(), expectedMask(16, 16, c.covered));
    EXPECT_TRUE(t.bordersIntact());
    for (int i = c.depthFirst; i <= c.depthLast; ++i)
        EXPECT_EQ(t.depth(i, c.depthRow), c.depth) << "at " << i << ", " << c.depthRow;
}

// BehindTheEye: a floor triangle in the plane y = -0.5: A = (-1, -0.5, 2) and B = (1, -0.5, 2)
// in front of the eye (pixels (4,10) and (12,10)), C = (0, -0.5, -2) behind it (w = -2). Edge
// A-C meets the near plane z = 1 at a quarter of the way, (-0.75, -0.5, 1), pixel (2, 12); B-C
// at (0.75, -0.5, 1), pixel (14, 12). The visible part is the trapezoid (4,10),(12,10),(14,12),
// (2,12): row 10 (top edge, counts) x from 4 to 12 (right edge excluded): 4..11; row 11 the
// sides are at x = 3 (left edge, counts) and x = 13 (right, excluded): 3..12; row 12 is the
// clipped bottom edge (excluded). Projected naively, C would land at pixel (8, 4) and the
// triangle would cover rows 4..9 instead. Its depth: at the near plane z/w = 0, at z = 2 it is
// (2 - 1)/2 = 0.5 (D16 32768); row 10 lies at z = 2 all along (y/z = -0.25 there), so its depth
// is 32768.
// NegativeClipZ: with the identity projection (w = 1), clip z < 0 is in front of the near
// plane: the triangle (0,0), (16,0), (0,16) with z = 1, 1, -1 loses everything with z < 0. z
// falls to 0 halfway along the edges to (0,16): at (0,8) and (8,8). The visible quadrilateral
// (0,0),(16,0),(8,8),(0,8) has its clipped edge y = 8 at the bottom (excluded), the hypotenuse
// i + j = 16 as a right edge (excluded): rows 0..7 with i < 16 - j.
// FarPlane: the far plane z = w: the same triangle with z = 0, 0, 2 keeps what has z <= 1,
// which is again rows 0..7; there the cut edge is the far one.
bool trapezoidRows10And11(int i, int j) {
    return (j == 10 && i >= 4 && i <= 11) || (j == 11 && i >= 3 && i <= 12);
}
bool upperHalfOfTheTriangle(int i, int j) { return j < 8 && i + j < 16; }

INSTANTIATE_TEST_SUITE_P(
    Planes, ClippedTriangles,
    ::testing::Combine(
        ::testing::Values(
            ClipCase{"TriangleBehindTheEyeDrawsItsVisiblePartAtItsDepth",
                     {{-1, -0.5f, 2, kWhite, 0, 0},
                      {1, -0.5f, 2, kWhite, 0, 0},
                      {0, -0.5f, -2, kWhite, 0, 0}},
                     true,
                     trapezoidRows10And11,
                     10,
                     4,
                     11,
                     32768},
            ClipCase{"NegativeClipZIsCutAway",
                     {screenVertex(16, 16, 0, 0, 1, kWhite), screenVertex(16, 16, 16, 0, 1, kWhite),
                      screenVertex(16, 16, 0, 16, -1, kWhite)},
                     false,
                     upperHalfOfTheTriangle},
            ClipCase{"FarPlaneCutsAtZEqualsW",
                     {screenVertex(16, 16, 0, 0, 0, kWhite), screenVertex(16, 16, 16, 0, 0, kWhite),
                      screenVertex(16, 16, 0, 16, 2, kWhite)},
                     false,
                     upperHalfOfTheTriangle}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

class NearPlane : public ::testing::TestWithParam<Path> {};

// Entirely behind the eye or beyond the far plane: nothing.
TEST_P(NearPlane, OutsideTheDepthRangeDrawsNothing) {
    Target t(16, 16);
    std::vector<Vertex> behind = {
        {-1, -1, -2, kWhite, 0, 0}, {1, -1, -2, kWhite, 0, 0}, {0, 1, -3, kWhite, 0, 0}};
    raster::DrawCall call = makeCall(t, behind, D3DPT_TRIANGLELIST, 1, general(GetParam()));
    call.projection = eyeProjection();
    raster::draw(call);
    std::vector<Vertex> far = {screenVertex(16, 16, 0, 0, 1.5, kWhite),
                               screenVertex(16, 16, 16, 0, 1.5, kWhite),
                               screenVertex(16, 16, 0, 16, 1.01, kWhite)};
    raster::draw(makeCall(t, far, D3DPT_TRIANGLELIST, 1, general(GetParam())));
    EXPECT_EQ(t.drawnCount(), 0);
}

// The eye itself (w = 0 at a vertex with x = y = z = 0) is clipped like any vertex behind
// the near plane: the triangle from the eye to A = (-1,-0.5,2), B = (1,-0.5,2) keeps the part
// with z >= 1, i.e. from the midpoints (-0.5,-0.25,1) -> pixel (4,10) and (0.5,-0.25,1) ->
// pixel (12,10) to A and B at the same pixels: a zero-height strip, which covers nothing.
TEST_P(NearPlane, VertexAtTheEyeIsClipped) {
    Target t(16, 16);
    std::vector<Vertex> v = {
        {0, 0, 0, kWhite, 0, 0}, {-1, -0.5f, 2, kWhite, 0, 0}, {1, -0.5f, 2, kWhite, 0, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 1, general(GetParam()));
    call.projection = eyeProjection();
    raster::draw(call);
    EXPECT_EQ(t.drawnCount(), 0);
    EXPECT_TRUE(t.bordersIntact());
}

INSTANTIATE_TEST_SUITE_P(Paths, NearPlane, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest

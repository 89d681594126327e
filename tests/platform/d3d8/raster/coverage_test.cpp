// Which pixels a triangle covers: the top-left fill rule with pixel centres at integer
// coordinates, watertight shared edges, the viewport scissor, slivers, huge and non-finite
// vertices. Every case runs on the specialised span functions and on the general one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class Coverage : public ::testing::TestWithParam<Path> {
protected:
    // Draws the triangle list (screen positions) into a fresh w x h target; returns the target.
    Target drawList(int w, int h, const std::vector<std::pair<double, double>>& screen,
                    float z = 0.5f) {
        Target t(w, h);
        std::vector<Vertex> v;
        for (auto [x, y] : screen) v.push_back(screenVertex(w, h, x, y, z, kWhite));
        raster::draw(makeCall(t, v, D3DPT_TRIANGLELIST, static_cast<uint32_t>(v.size() / 3),
                              general(GetParam())));
        EXPECT_TRUE(t.bordersIntact());
        return t;
    }
};

// The documented example: the rectangle (0,0)-(5,5) covers 25 pixels; cut on its diagonal,
// (0,0),(5,0),(5,5) gets 15 of them and (0,5),(0,0),(5,5) the other 10.
//  - (0,0),(5,0),(5,5): top edge y = 0 (centres on it count), right edge x = 5 (do not count),
//    and the diagonal, a left edge of this triangle (counts): 0 <= j <= i <= 4, 1+2+3+4+5 = 15.
//  - (0,5),(0,0),(5,5): left edge x = 0 (counts), bottom edge y = 5 (does not), and the
//    diagonal, now a right edge (does not): 0 <= i < j <= 4, 1+2+3+4 = 10.
TEST_P(Coverage, DocumentedRectangleSplitOnItsDiagonal) {
    Target upper = drawList(8, 8, {{0, 0}, {5, 0}, {5, 5}});
    Target lower = drawList(8, 8, {{0, 5}, {0, 0}, {5, 5}});
    Target both = drawList(8, 8, {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}, {5, 5}});
    EXPECT_EQ(upper.drawnCount(), 15);
    EXPECT_EQ(lower.drawnCount(), 10);
    EXPECT_EQ(both.drawnCount(), 25);
    EXPECT_EQ(upper.mask(), expectedMask(8, 8, [](int i, int j) { return j <= i && i <= 4; }));
    EXPECT_EQ(lower.mask(), expectedMask(8, 8, [](int i, int j) { return i < j && j <= 4; }));
    EXPECT_EQ(both.mask(), expectedMask(8, 8, [](int i, int j) { return i <= 4 && j <= 4; }));
}

// The winding the vertices come in does not change coverage: the same triangle listed
// counter-clockwise covers the same 15 pixels (culling is off).
TEST_P(Coverage, CounterClockwiseListingCoversTheSamePixels) {
    Target t = drawList(8, 8, {{0, 0}, {5, 5}, {5, 0}});
    EXPECT_EQ(t.mask(), expectedMask(8, 8, [](int i, int j) { return j <= i && i <= 4; }));
}

struct RectCase {
    const char* name;
    double x0, y0, x1, y1;  // screen rectangle
    int i0, i1, j0, j1;     // expected covered columns [i0, i1) and rows [j0, j1)
};

// A centre counts when x0 <= i < x1 and y0 <= j < y1: the left and top edges include their
// centres, the right and bottom ones do not.
TEST_P(Coverage, AxisAlignedRectanglesCoverHalfOpenRanges) {
    const RectCase cases[] = {
        {"integer corners", 1, 1, 4, 3, 1, 4, 1, 3},               // i 1..3, j 1..2
        {"fractional corners", 1.5, 2.25, 6.5, 5.75, 2, 7, 3, 6},  // ceil(1.5)=2 .. 6 < 6.5; 3 .. 5
        {"half-pixel offset", -0.5, -0.5, 7.5, 7.5, 0, 8, 0, 8},   // every centre inside
        {"just short of centres", 2.01, 2.01, 2.99, 5.0, 0, 0, 0,
         0},  // no integer x in [2.01, 2.99)
        {"one pixel", 3, 3, 4, 4, 3, 4, 3, 4},
        {"beyond the target", -20, -20, 30, 30, 0, 8, 0, 8},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Target t = drawList(
            8, 8,
            {{c.x0, c.y0}, {c.x1, c.y0}, {c.x0, c.y1}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}});
        EXPECT_EQ(t.mask(), expectedMask(8, 8, [&](int i, int j) {
                      return i >= c.i0 && i < c.i1 && j >= c.j0 && j < c.j1;
                  }));
    }
}

// Splits the plane into triangles around shared vertices; every pixel must be covered by
// exactly one of them. Each triangle is drawn alone and the masks are summed, so a pixel
// drawn twice or missed shows up whatever the colours.
void expectPartition(Path path, int w, int h,
                     const std::vector<std::array<std::pair<double, double>, 3>>& tris) {
    std::vector<int> count(static_cast<size_t>(w * h), 0);
    for (const auto& tri : tris) {
        Target t(w, h);
        std::vector<Vertex> v;
        for (auto [x, y] : tri) v.push_back(screenVertex(w, h, x, y, 0.5, kWhite));
        raster::draw(makeCall(t, v, D3DPT_TRIANGLELIST, 1, general(path)));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) count[static_cast<size_t>(j * w + i)] += t.drawn(i, j);
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            EXPECT_EQ(count[static_cast<size_t>(j * w + i)], 1) << "pixel " << i << "," << j;
}

// A fan of 16 triangles around a centre on a pixel centre; the ring runs through pixel
// centres, edge midpoints and arbitrary points far outside the 16 x 16 target, so the fan
// covers the whole target and every spoke passes through many centres.
TEST_P(Coverage, FanAroundACentreCoversEveryPixelOnce) {
    const double cx = 8, cy = 8;
    std::vector<std::pair<double, double>> ring;
    for (int k = 0; k < 16; ++k) {
        const double a = k * (2 * M_PI / 16) + 0.1;
        const double r = 30 + (k % 3) * 7.3;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    // Spokes along the axes and diagonals, exactly through pixel centres.
    ring[0] = {cx + 40, cy};
    ring[4] = {cx, cy + 40};
    ring[6] = {cx - 40, cy + 40};
    ring[8] = {cx - 40, cy};
    ring[12] = {cx, cy - 40};
    std::vector<std::array<std::pair<double, double>, 3>> tris;
    for (size_t k = 0; k < ring.size(); ++k)
        tris.push_back({{{cx, cy}, ring[k], ring[(k + 1) % ring.size()]}});
    expectPartition(GetParam(), 16, 16, tris);
}

// One draw call of a fan or a strip whose outer vertices lie outside the 16 x 16 target: the
// call's triangles share vertices (the fan's centre every one of them), and together cover
// every pixel. A triangle given another vertex than its own would leave a hole.
TEST_P(Coverage, OneFanOrStripCallCoversTheWholeTarget) {
    constexpr int w = 16, h = 16;
    struct Shape {
        D3DPRIMITIVETYPE type;
        std::vector<std::pair<double, double>> screen;
        uint32_t triangles;
    };
    Shape fan{D3DPT_TRIANGLEFAN, {{8, 8}}, 12};  // the centre, then a ring of 13 (closed)
    for (int k = 0; k <= 12; ++k) {
        const double a = k * (2 * M_PI / 12) + 0.2, r = 30 + (k % 4) * 5.5;
        fan.screen.push_back({8 + r * std::cos(a), 8 + r * std::sin(a)});
    }
    fan.screen.back() = fan.screen[1];
    Shape strip{D3DPT_TRIANGLESTRIP, {}, 14};  // above and below the target, left to right
    for (int k = 0; k < 16; ++k) strip.screen.push_back({-4.0 + k * 1.7, k % 2 ? 20.0 : -3.0});
    for (const Shape& shape : {fan, strip}) {
        Target t(w, h);
        std::vector<Vertex> v;
        for (auto [x, y] : shape.screen) v.push_back(screenVertex(w, h, x, y, 0.5, kWhite));
        raster::draw(makeCall(t, v, shape.type, shape.triangles, general(GetParam())));
        EXPECT_TRUE(t.bordersIntact());
        EXPECT_TRUE(everyPixelIs(t, kWhite)) << (shape.type == D3DPT_TRIANGLEFAN ? "fan" : "strip");
    }
}

// A grid of 6 x 6 vertices, the inner ones moved by arbitrary fractions (some onto pixel
// centres, some onto exact half-pixels), each cell cut into two triangles along alternating
// diagonals; the outer vertices lie outside the target, so together they cover it once.
TEST_P(Coverage, JitteredMeshCoversEveryPixelOnce) {
    constexpr int n = 6;
    std::pair<double, double> p[n][n];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double x = -3 + i * 4.4, y = -3 + j * 4.4;
            if (i > 0 && i < n - 1 && j > 0 && j < n - 1) {
                const int k = j * n + i;
                const double jitter[] = {0.0, 0.5, 0.37, -0.61, 0.123456, -0.25, 0.8, -0.999};
                x = std::round(x) + jitter[k % 8];
                y = std::round(y) + jitter[(k * 3 + 1) % 8];
            }
            p[j][i] = {x, y};
        }
    std::vector<std::array<std::pair<double, double>, 3>> tris;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const auto a = p[j][i], b = p[j][i + 1], c = p[j + 1][i], d = p[j + 1][i + 1];
            if ((i + j) % 2) {
                tris.push_back({{a, b, d}});
                tris.push_back({{a, d, c}});
            } else {
                tris.push_back({{a, b, c}});
                tris.push_back({{b, d, c}});
            }
        }
    expectPartition(GetParam(), 16, 16, tris);
}

// Pixels outside the viewport are never written, even by a triangle that covers them.
TEST_P(Coverage, ViewportScissorsPixels) {
    Target t(8, 8);
    std::vector<Vertex> v;
    // Vertices in NDC, huge: covers the viewport and far beyond.
    v.push_back({-100, -100, 0.5f, kWhite, 0, 0});
    v.push_back({0, 100, 0.5f, kWhite, 0, 0});
    v.push_back({100, -100, 0.5f, kWhite, 0, 0});
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 1, general(GetParam()));
    call.viewport = {2, 3, 4, 3, 0.0f, 1.0f};  // x 2..5, y 3..5
    raster::draw(call);
    EXPECT_EQ(t.mask(),
              expectedMask(8, 8, [](int i, int j) { return i >= 2 && i < 6 && j >= 3 && j < 6; }));
    EXPECT_TRUE(t.bordersIntact());
}

// A viewport reaching past the buffer is cut to the buffer.
TEST_P(Coverage, ViewportLargerThanTheBufferIsCut) {
    Target t(8, 8);
    std::vector<Vertex> v = {{-1, 1, 0.5f, kWhite, 0, 0},  {1, 1, 0.5f, kWhite, 0, 0},
                             {-1, -1, 0.5f, kWhite, 0, 0}, {1, 1, 0.5f, kWhite, 0, 0},
                             {1, -1, 0.5f, kWhite, 0, 0},  {-1, -1, 0.5f, kWhite, 0, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 2, general(GetParam()));
    call.viewport = {-4, -4, 20, 20, 0.0f, 1.0f};
    raster::draw(call);
    EXPECT_EQ(t.drawnCount(), 64);
    EXPECT_TRUE(t.bordersIntact());
}

// Zero area: three points on a line, or all in one place, cover nothing.
TEST_P(Coverage, DegenerateTrianglesCoverNothing) {
    EXPECT_EQ(drawList(8, 8, {{0, 0}, {4, 4}, {7, 7}}).drawnCount(), 0);
    EXPECT_EQ(drawList(8, 8, {{3, 3}, {3, 3}, {3, 3}}).drawnCount(), 0);
    EXPECT_EQ(drawList(8, 8, {{1, 2}, {6, 2}, {3, 2}}).drawnCount(), 0);
}

// A sliver 1/256 pixel thick under the row j = 0: (0,0), (16,0), (16,1/256). Its top edge
// y = 0 counts; the long edge from (16,1/256) back to (0,0) is a left edge with y = x/4096
// on it, so each centre (i, 0) lies between the two (0 <= i/4096) and counts, (0,0) being on
// the left edge; x = 16 is a right edge. So exactly row 0, columns 0..15.
TEST_P(Coverage, SliverCoversTheRowItLiesOn) {
    Target t = drawList(16, 4, {{0, 0}, {16, 0}, {16, 1.0 / 256}});
    EXPECT_EQ(t.mask(), expectedMask(16, 4, [](int, int j) { return j == 0; }));
}

// Vertices far outside: a triangle whose corners are 10^7 NDC units away contains the
// whole target; one corner at 10^30 pixels below gives a wedge whose sides stay within
// 10^-28 pixel of x = -4 and x = 20 over the target, so it covers it all; a triangle far
// to the right covers nothing. None writes outside the buffers, none takes long.
TEST_P(Coverage, HugeCoordinatesDrawSensibly) {
    {
        Target t(16, 16);
        std::vector<Vertex> v = {{-1e7f, -1e7f, 0.5f, kWhite, 0, 0},
                                 {0, 1e7f, 0.5f, kWhite, 0, 0},
                                 {1e7f, -1e7f, 0.5f, kWhite, 0, 0}};
        raster::draw(makeCall(t, v, D3DPT_TRIANGLELIST, 1, general(GetParam())));
        EXPECT_EQ(t.drawnCount(), 256);
        EXPECT_TRUE(t.bordersIntact());
    }
    EXPECT_EQ(drawList(16, 16, {{-4, 0}, {20, 0}, {8, 1e30}}).drawnCount(), 256);
    EXPECT_EQ(drawList(16, 16, {{1e30, 0}, {2e30, 5}, {1.5e30, 1e30}}).drawnCount(), 0);
    EXPECT_EQ(drawList(16, 16, {{-1e30, -1e30}, {1e30, -1e30}, {0, -3e38}}).drawnCount(), 0);
}

// A vertex with a NaN or infinite coordinate drops its triangle and writes nothing.
TEST_P(Coverage, NonFiniteVerticesDrawNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[] = {nan, inf, -inf};
    for (float b : bad)
        for (int coord = 0; coord < 3; ++coord) {
            SCOPED_TRACE(::testing::Message() << "value " << b << " in coordinate " << coord);
            Target t(8, 8);
            std::vector<Vertex> v = {{-1, 1, 0.5f, kWhite, 0, 0},
                                     {1, 1, 0.5f, kWhite, 0, 0},
                                     {-1, -1, 0.5f, kWhite, 0, 0}};
            (&v[1].x)[coord] = b;
            raster::draw(makeCall(t, v, D3DPT_TRIANGLELIST, 1, general(GetParam())));
            EXPECT_EQ(t.drawnCount(), 0);
            EXPECT_TRUE(t.bordersIntact());
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) ASSERT_EQ(t.depth(i, j), 65535);
        }
}

// Many primitives in one call: 30000 triangles, each a copy of the same small one, draw the
// same 15 pixels (depth LESSEQUAL lets every copy through).
TEST_P(Coverage, ManyPrimitivesInOneCall) {
    Target t(8, 8);
    std::vector<Vertex> v;
    for (int k = 0; k < 30000; ++k)
        for (auto [x, y] : {std::pair{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}})
            v.push_back(screenVertex(8, 8, x, y, 0.5, kWhite));
    raster::draw(makeCall(t, v, D3DPT_TRIANGLELIST, 30000, general(GetParam())));
    EXPECT_EQ(t.drawnCount(), 15);
}

INSTANTIATE_TEST_SUITE_P(Paths, Coverage, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest

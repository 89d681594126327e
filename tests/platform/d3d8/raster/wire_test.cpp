// Wireframe edges, lines and points: aliased lines by the diamond-exit rule (a pixel is drawn
// when the line leaves its diamond |x - cx| + |y - cy| < 1/2; LASTPIXEL adds the pixel whose
// diamond the line ends in), culling before the wireframe, points at the pixel of their
// position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
using Pixels = std::set<std::pair<int, int>>;

Pixels drawnPixels(const Target& t) {
    Pixels p;
    for (int j = 0; j < t.height(); ++j)
        for (int i = 0; i < t.width(); ++i)
            if (t.drawn(i, j)) p.insert({i, j});
    return p;
}

Pixels drawLine(double x0, double y0, double x1, double y1, bool lastPixel, int size = 8) {
    Target t(size, size);
    std::vector<Vertex> v = {screenVertex(size, size, x0, y0, 0.5, kWhite),
                             screenVertex(size, size, x1, y1, 0.5, kWhite)};
    raster::DrawCall call = makeCall(t, v, D3DPT_LINELIST, 1);
    call.state.lastPixel = lastPixel;
    raster::draw(call);
    EXPECT_TRUE(t.bordersIntact());
    return drawnPixels(t);
}

struct LineCase {
    const char* name;
    double x0, y0, x1, y1;
    Pixels pixels;                          // without the last pixel
    std::vector<std::pair<int, int>> last;  // what LASTPIXEL adds: the end's pixel, or nothing
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, FollowTheDiamondRule) {
    const LineCase& c = GetParam();
    EXPECT_EQ(drawLine(c.x0, c.y0, c.x1, c.y1, false), c.pixels);
    Pixels withLast = c.pixels;
    withLast.insert(c.last.begin(), c.last.end());
    EXPECT_EQ(drawLine(c.x0, c.y0, c.x1, c.y1, true), withLast);
}

// Hand-worked lines on an 8 x 8 target. An end point at a pixel centre lies inside that
// pixel's diamond: the start's pixel is drawn (the line leaves it), the end's only as the last
// pixel.
//  - (0,0)-(7,3), x-major: y = 3i/7 = 0, .43, .86, 1.29, 1.71, 2.14, 2.57, (3) -> rows
//    0 0 1 1 2 2 3, last (7,3).
//  - (0,0)-(4,2): y = i/2, i = 1 and 3 pass exactly between two rows. These took the upper
//    row when lines were drawn between their rounded end points; by the diamond rule's
//    boundary convention (the line taken as moved left by e and down by e^2) a line of slope
//    >= 0 takes the lower one: (1,1), (3,2).
//  - (0,2)-(4,0): the same with a negative slope takes the upper row: (1,1), (3,0).
//  - (0,0)-(2,4), y-major: x = j/2, j = 1 and 3 pass exactly between two columns: the left one
//    (the right one before, likewise): (0,1), (1,3).
//  - right to left and bottom to top: (6,5)-(1,5) and (2,6)-(2,1), start included, end not.
//  - 45 degrees (x-major): (1,6)-(6,1).
//  - fractional ends (0.6,1.2)-(5.4,3.9): the start (1,1) is left through the diamond's
//    interior (y(1) = 1.43); the end lies on the upper-right edge of (5,4)'s diamond on the
//    24.8 grid (0.398 + 0.102), which belongs to it: drawn only as the last pixel. Between:
//    y(i) = 1.2 + (i - 0.6) * 2.7/4.8: i=2: 1.99 -> 2; 3: 2.55 -> 3; 4: 3.11 -> 3.
//  - ending inside a diamond, (1.2,1.1)-(6.1,3.2): slope 3/7; it starts inside (1,1)'s
//    diamond (0.2 + 0.1) and leaves it; y(2) = 1.44, y(3) = 1.87, y(4) = 2.3, y(5) = 2.73;
//    it ends inside (6,3)'s diamond (0.1 + 0.2), which only LASTPIXEL draws.
//  - y-major, ending outside every diamond, (2.4,0.7)-(4.6,6.7): x(j) = 2.4 + (j - 0.7) * 11/30:
//    j=1: 2.51 -> 3 (met near its centre although the line starts below it), 2: 2.88 -> 3,
//    3: 3.24 -> 3, 4: 3.61 -> 4, 5: 3.98 -> 4, 6: 4.34 -> 4; the end (4.6,6.7) is 0.7 from
//    (5,7), (4,7) and (5,6): LASTPIXEL adds nothing.
//  - ending exactly on the lower-left edge of a diamond, (0,2)-(3.75,3.25): 0.25 + 0.25 from
//    (4,3), an edge that does not belong to the diamond (as a real Direct3D 8 leaves such an
//    end undrawn): the line only reaches it there, so (4,3) is drawn neither way. y(1) = 2.33,
//    y(2) = 2.67, y(3) = 3.
INSTANTIATE_TEST_SUITE_P(
    Hand, Lines,
    ::testing::Values(
        LineCase{"Shallow",
                 0,
                 0,
                 7,
                 3,
                 {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}},
                 {{7, 3}}},
        LineCase{"TieTakesTheLowerRow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, {{4, 2}}},
        LineCase{"NegativeSlopeTieTakesTheUpperRow",
                 0,
                 2,
                 4,
                 0,
                 {{0, 2}, {1, 1}, {2, 1}, {3, 0}},
                 {{4, 0}}},
        LineCase{"TieTakesTheLeftColumn", 0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, {{2, 4}}},
        LineCase{"RightToLeft", 6, 5, 1, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}, {{1, 5}}},
        LineCase{"BottomToTop", 2, 6, 2, 1, {{2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}}, {{2, 1}}},
        LineCase{"Diagonal", 1, 6, 6, 1, {{1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}}, {{6, 1}}},
        LineCase{"FractionalEnds", 0.6, 1.2, 5.4, 3.9, {{1, 1}, {2, 2}, {3, 3}, {4, 3}}, {{5, 4}}},
        LineCase{"EndsInsideADiamond",
                 1.2,
                 1.1,
                 6.1,
                 3.2,
                 {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}},
                 {{6, 3}}},
        LineCase{"YMajorEndsOutside",
                 2.4,
                 0.7,
                 4.6,
                 6.7,
                 {{3, 1}, {3, 2}, {3, 3}, {4, 4}, {4, 5}, {4, 6}},
                 {}},
        LineCase{"EndsOnALowerLeftEdge", 0, 2, 3.75, 3.25, {{0, 2}, {1, 2}, {2, 3}, {3, 3}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line of the reference frames: (20.3, 20.4) to (150.6, 20.4) crosses the diamonds of row
// 20 where |x - cx| < 0.1. It starts past the diamond of column 20 and ends before the one of
// column 151: columns 21 to 150, with LASTPIXEL or without. (Drawn between its rounded end
// points it covered 20 to 151.)
TEST(LinesFractional, HorizontalLineOfTheReferenceFrames) {
    Pixels want;
    for (int i = 21; i <= 150; ++i) want.insert({i, 20});
    for (bool lastPixel : {false, true})
        EXPECT_EQ(drawLine(20.3, 20.4, 150.6, 20.4, lastPixel, 256), want) << lastPixel;
}

// A line inside one pixel's diamond does not leave it: nothing, or that pixel with LASTPIXEL.
TEST(LinesShort, WithinOnePixel) {
    EXPECT_TRUE(drawLine(3.1, 3.1, 3.3, 3.2, false).empty());
    EXPECT_EQ(drawLine(3.1, 3.1, 3.3, 3.2, true), (Pixels{{3, 3}}));
    EXPECT_EQ(drawLine(3, 3, 3, 3, true), (Pixels{{3, 3}}));
}

// Lines from far outside are scissored, not walked: a horizontal line from -10^6 to +10^30
// pixels covers row 2, a vertical one from -10^30 to +10^6 column 5; the 45 degree line from
// (-1000,-1000) to (1000,1000) the diagonal.
TEST(LinesFar, ScissoredToTheViewport) {
    Pixels row, column, diagonal;
    for (int i = 0; i < 8; ++i) {
        row.insert({i, 2});
        column.insert({5, i});
        diagonal.insert({i, i});
    }
    EXPECT_EQ(drawLine(-1e6, 2, 1e30, 2, true), row);
    EXPECT_EQ(drawLine(5, -1e30, 5, 1e6, true), column);
    EXPECT_EQ(drawLine(-1000, -1000, 1000, 1000, false), diagonal);
}

// A LINESTRIP walks its vertices; its joints are drawn once by the line that starts there.
TEST(LineStrip, JointsStartTheNextLine) {
    Target t(8, 8);
    std::vector<Vertex> v = {screenVertex(8, 8, 1, 1, 0.5, kWhite),
                             screenVertex(8, 8, 4, 1, 0.5, kWhite),
                             screenVertex(8, 8, 4, 4, 0.5, kWhite)};
    raster::DrawCall call = makeCall(t, v, D3DPT_LINESTRIP, 2);
    call.state.lastPixel = false;
    raster::draw(call);
    EXPECT_EQ(drawnPixels(t), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

// The triangle (1,1), (6,1), (1,6), clockwise on the screen, in each fill mode, on both paths.
struct FillCase {
    const char* name;
    DWORD fillMode, cullMode;
    Pixels pixels;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class TriangleFill : public ::testing::TestWithParam<std::tuple<FillCase, Path>> {};

TEST_P(TriangleFill, DrawsItsPixels) {
    const auto& [c, path] = GetParam();
    Target t(8, 8);
    std::vector<Vertex> v = {screenVertex(8, 8, 1, 1, 0.5, kWhite),
                             screenVertex(8, 8, 6, 1, 0.5, kWhite),
                             screenVertex(8, 8, 1, 6, 0.5, kWhite)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 1, general(path));
    call.state.fillMode = c.fillMode;
    call.state.cullMode = c.cullMode;
    raster::draw(call);
    EXPECT_EQ(drawnPixels(t), c.pixels);
    EXPECT_TRUE(t.bordersIntact());
}

// WIREFRAME: the three edges with their last pixels, (1,1)-(6,1): (1..6, 1); (6,1)-(1,6):
// (6,1),(5,2),(4,3),(3,4),(2,5),(1,6); (1,6)-(1,1): (1, 6..1): 15 distinct pixels, the interior
// (2,2) not among them. Culling comes before the wireframe: CULL_CW drops the clockwise
// triangle and no edge is drawn. POINT: the three vertices.
Pixels outline() {
    Pixels p;
    for (int k = 1; k <= 6; ++k) {
        p.insert({k, 1});
        p.insert({1, k});
        p.insert({7 - k, k});
    }
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    FillModes, TriangleFill,
    ::testing::Combine(
        ::testing::Values(
            FillCase{"WireframeDrawsTheOutline", D3DFILL_WIREFRAME, D3DCULL_NONE, outline()},
            FillCase{"CulledWireframeDrawsNoEdges", D3DFILL_WIREFRAME, D3DCULL_CW, {}},
            FillCase{"PointFillDrawsTheVertices",
                     D3DFILL_POINT,
                     D3DCULL_NONE,
                     {{1, 1}, {6, 1}, {1, 6}}}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// Wireframe edges are depth-tested: a solid quad at z = 0.25 hides the part of a wireframe
// triangle at z = 0.75 behind it.
TEST(Wireframe, EdgesAreDepthTested) {
    Target t(8, 8);
    std::vector<Vertex> quad = {
        screenVertex(8, 8, 0, 0, 0.25, 0xFF0000FFu), screenVertex(8, 8, 4, 0, 0.25, 0xFF0000FFu),
        screenVertex(8, 8, 0, 8, 0.25, 0xFF0000FFu), screenVertex(8, 8, 4, 8, 0.25, 0xFF0000FFu)};
    raster::draw(makeCall(t, quad, D3DPT_TRIANGLESTRIP, 2));
    std::vector<Vertex> tri = {screenVertex(8, 8, 1, 1, 0.75, kWhite),
                               screenVertex(8, 8, 6, 1, 0.75, kWhite),
                               screenVertex(8, 8, 1, 6, 0.75, kWhite)};
    raster::DrawCall call = makeCall(t, tri, D3DPT_TRIANGLELIST, 1);
    call.state.fillMode = D3DFILL_WIREFRAME;
    raster::draw(call);
    EXPECT_EQ(t.color(1, 1), 0xFF0000FFu);  // behind the quad
    EXPECT_EQ(t.color(5, 1), kWhite);       // right of it
    EXPECT_EQ(t.depth(5, 1), 49151);
}

// Points: the pixel centre a one-pixel square around the position covers by the top-left rule,
// (ceil(x - 0.5), ceil(y - 0.5)): (2,3) -> (2,3); (5.4,1.6) -> (5,2); the tie (2.5,5.5) -> (2,5),
// the left and upper pixel (the square's left and top edges are in, its right and bottom edges
// out). A point behind the near plane is dropped whole.
TEST(Points, LandOnThePixelTheirSquareCovers) {
    Target t(8, 8);
    std::vector<Vertex> v = {
        screenVertex(8, 8, 2, 3, 0.5, kWhite), screenVertex(8, 8, 5.4, 1.6, 0.5, kWhite),
        screenVertex(8, 8, 2.5, 5.5, 0.5, kWhite), screenVertex(8, 8, 6, 6, -0.5, kWhite)};
    raster::draw(makeCall(t, v, D3DPT_POINTLIST, 4));
    EXPECT_EQ(drawnPixels(t), (Pixels{{2, 3}, {5, 2}, {2, 5}}));
}

}  // namespace
}  // namespace rastertest

// The D16 depth test: ordering of overlapping shapes in both drawing orders, every comparison
// function, write enable, no depth buffer, ZENABLE off, the viewport's depth range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// A quad over pixels [x0, x1) x [y0, y1) at depth z, as a triangle list.
void addQuad(std::vector<Vertex>& v, int w, int h, double x0, double y0, double x1, double y1,
             double z, uint32_t c) {
    const Vertex a = screenVertex(w, h, x0, y0, z, c), b = screenVertex(w, h, x1, y0, z, c),
                 d = screenVertex(w, h, x0, y1, z, c), e = screenVertex(w, h, x1, y1, z, c);
    v.insert(v.end(), {a, b, d, b, e, d});
}

class Depth : public ::testing::TestWithParam<Path> {};

// Red at z = 0.25 over [0,6) x [0,6), blue at z = 0.75 over [2,8) x [2,8): with LESSEQUAL
// the overlap [2,6) x [2,6) is red whichever is drawn first. Stored depths: round(0.25 *
// 65535) = round(16383.75) = 16384 and round(0.75 * 65535) = round(49151.25) = 49151.
TEST_P(Depth, NearerShapeWinsInEitherOrder) {
    for (bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst ? "red first" : "blue first");
        Target t(8, 8);
        std::vector<Vertex> red, blue;
        addQuad(red, 8, 8, 0, 0, 6, 6, 0.25, kRed);
        addQuad(blue, 8, 8, 2, 2, 8, 8, 0.75, kBlue);
        for (auto* v : redFirst ? std::vector{&red, &blue} : std::vector{&blue, &red})
            raster::draw(makeCall(t, *v, D3DPT_TRIANGLELIST, 2, general(GetParam())));
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const bool inRed = i < 6 && j < 6, inBlue = i >= 2 && j >= 2;
                const uint32_t want = inRed ? kRed : inBlue ? kBlue : kBackground;
                const uint16_t z = inRed ? 16384 : inBlue ? 49151 : 65535;
                ASSERT_EQ(t.color(i, j), want) << i << "," << j;
                ASSERT_EQ(t.depth(i, j), z) << i << "," << j;
            }
    }
}

// Each function against a buffer holding 32768 (z = 0.5), for quads at z = 0.25 (16384),
// 0.5 (round(32767.5) = 32768) and 0.75 (49151): which of them pass.
struct FuncCase {
    const char* name;
    uint32_t func;
    bool nearer, equal, farther;
};

void PrintTo(const FuncCase& c, std::ostream* os) { *os << c.name; }

class DepthFunc : public ::testing::TestWithParam<std::tuple<FuncCase, Path>> {};

TEST_P(DepthFunc, ComparesNewWithStored) {
    const auto& [c, path] = GetParam();
    const double zs[3] = {0.25, 0.5, 0.75};
    const bool pass[3] = {c.nearer, c.equal, c.farther};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(zs[k]);
        Target t(8, 8);
        t.fill(kBackground, 32768);
        std::vector<Vertex> v;
        addQuad(v, 8, 8, 0, 0, 8, 8, zs[k], kRed);
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 2, general(path));
        call.state.zFunc = c.func;
        raster::draw(call);
        EXPECT_EQ(t.color(3, 3), pass[k] ? kRed : kBackground);
        const uint16_t written[3] = {16384, 32768, 49151};
        EXPECT_EQ(t.depth(3, 3), pass[k] ? written[k] : 32768);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, DepthFunc,
    ::testing::Combine(::testing::Values(FuncCase{"Never", D3DCMP_NEVER, false, false, false},
                                         FuncCase{"Less", D3DCMP_LESS, true, false, false},
                                         FuncCase{"Equal", D3DCMP_EQUAL, false, true, false},
                                         FuncCase{"LessEqual", D3DCMP_LESSEQUAL, true, true, false},
                                         FuncCase{"Greater", D3DCMP_GREATER, false, false, true},
                                         FuncCase{"NotEqual", D3DCMP_NOTEQUAL, true, false, true},
                                         FuncCase{"GreaterEqual", D3DCMP_GREATEREQUAL, false, true,
                                                  true},
                                         FuncCase{"Always", D3DCMP_ALWAYS, true, true, true}),
                       ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// ZWRITEENABLE false: the test still applies, the buffer keeps its values.
TEST_P(Depth, WriteDisabledKeepsTheBuffer) {
    Target t(8, 8);
    t.fill(kBackground, 32768);
    std::vector<Vertex> v;
    addQuad(v, 8, 8, 0, 0, 4, 8, 0.25, kRed);  // passes
    addQuad(v, 8, 8, 4, 0, 8, 8, 0.75, kRed);  // fails
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 4, general(GetParam()));
    call.state.zWrite = false;
    raster::draw(call);
    EXPECT_EQ(t.color(1, 1), kRed);
    EXPECT_EQ(t.color(6, 1), kBackground);
    EXPECT_EQ(t.depth(1, 1), 32768);
}

// No depth buffer, or ZENABLE false: no test and no write.
TEST_P(Depth, NoBufferOrDisabledMeansNoTest) {
    for (bool haveBuffer : {false, true}) {
        Target t(8, 8);
        t.fill(kBackground, 0);  // everything "nearer" than any triangle
        std::vector<Vertex> v;
        addQuad(v, 8, 8, 0, 0, 8, 8, 0.75, kRed);
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 2, general(GetParam()));
        if (haveBuffer)
            call.state.zEnable = false;
        else
            call.depth = {};
        raster::draw(call);
        EXPECT_EQ(t.drawnCount(), 64);
        EXPECT_EQ(t.depth(3, 3), 0);
        EXPECT_TRUE(t.bordersIntact());
    }
}

// The viewport's MinZ/MaxZ remap depth: with [0.5, 1], z = 0 is stored as round(0.5 * 65535)
// = 32768 and z = 0.5 as round(0.75 * 65535) = round(49151.25) = 49151.
TEST_P(Depth, ViewportDepthRangeRemaps) {
    for (auto [z, stored] : {std::pair{0.0, 32768}, {0.5, 49151}}) {
        Target t(8, 8);
        std::vector<Vertex> v;
        addQuad(v, 8, 8, 0, 0, 8, 8, z, kRed);
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLELIST, 2, general(GetParam()));
        call.viewport.minZ = 0.5f;
        call.viewport.maxZ = 1.0f;
        raster::draw(call);
        EXPECT_EQ(t.depth(2, 5), stored);
    }
}

// Depth is interpolated linearly in screen space: a quad from z = 0 at x = 0 to z = 1 at
// x = 16 stores round(i / 16 * 65535) at column i (i = 4: 16383.75 -> 16384, i = 8:
// 32767.5 -> 32768, i = 15: 61439.06 -> 61439).
TEST_P(Depth, InterpolatedAcrossTheTriangle) {
    Target t(16, 4);
    std::vector<Vertex> v = {screenVertex(16, 4, 0, 4, 0, kRed), screenVertex(16, 4, 0, 0, 0, kRed),
                             screenVertex(16, 4, 16, 4, 1, kRed),
                             screenVertex(16, 4, 16, 0, 1, kRed)};
    raster::draw(makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam())));
    EXPECT_EQ(t.depth(0, 1), 0);
    EXPECT_EQ(t.depth(4, 1), 16384);
    EXPECT_EQ(t.depth(8, 2), 32768);
    EXPECT_EQ(t.depth(15, 3), 61439);
}

INSTANTIATE_TEST_SUITE_P(Paths, Depth, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest

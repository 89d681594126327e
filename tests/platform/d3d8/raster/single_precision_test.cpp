// The single-precision diffuse a texel is MODULATEd by: the portable fused multiply-add, the
// rows at both vector levels, and the stored bytes where the exact product is a whole number
// and a half, worked out by hand from the rule (the product and its times-255 each rounded to
// a float, then to the nearest integer, halves to even).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/raster/cpu_features.h"
#include "platform/d3d8/raster/deferred_frame.h"
#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/pipeline.h"
#include "platform/d3d8/raster/single_precision.h"
#include "platform/d3d8/raster/thread_pool.h"
#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

// The C library's fmaf is correctly rounded: the reference for the portable one.
struct FmaCase {
    const char* name;
    float a, b, c;
};

void PrintTo(const FmaCase& c, std::ostream* os) { *os << c.name; }

class FusedMultiplyAdd : public ::testing::TestWithParam<FmaCase> {};

TEST_P(FusedMultiplyAdd, RoundsOnceLikeTheCLibrary) {
    const FmaCase& c = GetParam();
    const float ours = raster::fusedMultiplyAdd(c.a, c.b, c.c);
    const float library = std::fma(c.a, c.b, c.c);
    EXPECT_EQ(std::signbit(ours), std::signbit(library));
    EXPECT_EQ(ours, library) << ours << " vs " << library;
}

// (1 + 2^-23)(1 - 2^-24) + 2^-47 (1 + 2^-23) = 1 + 2^-24 + 2^-70: just above the halfway point
// between 1 and 1 + 2^-23, so it rounds up; the sum rounded to a double first is exactly that
// halfway point, which rounds to even (1) when converted again.
const float kOnePlus = 1.0f + 0x1p-23f, kOneMinus = 1.0f - 0x1p-24f;
const float kTiny = 0x1p-47f * (1.0f + 0x1p-23f);

INSTANTIATE_TEST_SUITE_P(
    Cases, FusedMultiplyAdd,
    ::testing::Values(FmaCase{"HalfwayInDoubleOnly", kOnePlus, kOneMinus, kTiny},
                      FmaCase{"HalfwayInDoubleOnlyBelow", kOnePlus, kOneMinus, -kTiny},
                      FmaCase{"Negated", -kOnePlus, kOneMinus, -kTiny},
                      FmaCase{"ExactHalfToEven", 1.0f, 0x1p-24f, 1.0f},
                      FmaCase{"Cancellation", 0.1f, 10.0f, -1.0f},
                      FmaCase{"PlaneStep", 0.0078125f, 131.5f, -0.28125f},
                      FmaCase{"ZeroProductKeepsSign", 0.0f, 5.0f, -0.0f},
                      FmaCase{"Large", 3.0e19f, 2.0e18f, -1.0e37f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FusedMultiplyAdd, HalfwayInDoubleOnlyRoundsUp) {
    EXPECT_EQ(raster::fusedMultiplyAdd(kOnePlus, kOneMinus, kTiny), kOnePlus);
}

// Many random triples over a wide range of magnitudes (products and sums near each other, so
// that the sums cancel and round in every way).
TEST(FusedMultiplyAdd, MatchesTheCLibraryOnRandomTriples) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> mantissa(-2.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-40, 40);
    long mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        const int e = exponent(gen);
        const float a = std::ldexp(mantissa(gen), e), b = std::ldexp(mantissa(gen), -e / 2);
        const float c = std::ldexp(mantissa(gen), e - e / 2 + exponent(gen) % 4);
        if (raster::fusedMultiplyAdd(a, b, c) != std::fma(a, b, c)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

// The rows at the AVX2 level (the FMA instructions) and at the baseline (the portable fused
// multiply-add) hold the same bits, for planes of every kind and rows starting anywhere.
class SingleRowLevels : public ::testing::Test {
protected:
    void SetUp() override { before_ = raster::simdLevel(); }
    void TearDown() override { raster::forceSimdLevel(before_); }  // also after a failure

private:
    raster::SimdLevel before_ = raster::SimdLevel::Sse2;
};

TEST_F(SingleRowLevels, BothLevelsGiveTheSameBits) {
    if (raster::detectedSimdLevel() != raster::SimdLevel::Avx2)
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> fast(200), portable(200);
    for (int k = 0; k < 500; ++k) {
        const raster::SinglePlane p{unit(gen) * 4, unit(gen) / 64, unit(gen) / 64};
        const int y = static_cast<int>(gen() % 700), x0 = static_cast<int>(gen() % 900);
        const int n = 1 + static_cast<int>(gen() % 200);
        ASSERT_TRUE(raster::forceSimdLevel(raster::SimdLevel::Avx2));
        raster::singleRow(p, y, x0, n, fast.data());
        ASSERT_TRUE(raster::forceSimdLevel(raster::SimdLevel::Sse2));
        raster::singleRow(p, y, x0, n, portable.data());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(fast[i], portable[i]) << "plane " << k << ", pixel " << x0 + i;
    }
}

// A ramp from 0 at x = 0.5 to 1 at x = 16.5: c = -1/32, dx = 1/16, every step exact. Pixel i
// has its centre at i + 0.5 and the value i / 16: 0.5 at pixel 8, and 1 from pixel 16 on,
// where it clamps; a plane below 0 gives 0, and so does a NaN one.
TEST(SingleRow, EvaluatesAndClampsTheRamp) {
    const raster::SinglePlane ramp{-1.0f / 32, 1.0f / 16, 0.0f};
    float v[24];
    raster::singleRow(ramp, 5, 0, 24, v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 3.0f / 16);
    EXPECT_EQ(v[8], 0.5f);
    EXPECT_EQ(v[15], 15.0f / 16);
    EXPECT_EQ(v[16], 1.0f);
    EXPECT_EQ(v[23], 1.0f);
    const raster::SinglePlane below{-2.0f, 0.0f, 0.0f};
    raster::singleRow(below, 0, 3, 1, v);
    EXPECT_EQ(v[0], 0.0f);
    const raster::SinglePlane nan{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    raster::singleRow(nan, 0, 0, 9, v);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(v[i], 0.0f) << "pixel " << i;
}

// The planes of the 16 x 4 viewport's left-to-right ramp (clip x from -1 to 1, w = 1, red 0 to
// 255): half a pixel over, the corners lie at x = 0.5 and 16.5, so red has c = -0.5 / 16 and
// dx = 1 / 16, dy = 0, all exact; green, constant 128, is 128 (1/255) everywhere. Three
// vertices on one line have no plane.
TEST(SinglePlanes, OfARampAndOfALine) {
    const raster::ViewportMap map = raster::viewportMapFor({0, 0, 16, 4, 0.0f, 1.0f});
    auto vertex = [](double x, double y, double red) {
        return raster::ClipVertex{x, y, 0.5, 1.0, 0, 0, red, 128, 0, 255};
    };
    raster::SinglePlanes p;
    ASSERT_TRUE(
        raster::singlePlanesFor(vertex(-1, -1, 0), vertex(-1, 1, 0), vertex(1, -1, 255), map, p));
    EXPECT_EQ(p.channel[2].c, -1.0f / 32);
    EXPECT_EQ(p.channel[2].dx, 1.0f / 16);
    EXPECT_EQ(p.channel[2].dy, 0.0f);
    EXPECT_EQ(p.channel[1].c, 128.0f * (1.0f / 255.0f));
    EXPECT_EQ(p.channel[1].dx, 0.0f);
    EXPECT_FALSE(
        raster::singlePlanesFor(vertex(-1, -1, 0), vertex(0, 0, 0), vertex(1, 1, 255), map, p));
}

// A 16 x 4 quad whose diffuse runs from 0 at x = 0 to 255 at x = 16 in every channel, MODULATEd
// by texel (alpha 119, red 17, green 221, blue 85): in single precision the quad's corners lie
// at 0.5 and 16.5 and the ramp is 0.5 exactly at pixel 8 (SingleRow above). Each byte is
// t = 17 m, m odd, and the exact product 8.5 m a whole number and a half. In single precision
// t (1/255) lies above t / 255 by e units of 2^-24 of it: 0.875 for 17, 0.5 for 85, 1.143 for
// 119, 1.308 for 221; times 0.5 (exact) and 255, rounded to a float, that falls back on 8.5 m
// when e is below half the float spacing there, relative to 8.5 m (0.94 at 8.5, 0.75 at 42.5,
// 0.54 at 59.5, 0.58 at 110.5): 8.5 and 42.5 stay exact halves and go to even, 8 and 42;
// 59.5 and 110.5 lie one unit above and go up, 60 and 111. (With t / 255, e = 0.154 for 221
// and 110.5 stays a half: 110. Halves rounded down give 8, 42, 59, 110; up 9, 43, 60, 111.)
constexpr uint32_t kTexel = 0x7711DD55u;
constexpr uint32_t kHalfway = 0x3C086F2Au;

// The 16 x 4 quad, its diffuse `left` at x = 0 and `right` at x = 16, colour and alpha the
// MODULATE of the texel kTexel by the diffuse.
struct ModulatedQuad {
    ModulatedQuad(bool generalOnly, uint32_t left, uint32_t right) {
        call = rampQuad(t, v, left, right, generalOnly);
        call.texture = &tex;
        call.stage0.colorOp = D3DTOP_MODULATE;
        call.stage0.colorArg1 = D3DTA_TEXTURE;
        call.stage0.colorArg2 = D3DTA_DIFFUSE;
        call.stage0.alphaOp = D3DTOP_MODULATE;
        call.stage0.alphaArg1 = D3DTA_DIFFUSE;
        call.stage0.alphaArg2 = D3DTA_TEXTURE;
    }
    ModulatedQuad(const ModulatedQuad&) = delete;  // the call points into it

    raster::TextureLevel level{&kTexel, 1, 1, 1};
    raster::Texture tex{&level, 1, true};
    Target t{16, 4};
    std::vector<Vertex> v;
    raster::DrawCall call;
};

class ExactHalves : public ::testing::TestWithParam<Path> {};

TEST_P(ExactHalves, GoToEven) {
    ModulatedQuad q(general(GetParam()), 0x00000000u, 0xFFFFFFFFu);
    raster::draw(q.call);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(q.t.color(8, j), kHalfway) << "row " << j;
}

// The same through the deferred frame, binned and drawn on threads.
TEST_P(ExactHalves, GoToEvenDeferred) {
    ModulatedQuad q(general(GetParam()), 0x00000000u, 0xFFFFFFFFu);
    raster::ThreadPool pool(2);
    raster::DeferredFrame frame;
    frame.setTargets(q.t.colorBuffer(), q.t.depthBuffer(), 1, &pool);
    raster::PreparedDraw prepared;
    raster::prepareDraw(q.call, raster::kPrepareAll, prepared);
    frame.addDraw(q.call, prepared);
    frame.render();
    for (int j = 0; j < 4; ++j) EXPECT_EQ(q.t.color(8, j), kHalfway) << "row " << j;
}

// The alpha test reads the single-precision alpha before its rounding: at pixel 8 it is 59.5
// and a float unit (stored as 60, above), which fails GREATEREQUAL 60; pixel 9, 119 * 9 / 16 =
// 66.9, passes; pixel 7, 52.1, fails.
TEST_P(ExactHalves, AlphaTestReadsTheAlphaBeforeItsRounding) {
    ModulatedQuad q(general(GetParam()), 0x00000000u, 0xFFFFFFFFu);
    q.call.state.alphaTest = true;
    q.call.state.alphaFunc = D3DCMP_GREATEREQUAL;
    q.call.state.alphaRef = 60;
    raster::draw(q.call);
    for (int j = 0; j < 4; ++j) {
        EXPECT_FALSE(q.t.drawn(7, j)) << "row " << j;
        EXPECT_FALSE(q.t.drawn(8, j)) << "row " << j;
        EXPECT_TRUE(q.t.drawn(9, j)) << "row " << j;
    }
}

// With the colour MODULATEd in single precision, a DOTPRODUCT3 alpha still reads the diffuse
// colour: white diffuse with TFACTOR white is 4 * 3 * 0.5 * 0.5, saturated: 255; the colour is
// the texel times 1 (221 (1/255) times 255 is 221 within a quarter of the float spacing).
TEST_P(ExactHalves, DotProductAlphaReadsTheDiffuseColour) {
    ModulatedQuad q(general(GetParam()), 0x00FFFFFFu, 0xFFFFFFFFu);
    q.call.state.textureFactor = 0xFFFFFFFFu;
    q.call.stage0.alphaOp = D3DTOP_DOTPRODUCT3;
    q.call.stage0.alphaArg2 = D3DTA_TFACTOR;
    raster::draw(q.call);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(q.t.color(i, 1), 0xFF11DD55u) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Paths, ExactHalves, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest

// The point-sampled texel copy on each vector level (SSE2 forced, AVX2 where the processor has
// it) and on the general path, over the same quads: every pixel's texel is the one the
// quad's geometry gives, and colour and depth match the general path's bit for bit. The
// cases reach what the eight-pixel kernels do differently from one pixel at a time: spans
// starting and ending off a multiple of 8, one-pixel spans, the depth test failing on some of
// eight pixels, sloped depth, wrap (negative coordinates too), 1 x 1, non-power-of-two and
// 4096-texel textures, runs of eight texels in a row (the permute) and texel rows changing
// along the span (the gather of whole offsets).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/d3d8/raster/cpu_features.h"
#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

enum class Depth { LessEqualWrite, GreaterNoWrite, NoBuffer };

// A quad over screen [x0, x1) x [y0, y1) (both sides powers of two, and so the target's, so
// every vertex and plane is exact and so is the expectation below), with texture coordinates affine over it: u = u00 at
// (x0, y0), u10 at (x1, y0), u01 at (x0, y1); v likewise.
struct SpanCase {
    const char* name;
    int texW, texH, targetW, targetH;
    double x0, y0, x1, y1;
    double u00, u10, u01, v00, v10, v01;
    double zLeft, zRight;  // depth at x0 and x1
    Depth depth;
    int failEvery;  // stored depth set to fail the test on every failEvery-th pixel (0: none)
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

// Where each pixel's centre (i, j) maps: u(i, j) = u00 + (u10 - u00) X + (u01 - u00) Y with
// X = (i - x0) / (x1 - x0), Y = (j - y0) / (y1 - y0); the texel is floor(u W) wrapped into
// [0, W) (a centre on a boundary takes the texel right of it), the same for v; u and v at the
// corners as the float vertices hold them.
uint32_t expectedTexel(const SpanCase& c, int i, int j) {
    const double X = (i - c.x0) / (c.x1 - c.x0), Y = (j - c.y0) / (c.y1 - c.y0);
    auto f = [](double x) {
        return static_cast<double>(static_cast<float>(x));
    };  // as the vertices hold it
    const double u = f(c.u00) + (f(c.u10) - f(c.u00)) * X + (f(c.u01) - f(c.u00)) * Y;
    const double v = f(c.v00) + (f(c.v10) - f(c.v00)) * X + (f(c.v01) - f(c.v00)) * Y;
    auto wrap = [](double s, int size) {
        const auto k = static_cast<int64_t>(std::floor(s)) % size;
        return static_cast<int>(k < 0 ? k + size : k);
    };
    return 0xFF000000u | IndexTexture::texel(wrap(u * c.texW, c.texW), wrap(v * c.texH, c.texH));
}

const SpanCase kCases[] = {
    // 4096 texels across 4096 pixels from u = 0.25, two texels a pixel: wraps twice along the row.
    {"Wide4096TwoTexelsAPixel", 4096, 4, 4096, 4, -0.5, -0.5, 4095.5, 3.5, 0.25, 2.25, 0.25, 0, 0,
     1, 0.5, 0.5, Depth::LessEqualWrite, 0},
    // A quarter texel a pixel: eight pixels read two or three texels side by side (the permute).
    {"MagnifiedRunsOfTexels", 256, 4, 1024, 4, -0.5, -0.5, 1023.5, 3.5, 0, 1, 0, 0, 0, 1, 0.5, 0.5,
     Depth::LessEqualWrite, 0},
    // Starts at pixel 3, ends before 67: 64 pixels, never aligned to 8; u from -1.5 wraps.
    {"UnalignedSpanNegativeWrap", 64, 4, 128, 4, 3, -0.5, 67, 3.5, -1.5, 0.5, -1.5, 0, 0, 1, 0.5,
     0.5, Depth::LessEqualWrite, 0},
    // Pixel 3 alone on each row.
    {"OnePixelSpans", 8, 8, 8, 4, 2.5, -0.5, 3.5, 3.5, 0.1, 0.35, 0.1, 0, 0, 1, 0.5, 0.5,
     Depth::LessEqualWrite, 0},
    {"OneByOneTexture", 1, 1, 64, 4, 1, -0.5, 33, 3.5, -3, 5, -3, 0, 0, 1, 0.5, 0.5,
     Depth::LessEqualWrite, 0},
    // Not a power of two: the general function draws it on every path.
    {"NonPowerOfTwoTexture", 100, 3, 256, 4, 5, -0.5, 133, 3.5, 0, 1.5, 0, 0, 0, 1, 0.5, 0.5,
     Depth::LessEqualWrite, 0},
    // Depth from 0.25 to 0.75 along the row, every third pixel already nearer: failing lanes.
    {"SlopedDepthSomePixelsFail", 64, 4, 256, 4, 1, -0.5, 129, 3.5, 0, 3, 0, 0, 0, 1, 0.25, 0.75,
     Depth::LessEqualWrite, 3},
    // GREATER without a depth write (the run-time depth variant), every other pixel failing.
    {"GreaterWithoutWrite", 32, 4, 128, 4, 7, -0.5, 71, 3.5, 0, 2, 0, 0, 0, 1, 0.25, 0.75,
     Depth::GreaterNoWrite, 2},
    {"NoDepthBuffer", 32, 4, 128, 4, 7, -0.5, 71, 3.5, 0.5, -1.5, 0.5, 0, 0, 1, 0.5, 0.5,
     Depth::NoBuffer, 0},
    // v changing along x: a different texel row at each pixel (offsets row * pitch + column).
    {"TexelRowChangesAlongTheSpan", 64, 64, 256, 8, 3, -0.5, 131, 7.5, 0, 1, 0.25, 0, 3, 0.5, 0.5,
     0.5, Depth::LessEqualWrite, 0},
    // 0.9 texel a pixel from u = 0.1 (neither is a binary fraction): the step's low 32 bits in
    // 24.40 are not zero, so the kernels' low words carry into the high ones along the row.
    {"StepWithLowBitsCarries", 256, 4, 1024, 4, -0.5, -0.5, 1023.5, 3.5, 0.1, 3.7, 0.1, 0, 0, 1,
     0.5, 0.5, Depth::LessEqualWrite, 0},
    // Both coordinates along both axes on a 4096 x 64 texture, depth sloped, some pixels failing.
    {"Diagonal4096", 4096, 64, 2048, 8, -0.5, -0.5, 2047.5, 7.5, -0.75, 1.25, -0.5, 0.5, -1.5, 2.5,
     0.75, 0.25, Depth::LessEqualWrite, 5},
};

enum class Level { Sse2, Avx2, General };
std::string levelName(Level l) {
    return l == Level::Sse2 ? "Sse2" : l == Level::Avx2 ? "Avx2" : "GeneralPath";
}

class TexelSpan : public ::testing::TestWithParam<std::tuple<SpanCase, Level>> {
protected:
    void SetUp() override { before_ = raster::simdLevel(); }
    void TearDown() override { raster::forceSimdLevel(before_); }

    // Draws the case into t (its stored depth set up first) on `level`.
    static void draw(const SpanCase& c, Level level, Target& t) {
        t.fill(kBackground, 65535);
        if (c.failEvery)
            for (int j = 0; j < t.height(); ++j)
                for (int i = 0; i < t.width(); ++i)
                    if (i % c.failEvery == 0)
                        t.depth(i, j) = c.depth == Depth::GreaterNoWrite ? 65535 : 0;
        if (c.depth == Depth::GreaterNoWrite)  // the others pass GREATER
            for (int j = 0; j < t.height(); ++j)
                for (int i = 0; i < t.width(); ++i)
                    if (!c.failEvery || i % c.failEvery != 0) t.depth(i, j) = 0;
        IndexTexture tex(c.texW, c.texH);
        const int w = t.width(), h = t.height();
        auto at = [&](double X, double Y) {
            const double u = c.u00 + (c.u10 - c.u00) * X + (c.u01 - c.u00) * Y;
            const double v = c.v00 + (c.v10 - c.v00) * X + (c.v01 - c.v00) * Y;
            const double z = c.zLeft + (c.zRight - c.zLeft) * X;
            return screenVertex(w, h, c.x0 + (c.x1 - c.x0) * X, c.y0 + (c.y1 - c.y0) * Y, z,
                                0xFFFFFFFFu, static_cast<float>(u), static_cast<float>(v));
        };
        const std::vector<Vertex> v = {at(0, 1), at(0, 0), at(1, 1), at(1, 0)};
        raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, level == Level::General);
        call.stage0.colorOp = D3DTOP_SELECTARG1;
        call.stage0.colorArg1 = D3DTA_TEXTURE;
        call.stage0.alphaOp = D3DTOP_DISABLE;
        call.texture = &tex.texture;
        if (c.depth == Depth::GreaterNoWrite) {
            call.state.zFunc = D3DCMP_GREATER;
            call.state.zWrite = false;
        }
        if (c.depth == Depth::NoBuffer) call.depth = {};
        raster::draw(call);
    }

private:
    raster::SimdLevel before_ = raster::SimdLevel::Sse2;
};

TEST_P(TexelSpan, EveryPixelShowsItsTexelAndMatchesTheGeneralPath) {
    const auto& [c, level] = GetParam();
    if (level == Level::Avx2 && !raster::forceSimdLevel(raster::SimdLevel::Avx2)) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    if (level == Level::Sse2) {
        ASSERT_TRUE(raster::forceSimdLevel(raster::SimdLevel::Sse2));
    }
    Target t(c.targetW, c.targetH), reference(c.targetW, c.targetH);
    draw(c, level, t);
    draw(c, Level::General, reference);
    int drawn = 0;
    for (int j = 0; j < c.targetH; ++j)
        for (int i = 0; i < c.targetW; ++i) {
            const bool inside = i >= c.x0 && i < c.x1 && j >= c.y0 && j < c.y1;
            const bool fails = c.failEvery && i % c.failEvery == 0;
            const uint32_t want = inside && !fails ? expectedTexel(c, i, j) : kBackground;
            ASSERT_EQ(t.color(i, j), want) << "pixel " << i << "," << j;
            ASSERT_EQ(t.depth(i, j), reference.depth(i, j)) << "depth " << i << "," << j;
            drawn += t.color(i, j) != kBackground;
        }
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(t.bordersIntact());
}

INSTANTIATE_TEST_SUITE_P(Spans, TexelSpan,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Level::Sse2, Level::Avx2,
                                                              Level::General)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    levelName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace rastertest

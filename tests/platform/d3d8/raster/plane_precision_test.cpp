// Where the interpolation planes need double precision. A plane holds value(x, y) = c + dx x +
// dy y with c the value extrapolated to pixel (0, 0): far from the origin, or with large
// texel coordinates, c is large, and single precision keeps about seven digits of it, so the
// value at a pixel comes out up to 10^-2 units (colour, D16) or texels off; every pixel whose
// exact value lies that close to a rounding boundary changes. Each case below was run with the
// planes of setup.cpp built in single precision and changed pixels (counted in each comment);
// in double they all match what the geometry gives. Values are worked out in double from the
// vertices as the float vertex data holds them, independently of the planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

class PlanePrecision : public ::testing::TestWithParam<Path> {};

// Screen x of an NDC x on a target w pixels wide, exactly as the viewport maps it.
double screenX(float ndc, int w) { return (1.0 + ndc) * (w * 0.5); }
double screenY(float ndc, int h) { return (1.0 - ndc) * (h * 0.5); }

// Depth on a parallelogram far right on a 4096 x 64 target, depth 0.125 at P00, + 0.5 along
// U, + 0.25 along V (corners exactly coplanar: floats whose sums are exact). A pixel centre P
// is P00 + X U + Y V, X and Y solved from the screen positions in long double, and stores
// round(65535 (0.125 + 0.5 X + 0.25 Y)). Pixels whose exact value lies within 10^-6 of a half
// are left out: no rule pins which way rounding error takes an exact half (this quad has a
// few, on the lattice where the area's odd factor cancels). In single precision 197
// pixels change.
TEST_P(PlanePrecision, DepthFarFromTheOrigin) {
    constexpr int kW = 4096, kH = 64;
    Target t(kW, kH);
    const float x0 = 0.75f, y0 = 0.96875f, ux = 0.2431640625f, uy = -0.0625f, vx = 0.0048828125f,
                vy = -1.75f;
    const float z00 = 0.125f, zu = 0.5f, zv = 0.25f;
    auto corner = [&](int a, int b) {
        return Vertex{
            x0 + a * ux + b * vx, y0 + a * uy + b * vy, z00 + a * zu + b * zv, 0xFFFFFFFFu, 0, 0};
    };
    const std::vector<Vertex> v = {corner(1, 0), corner(0, 0), corner(1, 1), corner(0, 1)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    raster::draw(call);
    // Screen: P00 and the edges U and V in pixels.
    const long double px = screenX(x0, kW), py = screenY(y0, kH);
    const long double uxs = ux * (kW / 2.0L), uys = -uy * (kH / 2.0L), vxs = vx * (kW / 2.0L),
                      vys = -vy * (kH / 2.0L);
    const long double det = uxs * vys - vxs * uys;
    int checked = 0;
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) {
            if (!t.drawn(i, j)) continue;
            const long double dx = i - px, dy = j - py;
            const long double X = (dx * vys - vxs * dy) / det, Y = (uxs * dy - dx * uys) / det;
            const long double d = 65535.0L * (z00 + zu * X + zv * Y);
            if (std::fabs(d - std::floor(d) - 0.5L) < 1e-6L) continue;
            ASSERT_EQ(t.depth(i, j), static_cast<uint16_t>(std::lround(d)))
                << "pixel " << i << "," << j;
            ++checked;
        }
    EXPECT_GT(checked, 20000);
}

// u from 0 to 50.3 along a 4096-texel row, across the target from x = -0.5 to the float NDC
// corner 0.9536 (screen 4001.0): s reaches 206029 texels, where a float's step is 1/64 texel.
// Pixel i shows texel floor(s) mod 4096, s = 4096 u1 (i - x0) / (x1 - x0). In single
// precision 48 pixels change.
TEST_P(PlanePrecision, TexelsFarAlongAWrappedRow) {
    constexpr int kW = 4096, kH = 4;
    IndexTexture tex(kW, 1);
    Target t(kW, kH);
    const float u1 = 50.3f, nx0 = -1.000244140625f, nx1 = 0.9536f, ny0 = 1.25f, ny1 = -1.25f;
    const std::vector<Vertex> v = {{nx0, ny1, 0.5f, 0xFFFFFFFFu, 0, 0},
                                   {nx0, ny0, 0.5f, 0xFFFFFFFFu, 0, 0},
                                   {nx1, ny1, 0.5f, 0xFFFFFFFFu, u1, 0},
                                   {nx1, ny0, 0.5f, 0xFFFFFFFFu, u1, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    call.stage0.addressV = D3DTADDRESS_CLAMP;
    call.texture = &tex.texture;
    raster::draw(call);
    const double x0 = screenX(nx0, kW), x1 = screenX(nx1, kW);
    int checked = 0;
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < x1; ++i) {
            const double s = 4096.0 * u1 * (i - x0) / (x1 - x0);
            const int texel = static_cast<int>(static_cast<int64_t>(std::floor(s)) % kW);
            ASSERT_EQ(t.color(i, j), 0xFF000000u | IndexTexture::texel(texel, 0))
                << "pixel " << i << "," << j;
            ++checked;
        }
    EXPECT_GT(checked, 16000);
}

// A steep Gouraud ramp far from the origin: a rectangle from screen x = 4029.9 to 4057.6 (the
// float NDC corners below) over all 256 rows, green 0 on the left to 200 on the right on the top
// row, 55 to 255 on the bottom one: green(i, j) = 200 (i - x0) / (x1 - x0) + 55 (j - y0) /
// (y1 - y0). Its plane's c is near -29000, which a float holds to 1/512. In single precision
// 13 pixels change.
TEST_P(PlanePrecision, SteepColourFarFromTheOrigin) {
    constexpr int kW = 4096, kH = 256;
    Target t(kW, kH);
    const float nx0 = 0.96772f, nx1 = 0.98125f, ny0 = 1.0078125f, ny1 = -1.0078125f;
    auto green = [](int g) { return 0xFF000000u | static_cast<uint32_t>(g) << 8; };
    const std::vector<Vertex> v = {{nx0, ny1, 0.5f, green(55), 0, 0},
                                   {nx0, ny0, 0.5f, green(0), 0, 0},
                                   {nx1, ny1, 0.5f, green(255), 0, 0},
                                   {nx1, ny0, 0.5f, green(200), 0, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2, general(GetParam()));
    raster::draw(call);
    const double x0 = screenX(nx0, kW), x1 = screenX(nx1, kW), y0 = screenY(ny0, kH),
                 y1 = screenY(ny1, kH);
    int checked = 0;
    for (int j = 0; j < kH; ++j)
        for (int i = static_cast<int>(std::ceil(x0)); i < x1; ++i) {
            const double g = 200.0 * (i - x0) / (x1 - x0) + 55.0 * (j - y0) / (y1 - y0);
            ASSERT_NE(std::fabs(g - std::floor(g) - 0.5), 0.0);  // no exact half: plain rounding
            ASSERT_EQ(t.color(i, j), green(static_cast<int>(std::lround(g))))
                << "pixel " << i << "," << j;
            ++checked;
        }
    EXPECT_GT(checked, 6000);
}

INSTANTIATE_TEST_SUITE_P(Paths, PlanePrecision, ::testing::Values(Path::Fast, Path::General),
                         [](const auto& info) { return pathName(info.param); });

}  // namespace
}  // namespace rastertest

// The program's frame at 870 x 640: the textured square seen through the demo camera, as the
// device draws it (clear white, strip of two triangles, point-sampled 256 x 256 texture,
// depth LESSEQUAL with write, stage 0 SELECTARG1 TEXTURE, alpha DISABLE). Expectations come
// from the camera geometry; the fast and the general path must give the same image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <d3dx8.h>
#include "tests/platform/d3d8/raster/raster_fixture.h"
#include "tests/support/demo_frame.h"

namespace rastertest {
namespace {

constexpr int kW = demo_frame::kClientWidth, kH = demo_frame::kClientHeight;

struct TexVertex {
    float x, y, z, u, v;
};

class DemoFrame : public ::testing::Test {
protected:
    DemoFrame() : target(kW, kH), texels(256 * 256) {
        for (int b = 0; b < 256; ++b)
            for (int a = 0; a < 256; ++a) texels[static_cast<size_t>(b * 256 + a)] = texel(a, b);
        level = {texels.data(), 256, 256, 256};
        texture = {&level, 1, false};
    }
    static uint32_t texel(int a, int b) { return static_cast<uint32_t>(a << 16 | b << 8 | 0x5A); }

    void render(bool generalOnly) {
        raster::ColorBuffer c = target.colorBuffer();
        raster::DepthBuffer d = target.depthBuffer();
        const raster::Viewport vp{0, 0, kW, kH, 0.0f, 1.0f};
        raster::clear(&c, &d, vp, nullptr, 0, 0xFFFFFFFFu, 1.0f);
        raster::DrawCall call;
        call.type = D3DPT_TRIANGLESTRIP;
        call.primitiveCount = 2;
        call.vertices = reinterpret_cast<const uint8_t*>(square);
        call.stride = sizeof(TexVertex);
        call.fvf = D3DFVF_XYZ | D3DFVF_TEX1;
        D3DXMATRIX world, view, proj;
        D3DXMatrixIdentity(&world);
        const D3DXVECTOR3 eye(0, 0, -static_cast<float>(demo_frame::kEyeDistance)), at(0, 0, 0),
            up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&proj, 0.785398185f, static_cast<float>(kW) / kH,
                                   static_cast<float>(demo_frame::kNear),
                                   static_cast<float>(demo_frame::kFar));
        call.world = world;
        call.view = view;
        call.projection = proj;
        call.viewport = vp;
        call.state.cullMode = D3DCULL_NONE;
        call.state.lighting = false;
        call.stage0.colorOp = D3DTOP_SELECTARG1;
        call.stage0.colorArg1 = D3DTA_TEXTURE;
        call.stage0.alphaOp = D3DTOP_DISABLE;
        call.texture = &texture;
        call.color = c;
        call.depth = d;
        call.generalPathOnly = generalOnly;
        raster::draw(call);
    }

    // Lower left, upper left, lower right, upper right, with the image's top row along the
    // square's lower edge.
    const TexVertex square[4] = {
        {-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}};
    Target target;
    std::vector<uint32_t> texels;
    raster::TextureLevel level;
    raster::Texture texture;
};

// Every pixel against the geometry of tests/support/demo_frame.h: outside the covered columns
// 242..628 and rows 127..513 the white clear and the far depth; inside, u = (x - left)/(right -
// left) and v = (bottom - y)/(bottom - top) give texel (floor(256 u), floor(256 v)); pixels
// within 0.01 texel of a boundary are not judged (the float matrices leave that much doubt),
// the rest must match, and the depth is the square's D16 value.
TEST_F(DemoFrame, SquareCoversItsProjectionWithTheRightTexels) {
    const auto [left, right, top, bottom] = demo_frame::kSquareEdges;
    for (bool generalOnly : {false, true}) {
        SCOPED_TRACE(generalOnly ? "general path" : "fast paths");
        render(generalOnly);
        int judged = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = demo_frame::kSquare.contains(x, y);
                const uint32_t got = target.color(x, y);
                if (!inside) {
                    ASSERT_EQ(got, 0xFFFFFFFFu) << x << "," << y;
                    ASSERT_EQ(target.depth(x, y), 65535) << x << "," << y;
                    continue;
                }
                const double s = 256 * (x - left) / (right - left),
                             t = 256 * (bottom - y) / (bottom - top);
                if (std::fabs(s - std::round(s)) < 0.01 || std::fabs(t - std::round(t)) < 0.01)
                    continue;
                ++judged;
                ASSERT_EQ(got, 0xFF000000u | texel(static_cast<int>(s), static_cast<int>(t)))
                    << x << "," << y;
            }
        EXPECT_GT(judged, 140000);
        EXPECT_EQ(target.depth(kW / 2, kH / 2), demo_frame::kDepth16);
    }
}

// Both paths produce the same image, pixel for pixel, boundaries included.
TEST_F(DemoFrame, FastAndGeneralPathsAgreeEverywhere) {
    render(false);
    Target fast = target;
    render(true);
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) differing += fast.color(x, y) != target.color(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(target.bordersIntact());
}

}  // namespace
}  // namespace rastertest

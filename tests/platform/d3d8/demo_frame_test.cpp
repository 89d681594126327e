// End to end through the device: the demo scene's frame at 870 x 640 on a MemoryWindow, drawn
// with the calls the program makes. The frame is also written as a binary PPM (demo_frame.ppm in
// the build folder) for people to see.
//
// The scene: world identity; view LookAtLH from eye (0, 0, -4) to the origin, +y up; projection
// PerspectiveFovLH(pi/4, 870/640, 0.1, 1000); a square of XYZ|TEX1 vertices (-1,-1,0, 0,0),
// (-1,1,0, 0,1), (1,-1,0, 1,0), (1,1,0, 1,1) drawn as a strip of two; lighting off, stage 0
// SELECTARG1 of TEXTURE with alpha disabled, no culling, solid fill, white clear.
//
// Where the square lands is worked out once in tests/support/demo_frame.h, and the rasterizer's
// and the program's tests check every pixel of it. Here the device's own part (its transforms,
// viewport, texture binding, depth and Present) is checked on spots of that geometry: the first
// and last covered row and column along the middle lines, and the centres of a grid of texels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <d3dx8.h>
#include "tests/platform/d3d8/demo_scene.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/support/ppm.h"

#if !defined(DEMO_BINARY_DIR) || !defined(DEMO_SOURCE_DIR)
#error "DEMO_BINARY_DIR and DEMO_SOURCE_DIR: the build and source folders (set by CMakeLists.txt)"
#endif

namespace {

using d3d8test::PrintTo;
constexpr int kW = demo_frame::kClientWidth;
constexpr int kH = demo_frame::kClientHeight;
constexpr demo_frame::Covered kSquare = demo_frame::kSquare;
constexpr uint32_t kRgb = 0x00ffffff;
constexpr uint32_t kWhite = 0x00ffffff;

// Texel (i, j) of the test texture (column i, row j from the top): its own coordinates in red
// and green, blue 0x55, so no texel is white and every texel is different.
uint32_t texel(int i, int j) {
    return 0xff000055u | static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(j) << 8;
}

// Texel columns and rows whose centres the spot checks look at: both ends and three between.
constexpr int kSpotTexels[] = {0, 63, 128, 191, 255};

// The pixel nearest the centre of texel (tx, ty) on screen.
int spotX(int tx) { return static_cast<int>(std::floor(demo_frame::texelCentreX(tx) + 0.5)); }
int spotY(int ty) { return static_cast<int>(std::floor(demo_frame::texelCentreY(ty) + 0.5)); }

// The program's device: the back buffer in the display's format, on the 870 x 640 client area.
class DemoFrame : public d3d8test::DeviceTest {
protected:
    DemoFrame() : DeviceTest({.windowWidth = kW, .windowHeight = kH, .displayFormat = true}) {}

    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;

        // The texture as the loader makes it: 256 x 256, full chain, dynamic, default pool.
        ASSERT_EQ(device->CreateTexture(256, 256, 0, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8,
                                        D3DPOOL_DEFAULT, &texture),
                  D3D_OK);
        d3d8test::fillTexture(texture, texel);
        vb = d3d8test::makeVertexBuffer(device, d3d8test::kDemoSquare, sizeof d3d8test::kDemoSquare,
                                        d3d8test::kDemoFvf);
        ASSERT_NE(vb, nullptr);
        d3d8test::setDemoCamera(device);
    }

    void TearDown() override {
        if (vb) vb->Release();
        if (texture) texture->Release();
        DeviceTest::TearDown();
    }

    // The paint handler's frame: Clear, one scene as the batch draws it, Present.
    void drawFrame(DWORD cull = D3DCULL_NONE) {
        ASSERT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffff, 1.0f, 0),
            D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, vb, sizeof(d3d8test::DemoVertex)), D3D_OK);
        ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, cull), D3D_OK);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    // Compares the shown frame with expect(x, y) except where skip(x, y); reports the first few
    // differences and returns their number.
    template <class Want, class Skip>
    int differences(Want want, Skip skip) {
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (skip(x, y)) continue;
                const uint32_t got = window.pixel(x, y) & kRgb, expected = want(x, y) & kRgb;
                if (got != expected && wrong++ < 8)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                                  << ", expected " << expected;
            }
        return wrong;
    }

    // The centres of the spot texels show texels(tx, ty); just outside each corner is white.
    template <class Texels>
    void expectSpotTexels(Texels texels) {
        for (int ty : kSpotTexels)
            for (int tx : kSpotTexels)
                EXPECT_EQ(window.pixel(spotX(tx), spotY(ty)) & kRgb, texels(tx, ty) & kRgb)
                    << "texel (" << tx << ", " << ty << ") at (" << spotX(tx) << ", " << spotY(ty)
                    << ")";
        for (int y : {kSquare.top - 1, kSquare.bottom + 1})
            for (int x : {kSquare.left - 1, kSquare.right + 1})
                EXPECT_EQ(window.pixel(x, y) & kRgb, kWhite) << x << ", " << y;
    }

    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
};

// The frame the window shows, for people to look at.
void writePpm(const window::MemoryWindow& window, const std::string& path) {
    EXPECT_TRUE(ppm::write(path, kW, kH, window.pixels())) << "cannot write " << path;
}

TEST_F(DemoFrame, TheSquareCoversItsColumnsAndRowsAlongTheMiddleLines) {
    drawFrame();
    writePpm(window, std::string(DEMO_BINARY_DIR) + "/demo_frame.ppm");
    // The first and last covered row and column, checked along the middle of the square.
    for (int y : {kSquare.top, kH / 2, kSquare.bottom}) {
        EXPECT_EQ(window.pixel(kSquare.left - 1, y) & kRgb, kWhite) << y;
        EXPECT_NE(window.pixel(kSquare.left, y) & kRgb, kWhite) << y;
        EXPECT_NE(window.pixel(kSquare.right, y) & kRgb, kWhite) << y;
        EXPECT_EQ(window.pixel(kSquare.right + 1, y) & kRgb, kWhite) << y;
    }
    for (int x : {kSquare.left, kW / 2, kSquare.right}) {
        EXPECT_EQ(window.pixel(x, kSquare.top - 1) & kRgb, kWhite) << x;
        EXPECT_NE(window.pixel(x, kSquare.top) & kRgb, kWhite) << x;
        EXPECT_NE(window.pixel(x, kSquare.bottom) & kRgb, kWhite) << x;
        EXPECT_EQ(window.pixel(x, kSquare.bottom + 1) & kRgb, kWhite) << x;
    }
}

TEST_F(DemoFrame, TheImagesTopRowLiesAlongTheLowerEdgeAndItsLeftColumnOnTheLeft) {
    drawFrame();
    // Corners of the square on screen and the texel each shows: u = 0.000355 at the first
    // column, 0.999645 at the last; v = 0.000355 at the last row, 0.999645 at the first.
    EXPECT_EQ(window.pixel(kSquare.left, kSquare.bottom) & kRgb,
              texel(0, 0) & kRgb);  // image top left
    EXPECT_EQ(window.pixel(kSquare.right, kSquare.bottom) & kRgb,
              texel(255, 0) & kRgb);  // image top right
    EXPECT_EQ(window.pixel(kSquare.left, kSquare.top) & kRgb,
              texel(0, 255) & kRgb);  // image bottom left
    EXPECT_EQ(window.pixel(kSquare.right, kSquare.top) & kRgb,
              texel(255, 255) & kRgb);  // image bottom right
}

TEST_F(DemoFrame, TexelCentresShowTheirTexelsAndTheCornersOutsideAreWhite) {
    drawFrame();
    expectSpotTexels(texel);
}

TEST_F(DemoFrame, TheSquareIsWrittenAtItsDepth) {
    drawFrame();
    const std::vector<uint16_t> depth = d3d8test::readDepthBuffer(device);
    ASSERT_EQ(depth.size(), static_cast<size_t>(kW * kH));
    EXPECT_NEAR(depth[kH / 2 * kW + kW / 2], demo_frame::kDepth16, 1.0);
    EXPECT_NEAR(depth[kSquare.top * kW + kSquare.left], demo_frame::kDepth16, 1.0);
    EXPECT_EQ(depth[(kSquare.top - 1) * kW + kSquare.left],
              65535);  // outside: the cleared far plane
}

TEST_F(DemoFrame, ClockwiseCullingRemovesTheSquareWhoseTrianglesAreBothClockwise) {
    // Strip triangle 0 is (v0, v1, v2) = (241.9, 513.1), (241.9, 126.9), (628.1, 513.1):
    // (x1 - x0)(y2 - y0) - (x2 - x0)(y1 - y0) = 0 - 386.3 * -386.3 > 0, clockwise; triangle 1
    // is drawn as (v1, v3, v2), clockwise too.
    drawFrame(D3DCULL_CCW);  // the default culls counter-clockwise ones: the square stays
    EXPECT_NE(window.pixel(435, 320) & kRgb, kWhite);
    drawFrame(D3DCULL_CW);
    EXPECT_EQ(differences([](int, int) { return kWhite; }, [](int, int) { return false; }), 0);
    EXPECT_EQ(window.framesShown(), 2);
}

TEST_F(DemoFrame, StateChangedBetweenDrawsReachesTheNextDraw) {
    drawFrame();
    // Another texture, a viewport over the left half and a world shift: each must be seen.
    IDirect3DTexture8* red = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &red), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(red->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + j * locked.Pitch)[i] =
                0xffff0000;
    red->UnlockRect(0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffff, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->SetTexture(0, red), D3D_OK);
    red->Release();  // the binding keeps it
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.pixel(435, 320) & kRgb, 0xff0000u);
    EXPECT_EQ(window.pixel(241, 320) & kRgb, kWhite);

    // World translation by x = +1 and a viewport over the left 600 columns: the viewport
    // mapping becomes sx = (1 + x_ndc) * 600 / 2, and the shifted square spans x_ndc 0 ..
    // 2 * 0.443994, so sx 300 .. 566.40. Column 300 lies exactly on the square's left edge,
    // which the top-left rule includes; rows stay 127 .. 513. The frame starts with a clear of
    // the whole back buffer (a discarded back buffer holds nothing defined after a Present),
    // then clears the viewport again: nothing is drawn outside the viewport.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffff, 1.0f, 0),
              D3D_OK);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &shift), D3D_OK);
    const D3DVIEWPORT8 left{0, 0, 600, kH, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&left), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffff, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.pixel(299, 320) & kRgb, kWhite);
    EXPECT_EQ(window.pixel(300, 320) & kRgb, 0xff0000u);
    EXPECT_EQ(window.pixel(566, 320) & kRgb, 0xff0000u);
    EXPECT_EQ(window.pixel(567, 320) & kRgb, kWhite);
    EXPECT_EQ(window.pixel(300, 127) & kRgb, 0xff0000u);
    EXPECT_EQ(window.pixel(300, 126) & kRgb, kWhite);
    EXPECT_EQ(window.pixel(700, 320) & kRgb, kWhite);  // outside the viewport
}

TEST_F(DemoFrame, TheDemoPictureLoadedByD3dxShowsTexelForTexel) {
    // The program's own texture: j.bmp through D3DXCreateTextureFromFileExA with the demo's
    // arguments. Each pixel must show the loaded level-0 texel the geometry picks.
    texture->Release();
    texture = nullptr;
    const std::string file = std::string(DEMO_SOURCE_DIR) + "/assets/j.bmp";
    ASSERT_EQ(D3DXCreateTextureFromFileExA(
                  device, file.c_str(), 256, 256, D3DX_DEFAULT, D3DUSAGE_DYNAMIC, D3DFMT_UNKNOWN,
                  D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    ASSERT_EQ(desc.Width, 256u);
    ASSERT_EQ(desc.Height, 256u);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    std::vector<uint32_t> texels(256 * 256);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int j = 0; j < 256; ++j)
        std::memcpy(&texels[j * 256], static_cast<uint8_t*>(locked.pBits) + j * locked.Pitch,
                    256 * 4);
    texture->UnlockRect(0);

    drawFrame();
    writePpm(window, std::string(DEMO_BINARY_DIR) + "/demo_frame_jbmp.ppm");
    expectSpotTexels([&](int i, int j) { return texels[j * 256 + i]; });
}

}  // namespace

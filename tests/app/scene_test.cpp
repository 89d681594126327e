// The demo scene as FormCreate builds it: the square's vertices, the one primitive of the
// batch and its texture, the vertex buffer's contents, the clear colour, and the view and
// projection transforms that end up on the device.
#include <gtest/gtest.h>

#include <vcl.h>

#include <cstring>
#include <ostream>

#include "shapes/dxPrimitiveFlags.h"
#include "tests/app/support/app_fixture.h"

namespace {

struct VertexRow {
    const char* name;
    int index;
    dxVerticeTex expected;  // x, y, z, u, v
};
void PrintTo(const VertexRow& row, std::ostream* os) { *os << row.name; }

// Strip order, as seen from the eye: lower left, upper left, lower right, upper right; the
// whole texture, u from the left edge, v from the top row, which thus lies along the bottom.
const VertexRow kVertices[] = {
    {"LowerLeft", 0, {-1.0f, -1.0f, 0.0f, 0.0f, 0.0f}},
    {"UpperLeft", 1, {-1.0f, 1.0f, 0.0f, 0.0f, 1.0f}},
    {"LowerRight", 2, {1.0f, -1.0f, 0.0f, 1.0f, 0.0f}},
    {"UpperRight", 3, {1.0f, 1.0f, 0.0f, 1.0f, 1.0f}},
};

void expectVertex(const dxVerticeTex& got, const dxVerticeTex& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.u, want.u);
    EXPECT_EQ(got.v, want.v);
}

class SceneVertex : public ShownProgram, public ::testing::WithParamInterface<VertexRow> {};

TEST_P(SceneVertex, InTheSquareAndInTheVertexBuffer) {
    const VertexRow& row = GetParam();
    ASSERT_NE(Square, nullptr);
    const auto* square = static_cast<const dxVerticeTex*>(Square->GetVertices());
    expectVertex(square[row.index], row.expected);

    IDirect3DVertexBuffer8* vb = Buffer->GetVertexBuffer();
    ASSERT_NE(vb, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 4u * 20u);
    EXPECT_EQ(desc.FVF, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_TEX1));
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    dxVerticeTex uploaded;
    std::memcpy(&uploaded, data + row.index * sizeof(dxVerticeTex), sizeof uploaded);
    vb->Unlock();
    expectVertex(uploaded, row.expected);
}

INSTANTIATE_TEST_SUITE_P(FourCorners, SceneVertex, ::testing::ValuesIn(kVertices),
                         [](const auto& info) { return std::string(info.param.name); });

using Scene = ShownProgram;

TEST_F(Scene, SquareIsCompleteWithItsOwnFlagsZero) {
    EXPECT_EQ(Square->IsComplete(), S_OK);
    EXPECT_EQ(Square->GetFlags(), 0u);
}

TEST_F(Scene, BatchHoldsOneTexturedQuadWithTheSquaresTexture) {
    EXPECT_EQ(Buffer->GetTriangleCount(), 0);
    EXPECT_EQ(Buffer->GetQuadCount(), 1);
    EXPECT_EQ(Buffer->GetVertexCount(), 4);
    EXPECT_EQ(Buffer->GetStride(), 20);
    EXPECT_EQ(Buffer->GetFVF(), 0x102u);
    EXPECT_EQ(Buffer->GetPrimitiveFlags(0), static_cast<DWORD>(PF_QUAD | PF_TEXTURED));
    EXPECT_EQ(Buffer->GetPrimitiveFlags(0), 0x11u);
    ASSERT_NE(Square->GetTexture(), nullptr);
    EXPECT_EQ(Buffer->GetTexture(0), Square->GetTexture());
}

TEST_F(Scene, TextureIsTheWholePictureAt256By256WithItsMipChain) {
    IDirect3DTexture8* texture = Square->GetTexture();
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC level0{};
    ASSERT_EQ(texture->GetLevelDesc(0, &level0), D3D_OK);
    EXPECT_EQ(level0.Width, 256u);
    EXPECT_EQ(level0.Height, 256u);
    EXPECT_EQ(texture->GetLevelCount(), 9u);  // 256 down to 1
}

TEST_F(Scene, UploadedOnceAndClean) {
    // A second upload without an Add in between is refused: the batch is clean.
    EXPECT_EQ(Device->CreateBuffer(Buffer), E_FAIL);
}

TEST_F(Scene, ClearColourIsOpaqueWhite) { EXPECT_EQ(Device->GetClearColor(), 0xFFFFFFFFu); }

// Hand-worked transforms (row vectors). View from the eye (0, 0, -4) at the origin with +y up:
// z = (0, 0, 1), x = up x z = (1, 0, 0), y = z x x = (0, 1, 0); the last row is
// (-x.eye, -y.eye, -z.eye, 1) = (0, 0, 4, 1).
// Projection with fovY = pi/4, aspect = 870 / 640 = 1.359375, near 0.1, far 1000:
// yS = cot(pi/8) = 1 + sqrt(2) = 2.4142136, xS = yS / 1.359375 = 1.7759732,
// far / (far - near) = 1000 / 999.9 = 1.0001000, -near * far / (far - near) = -0.1000100.
TEST_F(Scene, ViewOnTheDeviceLooksFromZMinus4AtTheOrigin) {
    D3DMATRIX view{};
    ASSERT_EQ(Device->GetDevice()->GetTransform(D3DTS_VIEW, &view), D3D_OK);
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 4, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(view.m[r][c], expected[r][c], 1e-6) << r << "," << c;
}

TEST_F(Scene, ProjectionOnTheDeviceHasTheOuterAspectRatio) {
    D3DMATRIX projection{};
    ASSERT_EQ(Device->GetDevice()->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    const float expected[4][4] = {{1.7759732f, 0, 0, 0},
                                  {0, 2.4142136f, 0, 0},
                                  {0, 0, 1.0001000f, 1},
                                  {0, 0, -0.1000100f, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(projection.m[r][c], expected[r][c], 2e-6) << r << "," << c;
    EXPECT_NEAR(projection._22 / projection._11, 1.359375, 1e-6);
}

TEST_F(Scene, ResizingTheWindowKeepsTheProjectionAndTheBackBuffer) {
    D3DMATRIX before{};
    Device->GetDevice()->GetTransform(D3DTS_PROJECTION, &before);
    memory_.postResize(Form1->Handle, 500, 500);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 2) << "a new size is painted";
    D3DMATRIX after{};
    Device->GetDevice()->GetTransform(D3DTS_PROJECTION, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    const D3DSURFACE_DESC desc = backBuffer();
    EXPECT_EQ(desc.Width, 870u);
    EXPECT_EQ(desc.Height, 640u);
}

TEST_F(Scene, PaintLeavesTheSquaresTextureBoundAndNoCulling) {
    IDirect3DDevice8* device = Device->GetDevice();
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(Square->GetTexture()));
    if (bound) bound->Release();
    DWORD value = 0;
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));
    device->GetRenderState(D3DRS_FILLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DFILL_SOLID));
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
}

}  // namespace

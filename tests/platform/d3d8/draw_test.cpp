// Scenes and DrawPrimitive's checks: every refused draw is an invalid call that draws nothing
// and never reads outside the vertex buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

using Scenes = DeviceTest;

// A new device starts with no scene open, so the first EndScene is refused. The rest checks that a
// refused call leaves the scene state as it was, and that a second scene can open once the first
// has ended.
TEST_F(Scenes, BeginAndEndAlternate) {
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::EndWithoutBegin);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NestedBeginScene);
    ASSERT_EQ(device->EndScene(), D3D_OK);  // the nested call did not end or restart the scene
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

// Four XYZ|TEX1 vertices (20 bytes each): an 80-byte buffer on stream 0 with stride 20, inside
// a scene, as the program draws its square.
class DrawChecks : public DeviceTest {
protected:
    // Puts in place what a draw needs: a bound stream, a vertex format and an open scene. Each
    // test can then take away or change one condition and know which one caused the refusal. A
    // failed ASSERT here makes googletest skip the test body but still run TearDown.
    void SetUp() override {
        DeviceTest::SetUp();
        // Each row is x, y, z, u, v, the order the vertex format requires. The corners go lower
        // left, upper left, lower right, upper right, so a strip of two triangles covers the
        // square.
        const float square[4][5] = {
            {-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}};
        vb = d3d8test::makeVertexBuffer(device, square, sizeof square, kFvf);
        ASSERT_NE(vb, nullptr);
        ASSERT_EQ(device->SetStreamSource(0, vb, 20), D3D_OK);
        ASSERT_EQ(device->SetVertexShader(kFvf), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    // The result of EndScene is ignored because SetUp may have stopped before it opened the scene.
    // The buffer is released before the base class tears down its part.
    void TearDown() override {
        device->EndScene();
        // Still null if the buffer could not be made, since TearDown runs even then.
        if (vb) vb->Release();
        DeviceTest::TearDown();
    }

    // The position takes 12 bytes and one texture coordinate set of two floats takes 8, which
    // gives the stride of 20.
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_TEX1;
    IDirect3DVertexBuffer8* vb = nullptr;
};

// A count of n reads n vertices as points, 2n as a line list, n + 1 as a line strip, 3n as a
// triangle list and n + 2 as a triangle strip or fan. With four vertices in the buffer, start plus
// that number may be at most 4.
TEST_F(DrawChecks, ValidDrawsSucceed) {
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);  // vertices 0..3
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);   // 0..2
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);   // 1..3, the last ones
    // One strip triangle reads vertices 1..3. Vertex 3 ends at 3 * 20 + 20 = 80, exactly the end
    // of the buffer, so the limit itself must be accepted.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 1), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);  // 0..3
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 4), D3D_OK);    // 0..3
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 3, 1), D3D_OK);    // 3
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 2), D3D_OK);     // 0..3
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, 0, 3), D3D_OK);    // 0..3
}

// One refused draw: the arguments of DrawPrimitive and the error expected from it. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct DrawRefusal {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT start;
    UINT count;
    Err error;
};

// Builds on DrawChecks so that each row starts from a state in which drawing works, leaving the
// row's own arguments as the only reason for a refusal.
class DrawRefusals : public DrawChecks, public ::testing::WithParamInterface<DrawRefusal> {};

// The return code is the same for all the refusals, so the recorded error is what shows that the
// intended check refused the draw.
TEST_P(DrawRefusals, AreInvalidCalls) {
    EXPECT_EQ(device->DrawPrimitive(GetParam().type, GetParam().start, GetParam().count),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), GetParam().error);
}

// The huge counts are chosen so that 32-bit arithmetic would give a small vertex number:
// 0x80000001 * 2 and 0x55555556 * 3 both become 2, and 1 + 0xffffffff becomes 0. Types 0 and 7 lie
// just outside the valid 1..6. Type0NoPrimitives breaks two rules at once and fixes their order:
// the type is checked before the count.
const DrawRefusal kDrawRefusals[] = {
    {"PointListOfFive", D3DPT_POINTLIST, 0, 5, Err::VerticesOutsideBuffer},
    {"LineListOfThree", D3DPT_LINELIST, 0, 3, Err::VerticesOutsideBuffer},
    {"LineStripOfFour", D3DPT_LINESTRIP, 0, 4, Err::VerticesOutsideBuffer},
    {"TriangleFanOfThree", D3DPT_TRIANGLEFAN, 0, 3, Err::VerticesOutsideBuffer},
    {"LastPointPlusOne", D3DPT_POINTLIST, 4, 1, Err::VerticesOutsideBuffer},
    {"PointsNearTwoTo32", D3DPT_POINTLIST, 1, 0xffffffffu, Err::VerticesOutsideBuffer},
    {"LineListCountTimesTwoWraps", D3DPT_LINELIST, 0, 0x80000001u, Err::VerticesOutsideBuffer},
    {"Type0", static_cast<D3DPRIMITIVETYPE>(0), 0, 1, Err::BadPrimitiveType},
    {"Type7", static_cast<D3DPRIMITIVETYPE>(7), 0, 1, Err::BadPrimitiveType},
    {"Type0NoPrimitives", static_cast<D3DPRIMITIVETYPE>(0), 0, 0, Err::BadPrimitiveType},
    {"NoPrimitives", D3DPT_TRIANGLELIST, 0, 0, Err::NoPrimitives},
    {"ListOfTwoNeedsSixVertices", D3DPT_TRIANGLELIST, 0, 2, Err::VerticesOutsideBuffer},
    {"StripOfThreeNeedsFiveVertices", D3DPT_TRIANGLESTRIP, 0, 3, Err::VerticesOutsideBuffer},
    {"ListStartingAtTheThirdVertex", D3DPT_TRIANGLELIST, 2, 1, Err::VerticesOutsideBuffer},
    {"StartPastTheEnd", D3DPT_TRIANGLESTRIP, 4, 1, Err::VerticesOutsideBuffer},
    {"StartNearTwoTo32", D3DPT_TRIANGLELIST, 0xffffffffu, 1,
     Err::VerticesOutsideBuffer},  // start + 2 wraps
    {"CountNearTwoTo32", D3DPT_TRIANGLESTRIP, 0, 0xfffffffeu,
     Err::VerticesOutsideBuffer},  // count + 2 wraps
    {"ListCountTimesThreeWraps", D3DPT_TRIANGLELIST, 0, 0x55555556u, Err::VerticesOutsideBuffer},
};

// The row's name replaces the default numeric suffix, so a failure reads as
// Bad/DrawRefusals.AreInvalidCalls/NoPrimitives, for example.
INSTANTIATE_TEST_SUITE_P(Bad, DrawRefusals, ::testing::ValuesIn(kDrawRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawChecks, OutsideAScene) {
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // The same arguments succeed in ValidDrawsSucceed, so only the closed scene can be the cause.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::DrawOutsideScene);
    // Opens a scene again so that the EndScene in TearDown has one to end.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
}

TEST_F(DrawChecks, WithoutAStream) {
    // A null buffer unbinds stream 0. The fixture keeps its own reference in vb, which TearDown
    // releases.
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NoStream);
}

// Locks are counted, not just flagged: after two Lock calls, one Unlock still leaves the buffer
// locked and the draw refused. Only the second Unlock lets the same draw succeed.
TEST_F(DrawChecks, WithALockedStreamUntilEveryLockIsUndone) {
    BYTE* data = nullptr;
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::StreamLocked);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
}

// The bounds check alone would not catch these strides. At stride 16 the third vertex would end at
// 2 * 16 + 20 = 52, well inside the 80 bytes, but neighbouring vertices would overlap. The stride
// therefore has its own check and its own error.
TEST_F(DrawChecks, WithAStrideSmallerThanAVertex) {
    ASSERT_EQ(device->SetStreamSource(0, vb, 16), D3D_OK);  // the coloured vertex's stride
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::StrideTooSmall);
    // At stride 0 all three vertices would be read from bytes 0..19. This too is refused as too
    // small, and binding such a stream succeeds: the refusal comes at the draw.
    ASSERT_EQ(device->SetStreamSource(0, vb, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::StrideTooSmall);
}

TEST_F(DrawChecks, TheLastVertexNeedsOnlyItsOwnBytesNotAWholeStride) {
    // Stride 24 over 80 bytes: vertex i occupies [24 i, 24 i + 20). Vertex 2 ends at 68, vertex
    // 3 would end at 92: a list of one triangle fits, a strip of two does not.
    ASSERT_EQ(device->SetStreamSource(0, vb, 24), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::VerticesOutsideBuffer);
}

TEST_F(DrawChecks, AHugeStrideDoesNotWrapAround) {
    // 1 * 0x80000000 + 20 is far beyond 80 bytes, though it is 20 modulo 2^31 * 2.
    ASSERT_EQ(device->SetStreamSource(0, vb, 0x80000000u), D3D_OK);
    // One strip triangle reads vertices 0..2. Vertex 2 starts at 2 * 0x80000000 = 2^32, which is 0
    // in 32 bits, so a wrapped end would be 20 and seem to fit.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::VerticesOutsideBuffer);
}

TEST_F(DrawChecks, HugeStartCountAndStrideTogetherDoNotWrapAround) {
    // The last vertex, 0xffffffff + 3 * 0xffffffff - 1, times the stride is about 2^66.
    ASSERT_EQ(device->SetStreamSource(0, vb, 0xffffffffu), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0xffffffffu, 0xffffffffu),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::VerticesOutsideBuffer);
    // A list of 0xaaaaaaab triangles reads 3 * 0xaaaaaaab = 2^33 + 1 vertices, the last being
    // 2^33; at stride 2^31 it starts at byte 2^64, which is 0 modulo 2^64: taken in 64 bits the
    // end would be 20 and look inside the 80-byte buffer.
    ASSERT_EQ(device->SetStreamSource(0, vb, 0x80000000u), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0xaaaaaaabu), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::VerticesOutsideBuffer);
}

TEST_F(DrawChecks, WithALockedTextureOnStage0) {
    IDirect3DTexture8* texture = nullptr;
    // Asking for 0 levels creates the full mip chain: 4 x 4, 2 x 2 and 1 x 1, numbered 0 to 2.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    // Locks the smallest level rather than level 0, to show that a lock on a lower level also
    // blocks drawing.
    ASSERT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::TextureLocked);
    ASSERT_EQ(texture->UnlockRect(2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Takes the texture off the stage before the test gives up its own reference.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// The colour and depth buffers share one error, so they are locked one after the other. The back
// buffer is unlocked before the depth buffer is locked, which leaves the depth lock as the only
// cause of the second refusal.
TEST_F(DrawChecks, WithALockedBackBufferOrDepthBuffer) {
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::TargetLocked);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();

    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    // Even a read-only lock blocks drawing.
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::TargetLocked);
    ASSERT_EQ(depth->UnlockRect(), D3D_OK);
    depth->Release();
}

using DrawWithoutFormat = DeviceTest;

// Uses the plain device fixture because DrawChecks sets a vertex format in SetUp. Stream, stride
// and scene are all in order here, so the format is the one thing that is absent. The buffer is
// never filled, as the draw is refused.
TEST_F(DrawWithoutFormat, ANewDeviceHasNoVertexFormatToDrawWith) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(80, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 20), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NoVertexFormat);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    vb->Release();
}

// TEXCOORDINDEX through the device: XYZ|TEX2 vertices of a quad over the whole target whose
// set 0 is u = 0.25 (texel 0 of a 2 x 1 texture, red) and set 1 u = 0.75 (texel 1, green).
// Index 0 shows red, 1 green, and 2, a set the vertices do not have, reads (0, 0): red.
TEST_F(DeviceTest, TexCoordIndexPicksTheVertexSet) {
    IDirect3DTexture8* texture = nullptr;
    // A single level, so no smaller mip level can mix the two colours.
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    D3DLOCKED_RECT texels{};
    ASSERT_EQ(texture->LockRect(0, &texels, nullptr, 0), D3D_OK);
    const uint32_t redGreen[2] = {0xFFFF0000u, 0xFF00FF00u};
    // The texture has only one row, so its eight bytes can be copied without regard to the pitch.
    std::memcpy(texels.pBits, redGreen, sizeof redGreen);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_TEX2;
    // Each row is x, y, z, then u and v of set 0, then u and v of set 1: seven floats, hence the
    // stride of 28. On a texture two texels wide, u = 0.25 and u = 0.75 fall at 0.5 and 1.5, the
    // centres of the two texels.
    const float quad[4][7] = {{-1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f},
                              {-1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f},
                              {1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f},
                              {1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f}};
    IDirect3DVertexBuffer8* vb = d3d8test::makeVertexBuffer(device, quad, sizeof quad, kFvf);
    ASSERT_NE(vb, nullptr);
    ASSERT_EQ(device->SetStreamSource(0, vb, 28), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kFvf), D3D_OK);
    // Lighting is on by default and would need normals, which these vertices do not have.
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // Takes the first colour argument unchanged, by default the texture, so the pixel shows the
    // texel itself.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    for (auto [index, expected] : {std::pair{0u, 0xFF0000u}, {1u, 0x00FF00u}, {2u, 0xFF0000u}}) {
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, index), D3D_OK);
        // Clearing to black each time keeps the colour of the previous round from passing for this
        // one, and a draw that paints nothing would match neither red nor green. Depth 1 lies
        // behind the quad's 0.5.
        ASSERT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0),
            D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        const std::vector<uint32_t> pixels = d3d8test::readBackBuffer(device);
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight);
        // Reads pixel (30, 20). Any pixel would do, since the quad covers the target in one
        // colour. The mask drops the top byte, which carries no colour in this format.
        EXPECT_EQ(pixels[20 * kWidth + 30] & 0xFFFFFFu, expected) << "TEXCOORDINDEX " << index;
    }
    // Unbinds the texture and the stream before the test releases its own references to them.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), D3D_OK);
    vb->Release();
    texture->Release();
}

}  // namespace

// draw_test.cpp: Draw: the order of the calls of one scene, each primitive's fill mode, culling,
// texture and draw call from its flags word, DRAW_WIRE, and every failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "dx/dxDevice8.h"
#include "shapes/dxCuadradoTex.h"
#include "shapes/dxTrianguloTex.h"
#include "tests/dx/support/d3d8_mocks.h"
#include "tests/dx/support/scripted_batch.h"
#include "tests/support/fake_texture.h"

namespace {

using ::testing::_;
using ::testing::AnyNumber;
using ::testing::InSequence;
using ::testing::IsNull;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

using fakes::ScriptedBatch;
using mocks::base;
using mocks::MatrixEq;
using mocks::MockDevice;
using mocks::MockVertexBuffer;

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
// A translation by (7, 8, 9), which Direct3D keeps in the fourth row; unlike the identity, it
// shows which matrix reached the device and whether the batch was reset.
const D3DXMATRIX kMoved(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1);

// The device type is a parameter because the tests need two kinds of check: DrawTest uses a strict
// mock and must list the whole call sequence, NiceDrawTest ignores calls that a test does not
// mention.
template <class Device>
class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dx.SetDevice(&device);
        EXPECT_CALL(device, Release()).WillOnce(Return(0));
    }

    // The calls before the first primitive, in order: stream 0 with the batch's buffer and
    // stride, its vertex format, lighting off, its world matrix, the scene, stage 0 states.
    void expectPrologue(dxBufferTextura& batch, const D3DXMATRIX& world) {
        // Reads the batch's buffer when the expectation is made, so a test sets the buffer before
        // it calls this. The order is checked only if the caller has an InSequence alive.
        EXPECT_CALL(device, SetStreamSource(0u, batch.GetVertexBuffer(), 20u));
        EXPECT_CALL(device, SetVertexShader(0x102u));
        EXPECT_CALL(device, SetRenderState(D3DRS_LIGHTING, 0u));
        // Compares the matrix contents at the time of the call, before Draw resets the batch's
        // matrix to the identity.
        EXPECT_CALL(device, SetTransform(D3DTS_WORLD, MatrixEq(world)));
        // Without an action these mocks return 0, which is D3D_OK, so Draw goes on past the calls
        // whose result it looks at.
        EXPECT_CALL(device, BeginScene());
        // The colour comes from the texture alone: SELECTARG1 passes on COLORARG1, and that is the
        // texture.
        EXPECT_CALL(device, SetTextureStageState(0u, D3DTSS_COLOROP, D3DTOP_SELECTARG1));
        EXPECT_CALL(device, SetTextureStageState(0u, D3DTSS_COLORARG1, D3DTA_TEXTURE));
        EXPECT_CALL(device, SetTextureStageState(0u, D3DTSS_ALPHAOP, D3DTOP_DISABLE));
    }

    // Declared before dx and so destroyed after it, since dx releases the device in its
    // destructor.
    Device device;
    dxDevice8 dx;
    // Strict and with no expectations, so Draw may pass the pointer on but not lock or release the
    // buffer.
    StrictMock<MockVertexBuffer> buffer;
    fakes::FakeTexture texture{256, 256};
};

using DrawTest = DrawFixture<StrictMock<MockDevice>>;

// ---------------------------------------------------------------------------------------------
TEST_F(DrawTest, DemoBatchDrawsOneTexturedSolidUnculledStrip) {
    dxCuadradoTex square(0);
    ASSERT_EQ(square.SetTexture(&texture, 0, 0, 256, 256), S_OK);
    dxBufferTextura batch;
    ASSERT_EQ(batch.Add(&square), S_OK);
    ASSERT_EQ(batch.Build(), 80);
    // Build, SetVertexBuffer and ClearDirty by hand take the place of CreateBuffer, which would
    // need device calls of its own.
    batch.SetVertexBuffer(&buffer);
    batch.ClearDirty();

    {
        InSequence order;
        expectPrologue(batch, kIdentity);
        EXPECT_CALL(device, SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID));
        EXPECT_CALL(device, SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
        EXPECT_CALL(device, SetTexture(0u, base(&texture)));
        EXPECT_CALL(device, DrawPrimitive(D3DPT_TRIANGLESTRIP, 0u, 2u));
        EXPECT_CALL(device, EndScene());
    }
    EXPECT_EQ(dx.Draw(&batch, 0), S_OK);
}

TEST_F(DrawTest, WorldMatrixAppliesToOneDrawAndIsReset) {
    ScriptedBatch batch;
    batch.SetVertexBuffer(&buffer);
    batch.setWorld(kMoved);
    {
        InSequence order;
        expectPrologue(batch, kMoved);
        EXPECT_CALL(device, EndScene());
    }
    EXPECT_EQ(dx.Draw(&batch, 0), S_OK);
    // The device has seen kMoved and the batch is back at the identity, so a further Draw without
    // a new matrix would draw unmoved.
    EXPECT_EQ(batch.GetWorld(), kIdentity);
}

TEST_F(DrawTest, EmptyBatchSceneHoldsOnlyTheStageStates) {
    ScriptedBatch batch;  // no primitives, never uploaded: the null buffer goes to the device
    {
        InSequence order;
        expectPrologue(batch, kIdentity);
        EXPECT_CALL(device, EndScene());
    }
    EXPECT_EQ(dx.Draw(&batch, 0), S_OK);
}

TEST_F(DrawTest, NullBatchTouchesNothing) { EXPECT_EQ(dx.Draw(nullptr, 0), E_FAIL); }

// ---------------------------------------------------------------------------------------------
// One primitive: flags word and mode -> fill mode, the cull mode calls, the texture bound, the
// wireframe override, and the draw call.
struct PrimitiveCase {
    const char* name;
    // Bits as the cases below show them: 0x01 a quad, else a triangle; 0x02 wireframe; 0x04
    // clockwise and 0x08 counter-clockwise culling; 0x10 bind the texture.
    DWORD flags;
    INT mode;
    DWORD fill;
    // The cull mode is set to none first and then once for each cull bit, so a primitive without
    // one does not inherit the mode of the primitive before it.
    std::vector<DWORD> culls;
    // False still means a SetTexture call, with null, which unbinds whatever the previous
    // primitive used.
    bool bindsTexture;
    // True in the DRAW_WIRE cases, where two more calls come after the primitive's own states and
    // before its draw.
    bool wireOverride;
    D3DPRIMITIVETYPE type;
    UINT count;
};
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class DrawPrimitiveTest : public DrawTest, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(DrawPrimitiveTest, FollowsTheFlagsWord) {
    const PrimitiveCase& c = GetParam();
    // The texture is supplied in every case, also where bit 0x10 is clear, so it is the bit that
    // decides and not the pointer.
    ScriptedBatch batch({{c.flags, &texture}});
    batch.SetVertexBuffer(&buffer);
    {
        InSequence order;
        expectPrologue(batch, kIdentity);
        EXPECT_CALL(device, SetRenderState(D3DRS_FILLMODE, c.fill));
        for (DWORD cull : c.culls) EXPECT_CALL(device, SetRenderState(D3DRS_CULLMODE, cull));
        EXPECT_CALL(device, SetTexture(0u, c.bindsTexture ? base(&texture) : nullptr));
        if (c.wireOverride) {
            EXPECT_CALL(device, SetTexture(0u, IsNull()));
            EXPECT_CALL(device, SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME));
        }
        EXPECT_CALL(device, DrawPrimitive(c.type, 0u, c.count));
        EXPECT_CALL(device, EndScene());
    }
    EXPECT_EQ(dx.Draw(&batch, c.mode), S_OK);
}

constexpr DWORD kSolid = D3DFILL_SOLID;
constexpr DWORD kWire = D3DFILL_WIREFRAME;
constexpr DWORD kNone = D3DCULL_NONE;
constexpr DWORD kCw = D3DCULL_CW;
constexpr DWORD kCcw = D3DCULL_CCW;
constexpr D3DPRIMITIVETYPE kStrip = D3DPT_TRIANGLESTRIP;
constexpr D3DPRIMITIVETYPE kList = D3DPT_TRIANGLELIST;

// An example, DrawWireKeepsCulling: 0x15 is 0x10 + 0x04 + 0x01, so the calls are solid fill, no
// culling, clockwise culling and the texture; the mode then adds a null texture and wireframe; the
// draw is a strip of 2. Modes 0, 1 and -2 leave the flags in charge.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawPrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"TexturedQuad", 0x11, 0, kSolid, {kNone}, true, false, kStrip, 2},
        PrimitiveCase{"TexturedTriangle", 0x10, 0, kSolid, {kNone}, true, false, kList, 1},
        PrimitiveCase{"PlainTriangle", 0x00, 0, kSolid, {kNone}, false, false, kList, 1},
        PrimitiveCase{"WireframeQuad", 0x03, 0, kWire, {kNone}, false, false, kStrip, 2},
        PrimitiveCase{"CullClockwise", 0x04, 0, kSolid, {kNone, kCw}, false, false, kList, 1},
        PrimitiveCase{
            "CullCounterClockwise", 0x08, 0, kSolid, {kNone, kCcw}, false, false, kList, 1},
        // Both bits: counter-clockwise culling is set last and holds.
        PrimitiveCase{"BothCullsEndCounterClockwise",
                      0x0C,
                      0,
                      kSolid,
                      {kNone, kCw, kCcw},
                      false,
                      false,
                      kList,
                      1},
        PrimitiveCase{"EveryBit", 0x1F, 0, kWire, {kNone, kCw, kCcw}, true, false, kStrip, 2},
        PrimitiveCase{"ModeOneFollowsFlags", 0x11, 1, kSolid, {kNone}, true, false, kStrip, 2},
        PrimitiveCase{
            "NegativeModeFollowsFlags", 0x11, -2, kSolid, {kNone}, true, false, kStrip, 2},
        // DRAW_WIRE: no texture and wireframe after the primitive's own choice; culling kept.
        PrimitiveCase{
            "DrawWireTexturedQuad", 0x11, DRAW_WIRE, kSolid, {kNone}, true, true, kStrip, 2},
        PrimitiveCase{
            "DrawWireKeepsCulling", 0x15, DRAW_WIRE, kSolid, {kNone, kCw}, true, true, kStrip, 2},
        PrimitiveCase{
            "DrawWireUntexturedTriangle", 0x00, DRAW_WIRE, kSolid, {kNone}, false, true, kList, 1},
        PrimitiveCase{"DrawWireAlreadyWireframe",
                      0x1A,
                      DRAW_WIRE,
                      kWire,
                      {kNone, kCcw},
                      true,
                      true,
                      kList,
                      1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Start vertices: 4 for every earlier quad and 3 for every earlier triangle.
using DrawCall = std::tuple<D3DPRIMITIVETYPE, UINT, UINT>;

struct LayoutCase {
    const char* name;
    std::vector<DWORD> flags;
    std::vector<DrawCall> draws;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

using NiceDrawTest = DrawFixture<NiceMock<MockDevice>>;
class DrawLayoutTest : public NiceDrawTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DrawLayoutTest, StartVertexFollowsTheLayoutBuildMade) {
    const LayoutCase& c = GetParam();
    std::vector<ScriptedBatch::Primitive> primitives;
    for (DWORD f : c.flags) primitives.push_back({f, nullptr});
    ScriptedBatch batch(primitives);
    {
        InSequence order;
        for (const auto& [type, start, count] : c.draws)
            EXPECT_CALL(device, DrawPrimitive(type, start, count));
    }
    EXPECT_EQ(dx.Draw(&batch, 0), S_OK);
}

// Mixed, step by step: two triangles take vertices 0 to 5, so the first quad starts at 0 + 3 + 3 =
// 6, the second at 6 + 4 = 10 and the last triangle at 10 + 4 = 14. Fill, cull and texture bits do
// not move the start.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DrawLayoutTest,
    ::testing::Values(
        LayoutCase{"QuadThenTriangle", {0x11, 0x10}, {{kStrip, 0, 2}, {kList, 4, 1}}},
        LayoutCase{"TriangleThenQuad", {0x10, 0x11}, {{kList, 0, 1}, {kStrip, 3, 2}}},
        LayoutCase{"Mixed",
                   {0x00, 0x02, 0x01, 0x0D, 0x10},
                   {{kList, 0, 1}, {kList, 3, 1}, {kStrip, 6, 2}, {kStrip, 10, 2}, {kList, 14, 1}}},
        LayoutCase{"NoPrimitives", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NiceDrawTest, RealBatchOfQuadAndTriangleDrawsStripThenList) {
    dxTrianguloTex triangle(0);
    dxCuadradoTex quad(0);
    dxBufferTextura batch;
    ASSERT_EQ(batch.Add(&triangle), S_OK);
    ASSERT_EQ(batch.Add(&quad), S_OK);  // newest: primitive 0
    // 4 * 20 + 3 * 20 = 140. The quad was added last and lies first, so the triangle starts at
    // vertex 4.
    ASSERT_EQ(batch.Build(), 140);
    {
        InSequence order;
        EXPECT_CALL(device, DrawPrimitive(kStrip, 0u, 2u));
        EXPECT_CALL(device, DrawPrimitive(kList, 4u, 1u));
    }
    EXPECT_EQ(dx.Draw(&batch, 0), S_OK);
}

// ---------------------------------------------------------------------------------------------
// Failures: SetStreamSource and SetVertexShader stop before the scene with the world matrix
// unchanged; BeginScene after lighting and world are done; EndScene decides the result.
TEST_F(DrawTest, StreamSourceFailureStopsAtOnce) {
    ScriptedBatch batch({{0x11, &texture}});
    batch.SetVertexBuffer(&buffer);
    batch.setWorld(kMoved);
    // The result of this call is checked at once: the strict device would report any later call.
    // The batch's matrix is kept for the next attempt.
    EXPECT_CALL(device, SetStreamSource(0u, &buffer, 20u)).WillOnce(Return(D3DERR_INVALIDCALL));
    EXPECT_EQ(dx.Draw(&batch, 0), E_FAIL);
    EXPECT_EQ(batch.GetWorld(), kMoved);
}

TEST_F(DrawTest, VertexShaderFailureStopsBeforeTheScene) {
    ScriptedBatch batch({{0x11, &texture}});
    batch.SetVertexBuffer(&buffer);
    batch.setWorld(kMoved);
    {
        InSequence order;
        EXPECT_CALL(device, SetStreamSource(0u, &buffer, 20u));
        // Lighting and world come after this call, so a failure here leaves the batch's matrix in
        // place for another Draw.
        EXPECT_CALL(device, SetVertexShader(0x102u)).WillOnce(Return(D3DERR_INVALIDCALL));
    }
    EXPECT_EQ(dx.Draw(&batch, 0), E_FAIL);
    EXPECT_EQ(batch.GetWorld(), kMoved);
}

TEST_F(DrawTest, BeginSceneFailureComesAfterLightingAndWorld) {
    ScriptedBatch batch({{0x11, &texture}});
    batch.SetVertexBuffer(&buffer);
    batch.setWorld(kMoved);
    {
        InSequence order;
        EXPECT_CALL(device, SetStreamSource(0u, &buffer, 20u));
        EXPECT_CALL(device, SetVertexShader(0x102u));
        EXPECT_CALL(device, SetRenderState(D3DRS_LIGHTING, 0u));
        EXPECT_CALL(device, SetTransform(D3DTS_WORLD, MatrixEq(kMoved)));
        // No EndScene follows, because the scene never began. The matrix has been handed to the
        // device by then and the batch is already reset, so a retry needs it set again.
        EXPECT_CALL(device, BeginScene()).WillOnce(Return(D3DERR_INVALIDCALL));
    }
    EXPECT_EQ(dx.Draw(&batch, 0), E_FAIL);
    EXPECT_EQ(batch.GetWorld(), kIdentity);
}

struct EndSceneCase {
    const char* name;
    HRESULT endScene;
    HRESULT expected;
};
void PrintTo(const EndSceneCase& c, std::ostream* os) { *os << c.name; }

class EndSceneTest : public NiceDrawTest, public ::testing::WithParamInterface<EndSceneCase> {};

TEST_P(EndSceneTest, OnlyEndSceneDecidesOnceTheSceneHasBegun) {
    // Two primitives, so that the count of draw calls shows whether the loop goes on after a
    // failure.
    ScriptedBatch batch({{0x11, &texture}, {0x10, nullptr}});
    // Nothing inside the scene is looked at.
    ON_CALL(device, SetRenderState(_, _)).WillByDefault(Return(D3DERR_INVALIDCALL));
    ON_CALL(device, SetTexture(_, _)).WillByDefault(Return(D3DERR_INVALIDCALL));
    ON_CALL(device, SetTextureStageState(_, _, _)).WillByDefault(Return(D3DERR_INVALIDCALL));
    // SetTransform comes before BeginScene, yet its result is ignored like those inside the scene;
    // of the device calls, just SetStreamSource, SetVertexShader and BeginScene can end Draw
    // early.
    ON_CALL(device, SetTransform(_, _)).WillByDefault(Return(D3DERR_INVALIDCALL));
    EXPECT_CALL(device, DrawPrimitive(_, _, _)).Times(2).WillRepeatedly(Return(D3DERR_INVALIDCALL));
    // Reached although both draws failed: a scene that has begun is ended, and this result alone
    // becomes S_OK or E_FAIL.
    EXPECT_CALL(device, EndScene()).WillOnce(Return(GetParam().endScene));
    EXPECT_EQ(dx.Draw(&batch, 0), GetParam().expected);
}

// The sign decides: S_FALSE is 1 and counts as success, while the D3DERR codes are negative.
INSTANTIATE_TEST_SUITE_P(Results, EndSceneTest,
                         ::testing::Values(EndSceneCase{"Ok", D3D_OK, S_OK},
                                           EndSceneCase{"PositiveIsOk", S_FALSE, S_OK},
                                           EndSceneCase{"InvalidCall", D3DERR_INVALIDCALL, E_FAIL},
                                           EndSceneCase{"DeviceLost", D3DERR_DEVICELOST, E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NiceDrawTest, BatchNeverUploadedPassesANullStreamAndGoesOnAsTheDeviceSays) {
    dxCuadradoTex quad(0);
    dxBufferTextura batch;
    ASSERT_EQ(batch.Add(&quad), S_OK);  // added, not built: no flags to read yet
    EXPECT_CALL(device, SetStreamSource(0u, IsNull(), 20u)).WillOnce(Return(D3D_OK));
    EXPECT_CALL(device, SetTexture(0u, IsNull()));  // no texture read beyond the arrays
    // Without Build the draw goes out as for a flags word of 0, a list of one triangle from vertex
    // 0, though the batch holds a quad.
    EXPECT_CALL(device, DrawPrimitive(D3DPT_TRIANGLELIST, 0u, 1u));
    EXPECT_EQ(dx.Draw(&batch, 0), S_OK);
}

}  // namespace

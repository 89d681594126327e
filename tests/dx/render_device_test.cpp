// render_device_test.cpp: dxDevice8's own state, its device interface, clear, present,
// camera, projection and texture loading, against a mocked device and a recording loader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dx/dxDevice8.h"
#include "tests/dx/support/d3d8_mocks.h"
#include "tests/dx/support/fake_runtime.h"

namespace {

using ::testing::_;
using ::testing::FloatEq;
using ::testing::IsNull;
using ::testing::Return;
using ::testing::StrictMock;

using mocks::MatrixNear;
using mocks::MockDevice;
using mocks::MockTexture;

// A dxDevice8 holding a strict mock device, released once when the test ends.
class RenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::reset();
        dx.SetDevice(&device);
        EXPECT_CALL(device, Release()).WillOnce(Return(0));
    }
    void TearDown() override { fakes::reset(); }

    StrictMock<MockDevice> device;
    dxDevice8 dx;
};

TEST(RenderDeviceState, NewObjectHasNoDeviceBlackClearColourAndIdentityMatrices) {
    dxDevice8 dx;
    EXPECT_EQ(dx.GetDevice(), nullptr);
    EXPECT_EQ(dx.GetClearColor(), 0xFF000000u);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&static_cast<const D3DXMATRIX&>(dx.GetProjection())));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&static_cast<const D3DXMATRIX&>(dx.GetView())));
    EXPECT_EQ(dx.GetLookAt(), D3DXVECTOR3(0, 0, 0));
}

TEST(RenderDeviceState, SetDeviceStoresThePointerAndTouchesNoReference) {
    StrictMock<MockDevice> device;
    StrictMock<MockDevice> other;
    {
        dxDevice8 dx;
        dx.SetDevice(&other);
        dx.SetDevice(&device);  // the earlier pointer is not released
        EXPECT_EQ(dx.GetDevice(), &device);
        EXPECT_CALL(device, Release()).WillOnce(Return(0));  // by the destructor, once
    }
}

// ---------------------------------------------------------------------------------------------
// Clear: flags 3 with the depth buffer, 1 without; colour from the low 8 bits of each
// component; whole viewport (0, null), depth 1.0, stencil 0.
struct ClearCase {
    const char* name;
    bool setColour;
    INT r, g, b;
    bool clearDepth;
    DWORD flags;
    D3DCOLOR colour;
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class ClearTest : public RenderDeviceTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, ClearsTheWholeTargetWithThePackedColour) {
    const ClearCase& c = GetParam();
    if (c.setColour) {
        EXPECT_EQ(dx.SetClearColor(c.r, c.g, c.b), S_OK);
    }
    EXPECT_CALL(device, Clear(0u, IsNull(), c.flags, c.colour, FloatEq(1.0f), 0u))
        .WillOnce(Return(D3DERR_INVALIDCALL));  // not looked at
    EXPECT_EQ(dx.Clear(c.clearDepth), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ClearTest,
    ::testing::Values(ClearCase{"DefaultIsOpaqueBlack", false, 0, 0, 0, true, 3, 0xFF000000u},
                      ClearCase{"White", true, 255, 255, 255, true, 3, 0xFFFFFFFFu},
                      // 256 keeps its low 8 bits (0), -1 becomes 255: opaque green.
                      ClearCase{"LowBitsOnly", true, 256, -1, 0, true, 3, 0xFF00FF00u},
                      ClearCase{"TargetOnly", true, 0x12, 0x34, 0x56, false, 1, 0xFF123456u},
                      // 0x1234 -> 0x34, 511 -> 0xFF, -256 -> 0x00.
                      ClearCase{"WideValues", true, 0x1234, 511, -256, false, 1, 0xFF34FF00u}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Present: four nulls; a failure becomes E_FAIL, anything else comes back unchanged.
struct PresentCase {
    const char* name;
    HRESULT device;
    HRESULT expected;
};
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class PresentTest : public RenderDeviceTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentTest, MapsTheDeviceResult) {
    EXPECT_CALL(device, Present(IsNull(), IsNull(), IsNull(), IsNull()))
        .WillOnce(Return(GetParam().device));
    EXPECT_EQ(dx.Present(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Results, PresentTest,
                         ::testing::Values(PresentCase{"Ok", D3D_OK, S_OK},
                                           PresentCase{"PositiveUnchanged", S_FALSE, S_FALSE},
                                           PresentCase{"LargestPositiveUnchanged", 0x7FFFFFFF,
                                                       0x7FFFFFFF},
                                           PresentCase{"DeviceLost", D3DERR_DEVICELOST, E_FAIL},
                                           PresentCase{"InvalidCall", D3DERR_INVALIDCALL, E_FAIL},
                                           PresentCase{"OutOfMemory", E_OUTOFMEMORY, E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// SetProjection(near, far, aspect, fovY) = PerspectiveFovLH(fovY, aspect, near, far):
// rows [cot(fovY/2)/aspect 0 0 0] [0 cot(fovY/2) 0 0] [0 0 far/(far-near) 1]
// [0 0 -near*far/(far-near) 0].
struct ProjectionCase {
    const char* name;
    float nearZ, farZ, aspect, fovY;
    D3DXMATRIX expected;
};
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class ProjectionTest : public RenderDeviceTest,
                       public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ProjectionTest, PutsThePerspectiveMatrixOnTheDevice) {
    const ProjectionCase& c = GetParam();
    EXPECT_CALL(device, SetTransform(D3DTS_PROJECTION, MatrixNear(c.expected)))
        .WillOnce(Return(D3DERR_INVALIDCALL));  // not looked at
    EXPECT_EQ(dx.SetProjection(c.nearZ, c.farZ, c.aspect, c.fovY), S_OK);
    EXPECT_THAT(&dx.GetProjection(), MatrixNear(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Projections, ProjectionTest,
    ::testing::Values(
        // Four different values, so any swap of arguments shows: fovY pi/2 -> cot(pi/4) = 1,
        // aspect 2 -> xScale 0.5, near 0.5, far 10 -> 10/9.5 = 1.05263158 and
        // -0.5*10/9.5 = -0.526315789.
        ProjectionCase{
            "DistinctValues", 0.5f, 10.0f, 2.0f, 1.57079633f,
            D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.05263158f, 1, 0, 0, -0.526315789f, 0)},
        // The demo: near 0.1, far 1000, aspect 870/640 = 1.359375, fovY pi/4:
        // cot(pi/8) = 1 + sqrt(2) = 2.41421356, / 1.359375 = 1.77597320,
        // 1000/999.9 = 1.00010001, -100/999.9 = -0.100010001.
        ProjectionCase{"DemoScene", 0.1f, 1000.0f, 1.359375f, 0.785398185f,
                       D3DXMATRIX(1.77597320f, 0, 0, 0, 0, 2.41421356f, 0, 0, 0, 0, 1.00010001f, 1,
                                  0, 0, -0.100010001f, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// SetCamera: eye (x, y, z), looking at the origin with +y up. From (0, 0, -4) that is the
// translation by +4 along z (z axis (0, 0, 1), x axis (1, 0, 0), y axis (0, 1, 0),
// fourth row (0, 0, -(0, 0, 1).(0, 0, -4)) = (0, 0, 4)).
const D3DXMATRIX kDemoView(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1);

struct CameraCase {
    const char* name;
    HRESULT device;
};
void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class CameraTest : public RenderDeviceTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraTest, ReturnsTheViewTransformsResultUnchangedAndKeepsTheNewCamera) {
    EXPECT_CALL(device, SetTransform(D3DTS_VIEW, MatrixNear(kDemoView)))
        .WillOnce(Return(GetParam().device));
    EXPECT_EQ(dx.SetCamera(0, 0, -4), GetParam().device);
    EXPECT_EQ(dx.GetEye(), D3DXVECTOR3(0, 0, -4));  // updated even when the device failed
    EXPECT_THAT(&dx.GetView(), MatrixNear(kDemoView));
    EXPECT_EQ(dx.GetLookAt(), D3DXVECTOR3(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Results, CameraTest,
                         ::testing::Values(CameraCase{"Ok", D3D_OK},
                                           CameraCase{"Positive", S_FALSE},
                                           CameraCase{"InvalidCall", D3DERR_INVALIDCALL},
                                           CameraCase{"Fail", E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderDeviceTest, CameraDependsOnlyOnTheLatestEyePoint) {
    // From (3, 0, 0): rows [0 0 -1 0] [0 1 0 0] [1 0 0 0] [0 0 3 1] (x axis (0, 0, 1),
    // z axis (-1, 0, 0)); then back to the demo camera, whatever came before.
    const D3DXMATRIX side(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1);
    {
        ::testing::InSequence order;
        EXPECT_CALL(device, SetTransform(D3DTS_VIEW, MatrixNear(side)));
        EXPECT_CALL(device, SetTransform(D3DTS_VIEW, MatrixNear(kDemoView)));
    }
    EXPECT_EQ(dx.SetCamera(3, 0, 0), S_OK);
    EXPECT_EQ(dx.SetCamera(0, 0, -4), S_OK);
}

// ---------------------------------------------------------------------------------------------
// LoadTexture: fourteen arguments, the out-pointer null on entry; the texture or null.
TEST_F(RenderDeviceTest, LoadTexturePassesTheFourteenArguments) {
    StrictMock<MockTexture> texture;
    fakes::textureLoader().texture = &texture;
    const char* name = "j.bmp";
    EXPECT_EQ(dx.LoadTexture(name), &texture);

    ASSERT_EQ(fakes::textureLoader().calls.size(), 1u);
    const fakes::TextureLoadCall& call = fakes::textureLoader().calls[0];
    EXPECT_EQ(call.device, &device);
    EXPECT_EQ(call.fileName, name);  // passed on unchanged
    EXPECT_EQ(call.fileText, "j.bmp");
    EXPECT_EQ(call.width, 256u);
    EXPECT_EQ(call.height, 256u);
    EXPECT_EQ(call.mipLevels, 0xFFFFFFFFu);  // D3DX_DEFAULT: the whole chain
    EXPECT_EQ(call.usage, 0x200u);           // D3DUSAGE_DYNAMIC
    EXPECT_EQ(call.format, D3DFMT_UNKNOWN);
    EXPECT_EQ(call.pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(call.filter, 0xFFFFFFFFu);
    EXPECT_EQ(call.mipFilter, 0xFFFFFFFFu);
    EXPECT_EQ(call.colorKey, 0u);
    EXPECT_EQ(call.srcInfo, nullptr);
    EXPECT_EQ(call.palette, nullptr);
    EXPECT_NE(call.out, nullptr);
    EXPECT_EQ(call.outOnEntry, nullptr);
}

TEST_F(RenderDeviceTest, LoadTextureOfAMissingFileReturnsNullAndChangesNothing) {
    fakes::textureLoader().result = D3DERR_NOTAVAILABLE;
    EXPECT_EQ(dx.LoadTexture("missing.bmp"), nullptr);
    EXPECT_EQ(fakes::textureLoader().calls.size(), 1u);
    EXPECT_EQ(dx.GetClearColor(), 0xFF000000u);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&static_cast<const D3DXMATRIX&>(dx.GetView())));
}  // the strict device saw no call

TEST_F(RenderDeviceTest, LoadTextureDropsATextureThatCameWithAFailure) {
    StrictMock<MockTexture> texture;
    fakes::textureLoader().texture = &texture;
    fakes::textureLoader().result = D3DXERR_INVALIDDATA;
    EXPECT_CALL(texture, Release()).WillOnce(Return(0));
    EXPECT_EQ(dx.LoadTexture("bad.bmp"), nullptr);
}

TEST_F(RenderDeviceTest, LoadTextureRefusesANullFileName) {
    EXPECT_EQ(dx.LoadTexture(nullptr), nullptr);
    EXPECT_TRUE(fakes::textureLoader().calls.empty());
}

}  // namespace

// no_device_test.cpp: a dxDevice8 without a device interface (as left by a failed device
// creation) refuses every operation that needs one, calls nothing and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dx/dxDevice8.h"
#include "shapes/dxCuadradoTex.h"
#include "tests/dx/support/fake_runtime.h"
#include "tests/dx/support/scripted_batch.h"

namespace {

// Identity plus a translation of (7, 8, 9), so a refused call that still reset or replaced the
// batch's world matrix would fail the GetWorld comparison.
const D3DXMATRIX kMoved(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1);

// One signature for every case: run receives both the device and the batch, and the lambdas that
// need no batch leave it unnamed.
struct Operation {
    const char* name;
    std::function<HRESULT(dxDevice8&, fakes::ScriptedBatch&)> run;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Operation& o, std::ostream* os) { *os << o.name; }

// The fakes' state outlives a single test, so it is reset on both sides: recorded loader calls
// neither leak in nor out.
class NoDeviceTest : public ::testing::TestWithParam<Operation> {
protected:
    void SetUp() override { fakes::reset(); }
    void TearDown() override { fakes::reset(); }
};

TEST_P(NoDeviceTest, FailsCallingAndChangingNothing) {
    dxDevice8 dx;
    fakes::ScriptedBatch batch({{0x11, nullptr}});
    dxCuadradoTex quad(0);
    // Without this change CreateBuffer would return E_FAIL for a batch with nothing new to upload,
    // and the case would pass whether or not the device was checked.
    ASSERT_EQ(batch.Add(&quad), S_OK);  // dirty: an upload would build it
    batch.setWorld(kMoved);

    EXPECT_EQ(GetParam().run(dx, batch), E_FAIL);

    EXPECT_EQ(batch.buildCalls, 0);
    EXPECT_EQ(batch.GetWorld(), kMoved);
    EXPECT_EQ(batch.GetVertexBuffer(), nullptr);
    // Matters for LoadTexture: the refusal has to come before the loader is reached, not from a
    // failed load.
    EXPECT_TRUE(fakes::textureLoader().calls.empty());
    // SetCamera(0, 0, -4) would leave z = -4 here if it stored the eye before checking the device.
    EXPECT_EQ(dx.GetEye(), D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&static_cast<const D3DXMATRIX&>(dx.GetView())));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&static_cast<const D3DXMATRIX&>(dx.GetProjection())));
}

// LoadTexture returns a pointer, so its lambda maps null to E_FAIL to fit the shared expectation.
// The names become test name suffixes and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Operations, NoDeviceTest,
    ::testing::Values(
        Operation{"ClearWithDepth", [](dxDevice8& d, auto&) { return d.Clear(true); }},
        Operation{"ClearTargetOnly", [](dxDevice8& d, auto&) { return d.Clear(false); }},
        Operation{"Present", [](dxDevice8& d, auto&) { return d.Present(); }},
        Operation{"SetProjection",
                  [](dxDevice8& d, auto&) { return d.SetProjection(0.1f, 1000, 1.36f, 0.78f); }},
        Operation{"SetCamera", [](dxDevice8& d, auto&) { return d.SetCamera(0, 0, -4); }},
        Operation{"CreateBuffer", [](dxDevice8& d, auto& b) { return d.CreateBuffer(&b); }},
        Operation{"Draw", [](dxDevice8& d, auto& b) { return d.Draw(&b, 0); }},
        Operation{"DrawWire", [](dxDevice8& d, auto& b) { return d.Draw(&b, DRAW_WIRE); }},
        Operation{
            "LoadTexture",
            [](dxDevice8& d, auto&) { return d.LoadTexture("j.bmp") == nullptr ? E_FAIL : S_OK; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoDevice, SetClearColorStillStoresTheColour) {
    dxDevice8 dx;
    // Only three channels are passed, yet the stored value has 0xFF in its top byte too: alpha is
    // filled in as opaque.
    EXPECT_EQ(dx.SetClearColor(255, 255, 255), S_OK);
    EXPECT_EQ(dx.GetClearColor(), 0xFFFFFFFFu);
}

}  // namespace

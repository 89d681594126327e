// context_test.cpp: dxMain: the Direct3D object, the display mode, the presentation
// parameters and the creation of a windowed device, against a mocked runtime.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "dx/dxMain.h"
#include "tests/dx/support/d3d8_mocks.h"
#include "tests/dx/support/fake_runtime.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Eq;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::SaveArgPointee;
using ::testing::SetArgPointee;
using ::testing::StrictMock;

using mocks::MockDevice;
using mocks::MockDirect3D8;

// Works on raw bytes, so each field and any padding of the struct counts; one non-zero byte is
// enough for false, and n == 0 gives true.
bool allZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

const HWND kWindow = reinterpret_cast<HWND>(uintptr_t{0x4711});
const D3DDISPLAYMODE kDesktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};

// The Direct3D object is a strict mock, so a call without a matching EXPECT_CALL fails the test.
// That is how the tests prove the absence of calls, and why a test whose Init succeeds must also
// expect the Release made by the context's destructor.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::reset();
        fakes::direct3DCreate8().result = &d3d;
        // ON_CALL only supplies what a call does; it does not allow the call. With the strict
        // mock, init() still has to add the EXPECT_CALL, which then uses this action because it
        // names none of its own.
        ON_CALL(d3d, GetAdapterDisplayMode(_, _))
            .WillByDefault(DoAll(SetArgPointee<1>(kDesktop), Return(D3D_OK)));
        ON_CALL(d3d, Release()).WillByDefault(Return(0));
    }
    // The fake runtime is reached through free functions and outlives the fixture, while d3d dies
    // with it, so no pointer to d3d may be left behind.
    void TearDown() override { fakes::reset(); }

    // Init with the desktop mode; the Direct3D object's release at the end is expected.
    void init(dxMain& main) {
        EXPECT_CALL(d3d, GetAdapterDisplayMode(0, _));
        ASSERT_EQ(main.Init(), S_OK);
    }

    // Deleting the dxDevice8 releases the device once; the context, destroyed at the end of the
    // test, then releases the Direct3D object once.
    void deleteDeviceThenContext(dxDevice8* made) {
        EXPECT_CALL(device, Release());
        delete made;
        // Set after the delete and met later: the test's dxMain is a local and goes before the
        // fixture's d3d, whose destructor checks the count.
        EXPECT_CALL(d3d, Release());
    }

    StrictMock<MockDirect3D8> d3d;
    NiceMock<MockDevice> device;
};

TEST_F(ContextTest, FreshContextHoldsNothingAndZeroFields) {
    dxMain main;
    EXPECT_EQ(main.GetDirect3D(), nullptr);
    EXPECT_TRUE(allZero(&main.GetPresentParameters(), sizeof(D3DPRESENT_PARAMETERS)));
    EXPECT_TRUE(allZero(&main.GetDisplayMode(), sizeof(D3DDISPLAYMODE)));
    EXPECT_TRUE(fakes::direct3DCreate8().versions.empty());
}  // nothing to release: the strict mock sees no call

TEST_F(ContextTest, InitCreatesTheObjectForVersion220AndReadsTheDisplayMode) {
    dxMain main;
    init(main);
    EXPECT_EQ(fakes::direct3DCreate8().versions, std::vector<UINT>{220});
    EXPECT_EQ(main.GetDirect3D(), &d3d);
    EXPECT_EQ(std::memcmp(&main.GetDisplayMode(), &kDesktop, sizeof(kDesktop)), 0);

    const D3DPRESENT_PARAMETERS& p = main.GetPresentParameters();
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, nullptr);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_UNKNOWN);  // set by CreateDevice, not by Init
    // Windowed and EnableAutoDepthStencil stay zero until CreateDevice, which takes the first from
    // its argument and sets the second to 1.
    EXPECT_EQ(p.Windowed, 0);
    EXPECT_EQ(p.EnableAutoDepthStencil, 0);
    EXPECT_CALL(d3d, Release());
}

TEST_F(ContextTest, InitWithoutARuntimeFailsAndChangesNothing) {
    fakes::direct3DCreate8().result = nullptr;
    dxMain main;
    EXPECT_EQ(main.Init(), E_FAIL);
    EXPECT_EQ(main.GetDirect3D(), nullptr);
    EXPECT_TRUE(allZero(&main.GetPresentParameters(), sizeof(D3DPRESENT_PARAMETERS)));
    EXPECT_TRUE(allZero(&main.GetDisplayMode(), sizeof(D3DDISPLAYMODE)));
}

TEST_F(ContextTest, UnreadableDisplayModeGoesUnnoticedAndLeavesFormatZero) {
    dxMain main;
    // The explicit action replaces the ON_CALL default and writes nothing through the out pointer,
    // so the mode keeps the zeros it was constructed with.
    EXPECT_CALL(d3d, GetAdapterDisplayMode(0, _)).WillOnce(Return(D3DERR_INVALIDCALL));
    EXPECT_EQ(main.Init(), S_OK);
    EXPECT_TRUE(allZero(&main.GetDisplayMode(), sizeof(D3DDISPLAYMODE)));

    D3DPRESENT_PARAMETERS passed{};
    EXPECT_CALL(d3d, CreateDevice(_, _, _, _, _, _))
        .WillOnce(DoAll(SaveArgPointee<4>(&passed), SetArgPointee<5>(&device), Return(D3D_OK)));
    dxDevice8* made = nullptr;
    EXPECT_EQ(main.CreateDevice(kWindow, true, &made), S_OK);
    // D3DFMT_UNKNOWN is 0, the format of the unread display mode, copied as it stands.
    EXPECT_EQ(passed.BackBufferFormat, D3DFMT_UNKNOWN);
    deleteDeviceThenContext(made);
}

TEST_F(ContextTest, CreateDeviceBeforeInitFailsAndLeavesTheOutPointer) {
    dxMain main;
    // An address that is never dereferenced. A null start value could not tell an untouched out
    // pointer from one set to null.
    dxDevice8* sentinel = reinterpret_cast<dxDevice8*>(uintptr_t{0x5EA});
    dxDevice8* made = sentinel;
    EXPECT_EQ(main.CreateDevice(kWindow, true, &made), E_FAIL);
    // Here the caller gets nothing to delete. Once Init has succeeded it is different: a failing
    // runtime call still leaves the caller a dxDevice8 to delete.
    EXPECT_EQ(made, sentinel);
}

TEST_F(ContextTest, CreateDeviceRefusesANullOutPointer) {
    dxMain main;
    init(main);
    EXPECT_EQ(main.CreateDevice(kWindow, true, nullptr), E_FAIL);  // no CreateDevice call
    EXPECT_CALL(d3d, Release());
}

TEST_F(ContextTest, CreateDevicePassesTheWindowedPresentationFieldByField) {
    dxMain main;
    init(main);

    D3DPRESENT_PARAMETERS passed{};
    D3DPRESENT_PARAMETERS* passedAddress = nullptr;
    IDirect3DDevice8** out = nullptr;
    // Starts non-null, so the later check for null can pass only if the mock read a null pointer
    // at the moment of the call.
    IDirect3DDevice8* outOnEntry = reinterpret_cast<IDirect3DDevice8*>(uintptr_t{1});
    EXPECT_CALL(d3d, CreateDevice(0u, D3DDEVTYPE_HAL, kWindow, 0x20u, _, _))
        .WillOnce(
            [&](UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS* p, IDirect3DDevice8** o) {
                // Recorded inside the call, since *o is overwritten at the end of it and the
                // parameters are a member that later calls can change.
                passed = *p;
                passedAddress = p;
                out = o;
                outOnEntry = *o;
                *o = &device;
                return D3D_OK;
            });
    dxDevice8* made = nullptr;
    ASSERT_EQ(main.CreateDevice(kWindow, true, &made), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDevice(), &device);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(outOnEntry, nullptr);  // the new object's device, null until now
    EXPECT_EQ(passedAddress, &main.GetPresentParameters());  // the member itself

    EXPECT_EQ(passed.BackBufferWidth, 0u);
    EXPECT_EQ(passed.BackBufferHeight, 0u);
    EXPECT_EQ(passed.BackBufferFormat, D3DFMT_X8R8G8B8);  // the display mode's
    EXPECT_EQ(passed.BackBufferCount, 1u);
    EXPECT_EQ(passed.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(passed.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(passed.hDeviceWindow, nullptr);
    EXPECT_EQ(passed.Windowed, 1);
    EXPECT_EQ(passed.EnableAutoDepthStencil, 1);
    EXPECT_EQ(passed.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(passed.Flags, 0u);
    EXPECT_EQ(passed.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(passed.FullScreen_PresentationInterval, 0u);

    deleteDeviceThenContext(made);
}

TEST_F(ContextTest, FullScreenRequestPassesWindowedZero) {
    dxMain main;
    init(main);
    D3DPRESENT_PARAMETERS passed{};
    EXPECT_CALL(d3d, CreateDevice(_, _, _, _, _, _))
        .WillOnce(DoAll(SaveArgPointee<4>(&passed), SetArgPointee<5>(&device), Return(D3D_OK)));
    dxDevice8* made = nullptr;
    ASSERT_EQ(main.CreateDevice(kWindow, false, &made), S_OK);
    EXPECT_EQ(passed.Windowed, 0);
    deleteDeviceThenContext(made);
}

TEST_F(ContextTest, EachCreateDeviceMakesANewDeviceObject) {
    dxMain main;
    init(main);
    // Destroyed before main, being declared later, which works because the dxDevice8 that holds it
    // is deleted first.
    NiceMock<MockDevice> second;
    EXPECT_CALL(d3d, CreateDevice(_, _, _, _, _, _))
        .WillOnce(DoAll(SetArgPointee<5>(&device), Return(D3D_OK)))
        .WillOnce(DoAll(SetArgPointee<5>(&second), Return(D3D_OK)));
    dxDevice8* a = nullptr;
    dxDevice8* b = nullptr;
    ASSERT_EQ(main.CreateDevice(kWindow, true, &a), S_OK);
    ASSERT_EQ(main.CreateDevice(kWindow, true, &b), S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetDevice(), &device);
    EXPECT_EQ(b->GetDevice(), &second);
    delete a;
    delete b;
    EXPECT_CALL(d3d, Release());
}

// Direct3D's result of CreateDevice never comes back as such: only S_OK or E_FAIL.
struct CreateCase {
    const char* name;
    HRESULT runtime;
    // Set apart from the runtime result so that contradictory answers can be played: a failure
    // with a device, a success without one.
    bool givesDevice;
    HRESULT expected;
};
// Googletest finds this by overload lookup and prints the case name instead of the struct's bytes.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateDeviceResultTest : public ContextTest,
                               public ::testing::WithParamInterface<CreateCase> {};

// S_OK needs both a non-negative result and a device. S_FALSE is 1, so with a device it gives
// S_OK; D3D_OK with a null device gives E_FAIL.
TEST_P(CreateDeviceResultTest, MapsTheRuntimeResult) {
    const CreateCase& c = GetParam();
    dxMain main;
    init(main);
    EXPECT_CALL(d3d, CreateDevice(_, _, _, _, _, _))
        .WillOnce(DoAll(SetArgPointee<5>(c.givesDevice ? &device : nullptr), Return(c.runtime)));
    // Any device handed out is released once: by the dxDevice8 that keeps it, or at once when
    // it came with a failure.
    EXPECT_CALL(device, Release()).Times(c.givesDevice ? 1 : 0);
    dxDevice8* made = nullptr;
    EXPECT_EQ(main.CreateDevice(kWindow, true, &made), c.expected);
    ASSERT_NE(made, nullptr);  // the caller owns a dxDevice8 either way
    // After a failure the object holds null even if the runtime gave a device. That device has
    // been released inside CreateDevice, so deleting made must not release it again.
    EXPECT_EQ(made->GetDevice(), c.expected == S_OK ? &device : nullptr);
    delete made;
    EXPECT_CALL(d3d, Release());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Results, CreateDeviceResultTest,
    ::testing::Values(CreateCase{"Ok", D3D_OK, true, S_OK},
                      CreateCase{"PositiveIsSuccess", S_FALSE, true, S_OK},
                      CreateCase{"NotAvailable", D3DERR_NOTAVAILABLE, false, E_FAIL},
                      CreateCase{"InvalidCall", D3DERR_INVALIDCALL, false, E_FAIL},
                      CreateCase{"OutOfVideoMemory", D3DERR_OUTOFVIDEOMEMORY, false, E_FAIL},
                      CreateCase{"FailureThatStillGaveADevice", D3DERR_INVALIDCALL, true, E_FAIL},
                      CreateCase{"SuccessWithoutADevice", D3D_OK, false, E_FAIL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextTest, DestructorReleasesTheDirect3DObjectOnceAndNoDevice) {
    EXPECT_CALL(d3d, CreateDevice(_, _, _, _, _, _))
        .WillOnce(DoAll(SetArgPointee<5>(&device), Return(D3D_OK)));
    dxDevice8* made = nullptr;
    {
        dxMain main;
        init(main);
        ASSERT_EQ(main.CreateDevice(kWindow, true, &made), S_OK);
        // Counts for the block only; the verification after it closes the account before made is
        // deleted.
        EXPECT_CALL(device, Release()).Times(0);
        EXPECT_CALL(d3d, Release()).Times(1);
    }
    ::testing::Mock::VerifyAndClearExpectations(&d3d);
    ::testing::Mock::VerifyAndClearExpectations(&device);
    EXPECT_EQ(made->GetDevice(), &device);  // the device object is not affected
    EXPECT_CALL(device, Release()).Times(1);
    delete made;
}

TEST_F(ContextTest, SecondInitReplacesTheObjectReleasingTheFirstOnce) {
    // Declared before main and so destroyed after it: main's destructor still calls Release on
    // second.
    StrictMock<MockDirect3D8> second;
    ON_CALL(second, GetAdapterDisplayMode(_, _))
        .WillByDefault(DoAll(SetArgPointee<1>(kDesktop), Return(D3D_OK)));
    dxMain main;
    init(main);

    fakes::direct3DCreate8().result = &second;
    {
        // Fixes the order across both mocks: the old object is released before the new one is
        // asked for its display mode.
        InSequence order;
        EXPECT_CALL(d3d, Release());
        EXPECT_CALL(second, GetAdapterDisplayMode(0, _));
    }
    EXPECT_EQ(main.Init(), S_OK);
    EXPECT_EQ(main.GetDirect3D(), &second);
    ::testing::Mock::VerifyAndClearExpectations(&d3d);
    EXPECT_CALL(second, Release());
}

TEST_F(ContextTest, FailedSecondInitKeepsTheFirstObject) {
    dxMain main;
    init(main);
    fakes::direct3DCreate8().result = nullptr;
    // Init asks for the new object before it gives up the old one. Had it released first, the
    // strict d3d would report the call here.
    EXPECT_EQ(main.Init(), E_FAIL);
    EXPECT_EQ(main.GetDirect3D(), &d3d);
    EXPECT_CALL(d3d, Release());
}

}  // namespace

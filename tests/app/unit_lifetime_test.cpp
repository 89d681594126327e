// The unit's initialisation and finalisation: the counter that constructs Main at the first
// initialisation and destroys it at the finalisation that balances it, and the Direct3D object
// that Main releases exactly once when the program ends.
#include <gtest/gtest.h>

#include <vcl.h>

#include <cstring>

#include "tests/app/support/app_fixture.h"

namespace {

bool allZero(const void* p, size_t n) {
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// References on a live COM object, read without changing them.
ULONG referencesOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Calls the unit's two sections directly, as a run time calling them more than once would.
class UnitSections : public ::testing::Test {
protected:
    void SetUp() override { liveBefore_ = d3d8::liveObjects(); }
    void TearDown() override { EXPECT_EQ(d3d8::liveObjects(), liveBefore_); }
    long liveBefore_ = 0;
};

TEST_F(UnitSections, InitialisationConstructsMainWithNothingInIt) {
    Unit1Initialization();
    EXPECT_EQ(Main.GetDirect3D(), nullptr);
    EXPECT_TRUE(allZero(&Main.GetPresentParameters(), sizeof(D3DPRESENT_PARAMETERS)));
    EXPECT_TRUE(allZero(&Main.GetDisplayMode(), sizeof(D3DDISPLAYMODE)));
    Unit1Finalization();
}

TEST_F(UnitSections, TwoInitialisationsThenTwoFinalisationsConstructMainOnceAndDestroyItOnce) {
    Unit1Initialization();
    ASSERT_EQ(Main.Init(), S_OK);
    IDirect3D8* direct3D = Main.GetDirect3D();
    ASSERT_NE(direct3D, nullptr);
    EXPECT_EQ(d3d8::liveObjects(), liveBefore_ + 1);

    Unit1Initialization();  // constructing Main again would drop the object it holds
    EXPECT_EQ(Main.GetDirect3D(), direct3D);
    EXPECT_EQ(referencesOf(direct3D), 1u);

    Unit1Finalization();  // does not balance the first initialisation: Main stays
    EXPECT_EQ(Main.GetDirect3D(), direct3D);
    EXPECT_EQ(d3d8::liveObjects(), liveBefore_ + 1);
    EXPECT_EQ(referencesOf(direct3D), 1u);

    Unit1Finalization();  // balances it: Main is destroyed and releases the object
    EXPECT_EQ(d3d8::liveObjects(), liveBefore_);
}

TEST_F(UnitSections, FinalisationWithoutInitReleasesNothing) {
    Unit1Initialization();
    Unit1Finalization();  // Main holds no Direct3D object: its destructor has nothing to release
    EXPECT_EQ(d3d8::liveObjects(), liveBefore_);
}

TEST_F(UnitSections, FinalisationThatBalancesNoInitialisationDestroysNothing) {
    Unit1Initialization();
    ASSERT_EQ(Main.Init(), S_OK);
    Unit1Finalization();  // destroys Main; its storage still holds the released pointer
    EXPECT_EQ(d3d8::liveObjects(), liveBefore_);

    // One finalisation too many: destroying Main again would release that pointer a second
    // time. The counter goes to 1, and the initialisation after it only brings it back to 0.
    Unit1Finalization();
    Unit1Initialization();
    EXPECT_EQ(d3d8::liveObjects(), liveBefore_);

    // The pair works as before afterwards.
    Unit1Initialization();
    EXPECT_EQ(Main.GetDirect3D(), nullptr);
    Unit1Finalization();
}

// The whole program in-process: units, WinMain (the memory backend's loop ends once no event is
// left, after the first paint), units again.
using ProgramExit = ProgramOnDevice;

TEST_F(ProgramExit, ReleasesTheDirect3DObjectExactlyOnce) {
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    ASSERT_NE(Device, nullptr);
    ASSERT_NE(Device->GetDevice(), nullptr);
    IDirect3D8* direct3D = Main.GetDirect3D();
    ASSERT_NE(direct3D, nullptr);
    // Main's reference and the device's on the object that made it.
    const ULONG before = referencesOf(direct3D);
    EXPECT_EQ(before, 2u);

    vcl::finalizeUnits();
    EXPECT_EQ(referencesOf(direct3D), before - 1) << "Main released its Direct3D object once";
    // The device, which the program never releases, still lives; the fixture's TearDown frees
    // it and checks that nothing is left.
    EXPECT_NE(Device->GetDevice(), nullptr);
}

}  // namespace

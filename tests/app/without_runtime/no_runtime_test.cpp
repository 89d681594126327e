// The program without a Direct3D 8 runtime (Direct3DCreate8 answers null): Init fails, Device
// stays null, the scene is left unbuilt, every paint draws nothing, the user is told once, and
// the finalisation releases nothing.
#include <gtest/gtest.h>

#include <vcl.h>

#include <string>

#include "tests/app/support/app_fixture.h"

extern int direct3DCreateCalls;

namespace {

constexpr const char* kMessage = "Direct3D 8 is not available, so the scene cannot be drawn";

class WithoutRuntime : public ProgramFixture {};

TEST_F(WithoutRuntime, LeavesTheSceneUnbuiltPaintsNothingAndTellsOnce) {
    memory_.setCanShowMessageBox(true);
    const int callsBefore = direct3DCreateCalls;
    const std::string errors = startAndPaint();
    ASSERT_NE(Form1, nullptr);

    EXPECT_EQ(direct3DCreateCalls, callsBefore + 1) << "Init asked for the runtime once";
    EXPECT_EQ(Main.GetDirect3D(), nullptr);
    EXPECT_EQ(Device, nullptr);
    EXPECT_EQ(Buffer, nullptr);
    EXPECT_EQ(Square, nullptr);
    EXPECT_EQ(window().framesShown(), 0);
    EXPECT_EQ(errors, std::string("Error: ") + kMessage + "\n");
    ASSERT_EQ(memory_.messageBoxes().size(), 1u);
    EXPECT_EQ(memory_.messageBoxes()[0].text, kMessage);
}

TEST_F(WithoutRuntime, TheProgramRunsAndReturnsZero) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("Error: ") + kMessage + "\n");
    ASSERT_NE(Form1, nullptr);
    // The finalisation in TearDown destroys a Main that holds nothing: nothing to release.
}

}  // namespace

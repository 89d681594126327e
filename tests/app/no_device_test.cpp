// The program where the device cannot be made on the window (an 8-bit palette desktop, on which
// the software device refuses to run; 16 and 15-bit desktops get a device since they draw):
// the scene is left unbuilt, every paint draws nothing, and the user is told once, on standard
// error and in a box where one can be shown.
#include <gtest/gtest.h>

#include <vcl.h>

#include <string>

#include "tests/app/support/app_fixture.h"

namespace {

constexpr const char* kMessage =
    "cannot create the Direct3D device on the window, so the scene cannot be drawn";

class PaletteDisplay final : public window::Display {
public:
    window::DisplayMode mode() const override { return {1280, 1024, 60, 8}; }
};

class WithoutDevice : public ProgramOnDevice, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        window::setDisplay(&display_);
        ProgramOnDevice::SetUp();
        memory_.setCanShowMessageBox(GetParam());
    }
    void TearDown() override {
        ProgramOnDevice::TearDown();
        window::setDisplay(nullptr);
    }
    PaletteDisplay display_;
};

TEST_P(WithoutDevice, LeavesTheSceneUnbuiltPaintsNothingAndTellsOnce) {
    const std::string errors = startAndPaint([this] {
        memory_.postResize(Form1->Handle, 400, 300);
        Application->ProcessMessages();
    });
    ASSERT_NE(Form1, nullptr);

    ASSERT_NE(Device, nullptr) << "CreateDevice leaves a dxDevice8 without a device";
    EXPECT_EQ(Device->GetDevice(), nullptr);
    EXPECT_EQ(Buffer, nullptr);
    EXPECT_EQ(Square, nullptr);
    EXPECT_EQ(window().framesShown(), 0) << "nothing is drawn on any paint";

    EXPECT_EQ(errors, std::string("Error: ") + kMessage + "\n");
    if (GetParam()) {
        ASSERT_EQ(memory_.messageBoxes().size(), 1u);
        EXPECT_EQ(memory_.messageBoxes()[0].title, "Error");
        EXPECT_EQ(memory_.messageBoxes()[0].text, kMessage);
    } else {
        EXPECT_TRUE(memory_.messageBoxes().empty());
    }
}

TEST_P(WithoutDevice, TheProgramStillRunsUntilClosedAndReturnsZero) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, std::string("Error: ") + kMessage + "\n");
    ASSERT_NE(Form1, nullptr) << "the form stays: only drawing is impossible";
    EXPECT_TRUE(Form1->Visible);
}

INSTANTIATE_TEST_SUITE_P(BoxOrNot, WithoutDevice, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithABox" : "WithoutABox"; });

}  // namespace

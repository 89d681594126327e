// Without any display, making the window raises "cannot open a window: no display (...)"
// rather than crashing, and the display reports a zero mode.
#include <gtest/gtest.h>

#include <vcl.h>

#include "platform/vcl/backend.h"
#include "platform/vcl/registry.h"
#include "tests/platform/vcl/sdl2/sdl_suite.h"

// Runs a one-form application on a video driver that has no display to reach, so the first need of
// a window handle raises. The suite setup installs the backend and registers the form's
// description once, and each test starts from a fresh application. The failure is met by asking
// for the handle directly and by way of Run; the display mode is read without a form.
class TNoDisplayForm : public TForm {
public:
    __fastcall TNoDisplayForm(TComponent* Owner) : TForm(Owner) {}
};
TNoDisplayForm* NoDisplayForm;

namespace {

class NoDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdl_suite::install("x11");  // the X11 driver with nowhere to connect to
        vcl::registerFormDescription("NoDisplay.dfm",
                                     "object NoDisplayForm: TNoDisplayForm\nend\n");
    }
    static void TearDownTestSuite() { sdl_suite::uninstall(); }
    void SetUp() override { vcl::resetApplication(); }
};

TEST_F(NoDisplay, HandleRaisesASentence) {
    Application->CreateForm(__classid(TNoDisplayForm), &NoDisplayForm);
    try {
        (void)static_cast<HWND>(NoDisplayForm->Handle);
        FAIL() << "a window was made";
    } catch (const Exception& e) {
        // rfind from position 0 can match only at the start, so this is a prefix check that leaves
        // the reason in the parentheses open.
        EXPECT_EQ(e.Message.str().rfind("cannot open a window: no display (", 0), 0u) << e.Message;
    }
    EXPECT_FALSE(NoDisplayForm->HandleAllocated());
}

TEST_F(NoDisplay, RunRaisesAndShowExceptionFallsBackToStandardError) {
    Application->CreateForm(__classid(TNoDisplayForm), &NoDisplayForm);
    Application->Title = "demo";
    ::testing::internal::CaptureStderr();
    try {
        Application->Run();
        // Not FAIL, which would leave the test at once with standard error still captured.
        ADD_FAILURE() << "Run returned";
    } catch (Exception& e) {
        Application->ShowException(&e);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("demo: cannot open a window: no display (", 0), 0u) << err;
}

TEST_F(NoDisplay, DisplayModeIsZero) {
    const window::DisplayMode mode = window::display().mode();
    EXPECT_EQ(mode.width, 0);
    EXPECT_EQ(mode.bitsPerPixel, 0);
}

}  // namespace

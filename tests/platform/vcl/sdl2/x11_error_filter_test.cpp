// The filter in front of Xlib's error handler: BadWindow from SendEvent (SDL's wake-up message
// to a window destroyed right after, which would otherwise end the program with 1 when it
// closes) is dropped; every other error reaches the handler that was installed before.
#include <gtest/gtest.h>

#include "platform/vcl/sdl2/sdl2_backend.h"

#include <X11/Xlib.h>

namespace {

// Major opcodes of core requests (<X11/Xproto.h>, which cannot be included next to windows.h).
constexpr int X_ChangeProperty = 18, X_SendEvent = 25, X_PutImage = 72, X_GetImage = 73;

struct Row {
    const char* name;
    int errorCode, requestCode;
    bool ignored;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const Row kRows[] = {
    {"BadWindowFromSendEvent", BadWindow, X_SendEvent, true},
    {"BadWindowFromChangeProperty", BadWindow, X_ChangeProperty, false},
    {"BadWindowFromGetImage", BadWindow, X_GetImage, false},
    {"BadMatchFromSendEvent", BadMatch, X_SendEvent, false},
    {"BadValueFromSendEvent", BadValue, X_SendEvent, false},
    {"BadDrawableFromPutImage", BadDrawable, X_PutImage, false},
};

class XErrorFilter : public ::testing::TestWithParam<Row> {};

TEST_P(XErrorFilter, DropsOnlyBadWindowFromSendEvent) {
    EXPECT_EQ(vcl::sdl2::xErrorIgnored(GetParam().errorCode, GetParam().requestCode),
              GetParam().ignored);
}

INSTANTIATE_TEST_SUITE_P(Errors, XErrorFilter, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

int seen = 0;
int recordingHandler(Display*, XErrorEvent*) {
    ++seen;
    return 0;
}

TEST(XErrorFilterInstalled, StandsInFrontOfThePreviousHandlerAndPassesOtherErrorsOn) {
    XSetErrorHandler(recordingHandler);
    vcl::sdl2::installXErrorFilter();
    vcl::sdl2::installXErrorFilter();  // once only: the filter never ends up in front of itself
    const XErrorHandler installed = XSetErrorHandler(nullptr);  // reads it (and puts Xlib's back)
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed, recordingHandler);

    XErrorEvent gone{};
    gone.type = 0;
    gone.error_code = BadWindow;
    gone.request_code = X_SendEvent;
    EXPECT_EQ(installed(nullptr, &gone), 0);
    EXPECT_EQ(seen, 0) << "the dropped error reached the previous handler";

    XErrorEvent other = gone;
    other.error_code = BadMatch;
    installed(nullptr, &other);
    EXPECT_EQ(seen, 1) << "another error did not reach the previous handler";
    other.error_code = BadWindow;
    other.request_code = X_ChangeProperty;
    installed(nullptr, &other);
    EXPECT_EQ(seen, 2);
}

}  // namespace

// The error that ended the program with 1 when it was closed, made on purpose on a private X
// server: a client message sent to a window that has just been destroyed (what SDL's wake-up
// message meets when the close request destroys the window first). Xlib reports the error
// when the connection is synchronised or closed; its default handler prints it and ends the
// process with 1, and the SDL backend's filter (platform/vcl/sdl2/x11_error_filter.cpp) drops it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "platform/vcl/sdl2/sdl2_backend.h"
#include "tests/app/support/x11_session.h"

namespace {

// Creates and destroys a window on `display`, then sends it a client message, over a second
// connection as SDL does; both connections are closed, which reports the error.
void messageToAWindowJustGone(const std::string& display) {
    Display* main = XOpenDisplay(display.c_str());
    Display* second = XOpenDisplay(display.c_str());
    if (!main || !second) std::exit(3);
    const ::Window w = XCreateSimpleWindow(main, DefaultRootWindow(main), 0, 0, 10, 10, 0, 0, 0);
    XSync(main, False);
    XDestroyWindow(main, w);
    XSync(main, False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(second, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    XSendEvent(second, w, False, NoEventMask, &e);
    XFlush(second);
    XCloseDisplay(main);
    XCloseDisplay(second);
}

class MessageToAWindowJustGone : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start"; }
    e2e::XvfbServer server_{64, 64};
};

TEST_F(MessageToAWindowJustGone, EndsTheProcessWithOneUnderXlibsOwnHandler) {
    EXPECT_EXIT(
        {
            XSetErrorHandler(nullptr);  // Xlib's default
            messageToAWindowJustGone(server_.display());
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "BadWindow");
}

// The same run with the filter in front of Xlib's handler: the process ends when it chooses,
// with its own code, and nothing of the error reaches standard error.
TEST_F(MessageToAWindowJustGone, IsDroppedByTheBackendsFilter) {
    EXPECT_EXIT(
        {
            XSetErrorHandler(nullptr);  // the filter passes other errors on to Xlib's default
            vcl::sdl2::installXErrorFilter();
            messageToAWindowJustGone(server_.display());
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), ::testing::Not(::testing::HasSubstr("X Error")));
}

}  // namespace

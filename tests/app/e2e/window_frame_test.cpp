// A form's window on a private X server, with and without a window manager (openbox): the
// client area the first read of Handle leaves behind is already the final one, the stored
// outer frame less the frame the window manager puts around it. A Direct3D device made on the
// window in OnCreate sizes its back buffer from that client area and keeps it; were the
// client area to change when the window manager decorates the shown window, every frame
// would be stretched to the new size.
// The cases with a window manager are skipped when openbox is not on PATH.
#include <gtest/gtest.h>

#include <vcl.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/vcl/registry.h"
#include "platform/vcl/sdl2/sdl2_backend.h"
#include "tests/app/support/x11_session.h"

// Last: Xlib's macros would otherwise reach the framework's headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

class TFrameForm : public TForm {
public:
    __fastcall TFrameForm(TComponent* Owner) : TForm(Owner) {}
};
TFrameForm* FrameForm;

namespace {

using Clock = std::chrono::steady_clock;

// The stored outer frame of the form below.
constexpr int kLeft = 192, kTop = 110, kWidth = 870, kHeight = 640;

Window xWindowOf(HWND handle) {
    SDL_Window* w = vcl::sdl2::sdlWindow(handle);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

struct FrameCase {
    const char* name;
    bool windowManager;
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class WindowFrame : public ::testing::TestWithParam<FrameCase> {
protected:
    static void SetUpTestSuite() {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        vcl::sdl2::install();
        vcl::registerFormDescription(
            "Frame.dfm",
            "object FrameForm: TFrameForm\n  Left = 192\n  Top = 110\n  Width = 870\n"
            "  Height = 640\n  Caption = 'Frame'\nend\n");
    }
    static void TearDownTestSuite() {
        vcl::resetApplication();
        vcl::installBackend(nullptr);
        window::setDisplay(nullptr);
    }
    // SDL's video stops with the application (so the next case's display is the one it
    // opens), before its X server and window manager go.
    void TearDown() override {
        vcl::resetApplication();
        manager_.reset();
        x_.reset();
        server_.reset();
    }

    // Runs the message loop until `done` or the deadline.
    template <class Done>
    static bool pumpUntil(Done done, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            Application->ProcessMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    std::optional<e2e::XvfbServer> server_;
    std::optional<e2e::X11Client> x_;
    std::optional<e2e::ChildProcess> manager_;
};

TEST_P(WindowFrame, ClientAreaIsFinalWhenHandleReturns) {
    const FrameCase c = GetParam();
    std::optional<std::string> openbox = e2e::onPath("openbox");
    if (c.windowManager && !openbox)
        GTEST_SKIP() << "openbox is not on PATH: no window manager to test under";

    const std::string display = server_.emplace(1280, 1024).display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    e2e::X11Client& x = x_.emplace(display);
    ASSERT_TRUE(x.connected());
    if (c.windowManager) {
        manager_.emplace(*openbox, "/", std::vector<std::string>{"DISPLAY=" + display},
                         "/dev/null");
        ASSERT_TRUE(manager_->started());
        ASSERT_TRUE(x.waitForWindowManager(20000))
            << "openbox did not start, or does not map windows";
    }

    vcl::resetApplication();
    Application->CreateForm(__classid(TFrameForm), &FrameForm);
    const HWND handle = FrameForm->Handle;
    // What a device made now would size its back buffer from.
    const window::Size atHandle = window::Window::fromHandle(handle)->clientSize();
    const Window client = xWindowOf(handle);
    ASSERT_NE(client, 0u);

    FrameForm->Show();
    ASSERT_TRUE(pumpUntil([&] { return x.viewable(client); }, std::chrono::seconds(10)));
    e2e::X11Client::FrameExtents frame;
    if (c.windowManager) {
        std::optional<e2e::X11Client::FrameExtents> extents;
        ASSERT_TRUE(pumpUntil([&] { return (extents = x.frameExtents(client)).has_value(); },
                              std::chrono::seconds(10)));
        frame = *extents;
        // Openbox draws a title bar: a frame of zeros would not test anything.
        ASSERT_GT(frame.top, 0);
    }
    // Whatever the framework still corrects after the first events, it has done by now.
    pumpUntil([] { return false; }, std::chrono::milliseconds(500));

    const int clientWidth = kWidth - static_cast<int>(frame.left + frame.right);
    const int clientHeight = kHeight - static_cast<int>(frame.top + frame.bottom);
    EXPECT_EQ(atHandle.width, clientWidth);
    EXPECT_EQ(atHandle.height, clientHeight);

    const e2e::Geometry shown = x.geometry(client);
    EXPECT_EQ(shown.width, clientWidth);
    EXPECT_EQ(shown.height, clientHeight);
    EXPECT_EQ(shown.x, kLeft + frame.left);
    EXPECT_EQ(shown.y, kTop + frame.top);
    // The window manager's own frame window has the stored outer frame.
    const e2e::Geometry outer = x.geometry(x.topLevel(client));
    EXPECT_EQ(outer.x, kLeft);
    EXPECT_EQ(outer.y, kTop);
    EXPECT_EQ(outer.width, kWidth);
    EXPECT_EQ(outer.height, kHeight);

    EXPECT_EQ(FrameForm->Left, kLeft);
    EXPECT_EQ(FrameForm->Top, kTop);
    EXPECT_EQ(FrameForm->Width, kWidth);
    EXPECT_EQ(FrameForm->Height, kHeight);
    EXPECT_EQ(FrameForm->ClientWidth, clientWidth);
    EXPECT_EQ(FrameForm->ClientHeight, clientHeight);
    EXPECT_EQ(window::Window::fromHandle(handle)->clientSize().width, clientWidth);
    EXPECT_EQ(window::Window::fromHandle(handle)->clientSize().height, clientHeight);
}

INSTANTIATE_TEST_SUITE_P(X11, WindowFrame,
                         ::testing::Values(FrameCase{"NoWindowManager", false},
                                           FrameCase{"Openbox", true}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

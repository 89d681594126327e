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

#include "vcl/backend.h"
#include "vcl/registry.h"
#include "vcl/sdl2/sdl2_backend.h"
#include "x11_session.h"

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

std::optional<std::string> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Frame {
    long left = 0, right = 0, top = 0, bottom = 0;
};

// What the X server says about a window, over a connection of the test's own.
class XView {
public:
    explicit XView(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~XView() {
        if (d_) XCloseDisplay(d_);
    }
    bool connected() const { return d_ != nullptr; }

    // An EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK names a window that
    // names itself.
    bool windowManagerRunning() {
        const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
        const std::optional<long> named = cardinal(DefaultRootWindow(d_), check, XA_WINDOW);
        if (!named) return false;
        return cardinal(static_cast<Window>(*named), check, XA_WINDOW) == named;
    }

    // Right after it has claimed the screen, openbox may still let a window's map request go
    // unanswered; it manages the screen once a window mapped now gets its WM_STATE. A probe
    // that got no answer is given company by another, as one may have come too early.
    bool windowManagerMaps(std::chrono::milliseconds limit) {
        const Atom wmState = XInternAtom(d_, "WM_STATE", False);
        const auto deadline = Clock::now() + limit;
        std::vector<Window> probes;
        bool managed = false;
        while (!managed && Clock::now() < deadline) {
            probes.push_back(XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 8, 8, 0, 0, 0));
            XMapWindow(d_, probes.back());
            XSync(d_, False);
            const auto next = Clock::now() + std::chrono::milliseconds(250);
            while (!managed && Clock::now() < next) {
                for (Window p : probes) managed = managed || cardinal(p, wmState, wmState, 2).has_value();
                if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        for (Window p : probes) XDestroyWindow(d_, p);
        XSync(d_, False);
        return managed;
    }

    // The window's area on the root window.
    Rect rootArea(Window w) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_, w, &a)) return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // The top-level window that holds `w`: the window manager's frame, or `w` itself.
    Window topLevel(Window w) {
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(d_, w, &root, &parent, &children, &count)) return w;
            if (children) XFree(children);
            if (parent == root || parent == 0) return w;
            w = parent;
        }
    }

    bool viewable(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
    }

    std::optional<Frame> frameExtents(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<Frame> out;
        const Atom extents = XInternAtom(d_, "_NET_FRAME_EXTENTS", False);
        if (XGetWindowProperty(d_, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            type == XA_CARDINAL && format == 32 && items == 4) {
            const long* v = reinterpret_cast<const long*>(data);
            out = Frame{v[0], v[1], v[2], v[3]};
        }
        if (data) XFree(data);
        return out;
    }

private:
    // The first 32-bit item of a property of `count` items.
    std::optional<long> cardinal(Window w, Atom name, Atom type, unsigned long count = 1) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<long> out;
        if (XGetWindowProperty(d_, w, name, 0, static_cast<long>(count), False, type, &actual, &format, &items, &after,
                               &data) == Success &&
            actual == type && format == 32 && items == count)
            out = *reinterpret_cast<const long*>(data);
        if (data) XFree(data);
        return out;
    }

    Display* d_;
};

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
        vcl::registerFormDescription("Frame.dfm",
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
    std::optional<XView> x_;
    std::optional<e2e::ChildProcess> manager_;
};

TEST_P(WindowFrame, ClientAreaIsFinalWhenHandleReturns) {
    const FrameCase c = GetParam();
    std::optional<std::string> openbox = onPath("openbox");
    if (c.windowManager && !openbox) GTEST_SKIP() << "openbox is not on PATH: no window manager to test under";

    const std::string display = server_.emplace(1280, 1024).display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    XView& x = x_.emplace(display);
    ASSERT_TRUE(x.connected());
    if (c.windowManager) {
        manager_.emplace(*openbox, "/", std::vector<std::string>{"DISPLAY=" + display}, "/dev/null");
        ASSERT_TRUE(manager_->started());
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!x.windowManagerRunning() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(x.windowManagerRunning()) << "openbox did not start";
        ASSERT_TRUE(x.windowManagerMaps(std::chrono::seconds(20))) << "openbox does not map windows";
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
    Frame frame;
    if (c.windowManager) {
        std::optional<Frame> extents;
        ASSERT_TRUE(pumpUntil([&] { return (extents = x.frameExtents(client)).has_value(); }, std::chrono::seconds(10)));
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

    const Rect shown = x.rootArea(client);
    EXPECT_EQ(shown.width, clientWidth);
    EXPECT_EQ(shown.height, clientHeight);
    EXPECT_EQ(shown.x, kLeft + frame.left);
    EXPECT_EQ(shown.y, kTop + frame.top);
    // The window manager's own frame window has the stored outer frame.
    const Rect outer = x.rootArea(x.topLevel(client));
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
                         ::testing::Values(FrameCase{"NoWindowManager", false}, FrameCase{"Openbox", true}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace

// window_test.cpp: the window seam: one contract (handles and their lookup, client size,
// minimised, refused and shown frames) held on every kind of window, the memory window's own
// frames, its refusal to give a frame while minimised or empty, resizing, and the installed
// display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/sdl2/sdl2_window.h"
#include "platform/window/memory_window.h"
#include "platform/window/window.h"

namespace {

using window::MemoryWindow;
using window::Surface;
using window::Window;

// ---------------------------------------------------------------------------------------------
// The contract every kind of window keeps, run on each kind through a driver made by its
// factory (as in GoogleTest's sample7):
//   - live windows have distinct non-null handles, never reused; fromHandle finds each live
//     one and refuses null, stale and made-up handles;
//   - the client size is the one asked for; the minimised flag follows the window system;
//   - beginFrame refuses while the client area is empty or the window minimised, and gives
//     a frame again once it is not;
//   - a frame is exactly the client size, and what is written into it is shown after
//     endFrame.
// Kinds:
//   Memory  window::MemoryWindow; the test sets its size and minimised flag.
//   Sdl2    the SDL2 form window's surface (vcl::sdl2::SdlSurfaceWindow) on SDL's dummy video
//           driver, read back from the window surface. That driver has no window manager, so
//           nothing can minimise its windows (SDL_MinimizeWindow changes no flag), and SDL
//           refuses a window of 0 x 0: those two items are skipped for it, with the reason.

// What a test does to a window of one kind, besides what window::Window offers.
class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    virtual Window& window() = 0;
    // The client area becomes width x height, as the window system would make it.
    virtual void resize(int width, int height) = 0;
    virtual void setMinimized(bool minimized) = 0;
    // What the window shows now, 0xRRGGBB, rows top to bottom.
    virtual std::vector<uint32_t> shown() = 0;
};

struct WindowKind {
    const char* name;
    std::function<std::unique_ptr<WindowDriver>(int width, int height)> make;
    const char* cannotBeEmpty = nullptr;      // why this kind cannot have a 0 x 0 client area
    const char* cannotBeMinimised = nullptr;  // why nothing can minimise it here
};
void PrintTo(const WindowKind& k, std::ostream* os) { *os << k.name; }

class MemoryDriver final : public WindowDriver {
public:
    MemoryDriver(int width, int height) : window_(width, height) {}
    Window& window() override { return window_; }
    void resize(int width, int height) override { window_.setClientSize(width, height); }
    void setMinimized(bool minimized) override { window_.setMinimized(minimized); }
    std::vector<uint32_t> shown() override { return window_.pixels(); }

private:
    MemoryWindow window_;
};

// SDL's video on the dummy driver, started once for the whole run and stopped at its end.
class SdlVideo : public ::testing::Environment {
public:
    static bool start() {
        if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
};
const auto* const kSdlVideo = ::testing::AddGlobalTestEnvironment(new SdlVideo);

class SdlDriver final : public WindowDriver {
public:
    SdlDriver(int width, int height)
        : sdl_(SdlVideo::start()
                   ? SDL_CreateWindow("window contract", 0, 0, width, height, SDL_WINDOW_HIDDEN)
                   : nullptr),
          window_(sdl_) {
        if (!sdl_) ADD_FAILURE() << "no SDL window on the dummy driver: " << SDL_GetError();
    }
    ~SdlDriver() override {
        if (sdl_) SDL_DestroyWindow(sdl_);
    }
    Window& window() override { return window_; }
    void resize(int width, int height) override { SDL_SetWindowSize(sdl_, width, height); }
    void setMinimized(bool minimized) override {
        if (minimized)
            SDL_MinimizeWindow(sdl_);
        else
            SDL_RestoreWindow(sdl_);
    }
    std::vector<uint32_t> shown() override {
        std::vector<uint32_t> out;
        SDL_Surface* s = SDL_GetWindowSurface(sdl_);
        if (!s || !s->format) return out;
        out.reserve(static_cast<size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 pixel = 0;
                std::memcpy(&pixel,
                            static_cast<const uint8_t*>(s->pixels) +
                                static_cast<size_t>(y) * s->pitch + x * 4,
                            4);
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(pixel, s->format, &r, &g, &b);
                out.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
            }
        return out;
    }

private:
    SDL_Window* sdl_;
    vcl::sdl2::SdlSurfaceWindow window_;
};

const WindowKind kWindowKinds[] = {
    {"Memory", [](int w, int h) { return std::unique_ptr<WindowDriver>(new MemoryDriver(w, h)); }},
    {"Sdl2", [](int w, int h) { return std::unique_ptr<WindowDriver>(new SdlDriver(w, h)); },
     "SDL refuses a window of 0 x 0 (SDL_SetWindowSize wants at least 1 x 1)",
     "the dummy driver has no window manager: SDL_MinimizeWindow changes no flag"},
};

class WindowContract : public ::testing::TestWithParam<WindowKind> {
protected:
    std::unique_ptr<WindowDriver> make(int w = 64, int h = 48) { return GetParam().make(w, h); }
    Window& makeOne(int w = 64, int h = 48) {
        driver_ = make(w, h);
        return driver_->window();
    }
    std::unique_ptr<WindowDriver> driver_;
};

TEST_P(WindowContract, LiveWindowsHaveDistinctNonNullHandles) {
    std::vector<std::unique_ptr<WindowDriver>> windows;
    std::set<HWND> handles;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(make());
        ASSERT_NE(windows.back()->window().handle(), nullptr);
        handles.insert(windows.back()->window().handle());
    }
    EXPECT_EQ(handles.size(), windows.size());
}

TEST_P(WindowContract, FromHandleFindsEachLiveWindow) {
    auto a = make();
    auto b = make();
    EXPECT_EQ(Window::fromHandle(a->window().handle()), &a->window());
    EXPECT_EQ(Window::fromHandle(b->window().handle()), &b->window());
}

TEST_P(WindowContract, FromHandleRefusesNullStaleAndMadeUpHandles) {
    EXPECT_EQ(Window::fromHandle(nullptr), nullptr);
    EXPECT_EQ(Window::fromHandle(reinterpret_cast<HWND>(uintptr_t{0xDEADBEEF})), nullptr);
    EXPECT_EQ(Window::fromHandle(reinterpret_cast<HWND>(~uintptr_t{0})), nullptr);

    auto survivor = make();
    HWND stale;
    {
        auto gone = make();
        stale = gone->window().handle();
    }
    EXPECT_EQ(Window::fromHandle(stale), nullptr);
    EXPECT_EQ(Window::fromHandle(survivor->window().handle()), &survivor->window());
}

TEST_P(WindowContract, HandlesAreNotReused) {
    HWND old;
    {
        auto first = make();
        old = first->window().handle();
    }
    auto second = make();
    EXPECT_NE(second->window().handle(), old);
    EXPECT_EQ(Window::fromHandle(old), nullptr);
}

TEST_P(WindowContract, ClientSizeIsTheOneAskedFor) {
    Window& w = makeOne(64, 48);
    EXPECT_EQ(w.clientSize().width, 64);
    EXPECT_EQ(w.clientSize().height, 48);
    EXPECT_FALSE(w.minimized());
    driver_->resize(30, 20);
    EXPECT_EQ(w.clientSize().width, 30);
    EXPECT_EQ(w.clientSize().height, 20);
}

TEST_P(WindowContract, AFrameIsTheClientSizeAndIsShownAfterEndFrame) {
    Window& w = makeOne(5, 3);
    for (auto [width, height] : {std::pair{5, 3}, {7, 2}}) {
        driver_->resize(width, height);
        Surface s;
        ASSERT_TRUE(w.beginFrame(s)) << width << " x " << height;
        ASSERT_NE(s.pixels, nullptr);
        EXPECT_EQ(s.width, width);
        EXPECT_EQ(s.height, height);
        EXPECT_GE(s.pitch, width);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                s.pixels[y * s.pitch + x] = 0x010000u * width | y << 8 | x;
        w.endFrame();
        const std::vector<uint32_t> shown = driver_->shown();
        ASSERT_EQ(shown.size(), static_cast<size_t>(width) * height);
        EXPECT_EQ(shown[0], 0x010000u * width);
        EXPECT_EQ(shown[static_cast<size_t>(height - 1) * width + width - 1],
                  0x010000u * width | (height - 1) << 8 | (width - 1))
            << "rows top to bottom";
    }
}

TEST_P(WindowContract, NoFrameWhileMinimisedAndFramesAgainWhenRestored) {
    if (GetParam().cannotBeMinimised) GTEST_SKIP() << GetParam().cannotBeMinimised;
    Window& w = makeOne();
    driver_->setMinimized(true);
    EXPECT_TRUE(w.minimized());
    Surface s;
    EXPECT_FALSE(w.beginFrame(s));
    driver_->setMinimized(false);
    EXPECT_FALSE(w.minimized());
    EXPECT_TRUE(w.beginFrame(s));
}

TEST_P(WindowContract, NoFrameForAnEmptyClientAreaAndFramesAgainAtTheNextSize) {
    if (GetParam().cannotBeEmpty) GTEST_SKIP() << GetParam().cannotBeEmpty;
    Window& w = makeOne();
    driver_->resize(0, 0);
    EXPECT_EQ(w.clientSize().width, 0);
    EXPECT_EQ(w.clientSize().height, 0);
    Surface s;
    EXPECT_FALSE(w.beginFrame(s));
    driver_->resize(3, 3);
    ASSERT_TRUE(w.beginFrame(s));
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowContract, ::testing::ValuesIn(kWindowKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// MemoryWindow frames, beyond the contract: not shown before endFrame, counted, kept across
// sizes.
// Writes pixel (x, y) = 0x00YYXX + tag << 16 into the surface.
void paint(const Surface& s, uint32_t tag) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[y * s.pitch + x] = tag << 16 | static_cast<uint32_t>(y) << 8 | x;
}

TEST(MemoryWindow, EndFrameShowsWhatWasWrittenAndCountsIt) {
    MemoryWindow w(4, 2);
    EXPECT_EQ(w.framesShown(), 0);
    Surface s;
    ASSERT_TRUE(w.beginFrame(s));
    paint(s, 1);
    w.endFrame();
    EXPECT_EQ(w.framesShown(), 1);
    ASSERT_EQ(w.pixels().size(), 8u);
    EXPECT_EQ(w.pixel(0, 0), 0x010000u);
    EXPECT_EQ(w.pixel(3, 1), 0x010103u);
    EXPECT_EQ(w.pixels()[1 * 4 + 2], 0x010102u);  // rows top to bottom

    ASSERT_TRUE(w.beginFrame(s));
    paint(s, 2);
    EXPECT_EQ(w.pixel(3, 1), 0x010103u);  // not shown before endFrame
    w.endFrame();
    EXPECT_EQ(w.framesShown(), 2);
    EXPECT_EQ(w.pixel(3, 1), 0x020103u);
}

struct RefusalCase {
    const char* name;
    int width, height;
    bool minimized;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class MemoryWindowRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MemoryWindowRefusalTest, GivesNoFrame) {
    const RefusalCase& c = GetParam();
    MemoryWindow w(c.width, c.height);
    w.setMinimized(c.minimized);
    EXPECT_EQ(w.minimized(), c.minimized);
    Surface s;
    EXPECT_FALSE(w.beginFrame(s));
    EXPECT_EQ(w.framesShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, MemoryWindowRefusalTest,
                         ::testing::Values(RefusalCase{"Minimised", 64, 48, true},
                                           RefusalCase{"Empty", 0, 0, false},
                                           RefusalCase{"NoWidth", 0, 48, false},
                                           RefusalCase{"NoHeight", 64, 0, false},
                                           RefusalCase{"NegativeSizeIsEmpty", -5, -7, false},
                                           RefusalCase{"MinimisedAndEmpty", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryWindow, NegativeSizeIsHeldAsZero) {
    MemoryWindow w(-5, 7);
    EXPECT_EQ(w.clientSize().width, 0);
    EXPECT_EQ(w.clientSize().height, 7);
}

TEST(MemoryWindow, ResizeChangesTheNextFrameAndTheShownImage) {
    MemoryWindow w(4, 4);
    Surface s;
    ASSERT_TRUE(w.beginFrame(s));
    paint(s, 1);
    w.endFrame();

    w.setClientSize(6, 2);
    EXPECT_EQ(w.clientSize().width, 6);
    EXPECT_EQ(w.clientSize().height, 2);
    EXPECT_EQ(w.pixels().size(), 12u);  // the shown image matches the new size at once
    ASSERT_TRUE(w.beginFrame(s));
    EXPECT_EQ(s.width, 6);
    EXPECT_EQ(s.height, 2);
    EXPECT_GE(s.pitch, 6);
    paint(s, 3);
    w.endFrame();
    ASSERT_EQ(w.pixels().size(), 12u);
    EXPECT_EQ(w.pixel(5, 1), 0x030105u);

    w.setClientSize(0, 0);
    EXPECT_FALSE(w.beginFrame(s));
    EXPECT_TRUE(w.pixels().empty());
    w.setClientSize(3, 3);
    EXPECT_TRUE(w.beginFrame(s));
    EXPECT_EQ(s.width, 3);
}

// ---------------------------------------------------------------------------------------------
// The display.
class FixedDisplay final : public window::Display {
public:
    window::DisplayMode mode() const override { return {800, 600, 75, 16}; }
};

TEST(Display, MemoryDisplayUntilOneIsInstalled) {
    window::setDisplay(nullptr);
    window::DisplayMode m = window::display().mode();
    EXPECT_EQ(m.width, 1920);
    EXPECT_EQ(m.height, 1080);
    EXPECT_EQ(m.refreshRate, 60);
    EXPECT_EQ(m.bitsPerPixel, 32);

    FixedDisplay fixed;
    window::setDisplay(&fixed);
    EXPECT_EQ(&window::display(), &fixed);
    EXPECT_EQ(window::display().mode().width, 800);
    window::setDisplay(nullptr);
    EXPECT_EQ(window::display().mode().width, 1920);
}

}  // namespace

TEST(MemoryWindow, EndFrameWithoutABegunFrameShowsNothing) {
    MemoryWindow w(4, 2);
    w.endFrame();  // nothing begun
    EXPECT_EQ(w.framesShown(), 0);
    EXPECT_EQ(w.pixels().size(), 8u);

    Surface s;
    ASSERT_TRUE(w.beginFrame(s));
    paint(s, 1);
    w.setClientSize(6, 3);  // resized between begin and end: the frame is of the old size
    w.endFrame();
    EXPECT_EQ(w.framesShown(), 0);
    ASSERT_EQ(w.pixels().size(), 18u);
    EXPECT_EQ(w.pixel(5, 2), 0u);

    w.setMinimized(true);
    EXPECT_FALSE(w.beginFrame(s));
    w.endFrame();  // after a refused begin
    EXPECT_EQ(w.framesShown(), 0);
}

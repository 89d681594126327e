// window_test.cpp: the window seam: handles and their lookup, the memory window's frames,
// its refusal to give a frame while minimised or empty, resizing, and the installed display.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "window/memory_window.h"
#include "window/window.h"

namespace {

using window::MemoryWindow;
using window::Surface;
using window::Window;

// ---------------------------------------------------------------------------------------------
// Handles, for any kind of window: the factory makes one with the given client size.
struct WindowKind {
    const char* name;
    std::function<std::unique_ptr<Window>(int, int)> make;
};
void PrintTo(const WindowKind& k, std::ostream* os) { *os << k.name; }

class WindowHandleTest : public ::testing::TestWithParam<WindowKind> {
protected:
    std::unique_ptr<Window> make(int w = 64, int h = 48) { return GetParam().make(w, h); }
};

TEST_P(WindowHandleTest, LiveWindowsHaveDistinctNonNullHandles) {
    std::vector<std::unique_ptr<Window>> windows;
    std::set<HWND> handles;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(make());
        ASSERT_NE(windows.back()->handle(), nullptr);
        handles.insert(windows.back()->handle());
    }
    EXPECT_EQ(handles.size(), windows.size());
}

TEST_P(WindowHandleTest, FromHandleFindsEachLiveWindow) {
    auto a = make();
    auto b = make();
    EXPECT_EQ(Window::fromHandle(a->handle()), a.get());
    EXPECT_EQ(Window::fromHandle(b->handle()), b.get());
}

TEST_P(WindowHandleTest, FromHandleRefusesNullStaleAndMadeUpHandles) {
    EXPECT_EQ(Window::fromHandle(nullptr), nullptr);
    EXPECT_EQ(Window::fromHandle(reinterpret_cast<HWND>(uintptr_t{0xDEADBEEF})), nullptr);
    EXPECT_EQ(Window::fromHandle(reinterpret_cast<HWND>(~uintptr_t{0})), nullptr);

    auto survivor = make();
    HWND stale;
    {
        auto gone = make();
        stale = gone->handle();
    }
    EXPECT_EQ(Window::fromHandle(stale), nullptr);
    EXPECT_EQ(Window::fromHandle(survivor->handle()), survivor.get());
}

TEST_P(WindowHandleTest, HandlesAreNotReused) {
    HWND old;
    {
        auto first = make();
        old = first->handle();
    }
    auto second = make();
    EXPECT_NE(second->handle(), old);
    EXPECT_EQ(Window::fromHandle(old), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowHandleTest,
                         ::testing::Values(WindowKind{"Memory",
                                                      [](int w, int h) {
                                                          return std::unique_ptr<Window>(
                                                              new MemoryWindow(w, h));
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// MemoryWindow frames.
TEST(MemoryWindow, FrameSurfaceCoversTheClientArea) {
    MemoryWindow w(5, 3);
    EXPECT_EQ(w.clientSize().width, 5);
    EXPECT_EQ(w.clientSize().height, 3);
    EXPECT_FALSE(w.minimized());
    Surface s;
    ASSERT_TRUE(w.beginFrame(s));
    EXPECT_NE(s.pixels, nullptr);
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 3);
    EXPECT_GE(s.pitch, 5);
}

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

INSTANTIATE_TEST_SUITE_P(
    Windows, MemoryWindowRefusalTest,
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

TEST(MemoryWindow, GivesFramesAgainWhenRestored) {
    MemoryWindow w(8, 8);
    w.setMinimized(true);
    Surface s;
    EXPECT_FALSE(w.beginFrame(s));
    w.setMinimized(false);
    EXPECT_TRUE(w.beginFrame(s));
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

// Present: the back buffer shown in the device's window, copied or stretched to the window's
// current client area; windows with nothing to show; destroyed windows; refused arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;

constexpr uint32_t kRgb = 0x00ffffff;

// Pixel (x, y) of the test pattern: its own coordinates, so any misplaced pixel shows.
uint32_t pattern(int x, int y) {
    return 0xff000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

std::vector<uint32_t> patternImage(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pattern(x, y);
    return pixels;
}

// Every window pixel (X, Y) shows back buffer pixel source(X, Y) of the pattern.
template <class Source>
void expectFrame(const window::MemoryWindow& shown, Source source) {
    const window::Size size = shown.clientSize();
    int wrong = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const auto [sx, sy] = source(x, y);
            if ((shown.pixel(x, y) & kRgb) != (pattern(sx, sy) & kRgb) && wrong++ < 5)
                ADD_FAILURE() << "window pixel (" << x << ", " << y << ") shows " << std::hex
                              << shown.pixel(x, y) << ", expected back buffer pixel (" << std::dec
                              << sx << ", " << sy << ")";
        }
    EXPECT_EQ(wrong, 0);
}

class PresentTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        d3d8test::writeBackBuffer(device, patternImage(kWidth, kHeight), kWidth);
    }
    HRESULT present() { return device->Present(nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(PresentTest, SameSizeShowsTheBackBufferPixelForPixel) {
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_EQ(window.framesShown(), 1);
    expectFrame(window, [](int x, int y) { return std::pair{x, y}; });
}

TEST_F(PresentTest, AMinimisedWindowShowsNothingAndSucceeds) {
    window.setMinimized(true);
    EXPECT_EQ(present(), D3D_OK);
    EXPECT_EQ(window.framesShown(), 0);
    window.setMinimized(false);
    EXPECT_EQ(present(), D3D_OK);
    EXPECT_EQ(window.framesShown(), 1);
}

TEST_F(PresentTest, AnEmptyClientAreaShowsNothingAndSucceeds) {
    window.setClientSize(0, 0);
    EXPECT_EQ(present(), D3D_OK);
    window.setClientSize(10, 0);
    EXPECT_EQ(present(), D3D_OK);
    EXPECT_EQ(window.framesShown(), 0);
    window.setClientSize(kWidth, kHeight);  // restored: the same back buffer shows again
    ASSERT_EQ(present(), D3D_OK);
    expectFrame(window, [](int x, int y) { return std::pair{x, y}; });
}

TEST_F(PresentTest, ADestinationOverrideShowsTheFrameInThatWindow) {
    window::MemoryWindow other(kWidth, kHeight);
    ASSERT_EQ(device->Present(nullptr, nullptr, other.handle(), nullptr), D3D_OK);
    EXPECT_EQ(other.framesShown(), 1);
    EXPECT_EQ(window.framesShown(), 0);
    expectFrame(other, [](int x, int y) { return std::pair{x, y}; });
}

TEST_F(PresentTest, ADestroyedOverrideIsRefused) {
    HWND stale = nullptr;
    {
        window::MemoryWindow gone(8, 8);
        stale = gone.handle();
    }
    EXPECT_EQ(device->Present(nullptr, nullptr, stale, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::PresentOverrideNotWindow);
    EXPECT_EQ(window.framesShown(), 0);
}

TEST_F(PresentTest, RectanglesAndDirtyRegionsNeedTheCopySwapEffect) {
    const RECT r{0, 0, 8, 8};
    int region = 0;
    EXPECT_EQ(device->Present(&r, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::PresentRectsNeedCopy);
    EXPECT_EQ(device->Present(nullptr, &r, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, reinterpret_cast<const RGNDATA*>(&region)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::PresentRectsNeedCopy);
    EXPECT_EQ(window.framesShown(), 0);
}

TEST_F(PresentTest, ALockedBackBufferIsNotShown) {
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(present(), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::TargetLocked);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();
    EXPECT_EQ(present(), D3D_OK);
}

TEST_F(PresentTest, EveryPresentShowsAFrame) {
    ASSERT_EQ(present(), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0), D3D_OK);
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_EQ(window.framesShown(), 2);
    EXPECT_EQ(window.pixel(5, 5) & kRgb, kRgb);
}

// A window that is neither minimised nor empty but has no surface to give.
class NoSurfaceWindow final : public window::Window {
public:
    window::Size clientSize() const override { return {16, 16}; }
    bool minimized() const override { return false; }
    bool beginFrame(window::Surface&) override { return false; }
    void endFrame() override { ++ends; }
    int ends = 0;
};

class PresentWithoutSurface : public DeviceTest {
protected:
    PresentWithoutSurface() : DeviceTest({.window = &noSurface}) {}
    NoSurfaceWindow noSurface;  // constructed before SetUp makes the device on it
};

TEST_F(PresentWithoutSurface, AWindowWithoutASurfaceShowsNothingAndSucceeds) {
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(noSurface.ends, 0);
}

// The window comes first (a base before DeviceTest), so the device can be made on it.
struct DoomedWindow {
    std::unique_ptr<window::MemoryWindow> doomed = std::make_unique<window::MemoryWindow>(16, 16);
};

class PresentToDestroyedWindow : protected DoomedWindow, public DeviceTest {
protected:
    PresentToDestroyedWindow() : DeviceTest({.window = doomed.get()}) {}
};

TEST_F(PresentToDestroyedWindow, IsRefusedAndNothingBreaks) {
    doomed.reset();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::PresentWindowGone);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0),
              D3D_OK);  // the device lives on
    window::MemoryWindow other(16, 16);
    EXPECT_EQ(device->Present(nullptr, nullptr, other.handle(), nullptr), D3D_OK);
    EXPECT_EQ(other.framesShown(), 1);
}

// The back buffer stretched onto a window of another size (nearest pixel, sampled at the window
// pixel's centre): window pixel X shows back buffer pixel (mul * X + add) / div, Y likewise.
struct ScaleRow {
    const char* name;
    UINT backWidth, backHeight;
    int windowWidth, windowHeight;  // the client area at Present (resized after CreateDevice)
    int mul, add, div;
};

class PresentScaled : public DeviceTest, public ::testing::WithParamInterface<ScaleRow> {
protected:
    PresentScaled()
        : DeviceTest({.backBufferWidth = GetParam().backWidth,
                      .backBufferHeight = GetParam().backHeight}) {}
};

TEST_P(PresentScaled, ShowsTheBackBufferPixelUnderEachWindowPixelCentre) {
    const ScaleRow& row = GetParam();
    d3d8test::writeBackBuffer(device, patternImage(int(row.backWidth), int(row.backHeight)),
                              row.backWidth);
    window.setClientSize(row.windowWidth, row.windowHeight);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.framesShown(), 1);
    expectFrame(window, [&](int x, int y) {
        return std::pair{(row.mul * x + row.add) / row.div, (row.mul * y + row.add) / row.div};
    });
}

// Doubled: window pixel X has its centre at X + 0.5, which is (X + 0.5) / 2 = X / 2 + 0.25 in
// the back buffer, inside pixel X div 2 and never on an edge: 2 x 2 blocks.
// Tripled: centres at (X + 0.5) / 3 = k + 1/6, k + 1/2, k + 5/6 for X = 3k, 3k + 1, 3k + 2:
// 3 x 3 blocks.
// A third (60 x 48 on 20 x 16): the centre (X + 0.5) * 3 = 3X + 1.5 is the centre of back
// buffer pixel 3X + 1, the middle one of each 3 x 3 block.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PresentScaled,
    ::testing::Values(ScaleRow{"DoubledShowsEachPixelAsA2x2Block", 64, 48, 128, 96, 1, 0, 2},
                      ScaleRow{"TripledShowsEachPixelAsA3x3Block", 64, 48, 192, 144, 1, 0, 3},
                      ScaleRow{"AThirdShowsTheMiddlePixelOfEach3x3Block", 60, 48, 20, 16, 3, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

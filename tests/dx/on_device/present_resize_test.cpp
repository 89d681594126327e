// present_resize_test.cpp: Present after the window's client area changed size. The device
// keeps the 870 x 640 back buffer it was created with, and Present stretches the whole frame to
// the current client area, taking for each window pixel the back buffer pixel nearest to its
// centre.
//
// Where the square's edges go, worked out by hand. The square covers back buffer columns
// 242 .. 628 and rows 127 .. 513 (on_device_fixture.h). Window pixel x of a window w wide
// covers back buffer columns [x * 870 / w, (x + 1) * 870 / w); its centre is at
// (2x + 1) * 870 / (2w), and the pixel nearest to it is the one that holds that point,
// floor((2x + 1) * 870 / (2w)); rows likewise with 640 and h.
//   435 x 320 (half): the centre falls on 2x + 1, exactly between back buffer pixels 2x and
//     2x + 1; the one holding the point is 2x + 1. Covered: 2x + 1 in 242 .. 628, x from
//     121 (243) to 313 (627; x = 314 would take 629); 2y + 1 in 127 .. 513, y from 63 (127)
//     to 256 (513). The edges at half their place within one pixel: 121 ~ 242 / 2,
//     313 ~ 628 / 2, 63 ~ 127 / 2, 256 ~ 513 / 2.
//   1740 x 1280 (double): floor((2x + 1) / 4) = floor(x / 2): columns 484 .. 1257, rows
//     254 .. 1027. No centre falls on a boundary.
//   600 x 500: column floor((2x + 1) * 0.725): x = 166 -> 241, 167 -> 242, 433 -> 628,
//     434 -> 630: columns 167 .. 433; row floor((2y + 1) * 0.64): y = 98 -> 126, 99 -> 127,
//     401 -> 513, 402 -> 515: rows 99 .. 401.
//   870 x 640: the frame unchanged, columns 242 .. 628, rows 127 .. 513.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;
using ondevice::PrintTo;

struct ResizeCase {
    const char* name;
    int width, height;  // the new client area
    Rect square;        // the window pixels the stretched square covers
};

class PresentResizeTest : public DemoSceneOnDeviceTest,
                          public ::testing::WithParamInterface<ResizeCase> {
protected:
    void SetUp() override {
        DemoSceneOnDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        paint(demo_);
        full_ = shown();  // the frame at the size the device was made with
        window_.setClientSize(GetParam().width, GetParam().height);
        paint(demo_);
    }

    uint32_t fullAt(int x, int y) const { return full_[y * kWidth + x]; }

    std::vector<uint32_t> full_;
};

TEST_P(PresentResizeTest, FrameFillsTheNewClientArea) {
    EXPECT_EQ(window_.framesShown(), 2);
    EXPECT_EQ(window_.pixels().size(), size_t(GetParam().width) * GetParam().height);
}

TEST_P(PresentResizeTest, BackBufferKeepsItsSize) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device_->GetDevice()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, UINT{kWidth});
    EXPECT_EQ(desc.Height, UINT{kHeight});
    surface->Release();
}

// Outside the stretched square everything is white; its first and last columns and rows show
// the picture's border, which holds no white (its only white is the arrow inside).
TEST_P(PresentResizeTest, SquareEdgesMoveWithTheStretch) {
    const ResizeCase& c = GetParam();
    const Rect& r = c.square;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const uint32_t p = shownAt(x, y);
            if (!r.contains(x, y)) {
                ASSERT_EQ(p, kWhite) << "at (" << x << ", " << y << ")";
            } else if (x == r.firstColumn || x == r.lastColumn || y == r.firstRow ||
                       y == r.lastRow) {
                ASSERT_NE(p, kWhite) << "at (" << x << ", " << y << ")";
            }
        }
    // The picture keeps its orientation: red at the lower left, yellow at the upper right.
    EXPECT_EQ(shownAt(r.firstColumn, r.lastRow), 0xdc1e1eu);
    EXPECT_EQ(shownAt(r.lastColumn, r.firstRow), 0xf0d214u);
}

TEST_P(PresentResizeTest, EveryPixelIsTheNearestBackBufferPixel) {
    const ResizeCase& c = GetParam();
    for (int y = 0; y < c.height; ++y) {
        const int sy = static_cast<int>((2 * y + 1) * int64_t{kHeight} / (2 * c.height));
        for (int x = 0; x < c.width; ++x) {
            const int sx = static_cast<int>((2 * x + 1) * int64_t{kWidth} / (2 * c.width));
            ASSERT_EQ(shownAt(x, y), fullAt(sx, sy))
                << "window (" << x << ", " << y << ") should show (" << sx << ", " << sy << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PresentResizeTest,
    ::testing::Values(ResizeCase{"half_435x320", 435, 320, {121, 313, 63, 256}},
                      ResizeCase{"same_870x640", 870, 640, {242, 628, 127, 513}},
                      ResizeCase{"double_1740x1280", 1740, 1280, {484, 1257, 254, 1027}},
                      ResizeCase{"other_600x500", 600, 500, {167, 433, 99, 401}}),
    [](const auto& info) { return std::string(info.param.name); });

// A minimised window shows nothing new, and Present still succeeds: no frame, no lost device.
class PresentMinimisedTest : public OnDeviceTest {};

TEST_F(PresentMinimisedTest, PresentSucceedsAndShowsNoFrame) {
    setUpDemoScene();
    paint(demo_);
    ASSERT_EQ(window_.framesShown(), 1);
    const std::vector<uint32_t> before = shown();
    window_.setMinimized(true);
    EXPECT_EQ(device_->Clear(true), S_OK);
    EXPECT_EQ(device_->Draw(&demo_.batch, 0), S_OK);
    EXPECT_EQ(device_->Present(), S_OK);
    EXPECT_EQ(window_.framesShown(), 1);
    EXPECT_TRUE(before == shown());
    // Restored, the next paint shows the frame again.
    window_.setMinimized(false);
    paint(demo_);
    EXPECT_EQ(window_.framesShown(), 2);
    EXPECT_TRUE(before == shown());
}

}  // namespace

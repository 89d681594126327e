// wire_frame_test.cpp: Draw(batch, DRAW_WIRE) of the demo batch on the software device: every
// primitive in wireframe with no texture bound, on a black clear (the untextured colour is
// white, which on the demo's white background would show nothing).
//
// Which pixels are white is worked out in on_device_fixture.h (onTheWireFrame).
#include <gtest/gtest.h>

#include <vector>

#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;
using ondevice::PrintTo;

class WireFrameTest : public OnDeviceTest {
protected:
    void SetUp() override {
        OnDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        setUpDemoScene();
        ASSERT_NE(demo_.texture, nullptr);  // the primitive is textured; DRAW_WIRE unbinds it
        EXPECT_EQ(device_->SetClearColor(0, 0, 0), S_OK);
        paint(demo_, DRAW_WIRE);
    }
};

TEST_F(WireFrameTest, OnlyTheTrianglesEdgesAreWhite) {
    const std::vector<uint32_t> frame = shown();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(frame[y * kWidth + x], onTheWireFrame(x, y) ? kWhite : kBlack)
                << "at (" << x << ", " << y << ")";
}

struct WirePixel {
    const char* name;
    int x, y;
    uint32_t color;
};

class WirePixelTest : public WireFrameTest, public ::testing::WithParamInterface<WirePixel> {};

TEST_P(WirePixelTest, PixelIsWireOrBackground) {
    const WirePixel& p = GetParam();
    EXPECT_EQ(shownAt(p.x, p.y), p.color) << "at (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, WirePixelTest,
    ::testing::Values(
        // The outline's corners, each the end pixel of two edges.
        WirePixel{"upper_left_corner", 242, 127, kWhite},
        WirePixel{"upper_right_corner", 628, 127, kWhite},
        WirePixel{"lower_left_corner", 242, 513, kWhite},
        WirePixel{"lower_right_corner", 628, 513, kWhite},
        // One pixel beyond each corner, along the edges: no edge reaches there.
        WirePixel{"left_of_the_upper_left_corner", 241, 127, kBlack},
        WirePixel{"above_the_upper_left_corner", 242, 126, kBlack},
        WirePixel{"right_of_the_lower_right_corner", 629, 513, kBlack},
        WirePixel{"below_the_lower_right_corner", 628, 514, kBlack},
        // Mid-edges.
        WirePixel{"left_edge_middle", 242, 320, kWhite},
        WirePixel{"right_edge_middle", 628, 320, kWhite},
        WirePixel{"top_edge_middle", 435, 127, kWhite},
        WirePixel{"bottom_edge_middle", 435, 513, kWhite},
        // The shared diagonal x - y = 115 through the centre, and its neighbours.
        WirePixel{"diagonal_at_the_centre", 435, 320, kWhite},
        WirePixel{"right_of_the_diagonal", 436, 320, kBlack},
        WirePixel{"below_the_diagonal", 435, 321, kBlack},
        WirePixel{"diagonal_near_the_upper_left", 300, 185, kWhite},
        WirePixel{"diagonal_near_the_lower_right", 600, 485, kWhite},
        // Inside the triangles, away from every edge, and on the other diagonal (x + y = 755),
        // which is no edge: the clear colour.
        WirePixel{"inside_the_lower_left_triangle", 300, 450, kBlack},
        WirePixel{"inside_the_upper_right_triangle", 550, 200, kBlack},
        WirePixel{"on_the_other_diagonal_lower_left", 300, 455, kBlack},
        WirePixel{"on_the_other_diagonal_upper_right", 550, 205, kBlack},
        WirePixel{"just_inside_the_left_edge", 243, 400, kBlack},
        WirePixel{"just_inside_the_bottom_edge", 300, 512, kBlack}),
    [](const auto& info) { return std::string(info.param.name); });

// DRAW_WIRE overrides the fill mode and the texture for one Draw only: the next paint in the
// primitive's own mode shows the textured, solid square again.
TEST_F(WireFrameTest, NextPaintDrawsTheTexturedSquareAgain) {
    paint(demo_, 0);
    EXPECT_EQ(shownAt(kSquare.firstColumn, kSquare.lastRow), 0xdc1e1eu);  // texel (0, 0): red
    EXPECT_EQ(shownAt(kSquare.lastColumn, kSquare.firstRow),
              0xf0d214u);                     // texel (255, 255): yellow
    EXPECT_EQ(shownAt(369, 422), 0x281e50u);  // texel (84, 60): the J's top bar
    EXPECT_EQ(shownAt(300, 450), 0xbed4e6u);  // texel (38, 41): background row 41
    EXPECT_EQ(shownAt(241, 320), kBlack);     // the clear colour outside
}

}  // namespace

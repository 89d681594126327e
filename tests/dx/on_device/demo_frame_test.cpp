// demo_frame_test.cpp: the demo scene's frame, set up and painted through dxMain and dxDevice8
// on the software device, read back from the window and from the back buffer, and checked on
// spots of the geometry worked out in tests/support/demo_frame.h (the rasterizer's and the
// program's tests check every pixel of it): the lines just inside and outside each edge at
// both ends and the middle, single texels, a grid of texel centres against the picture file.
// The frame is also saved as a binary PPM (DX_ON_DEVICE_FRAME_PPM, dx_demo_frame.ppm in the
// build folder) for people to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/dx/on_device/on_device_fixture.h"
#include "tests/support/back_buffer.h"
#include "tests/support/ppm.h"

#ifndef DX_ON_DEVICE_FRAME_PPM
#error "DX_ON_DEVICE_FRAME_PPM: where the frame is saved (set by CMakeLists.txt)"
#endif

namespace {

using namespace ondevice;
using ondevice::PrintTo;

class DemoFrameTest : public DemoSceneOnDeviceTest {
protected:
    void SetUp() override {
        DemoSceneOnDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        paint(demo_);
    }
};

// Every pixel of the back buffer, row by row (top byte cleared), through GetBackBuffer and
// LockRect; also checks the buffer's size and format.
std::vector<uint32_t> readBackBuffer(IDirect3DDevice8* device) {
    std::vector<uint32_t> pixels;
    D3DSURFACE_DESC desc{};
    const backbuffer::Read read = backbuffer::readBackBuffer(device, pixels, &desc);
    EXPECT_TRUE(read.ok()) << read.call << " failed";
    EXPECT_EQ(desc.Width, UINT{kWidth});
    EXPECT_EQ(desc.Height, UINT{kHeight});
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    for (uint32_t& p : pixels) p &= kRgb;
    return pixels;
}

// ---------------------------------------------------------------------------------------------
TEST_F(DemoFrameTest, PresentShowsOneFrameOfTheClientSize) {
    EXPECT_EQ(window_.framesShown(), 1);
    EXPECT_EQ(window_.pixels().size(), size_t{kWidth} * kHeight);
}

TEST_F(DemoFrameTest, TheTextureIsTheWhole256By256Picture) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(demo_.texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(demo_.batch.GetPrimitiveFlags(0), 0x11u);  // PF_QUAD | PF_TEXTURED
    EXPECT_EQ(demo_.batch.GetTexture(0), demo_.texture);
}

// The square's first and last covered columns and rows, and the ones just outside them. The
// picture holds no white along its border (its only white is the arrow near the top band's
// middle, texel rows 8 .. 35), so every covered border pixel is not white.
struct EdgeLine {
    const char* name;
    bool column;   // a column (x fixed) or a row (y fixed)
    int at;        // its x or y
    bool covered;  // inside the square, or just outside
};

class DemoFrameEdgeTest : public DemoFrameTest, public ::testing::WithParamInterface<EdgeLine> {};

TEST_P(DemoFrameEdgeTest, LineAlongTheSquareIsCoveredOrWhite) {
    const EdgeLine& line = GetParam();
    // At both ends and the middle of the square's extent in the other direction (rows 127 ..
    // 513 or columns 242 .. 628).
    const int first = line.column ? kSquare.firstRow : kSquare.firstColumn;
    const int last = line.column ? kSquare.lastRow : kSquare.lastColumn;
    for (int i : {first, (first + last) / 2, last}) {
        const int x = line.column ? line.at : i;
        const int y = line.column ? i : line.at;
        if (line.covered) {
            ASSERT_NE(shownAt(x, y), kWhite) << "at (" << x << ", " << y << ")";
        } else {
            ASSERT_EQ(shownAt(x, y), kWhite) << "at (" << x << ", " << y << ")";
        }
    }
}

// Left edge at sx = 241.86, right edge 628.14, top edge sy = 126.86, bottom edge 513.14.
INSTANTIATE_TEST_SUITE_P(
    Edges, DemoFrameEdgeTest,
    ::testing::Values(EdgeLine{"column_241_left_of_the_square", true, 241, false},
                      EdgeLine{"column_242_first_covered", true, 242, true},
                      EdgeLine{"column_628_last_covered", true, 628, true},
                      EdgeLine{"column_629_right_of_the_square", true, 629, false},
                      EdgeLine{"row_126_above_the_square", false, 126, false},
                      EdgeLine{"row_127_first_covered", false, 127, true},
                      EdgeLine{"row_513_last_covered", false, 513, true},
                      EdgeLine{"row_514_below_the_square", false, 514, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Single pixels and the texel they must show: texel column i = floor((sx - 241.8629) /
// 1.508883), texel row j = floor((513.1371 - sy) / 1.508883), j counted from the picture's top.
// The colours are those the picture is drawn with: corner blocks 40 x 40 of red (220,30,30) top
// left, green (30,170,60) top right, blue (30,60,210) bottom left, yellow (240,210,20) bottom
// right; the J in ink (40,30,80): top bar columns 84..195 rows 56..79, stem 148..171 rows
// 80..195, hook tip 84..107 rows 140..171; a white arrow from texel (128, 8) widening downwards;
// elsewhere the background (200 - j/4, 220 - j/5, 235 - j/8), integer divisions.
struct TexelCase {
    const char* name;
    int x, y;        // the pixel
    uint32_t color;  // the texel's colour, 0x00RRGGBB
};

class DemoFrameTexelTest : public DemoFrameTest, public ::testing::WithParamInterface<TexelCase> {};

TEST_P(DemoFrameTexelTest, PixelShowsItsTexel) {
    const TexelCase& c = GetParam();
    EXPECT_EQ(shownAt(c.x, c.y), c.color) << "at (" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Texels, DemoFrameTexelTest,
    ::testing::Values(
        // The covered corners: (242 - 241.86) / 1.5089 = 0.09 -> texel 0; (628 - 241.86) /
        // 1.5089 = 255.91 -> texel 255; rows likewise (513 -> 0.09, 127 -> 255.91).
        TexelCase{"lower_left_corner_is_texel_0_0_red", 242, 513, 0xdc1e1e},
        TexelCase{"lower_right_corner_is_texel_255_0_green", 628, 513, 0x1eaa3c},
        TexelCase{"upper_left_corner_is_texel_0_255_blue", 242, 127, 0x1e3cd2},
        TexelCase{"upper_right_corner_is_texel_255_255_yellow", 628, 127, 0xf0d214},
        // The red block's inner corner: column 302 -> 39.86, 303 -> 40.52; row 453 -> 39.86,
        // row 452 -> 40.52. Background row 39: (200-9, 220-7, 235-4); row 40: (190, 212, 230).
        TexelCase{"texel_39_39_last_of_the_red_block", 302, 453, 0xdc1e1e},
        TexelCase{"texel_40_39_right_of_the_red_block", 303, 453, 0xbfd5e7},
        TexelCase{"texel_39_40_below_the_red_block", 302, 452, 0xbed4e6},
        // The J's top bar, left end: column 368 -> 83.60, 369 -> 84.26; row 422 -> 60.40.
        // Background row 60: (200-15, 220-12, 235-7).
        TexelCase{"texel_83_60_left_of_the_bar", 368, 422, 0xb9d0e4},
        TexelCase{"texel_84_60_first_of_the_bar", 369, 422, 0x281e50},
        // The bar's upper edge: column 450 -> 137.94; row 429 -> 55.76, 428 -> 56.42.
        // Background row 55: (200-13, 220-11, 235-6).
        TexelCase{"texel_137_55_above_the_bar", 450, 429, 0xbbd1e5},
        TexelCase{"texel_137_56_first_row_of_the_bar", 450, 428, 0x281e50},
        // The stem's right edge at row 300 -> 141.25: column 501 -> 171.74 (ink), 502 ->
        // 172.40. Background row 141: (200-35, 220-28, 235-17).
        TexelCase{"texel_171_141_last_of_the_stem", 501, 300, 0x281e50},
        TexelCase{"texel_172_141_right_of_the_stem", 502, 300, 0xa5c0da},
        // The hook's tip: column 404 -> 107.45 (ink), 405 -> 108.11.
        TexelCase{"texel_107_141_last_of_the_hook_tip", 404, 300, 0x281e50},
        TexelCase{"texel_108_141_right_of_the_hook_tip", 405, 300, 0xa5c0da},
        // The arrow's tip, one texel wide: column 436 -> 128.66; row 500 -> 8.71, 502 -> 7.38.
        // Background row 7: (200-1, 220-1, 235-0).
        TexelCase{"texel_128_8_tip_of_the_arrow", 436, 500, 0xffffff},
        TexelCase{"texel_128_7_above_the_arrow", 436, 502, 0xc7dbeb}),
    [](const auto& info) { return std::string(info.param.name); });

// A grid of texels against the picture file read independently of the loader: the pixel
// nearest each texel's centre (demo_frame::texelCentreX / Y) shows that texel of the file.
TEST_F(DemoFrameTest, TexelCentresShowTheFilesTexels) {
    const std::vector<uint32_t> picture = readPictureFile();
    ASSERT_EQ(picture.size(), 256u * 256u);
    for (int j = 0; j < 256; j += 17)
        for (int i = 0; i < 256; i += 17) {
            const int x = static_cast<int>(std::floor(demo_frame::texelCentreX(i) + 0.5));
            const int y = static_cast<int>(std::floor(demo_frame::texelCentreY(j) + 0.5));
            EXPECT_EQ(shownAt(x, y), picture[j * 256 + i])
                << "pixel (" << x << ", " << y << ") should show texel (" << i << ", " << j << ")";
        }
}

// The back buffer, read through GetBackBuffer and LockRect, holds the frame the window shows:
// Present copied it unchanged (same size, no stretch).
class DemoSceneTest : public OnDeviceTest {};

TEST_F(DemoSceneTest, WindowAndBackBufferHoldTheSameFrame) {
    setUpDemoScene();
    ASSERT_NE(demo_.texture, nullptr);
    // Drawn, read back before Present (a DISCARD swap leaves the back buffer's content
    // undefined once presented), then presented.
    EXPECT_EQ(device_->Clear(true), S_OK);
    EXPECT_EQ(device_->Draw(&demo_.batch, 0), S_OK);
    const std::vector<uint32_t> back = readBackBuffer(device_->GetDevice());
    EXPECT_EQ(device_->Present(), S_OK);
    ASSERT_EQ(back.size(), size_t{kWidth} * kHeight);
    EXPECT_TRUE(back == shown()) << "the window shows another frame than was drawn";
    // And it is the demo frame: white corners, red lower left, yellow upper right.
    EXPECT_EQ(back[0], kWhite);
    EXPECT_EQ(back[513 * kWidth + 242], 0xdc1e1eu);
    EXPECT_EQ(back[127 * kWidth + 628], 0xf0d214u);
}

// Each paint draws the same picture: a frame changes no state of the layer or of the device
// that the next one depends on (the world matrix is reset, the states are set again).
TEST_F(DemoFrameTest, SecondPaintShowsTheSamePicture) {
    const std::vector<uint32_t> first = shown();
    paint(demo_);
    EXPECT_EQ(window_.framesShown(), 2);
    EXPECT_TRUE(first == shown());
}

// The frame as a binary PPM for people to look at.
TEST_F(DemoFrameTest, SavesTheFrameAsPpm) {
    EXPECT_TRUE(ppm::write(DX_ON_DEVICE_FRAME_PPM, kWidth, kHeight, shown()))
        << "cannot write " << DX_ON_DEVICE_FRAME_PPM;
}

}  // namespace

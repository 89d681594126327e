// clear_depth_test.cpp: Clear(true) and Clear(false) between two draws on the software device.
// The demo square (z = 0) is drawn first; then the clear colour becomes black, Clear runs with
// or without the depth buffer, and a second, untextured square (white) is drawn behind (z = 1)
// or in front (z = -1) of where the demo square was, and the frame is presented.
//
// Worked out by hand (yScale = 2.414214, xScale = 1.775973, eye at z = -4):
//   z = 1: w = 5, x_ndc = +-0.355195, y_ndc = +-0.482843; sx = 435 (1 +- x_ndc) = 280.49 ..
//     589.51 -> columns 281 .. 589; sy = 320 (1 -+ y_ndc) = 165.49 .. 474.51 -> rows 166 .. 474.
//   z = -1: w = 3, x_ndc = +-0.591991, y_ndc = +-0.804738; sx = 177.48 .. 692.52 -> columns
//     178 .. 692; sy = 62.48 .. 577.52 -> rows 63 .. 577.
//   Depth z/w = (1000 / 999.9) (1 - 0.1 / w): 0.966764 at w = 3, 0.975098 at w = 4 (the demo
//   square), 0.980098 at w = 5; D16 keeps them apart (steps of 1 / 65535). ZFUNC LESSEQUAL.
//   Clear(true) puts 1.0 everywhere: the second square shows whole wherever it is.
//   Clear(false) keeps the demo square's depth over columns 242 .. 628, rows 127 .. 513: the
//   square behind lies entirely inside that block and fails everywhere, so nothing of it
//   shows; the square in front passes everywhere. The colour is cleared either way, so no
//   pixel of the demo square survives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;
using ondevice::PrintTo;

struct DepthCase {
    const char* name;
    bool clearDepth;
    float z;      // the second square's plane
    bool shows;   // whether any of it shows
    Rect pixels;  // what it covers when it shows
};

class ClearDepthTest : public OnDeviceTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ClearDepthTest, SecondSquareShowsAsTheDepthBufferSays) {
    const DepthCase& c = GetParam();
    setUpDemoScene();
    ASSERT_NE(demo_.texture, nullptr);
    buildSquare(other_, nullptr, c.z);
    EXPECT_EQ(other_.setTexture, E_FAIL);  // no texture: drawn white

    EXPECT_EQ(device_->Clear(true), S_OK);
    EXPECT_EQ(device_->Draw(&demo_.batch, 0), S_OK);
    EXPECT_EQ(device_->SetClearColor(0, 0, 0), S_OK);
    EXPECT_EQ(device_->Clear(c.clearDepth), S_OK);
    EXPECT_EQ(device_->Draw(&other_.batch, 0), S_OK);
    EXPECT_EQ(device_->Present(), S_OK);

    const std::vector<uint32_t> frame = shown();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(frame[y * kWidth + x], c.shows && c.pixels.contains(x, y) ? kWhite : kBlack)
                << "at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Depth, ClearDepthTest,
    ::testing::Values(
        DepthCase{"depth_cleared_square_behind_shows", true, 1.0f, true, {281, 589, 166, 474}},
        DepthCase{"depth_kept_square_behind_is_hidden", false, 1.0f, false, {0, -1, 0, -1}},
        DepthCase{"depth_kept_square_in_front_shows", false, -1.0f, true, {178, 692, 63, 577}},
        DepthCase{"depth_cleared_square_in_front_shows", true, -1.0f, true, {178, 692, 63, 577}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

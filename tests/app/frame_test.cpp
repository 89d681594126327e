// The frame FormPaint draws on the 870 x 640 client area: white around the square, the square
// exactly where the projection puts it, the picture oriented as its texture coordinates say,
// the square's depth, and the same picture on every paint.
//
// Where the square falls, from the camera and the projection alone, is worked out in
// tests/support/demo_frame.h: columns 242..628 and rows 127..513 covered, one texel 1.50888
// pixels wide, texel (tx, ty) of the picture shown around x = 241.863 + (tx + 0.5) * 1.50888,
// y = 513.137 - (ty + 0.5) * 1.50888 (the picture's top row along the square's lower edge,
// upside down but not mirrored), and the square's depth 63903 in a 16-bit depth buffer.
#include <gtest/gtest.h>

#include <vcl.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/app/support/app_fixture.h"
#include "tests/app/support/pixels.h"
#include "tests/support/demo_frame.h"

namespace {

constexpr int kWidth = demo_frame::kClientWidth, kHeight = demo_frame::kClientHeight;
constexpr int kLeft = demo_frame::kSquare.left, kRight = demo_frame::kSquare.right;
constexpr int kTop = demo_frame::kSquare.top, kBottom = demo_frame::kSquare.bottom;

std::string hex(uint32_t p) {
    std::ostringstream s;
    s << "0x" << std::hex << (p & 0xFFFFFF);
    return s.str();
}

using app_support::isWhite;

using Frame = ShownProgram;

TEST_F(Frame, WhiteEverywhereOutsideTheSquareAndCoveredAlongItsEdges) {
    const window::MemoryWindow& w = window();
    ASSERT_EQ(w.clientSize().width, kWidth);
    ASSERT_EQ(w.clientSize().height, kHeight);
    int outsideNotWhite = 0, edgeWhite = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
            const bool edge = inside && (x == kLeft || x == kRight || y == kTop || y == kBottom);
            const uint32_t p = w.pixel(x, y);
            if (!inside && !isWhite(p) && outsideNotWhite++ < 5)
                ADD_FAILURE() << "outside the square at (" << x << ", " << y << "): " << hex(p);
            if (edge && isWhite(p) && edgeWhite++ < 5)
                ADD_FAILURE() << "square's edge uncovered at (" << x << ", " << y << ")";
        }
    EXPECT_EQ(outsideNotWhite, 0);
    EXPECT_EQ(edgeWhite, 0);
}

struct Spot {
    const char* name;
    int tx, ty;   // texel of the picture (0, 0 = its top left), well inside a patch
    int r, g, b;  // the colour the picture's generator paints there
};
void PrintTo(const Spot& s, std::ostream* os) { *os << s.name; }

// Colours and places from assets/make_j_bmp.cpp: 40-texel corner patches, the letter J in ink
// (40, 30, 80), and a white arrow in the top band.
const Spot kSpots[] = {
    {"PicturesTopLeftRedAtTheSquaresLowerLeft", 20, 20, 220, 30, 30},
    {"PicturesTopRightGreenAtTheLowerRight", 235, 20, 30, 170, 60},
    {"PicturesBottomLeftBlueAtTheUpperLeft", 20, 235, 30, 60, 210},
    {"PicturesBottomRightYellowAtTheUpperRight", 235, 235, 240, 210, 20},
    {"JsStemRightOfCentre", 160, 138, 40, 30, 80},
    {"JsFootNearTheSquaresTop", 128, 184, 40, 30, 80},
    {"JsHookTipLeftOfCentre", 96, 156, 40, 30, 80},
    {"ArrowShaftNearTheSquaresBottom", 128, 28, 255, 255, 255},
};

class PictureSpot : public ShownProgram, public ::testing::WithParamInterface<Spot> {};

TEST_P(PictureSpot, ShowsWhereTheTextureCoordinatesPutIt) {
    const Spot& s = GetParam();
    const int x = static_cast<int>(demo_frame::texelCentreX(s.tx) + 0.5);
    const int y = static_cast<int>(demo_frame::texelCentreY(s.ty) + 0.5);
    const uint32_t p = window().pixel(x, y);
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    constexpr int kTolerance = 6;  // the loader's dither may move a channel a little
    EXPECT_LE(std::abs(r - s.r), kTolerance) << "at (" << x << ", " << y << "): " << hex(p);
    EXPECT_LE(std::abs(g - s.g), kTolerance) << "at (" << x << ", " << y << "): " << hex(p);
    EXPECT_LE(std::abs(b - s.b), kTolerance) << "at (" << x << ", " << y << "): " << hex(p);
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureSpot, ::testing::ValuesIn(kSpots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, DepthBufferHoldsTheSquaresDepthInsideAndOneOutside) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(Device->GetDevice()->GetDepthStencilSurface(&depth), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto at = [&](int x, int y) {
        return static_cast<const uint16_t*>(locked.pBits)[y * (locked.Pitch / 2) + x];
    };
    EXPECT_NEAR(at(435, 320), demo_frame::kDepth16, 1);
    EXPECT_NEAR(at(kLeft, kTop), demo_frame::kDepth16, 1);
    EXPECT_EQ(at(5, 5), 65535);
    EXPECT_EQ(at(kRight + 1, kBottom + 1), 65535);
    depth->UnlockRect();
    depth->Release();
}

TEST_F(Frame, EveryPaintDrawsTheSamePicture) {
    const std::vector<uint32_t> first = window().pixels();
    memory_.postPaint(Form1->Handle);
    Application->ProcessMessages();
    memory_.postPaint(Form1->Handle);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 3);
    EXPECT_TRUE(window().pixels() == first);
}

TEST_F(Frame, NoPaintWhileMinimisedAndOneOnRestore) {
    memory_.postMinimize(Form1->Handle);
    memory_.postPaint(Form1->Handle);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 1);
    memory_.postRestore(Form1->Handle);
    Application->ProcessMessages();
    EXPECT_EQ(window().framesShown(), 2);
    EXPECT_TRUE(isWhite(window().pixel(5, 5)));
    EXPECT_FALSE(isWhite(window().pixel(435, 320)));
}

}  // namespace

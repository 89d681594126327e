// IDirect3DDevice8::Clear of the 64 x 48 back buffer and its D16 depth buffer, read back through
// GetBackBuffer / GetDepthStencilSurface and LockRect.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/platform/d3d8/device_fixture.h"

namespace {

using d3d8::Err;
using d3d8test::DeviceTest;
using d3d8test::PrintTo;
using d3d8test::readBackBuffer;
using d3d8test::readDepthBuffer;

// Clears colour and depth and compares what is read back with boxes worked out by hand.
// ClearTest::SetUp brings the surfaces to a known state, black and depth 1.0 (65535 in D16), so a
// clear shows by what changed and a refused one by nothing having changed. expectBox looks at
// every pixel of the back buffer, and an empty box means that all must have the outside colour.
// Depth is sampled at chosen points instead.
constexpr uint32_t kRgb = 0x00ffffff;  // X8R8G8B8: the top byte is not part of the colour

class ClearTest : public d3d8test::DeviceTest {
protected:
    // The base has to run first because it provides the device. This clear also comes before a
    // test sets a viewport, so it reaches the whole target.
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
                  D3D_OK);
    }
    // The pixels of the back buffer inside box [x0, x1) x [y0, y1) have colour `inside`, all
    // others `outside`.
    void expectBox(int x0, int y0, int x1, int y1, uint32_t inside, uint32_t outside) {
        const std::vector<uint32_t> pixels = readBackBuffer(device);
        // Keeps the indexing below inside the vector. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const uint32_t want = in ? inside : outside;
                // The order matters: wrong is raised only for a pixel that differs, and the
                // postfix form prints the first five while still counting the rest. If all 64 x 48
                // pixels are wrong, there are five messages and a final count of 3072.
                if ((pixels[y * kWidth + x] & kRgb) != (want & kRgb) && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixels[y * kWidth + x] << ", expected " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    static constexpr uint32_t kBlack = 0xff000000;
    static constexpr uint32_t kColour = 0xff336699;
};

TEST_F(ClearTest, CountZeroFillsTheWholeTarget) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    expectBox(0, 0, kWidth, kHeight, kColour, kBlack);
}

TEST_F(ClearTest, CountZeroIgnoresARectangleList) {
    // One pixel only, so a clear that used the list despite the zero count would leave nearly
    // everything black.
    const D3DRECT r{0, 0, 1, 1};
    ASSERT_EQ(device->Clear(0, &r, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    expectBox(0, 0, kWidth, kHeight, kColour, kBlack);
}

TEST_F(ClearTest, ARectangleFillsItsPixelsWithTheRightAndBottomEdgesExcluded) {
    const D3DRECT r{2, 3, 10, 7};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    expectBox(2, 3, 10, 7, kColour, kBlack);
}

TEST_F(ClearTest, RectanglesReachingOutsideAreClippedToTheTarget) {
    // Clipped to 64 x 48 these become [0, 3) x [0, 2) and [60, 64) x [40, 48). expectBox knows a
    // single box, so pixels on both sides of the edges are sampled instead: (2, 1) is filled and
    // (2, 2) is not.
    const D3DRECT r[] = {{-5, -5, 3, 2}, {60, 40, 1000, 1000}};
    ASSERT_EQ(device->Clear(2, r, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = readBackBuffer(device);
    EXPECT_EQ(pixels[0] & kRgb, kColour & kRgb);
    EXPECT_EQ(pixels[1 * kWidth + 2] & kRgb, kColour & kRgb);
    EXPECT_EQ(pixels[2 * kWidth + 2] & kRgb, kBlack & kRgb);
    EXPECT_EQ(pixels[40 * kWidth + 60] & kRgb, kColour & kRgb);
    EXPECT_EQ(pixels[47 * kWidth + 63] & kRgb, kColour & kRgb);
    EXPECT_EQ(pixels[39 * kWidth + 63] & kRgb, kBlack & kRgb);
}

TEST_F(ClearTest, InvertedAndFarAwayRectanglesFillNothing) {
    // One has its right edge left of its left edge, one lies past the far corner and one before
    // the origin.
    const D3DRECT r[] = {{10, 10, 5, 20}, {200, 200, 300, 300}, {-100, -100, -1, -1}};
    ASSERT_EQ(device->Clear(3, r, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    expectBox(0, 0, 0, 0, kColour, kBlack);
}

TEST_F(ClearTest, CountZeroFillsOnlyTheViewport) {
    // A viewport holds a position and a size, unlike a D3DRECT: 16 + 32 and 8 + 24 give the corner
    // (48, 32) expected below.
    const D3DVIEWPORT8 v{16, 8, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&v), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    expectBox(16, 8, 48, 32, kColour, kBlack);
}

TEST_F(ClearTest, RectanglesAreClippedToTheViewport) {
    const D3DVIEWPORT8 v{16, 8, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&v), D3D_OK);
    // The overlap with [16, 48) x [8, 32) is [16, 20) x [8, 10), eight pixels.
    const D3DRECT r{0, 0, 20, 10};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    expectBox(16, 8, 20, 10, kColour, kBlack);
}

TEST_F(ClearTest, DepthIsStoredAsZTimes65535Rounded) {
    // D16: 0 is the near plane, 65535 the far one. 0.25 * 65535 = 16383.75, nearest 16384.
    const struct {
        float z;
        uint16_t d16;
    } cases[] = {{0.0f, 0}, {1.0f, 65535}, {0.25f, 16384}};
    // 0.25 is the telling case, as cutting off the fraction would store 16383. The first and last
    // values stand for the whole buffer.
    for (const auto& c : cases) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, c.z, 0), D3D_OK);
        const std::vector<uint16_t> depth = readDepthBuffer(device);
        ASSERT_EQ(depth.size(), static_cast<size_t>(kWidth * kHeight));
        EXPECT_EQ(depth.front(), c.d16) << c.z;
        EXPECT_EQ(depth.back(), c.d16) << c.z;
    }
}

TEST_F(ClearTest, TargetAloneLeavesDepthAndZBufferAloneLeavesColour) {
    // The argument for the surface not being cleared is made different from what that surface
    // holds, here kColour and below 1.0, so a clear that ignored its flags would be seen.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, kColour, 0.0f, 0), D3D_OK);
    expectBox(0, 0, 0, 0, kColour, kBlack);  // colour untouched
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3D_OK);
    const std::vector<uint16_t> depth = readDepthBuffer(device);
    EXPECT_EQ(depth[0], 0);  // still the 0.0 of the first clear
    EXPECT_EQ(depth[kWidth * kHeight - 1], 0);
}

TEST_F(ClearTest, ClearsDepthInsideARectangleOnly) {
    const D3DRECT r{4, 4, 8, 6};
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    const std::vector<uint16_t> depth = readDepthBuffer(device);
    // (4, 4) and (7, 5) are the first and last pixels inside; (8, 5) and (4, 6) lie just past the
    // right and bottom edges.
    EXPECT_EQ(depth[4 * kWidth + 4], 0);
    EXPECT_EQ(depth[5 * kWidth + 7], 0);
    EXPECT_EQ(depth[5 * kWidth + 8], 65535);
    EXPECT_EQ(depth[6 * kWidth + 4], 65535);
}

TEST_F(ClearTest, ZOutsideTheUnitRangeIsFineWhenDepthIsNotCleared) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColour, 7.0f, 0), D3D_OK);
}

TEST_F(ClearTest, RefusesWhileTheBackBufferIsLocked) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColour, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::TargetLocked);
    // The lock must be given up before expectBox, which locks the back buffer itself to read it.
    surface->UnlockRect();
    surface->Release();
    expectBox(0, 0, 0, 0, kColour, kBlack);
}

struct ClearRefusal {
    const char* name;
    DWORD count;
    bool nullRects;
    DWORD flags;
    float z;
    Err error;
};

// ClearTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class ClearRefusals : public ClearTest, public ::testing::WithParamInterface<ClearRefusal> {};

TEST_P(ClearRefusals, AreInvalidCallsThatChangeNothing) {
    const ClearRefusal& c = GetParam();
    // Covers the whole target, so a call that was refused but still drew would show at any pixel
    // looked at.
    const D3DRECT r{0, 0, kWidth, kHeight};
    EXPECT_EQ(device->Clear(c.count, c.nullRects ? nullptr : &r, c.flags, kColour, c.z, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), c.error);
    expectBox(0, 0, 0, 0, kColour, kBlack);
    const std::vector<uint16_t> depth = readDepthBuffer(device);
    EXPECT_EQ(depth[0], 65535);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN needs its own row because it is neither below 0 nor above 1, so a check written as those two
// comparisons would let it through. Rows that also name the target show that a bad depth argument
// stops the colour clear too.
const ClearRefusal kClearRefusals[] = {
    {"NoFlags", 0, true, 0, 1.0f, Err::BadClearFlags},
    {"UnknownFlag", 0, true, D3DCLEAR_TARGET | 0x8, 1.0f, Err::BadClearFlags},
    {"Stencil", 0, true, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 1.0f, Err::NoStencil},
    {"CountWithoutRectangles", 1, true, D3DCLEAR_TARGET, 1.0f, Err::NullClearRects},
    {"DepthBelowZero", 0, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, -0.01f, Err::BadClearZ},
    {"DepthAboveOne", 0, true, D3DCLEAR_ZBUFFER, 1.01f, Err::BadClearZ},
    {"DepthNaN", 1, false, D3DCLEAR_ZBUFFER, kNaN, Err::BadClearZ},
};

INSTANTIATE_TEST_SUITE_P(Bad, ClearRefusals, ::testing::ValuesIn(kClearRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

class ClearWithoutDepth : public DeviceTest {
protected:
    ClearWithoutDepth() : DeviceTest({.windowWidth = 8, .windowHeight = 8, .autoDepth = false}) {}
};

TEST_F(ClearWithoutDepth, ZBufferIsRefusedAndTargetWorks) {
    // The target flag is valid by itself, as the second call shows, but together with a missing
    // depth buffer the whole call is refused.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff00ff00, 1.0f, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(lastError(), Err::NoDepthBuffer);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(readBackBuffer(device)[63] & kRgb, 0x00ff00u);  // the last pixel of 8 x 8
}

}  // namespace

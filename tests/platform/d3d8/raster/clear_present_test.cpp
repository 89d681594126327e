// clear: rectangles intersected with the viewport and the buffers, D16 rounding; present:
// same-size copies and nearest-pixel stretches sampled at destination pixel centres.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

TEST(Clear, WholeViewportWithoutRectangles) {
    Target t(8, 8);
    raster::ColorBuffer c = t.colorBuffer();
    raster::DepthBuffer d = t.depthBuffer();
    raster::clear(&c, &d, {0, 0, 8, 8, 0, 1}, nullptr, 0, 0xFF112233u, 0.5f);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(t.color(i, j), 0xFF112233u);
            ASSERT_EQ(t.depth(i, j), 32768);  // round(0.5 * 65535) = round(32767.5)
        }
    EXPECT_TRUE(t.bordersIntact());
}

// Rectangles are cut to the viewport (x 1..6, y 2..6) and to the buffer; each is filled.
TEST(Clear, RectanglesWithinTheViewport) {
    Target t(8, 8);
    raster::ColorBuffer c = t.colorBuffer();
    raster::DepthBuffer d = t.depthBuffer();
    const D3DRECT rects[] = {{0, 0, 3, 4}, {5, 5, 100, 100}, {-50, 7, 50, 8}};
    raster::clear(&c, &d, {1, 2, 6, 5, 0, 1}, rects, 3, 0xFFFFFFFFu, 0.0f);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const bool inView = i >= 1 && i < 7 && j >= 2 && j < 7;
            const bool inRect = (i < 3 && j < 4) || (i >= 5 && j >= 5) || j == 7;
            ASSERT_EQ(t.color(i, j), inView && inRect ? 0xFFFFFFFFu : kBackground) << i << "," << j;
            ASSERT_EQ(t.depth(i, j), inView && inRect ? 0 : 65535) << i << "," << j;
        }
    EXPECT_TRUE(t.bordersIntact());
}

// Colour only or depth only; z outside [0, 1] clamps, NaN clears to the far plane.
TEST(Clear, OneBufferAndClampedDepth) {
    Target t(8, 8);
    raster::ColorBuffer c = t.colorBuffer();
    raster::DepthBuffer d = t.depthBuffer();
    raster::clear(&c, nullptr, {0, 0, 8, 8, 0, 1}, nullptr, 0, 0xFF00FF00u, 0.0f);
    EXPECT_EQ(t.color(4, 4), 0xFF00FF00u);
    EXPECT_EQ(t.depth(4, 4), 65535);
    raster::clear(nullptr, &d, {0, 0, 8, 8, 0, 1}, nullptr, 0, 0, -3.0f);
    EXPECT_EQ(t.depth(4, 4), 0);
    EXPECT_EQ(t.color(4, 4), 0xFF00FF00u);
    raster::clear(nullptr, &d, {0, 0, 8, 8, 0, 1}, nullptr, 0, 0,
                  std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(t.depth(4, 4), 65535);
}

// A source whose pixel (x, y) holds x + 100 y, for reading back which pixel was taken.
std::vector<uint32_t> numbered(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<size_t>(y * w + x)] = static_cast<uint32_t>(x + 100 * y);
    return p;
}

TEST(Present, SameSizeCopiesEveryPixel) {
    std::vector<uint32_t> src = numbered(5, 3);
    Target dst(5, 3);
    raster::present({src.data(), 5, 3, 5}, dst.colorBuffer());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(dst.color(x, y), static_cast<uint32_t>(x + 100 * y));
    EXPECT_TRUE(dst.bordersIntact());
}

// The source is taken at the destination pixel's centre: destination x of W' samples
// source floor((x + 0.5) * W / W').
//  - 2x up (3 x 2 -> 6 x 4): floor((x + 0.5) / 2) = x / 2, each source pixel becomes 2 x 2.
//  - down from 10 x 5 to 4 x 2: columns floor((x + 0.5) * 2.5) = 1, 3, 6, 8; rows
//    floor((y + 0.5) * 2.5) = 1, 3.
TEST(Present, StretchesToTheDestination) {
    {
        std::vector<uint32_t> src = numbered(3, 2);
        Target dst(6, 4);
        raster::present({src.data(), 3, 2, 3}, dst.colorBuffer());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(dst.color(x, y), static_cast<uint32_t>(x / 2 + 100 * (y / 2)));
        EXPECT_TRUE(dst.bordersIntact());
    }
    {
        std::vector<uint32_t> src = numbered(10, 5);
        Target dst(4, 2);
        raster::present({src.data(), 10, 5, 10}, dst.colorBuffer());
        const int cols[] = {1, 3, 6, 8}, rows[] = {1, 3};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(dst.color(x, y), static_cast<uint32_t>(cols[x] + 100 * rows[y]));
        EXPECT_TRUE(dst.bordersIntact());
    }
}

// Arbitrary size pairs against the centre rule written directly: destination (x, y) takes
// source (floor((x + 0.5) * sw / dw), floor((y + 0.5) * sh / dh)).
TEST(Present, StretchFollowsTheCentreRuleForAnySizes) {
    const int sizes[][4] = {
        {870, 640, 1000, 700}, {870, 640, 433, 317}, {7, 5, 13, 3}, {1, 1, 9, 4}, {16, 9, 1, 1}};
    for (const auto& sz : sizes) {
        const int sw = sz[0], sh = sz[1], dw = sz[2], dh = sz[3];
        SCOPED_TRACE(::testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh);
        std::vector<uint32_t> src(
            static_cast<size_t>(sw * sh));  // x in the low half, y in the high
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                src[static_cast<size_t>(y * sw + x)] = static_cast<uint32_t>(x | y << 16);
        Target dst(dw, dh);
        raster::present({src.data(), sw, sh, sw}, dst.colorBuffer());
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const int sx = static_cast<int>(std::floor((x + 0.5) * sw / dw));
                const int sy = static_cast<int>(std::floor((y + 0.5) * sh / dh));
                ASSERT_EQ(dst.color(x, y), static_cast<uint32_t>(sx | sy << 16)) << x << "," << y;
            }
        EXPECT_TRUE(dst.bordersIntact());
    }
}

// Pitches wider than the rows: only the rows' pixels are copied.
TEST(Present, RespectsPitches) {
    std::vector<uint32_t> src(7 * 3, 0xAAAAAAAAu);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            src[static_cast<size_t>(y * 7 + x)] = static_cast<uint32_t>(x + 100 * y);
    Target dst(4, 3);
    raster::present({src.data(), 4, 3, 7}, dst.colorBuffer());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(dst.color(x, y), static_cast<uint32_t>(x + 100 * y));
    EXPECT_TRUE(dst.bordersIntact());
}

// A 16-bit back buffer is shown in X8R8G8B8 with each channel's top bits replicated into its
// low ones: R5G6B5 0xF800 (red 31) -> 0xFF0000, 0x8410 (16, 32, 16) -> 0x848284, 0x001F ->
// 0x0000FF; X1R5G5B5 0x7C00 (red 31, X bit clear) -> 0xFF0000, 0x4210 (16, 16, 16) ->
// 0x848484: the X bit is never shown, every shown pixel is opaque. Stretched from 3 x 1 to 6 x 2,
// destination column x takes source floor((x + 0.5) / 2).
TEST(Present, SixteenBitSourcesExpandTheirTopBits) {
    struct Case {
        D3DFORMAT format;
        uint16_t source[3];
        uint32_t shown[3];
    };
    for (const Case& c :
         {Case{D3DFMT_R5G6B5, {0xF800, 0x8410, 0x001F}, {0xFFFF0000u, 0xFF848284u, 0xFF0000FFu}},
          Case{D3DFMT_X1R5G5B5,
               {0x7C00, 0x4210, 0x801F},
               {0xFFFF0000u, 0xFF848484u, 0xFF0000FFu}}}) {
        uint16_t src[3] = {c.source[0], c.source[1], c.source[2]};
        std::vector<uint32_t> dst(12, 0);
        raster::present({nullptr, 3, 1, 3, src, c.format}, {dst.data(), 6, 2, 6});
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(dst[y * 6 + x], c.shown[x / 2]) << c.format << " " << x << "," << y;
    }
}

// Clear of a 16-bit buffer stores the colour's top bits: 0xFF8040C0 is R5G6B5 0x8218 and
// X1R5G5B5 0xC118 (the alpha's top bit in the X bit), inside the rectangle only.
TEST(Clear, SixteenBitBuffersStoreTheTopBits) {
    for (auto [format, expected] :
         {std::pair{D3DFMT_R5G6B5, uint16_t{0x8218}}, {D3DFMT_X1R5G5B5, uint16_t{0xC118}}}) {
        std::vector<uint16_t> pixels(4 * 3, 0x1234);
        raster::ColorBuffer c{nullptr, 4, 3, 4, pixels.data(), format};
        const D3DRECT rect{1, 1, 3, 2};
        raster::clear(&c, nullptr, {0, 0, 4, 3, 0, 1}, &rect, 1, 0xFF8040C0u, 1.0f);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(pixels[y * 4 + x], (y == 1 && x >= 1 && x < 3) ? expected : 0x1234)
                    << x << "," << y;
    }
}

}  // namespace
}  // namespace rastertest

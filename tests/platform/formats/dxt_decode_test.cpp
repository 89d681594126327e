// dxt_decode_test.cpp: DXT blocks decoded, every value worked out by hand from the documented
// decode (endpoints expanded from R5G6B5, palettes by exact fractions rounded to nearest).
#include "platform/formats/dxt_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/formats/unpack.h"

namespace {

using Texels = std::array<uint32_t, 16>;

// One row of four texels repeated four times.
Texels rows(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return {a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d};
}

struct BlockCase {
    const char* name;
    D3DFORMAT format;
    std::vector<uint8_t> block;
    Texels texels;
};

std::ostream& operator<<(std::ostream& os, const BlockCase& c) { return os << c.name; }

// Colour indices 0xE4 = 11 10 01 00b: each row shows palette entries 0, 1, 2, 3 left to right.
const BlockCase kBlocks[] = {
    // c0 = 0xF800 red (255, 0, 0) > c1 = 0x001F blue (0, 0, 255): four colours,
    // (2 c0 + c1) / 3 = (170, 0, 85), (c0 + 2 c1) / 3 = (85, 0, 170).
    {"Dxt1FourColours",
     D3DFMT_DXT1,
     {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
     rows(0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA)},
    // c0 = 0x8410 (132, 130, 132) > c1 = 0: thirds 264 / 3 = 88, 260 / 3 = 86.67 -> 87;
    // 132 / 3 = 44, 130 / 3 = 43.33 -> 43.
    {"Dxt1ThirdsRoundToNearest",
     D3DFMT_DXT1,
     {0x10, 0x84, 0x00, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
     rows(0xFF848284, 0xFF000000, 0xFF585758, 0xFF2C2B2C)},
    // c0 = blue < c1 = red: three colours, (c0 + c1) / 2 = 127.5 -> 128 per channel, index 3
    // transparent black.
    {"Dxt1ThreeColours",
     D3DFMT_DXT1,
     {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4},
     rows(0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000)},
    // c0 == c1 (green) is the three-colour mode too: index 3 is transparent.
    {"Dxt1EqualEndpointsIndex3IsTransparent",
     D3DFMT_DXT1,
     {0xE0, 0x07, 0xE0, 0x07, 0xE4, 0xE4, 0xE4, 0xE4},
     rows(0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0x00000000)},
    // The same colour block in DXT3 is always four colours: index 3 is (c0 + 2 c1) / 3 = green.
    // Explicit alpha nibbles 0, F, 8, 1 per row (bytes F0 18) -> 0, 255, 136, 17.
    {"Dxt3EqualEndpointsStayFourColours",
     D3DFMT_DXT3,
     {0xF0, 0x18, 0xF0, 0x18, 0xF0, 0x18, 0xF0, 0x18, 0xE0, 0x07, 0xE0, 0x07, 0xE4, 0xE4, 0xE4,
      0xE4},
     rows(0x0000FF00, 0xFF00FF00, 0x8800FF00, 0x1100FF00)},
    // DXT3 colours in the four-colour mode even when c0 < c1 (blue, red): (2 blue + red) / 3 =
    // (85, 0, 170); explicit alpha nibbles texel by texel 0..F -> 17 v.
    {"Dxt3ExplicitAlpha",
     D3DFMT_DXT3,
     {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4,
      0xE4},
     {0x000000FF, 0x11FF0000, 0x225500AA, 0x33AA0055, 0x440000FF, 0x55FF0000, 0x665500AA,
      0x77AA0055, 0x880000FF, 0x99FF0000, 0xAA5500AA, 0xBBAA0055, 0xCC0000FF, 0xDDFF0000,
      0xEE5500AA, 0xFFAA0055}},
    // DXT2 decodes as stored: the same bytes as DXT3, the same texels.
    {"Dxt2DecodesAsStored",
     D3DFMT_DXT2,
     {0xF0, 0x18, 0xF0, 0x18, 0xF0, 0x18, 0xF0, 0x18, 0xE0, 0x07, 0xE0, 0x07, 0xE4, 0xE4, 0xE4,
      0xE4},
     rows(0x0000FF00, 0xFF00FF00, 0x8800FF00, 0x1100FF00)},
    // a0 = 200 > a1 = 10: (6 a0 + a1) / 7 = 172.86 -> 173, (5 a0 + 2 a1) / 7 = 145.71 -> 146,
    // 118.57 -> 119, 91.43 -> 91, 64.29 -> 64, 37.14 -> 37. Indices texel i -> i % 8 (octal
    // 76543210 = 0xFAC688 per eight texels). Colour: c0 = c1 = white, all index 0.
    {"Dxt5EightAlphas",
     D3DFMT_DXT5,
     {200, 10, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
     {0xC8FFFFFF, 0x0AFFFFFF, 0xADFFFFFF, 0x92FFFFFF, 0x77FFFFFF, 0x5BFFFFFF, 0x40FFFFFF,
      0x25FFFFFF, 0xC8FFFFFF, 0x0AFFFFFF, 0xADFFFFFF, 0x92FFFFFF, 0x77FFFFFF, 0x5BFFFFFF,
      0x40FFFFFF, 0x25FFFFFF}},
    // a0 = 10 <= a1 = 201: (4 a0 + a1) / 5 = 48.2 -> 48, (3 a0 + 2 a1) / 5 = 86.4 -> 86,
    // 124.6 -> 125, 162.8 -> 163, then 0 and 255.
    {"Dxt5SixAlphasWithZeroAndOpaque",
     D3DFMT_DXT5,
     {10, 201, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
     {0x0AFFFFFF, 0xC9FFFFFF, 0x30FFFFFF, 0x56FFFFFF, 0x7DFFFFFF, 0xA3FFFFFF, 0x00FFFFFF,
      0xFFFFFFFF, 0x0AFFFFFF, 0xC9FFFFFF, 0x30FFFFFF, 0x56FFFFFF, 0x7DFFFFFF, 0xA3FFFFFF,
      0x00FFFFFF, 0xFFFFFFFF}},
    // a0 == a1: the six-value mode; index 0 and 1 both 77.
    {"Dxt4EqualAlphas",
     D3DFMT_DXT4,
     {77, 77, 0x08, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0},
     {0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000,
      0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000, 0x4DFF0000,
      0x4DFF0000, 0x4DFF0000}},
};

class DecodeBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(DecodeBlock, GivesTheDocumentedTexels) {
    const BlockCase& c = GetParam();
    Texels out{};
    formats::decodeBlock(c.format, c.block.data(), out.data());
    EXPECT_EQ(out, c.texels);
}

INSTANTIATE_TEST_SUITE_P(Blocks, DecodeBlock, testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

// The texel-index order inside a block: row by row, and within the index word texel 0 lowest.
TEST(DecodeBlock, IndicesRunRowByRowFromTheLowestBits) {
    // Texel 5 (row 1, column 1) alone takes index 1 (red); every other texel index 0 (blue).
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0x00, 0x04, 0x00, 0x00};
    uint32_t out[16];
    formats::decodeBlock(D3DFMT_DXT1, block, out);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], i == 5 ? 0xFFFF0000u : 0xFF0000FFu) << i;
}

// A 6 x 5 DXT1 level is 2 x 2 blocks; decoding a rectangle reads whole blocks and writes no texel
// beyond the level's edge.
TEST(UnpackRect, DecodesWholeBlocksAndClipsAtTheEdges) {
    std::vector<uint8_t> level(2 * 2 * 8);
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green, blue, white blocks
    for (int b = 0; b < 4; ++b) {
        level[b * 8 + 0] = level[b * 8 + 2] = static_cast<uint8_t>(colours[b]);
        level[b * 8 + 1] = level[b * 8 + 3] = static_cast<uint8_t>(colours[b] >> 8);
    }
    const uint32_t kUntouched = 0x12345678;
    std::vector<uint32_t> out(8 * 6, kUntouched);  // a destination 8 wide, 6 high
    formats::unpackRect(D3DFMT_DXT1, level.data(), 16, 6, 5, 0, 0, 6, 5, out.data(), 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t expected = x >= 6 || y >= 5 ? kUntouched
                                      : y < 4          ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u)
                                                       : (x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu);
            EXPECT_EQ(out[y * 8 + x], expected) << x << ", " << y;
        }
    // Only the bottom-right block: the texels of the other blocks stay as they were.
    std::fill(out.begin(), out.end(), kUntouched);
    formats::unpackRect(D3DFMT_DXT1, level.data(), 16, 6, 5, 4, 4, 6, 5, out.data(), 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out[y * 8 + x], x >= 4 && x < 6 && y == 4 ? 0xFFFFFFFFu : kUntouched)
                << x << ", " << y;
}

}  // namespace

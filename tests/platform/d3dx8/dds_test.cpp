// dds_test.cpp: DDS files made here byte by byte, through D3DXCreateTextureFromFileExA on the
// software device and read back level by level: each pixel format, DXT blocks copied unchanged
// or decoded by hand, the file's mip chain used or regenerated, the source information, and
// every malformed or cut file refused with nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx8/dds_decode.h"
#include "tests/platform/d3dx8/dds_images.h"
#include "tests/platform/d3dx8/device_loader_fixture.h"

namespace {

using loadtest::Args;
using testdds::Dds;
using testdds::texelBytes;
using testimg::Bytes;
using namespace testdds;  // the DDS_* flag values

using DdsLoad = loadtest::OnDeviceLoad;

// Bytes of 32-bit texels in memory order B G R A, from 0xAARRGGBB values.
Bytes argbBytes(const std::vector<uint32_t>& argb) { return texelBytes(argb, 4); }

Dds rgb16(std::vector<uint32_t> values, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0,
          uint32_t w = 2, uint32_t h = 2) {
    return testdds::rgbFile(w, h, 16, r, g, b, a, texelBytes(values, 2));
}

Dds blocks(const char (&code)[5], uint32_t w, uint32_t h, Bytes data, uint32_t mipCount = 0) {
    return testdds::blockFile(fourCC(code), w, h, std::move(data), mipCount);
}

template <class T>
std::vector<T> concat(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> out;
    for (const std::vector<T>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes repeat(const Bytes& b, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), b.begin(), b.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Texels of every uncompressed layout, 2 x 2, loaded with the format from the file
// ---------------------------------------------------------------------------------------------
struct TexelCase {
    const char* name;
    Dds file;
    D3DFORMAT format;  // of the texture made
    Bytes level0;      // its bytes
};

std::ostream& operator<<(std::ostream& os, const TexelCase& c) { return os << c.name; }

const TexelCase kTexelCases[] = {
    // Formats the device has: the texture keeps the file's format and bytes.
    {"R5G6B5", rgb16({0xF800, 0x07E0, 0x001F, 0x8410}, 0xF800, 0x07E0, 0x001F), D3DFMT_R5G6B5,
     texelBytes({0xF800, 0x07E0, 0x001F, 0x8410}, 2)},
    {"X1R5G5B5", rgb16({0x7C00, 0x83E0, 0x001F, 0x4210}, 0x7C00, 0x03E0, 0x001F), D3DFMT_X1R5G5B5,
     texelBytes({0x7C00, 0x83E0, 0x001F, 0x4210}, 2)},
    {"A1R5G5B5", rgb16({0xFC00, 0x7C00, 0x801F, 0x0000}, 0x7C00, 0x03E0, 0x001F, 0x8000),
     D3DFMT_A1R5G5B5, texelBytes({0xFC00, 0x7C00, 0x801F, 0x0000}, 2)},
    {"A4R4G4B4", rgb16({0xF00F, 0x1234, 0x0F00, 0x8888}, 0x0F00, 0x00F0, 0x000F, 0xF000),
     D3DFMT_A4R4G4B4, texelBytes({0xF00F, 0x1234, 0x0F00, 0x8888}, 2)},
    {"A8R8G8B8",
     testdds::rgbFile(2, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000,
                      argbBytes({0x80123456, 0x00000000, 0xFF0000FF, 0x04030201})),
     D3DFMT_A8R8G8B8, argbBytes({0x80123456, 0x00000000, 0xFF0000FF, 0x04030201})},
    // Without DDPF_ALPHAPIXELS the fourth byte is X: kept as stored, never read as alpha.
    {"X8R8G8B8",
     testdds::rgbFile(2, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0,
                      argbBytes({0x00123456, 0xFF000000, 0x7F0000FF, 0x00030201})),
     D3DFMT_X8R8G8B8, argbBytes({0x00123456, 0xFF000000, 0x7F0000FF, 0x00030201})},
    {"L8",
     testdds::luminanceFile(2, 2, 8, 0xFF, 0, {0x00, 0xFF, 0x80, 0x3C}),
     D3DFMT_L8,
     {0x00, 0xFF, 0x80, 0x3C}},
    {"A8L8",
     testdds::luminanceFile(2, 2, 16, 0xFF, 0xFF00,
                            texelBytes({0xFF80, 0x00FF, 0x113C, 0x8000}, 2)),
     D3DFMT_A8L8, texelBytes({0xFF80, 0x00FF, 0x113C, 0x8000}, 2)},
    {"A8",
     testdds::alphaFile(2, 2, 8, 0xFF, {0x00, 0xFF, 0x80, 0x11}),
     D3DFMT_A8,
     {0x00, 0xFF, 0x80, 0x11}},
    // Layouts a texture does not take here: read into the nearest 32-bit format.
    // 24 bits B G R -> X8R8G8B8.
    {"R8G8B8",
     testdds::rgbFile(2, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0,
                      texelBytes({0x123456, 0xFF0000, 0x00FF00, 0x0000FF}, 3)),
     D3DFMT_X8R8G8B8, argbBytes({0xFF123456, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF})},
    // R in the low byte: value 0x44332211 is R 11, G 22, B 33, A 44.
    {"A8B8G8R8Masks",
     testdds::rgbFile(2, 2, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000,
                      texelBytes({0x44332211, 0x80FF0000, 0x000000FF, 0xFFFFFFFF}, 4)),
     D3DFMT_A8R8G8B8, argbBytes({0x44112233, 0x800000FF, 0x00FF0000, 0xFFFFFFFF})},
    // 2:10:10:10: 10-bit channels keep their top 8 bits, 2-bit alpha is 85 v.
    //   0xBFF80001: A 2 -> 170, R 0x3FF -> 255, G 0x200 -> 128, B 1 -> 0
    //   0xD00556AA: A 3 -> 255, R 0x100 -> 64, G 0x155 -> 85, B 0x2AA -> 170
    {"TenBitChannels",
     testdds::rgbFile(2, 2, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000,
                      texelBytes({0xBFF80001, 0x00000000, 0xFFFFFFFF, 0xD00556AA}, 4)),
     D3DFMT_A8R8G8B8, argbBytes({0xAAFF8000, 0x00000000, 0xFFFFFFFF, 0xFF4055AA})},
    // No blue mask: blue reads 0. R 31 -> 255; 0x8410: R 16 -> 132, G 32 -> 130.
    {"MissingBlueMask", rgb16({0xF81F, 0x07E0, 0x0000, 0x8410}, 0xF800, 0x07E0, 0), D3DFMT_X8R8G8B8,
     argbBytes({0xFFFF0000, 0xFF00FF00, 0xFF000000, 0xFF848200})},
    // 16-bit luminance keeps its top byte, into L8.
    {"L16",
     testdds::luminanceFile(2, 2, 16, 0xFFFF, 0, texelBytes({0x1234, 0xFFFF, 0x00FF, 0x8000}, 2)),
     D3DFMT_L8,
     {0x12, 0xFF, 0x00, 0x80}},
    // A4L4 (refused by the device): alpha and luminance nibbles times 17, into A8R8G8B8.
    {"A4L4", testdds::luminanceFile(2, 2, 8, 0x0F, 0xF0, {0xF8, 0x0F, 0x80, 0x11}), D3DFMT_A8R8G8B8,
     argbBytes({0xFF888888, 0x00FFFFFF, 0x88000000, 0x11111111})},
    // R3G3B2 (refused by the device): 0x25 is r 1 -> 36, g 1 -> 36, b 1 -> 85.
    {"R3G3B2", testdds::rgbFile(2, 2, 8, 0xE0, 0x1C, 0x03, 0, {0x25, 0xFF, 0xE0, 0x03}),
     D3DFMT_X8R8G8B8, argbBytes({0xFF242455, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF})},
    {"X4R4G4B4", rgb16({0x0F00, 0xF0F0, 0x000F, 0x0123}, 0x0F00, 0x00F0, 0x000F), D3DFMT_X8R8G8B8,
     argbBytes({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF112233})},
    // 16-bit alpha keeps its top byte, into A8.
    {"Alpha16",
     testdds::alphaFile(2, 2, 16, 0xFFFF, texelBytes({0xFFFF, 0x8000, 0x0000, 0x1234}, 2)),
     D3DFMT_A8,
     {0xFF, 0x80, 0x00, 0x12}},
};

class DdsTexels : public DdsLoad, public testing::WithParamInterface<TexelCase> {};

TEST_P(DdsTexels, LoadTexelExact) {
    const TexelCase& c = GetParam();
    ASSERT_EQ(load(writeDds(c.file), {.mipLevels = 1}), D3D_OK);
    EXPECT_EQ(desc().Format, c.format);
    EXPECT_EQ(level(0), c.level0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DdsTexels, testing::ValuesIn(kTexelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// DXT
// ---------------------------------------------------------------------------------------------

// Blocks no encoder would write (a three-colour DXT1 block with every index, colours of DXT3
// and DXT5 with c0 < c1, odd alpha indices): they must reach the texture as they are.
const Bytes kDxt1Odd = {0x1F, 0x00, 0x00, 0xF8, 0x1B, 0xE4, 0x4E, 0xB1};
const Bytes kAlpha3Odd = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
const Bytes kAlpha5Odd = {10, 201, 0x88, 0xC6, 0xFA, 0x05, 0x39, 0x77};
const Bytes kColorOdd = {0x10, 0x84, 0x1F, 0xF8, 0x93, 0x27, 0x6C, 0xD8};

struct BlockCopyCase {
    const char* name;
    Dds file;
};

std::ostream& operator<<(std::ostream& os, const BlockCopyCase& c) { return os << c.name; }

const BlockCopyCase kBlockCopies[] = {
    {"Dxt1", blocks("DXT1", 4, 4, kDxt1Odd)},
    {"Dxt1FiveByThree",
     blocks("DXT1", 5, 3, concat<uint8_t>({kDxt1Odd, testdds::solidDxt1(0x07E0)}))},
    {"Dxt2", blocks("DXT2", 4, 4, concat<uint8_t>({kAlpha3Odd, kColorOdd}))},
    {"Dxt3", blocks("DXT3", 8, 4, concat<uint8_t>({kAlpha3Odd, kColorOdd, kAlpha3Odd, kDxt1Odd}))},
    {"Dxt4", blocks("DXT4", 4, 8, concat<uint8_t>({kAlpha5Odd, kColorOdd, kAlpha5Odd, kDxt1Odd}))},
    {"Dxt5", blocks("DXT5", 4, 4, concat<uint8_t>({kAlpha5Odd, kColorOdd}))},
};

class DdsBlocks : public DdsLoad, public testing::WithParamInterface<BlockCopyCase> {};

// A DXT file into a texture of its own format and size: the blocks are copied, not re-encoded.
TEST_P(DdsBlocks, AreCopiedUnchanged) {
    const BlockCopyCase& c = GetParam();
    ASSERT_EQ(
        load(writeDds(c.file), {.width = c.file.width, .height = c.file.height, .mipLevels = 1}),
        D3D_OK);
    EXPECT_EQ(static_cast<uint32_t>(desc().Format), c.file.fourCC);
    EXPECT_EQ(level(0), c.file.texels);
}

INSTANTIATE_TEST_SUITE_P(Formats, DdsBlocks, testing::ValuesIn(kBlockCopies),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlockDecodeCase {
    const char* name;
    Dds file;
    std::vector<uint32_t> argb;  // the 4 x 4 texels, row by row
};

std::ostream& operator<<(std::ostream& os, const BlockDecodeCase& c) { return os << c.name; }

std::vector<uint32_t> rowsOf(std::vector<uint32_t> row) {
    std::vector<uint32_t> out;
    for (int i = 0; i < 4; ++i) out.insert(out.end(), row.begin(), row.end());
    return out;
}

// The documented decode, worked out by hand. Colour indices 0xE4 show entries 0, 1, 2, 3 along
// each row. 0x4208 expands to (66, 65, 66).
const BlockDecodeCase kBlockDecodes[] = {
    // c0 = red > c1 = blue: (2 c0 + c1) / 3 = (170, 0, 85), (c0 + 2 c1) / 3 = (85, 0, 170).
    {"Dxt1FourColours", blocks("DXT1", 4, 4, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}),
     rowsOf({0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA})},
    // c0 = blue <= c1 = red: (c0 + c1) / 2 = 127.5 -> 128, index 3 transparent black.
    {"Dxt1ThreeColours", blocks("DXT1", 4, 4, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4}),
     rowsOf({0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000})},
    // Alpha nibbles 0, F, 8, 1 along each row -> 0, 255, 136, 17; c0 == c1 (green) is still four
    // colours in DXT3, so index 3 is green too.
    {"Dxt3",
     blocks("DXT3", 4, 4,
            concat<uint8_t>(
                {repeat({0xF0, 0x18}, 4), {0xE0, 0x07, 0xE0, 0x07, 0xE4, 0xE4, 0xE4, 0xE4}})),
     rowsOf({0x0000FF00, 0xFF00FF00, 0x8800FF00, 0x1100FF00})},
    // a0 = 200 > a1 = 10: 200, 10, 173, 146, 119, 91, 64, 37 (texel i takes index i % 8).
    {"Dxt5EightAlphas",
     blocks("DXT5", 4, 4,
            {200, 10, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
     {0xC8FFFFFF, 0x0AFFFFFF, 0xADFFFFFF, 0x92FFFFFF, 0x77FFFFFF, 0x5BFFFFFF, 0x40FFFFFF,
      0x25FFFFFF, 0xC8FFFFFF, 0x0AFFFFFF, 0xADFFFFFF, 0x92FFFFFF, 0x77FFFFFF, 0x5BFFFFFF,
      0x40FFFFFF, 0x25FFFFFF}},
    // a0 = 10 <= a1 = 201: 10, 201, 48, 86, 125, 163, 0, 255.
    {"Dxt5SixAlphas",
     blocks("DXT5", 4, 4,
            {10, 201, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
     {0x0AFFFFFF, 0xC9FFFFFF, 0x30FFFFFF, 0x56FFFFFF, 0x7DFFFFFF, 0xA3FFFFFF, 0x00FFFFFF,
      0xFFFFFFFF, 0x0AFFFFFF, 0xC9FFFFFF, 0x30FFFFFF, 0x56FFFFFF, 0x7DFFFFFF, 0xA3FFFFFF,
      0x00FFFFFF, 0xFFFFFFFF}},
    // DXT2: (66, 65, 66) premultiplied, alpha nibbles 0, 8, F, 4 -> 0, 136, 255, 68; divided by
    // alpha: round(66 * 255 / 136) = 124, round(65 * 255 / 136) = 122; 66 * 255 / 68 = 247.5
    // -> 248, 65 * 255 / 68 = 243.75 -> 244; alpha 0 gives black.
    {"Dxt2DividedByAlpha",
     blocks("DXT2", 4, 4,
            concat<uint8_t>({repeat({0x80, 0x4F}, 4), {0x08, 0x42, 0x08, 0x42, 0, 0, 0, 0}})),
     rowsOf({0x00000000, 0x887C7A7C, 0xFF424142, 0x44F8F4F8})},
    // DXT4: a0 = 255 > a1 = 0: 255, 0, 219, 182, 146, 109, 73, 36; (66, 65, 66) divided by each:
    // 77 76, 92 91, 115 114, 154 152, 231 227, and above 255 at 36 (kept at 255).
    {"Dxt4DividedByAlpha",
     blocks("DXT4", 4, 4,
            {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x08, 0x42, 0x08, 0x42, 0, 0, 0, 0}),
     {0xFF424142, 0x00000000, 0xDB4D4C4D, 0xB65C5B5C, 0x92737273, 0x6D9A989A, 0x49E7E3E7,
      0x24FFFFFF, 0xFF424142, 0x00000000, 0xDB4D4C4D, 0xB65C5B5C, 0x92737273, 0x6D9A989A,
      0x49E7E3E7, 0x24FFFFFF}},
};

class DdsBlockDecode : public DdsLoad, public testing::WithParamInterface<BlockDecodeCase> {};

TEST_P(DdsBlockDecode, FollowsTheDocumentedDecode) {
    const BlockDecodeCase& c = GetParam();
    ASSERT_EQ(load(writeDds(c.file), {.mipLevels = 1, .format = D3DFMT_A8R8G8B8}), D3D_OK);
    EXPECT_EQ(desc().Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(level(0), argbBytes(c.argb));
}

INSTANTIATE_TEST_SUITE_P(Blocks, DdsBlockDecode, testing::ValuesIn(kBlockDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Mip chains
// ---------------------------------------------------------------------------------------------

// Levels of one colour each, none of them the average of the one above: what the texture shows
// is the file's own chain.
TEST_F(DdsLoad, TheFilesMipChainIsUsed) {
    const Bytes red = testdds::solidDxt1(0xF800), green = testdds::solidDxt1(0x07E0);
    const Bytes blue = testdds::solidDxt1(0x001F), white = testdds::solidDxt1(0xFFFF);
    const Dds file = blocks("DXT1", 8, 8, concat<uint8_t>({repeat(red, 4), green, blue, white}), 4);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(load(writeDds(file), {}, &info), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(desc().Format, D3DFMT_DXT1);
    EXPECT_EQ(level(0), repeat(red, 4));
    EXPECT_EQ(level(1), green);
    EXPECT_EQ(level(2), blue);
    EXPECT_EQ(level(3), white);
    EXPECT_EQ(info.MipLevels, 4u);

    // Into another format the levels are decoded, still the file's own.
    ASSERT_EQ(load(writeDds(file), {.format = D3DFMT_X8R8G8B8}), D3D_OK);
    EXPECT_EQ(level(1), argbBytes(std::vector<uint32_t>(16, 0xFF00FF00)));
    EXPECT_EQ(level(3), argbBytes({0xFFFFFFFF}));
}

// Fewer levels than asked for: the file's, then each further level the box average of the one
// above (a 2 x 2 blue level makes a blue 1 x 1).
TEST_F(DdsLoad, AShortChainIsCompletedByTheBoxFilter) {
    const Dds file = rgb16(
        concat<uint32_t>({std::vector<uint32_t>(16, 0xF800), std::vector<uint32_t>(4, 0x001F)}),
        0xF800, 0x07E0, 0x001F, 0, 4, 4);
    Dds twoLevels = file;
    twoLevels.mipCount = 2;
    ASSERT_EQ(load(writeDds(twoLevels)), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(level(0), texelBytes(std::vector<uint32_t>(16, 0xF800), 2));
    EXPECT_EQ(level(1), texelBytes(std::vector<uint32_t>(4, 0x001F), 2));
    EXPECT_EQ(level(2), texelBytes({0x001F}, 2));
}

// DXT levels made below the file's chain are encoded: the 2 x 2 and 1 x 1 levels under a green
// 4 x 4 level are green blocks (c0 = c1 = 0x07E0, indices 0).
TEST_F(DdsLoad, DxtLevelsBelowTheChainAreEncoded) {
    const Bytes red = testdds::solidDxt1(0xF800), green = testdds::solidDxt1(0x07E0);
    ASSERT_EQ(load(writeDds(blocks("DXT1", 8, 8, concat<uint8_t>({repeat(red, 4), green}), 2))),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(level(1), green);
    EXPECT_EQ(level(2), green);
    EXPECT_EQ(level(3), green);
}

// Without a chain the levels are box averages: red and black make (127.5 -> 128, 0, 0), which
// R5G6B5 stores as round(128 * 31 / 255) = 16 -> 0x8000.
TEST_F(DdsLoad, WithoutAChainTheLevelsAreBoxAverages) {
    ASSERT_EQ(load(writeDds(rgb16({0xF800, 0x0000, 0x0000, 0xF800}, 0xF800, 0x07E0, 0x001F))),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(level(1), texelBytes({0x8000}, 2));
}

// A size other than the file's: the top level is scaled and the chain made again (level 1 red
// from the red top, not the file's green level 1).
TEST_F(DdsLoad, AnotherSizeRegeneratesTheChain) {
    Dds file =
        rgb16(concat<uint32_t>({std::vector<uint32_t>(16, 0xF800), std::vector<uint32_t>(4, 0x07E0),
                                std::vector<uint32_t>(1, 0x001F)}),
              0xF800, 0x07E0, 0x001F, 0, 4, 4);
    file.mipCount = 3;
    ASSERT_EQ(load(writeDds(file), {.width = 8, .height = 8}), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    for (UINT i = 0; i < 4; ++i) {
        const UINT side = 8 >> i;
        EXPECT_EQ(level(i), texelBytes(std::vector<uint32_t>(side * side, 0xF800), 2)) << i;
    }
}

// An explicit level count takes that many of the file's levels.
TEST_F(DdsLoad, FewerLevelsThanTheFileHasAreTheFilesFirst) {
    const Bytes a = concat<uint8_t>({kAlpha5Odd, kColorOdd}),
                b = concat<uint8_t>({kAlpha3Odd, kColorOdd});
    ASSERT_EQ(load(writeDds(blocks("DXT5", 4, 4, concat<uint8_t>({a, b, a}), 3)), {.mipLevels = 2}),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(level(0), a);
    EXPECT_EQ(level(1), b);
}

// A colour key changes texels, so blocks are decoded, keyed and encoded again: the keyed red
// texels of a DXT1 file become transparent (three-colour mode, index 3).
TEST_F(DdsLoad, AColorKeyDecodesAndEncodesAgain) {
    const Bytes redAndBlue = {0x00, 0xF8, 0x1F, 0x00,
                              0x44, 0x44, 0x44, 0x44};  // columns 0, 1, 0, 1 of red, blue
    ASSERT_EQ(
        load(writeDds(blocks("DXT1", 4, 4, redAndBlue)), {.mipLevels = 1, .colorKey = 0xFFFF0000}),
        D3D_OK);
    EXPECT_EQ(desc().Format, D3DFMT_DXT1);
    ASSERT_EQ(load(writeDds(blocks("DXT1", 4, 4, redAndBlue)),
                   {.mipLevels = 1, .format = D3DFMT_A8R8G8B8, .colorKey = 0xFFFF0000}),
              D3D_OK);
    EXPECT_EQ(level(0), argbBytes(rowsOf({0x00000000, 0xFF0000FF, 0x00000000, 0xFF0000FF})));
}

// ---------------------------------------------------------------------------------------------
// Source information
// ---------------------------------------------------------------------------------------------
struct InfoCase {
    const char* name;
    Dds file;
    D3DXIMAGE_INFO expected;
};

std::ostream& operator<<(std::ostream& os, const InfoCase& c) { return os << c.name; }

const InfoCase kInfoCases[] = {
    {"Dxt5WithItsChain",
     blocks("DXT5", 8, 4, Bytes(32 + 16 + 16 + 16, 0), 4),
     {8, 4, 1, 4, D3DFMT_DXT5, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
    {"Dxt1",
     blocks("DXT1", 3, 5, Bytes(16, 0)),
     {3, 5, 1, 1, D3DFMT_DXT1, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
    {"R5G6B5",
     rgb16({0, 0, 0, 0}, 0xF800, 0x07E0, 0x001F),
     {2, 2, 1, 1, D3DFMT_R5G6B5, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
    {"R8G8B8",
     testdds::rgbFile(1, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0, Bytes(6, 0)),
     {1, 2, 1, 1, D3DFMT_R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
    {"TenBitChannelsReadAsA8R8G8B8",
     testdds::rgbFile(1, 1, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, Bytes(4, 0)),
     {1, 1, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
    {"A8L8",
     testdds::luminanceFile(1, 1, 16, 0xFF, 0xFF00, Bytes(2, 0)),
     {1, 1, 1, 1, D3DFMT_A8L8, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
};

class DdsInfo : public DdsLoad, public testing::WithParamInterface<InfoCase> {};

TEST_P(DdsInfo, DescribesTheFile) {
    const InfoCase& c = GetParam();
    D3DXIMAGE_INFO info = loadargs::unwrittenInfo();
    ASSERT_EQ(load(writeDds(c.file), {}, &info), D3D_OK);
    loadargs::expectInfo(info, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, DdsInfo, testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Refusals: D3DXERR_INVALIDDATA, no texture, the source information untouched, nothing leaked
// ---------------------------------------------------------------------------------------------
Dds validRgb() { return rgb16(std::vector<uint32_t>(16, 0xF800), 0xF800, 0x07E0, 0x001F, 0, 4, 4); }

template <class F>
Dds changed(Dds d, F f) {
    f(d);
    return d;
}

struct RefusalCase {
    const char* name;
    Bytes file;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

Bytes withDx10Header() {
    Bytes b = writeDds(blocks("DX10", 4, 4, Bytes(20 + 8, 0)));
    return b;
}

const RefusalCase kRefusals[] = {
    {"MagicOnly", {'D', 'D', 'S', ' '}},
    {"HeaderSize123", writeDds(changed(validRgb(), [](Dds& d) { d.headerSize = 123; }))},
    {"PixelFormatSize0", writeDds(changed(validRgb(), [](Dds& d) { d.pixelFormatSize = 0; }))},
    {"ZeroWidth", writeDds(changed(validRgb(), [](Dds& d) { d.width = 0; }))},
    {"ZeroHeight", writeDds(changed(validRgb(), [](Dds& d) { d.height = 0; }))},
    {"WiderThanTheLimit", writeDds(changed(validRgb(), [](Dds& d) { d.width = 16385; }))},
    // 16384 x 16384 x 4 bytes is 1 GiB of texels, beyond the 256 MiB limit.
    {"LargerThanTheLimit",
     writeDds(changed(validRgb(), [](Dds& d) { d.width = d.height = 16384; }))},
    {"MoreLevelsThanTheChain", writeDds(changed(validRgb(),
                                                [](Dds& d) {
                                                    d.mipCount = 4;  // 4 x 4 has 3
                                                    d.texels.resize(2 * (16 + 4 + 1 + 1));
                                                }))},
    {"MipCountBeyondTheFile", writeDds(changed(validRgb(), [](Dds& d) { d.mipCount = 3; }))},
    {"UnknownFourCC", writeDds(blocks("ATI2", 4, 4, Bytes(16, 0)))},
    {"Dx10Header", withDx10Header()},
    {"CubeMap", writeDds(changed(validRgb(),
                                 [](Dds& d) {
                                     d.caps2 = DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES;
                                     d.texels = repeat(d.texels, 6);
                                 }))},
    {"CubeMapOfDxt",
     writeDds(changed(blocks("DXT1", 4, 4, repeat(kDxt1Odd, 6)),
                      [](Dds& d) { d.caps2 = DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES; }))},
    {"Volume", writeDds(changed(validRgb(),
                                [](Dds& d) {
                                    d.caps2 = DDSCAPS2_VOLUME;
                                    d.extraFlags = DDSD_DEPTH;
                                    d.depth = 2;
                                    d.texels = repeat(d.texels, 2);
                                }))},
    {"DepthWithoutVolumeCaps", writeDds(changed(validRgb(),
                                                [](Dds& d) {
                                                    d.extraFlags = DDSD_DEPTH;
                                                    d.depth = 4;
                                                    d.texels = repeat(d.texels, 4);
                                                }))},
    {"NonContiguousMask", writeDds(changed(validRgb(),
                                           [](Dds& d) {
                                               d.red = 0xF00F;
                                               d.blue = 0;
                                           }))},
    {"OverlappingMasks", writeDds(changed(validRgb(), [](Dds& d) { d.green = 0x0FE0; }))},
    {"MaskPastTheTexel", writeDds(changed(validRgb(), [](Dds& d) { d.red = 0x1F0000; }))},
    {"NoColourMask", writeDds(changed(validRgb(), [](Dds& d) { d.red = d.green = d.blue = 0; }))},
    {"BitCount12", writeDds(changed(validRgb(), [](Dds& d) { d.bitCount = 12; }))},
    {"BitCount0", writeDds(changed(validRgb(), [](Dds& d) { d.bitCount = 0; }))},
    {"NoPixelFormatFlags", writeDds(changed(validRgb(), [](Dds& d) { d.pfFlags = 0; }))},
    {"Yuv", writeDds(changed(validRgb(), [](Dds& d) { d.pfFlags = DDPF_YUV; }))},
    {"LuminanceWithoutMask", writeDds(testdds::luminanceFile(1, 1, 8, 0, 0, {0}))},
    {"AlphaWithoutMask", writeDds(testdds::alphaFile(1, 1, 8, 0, {0}))},
    {"Luminance32Bits", writeDds(testdds::luminanceFile(1, 1, 32, 0xFFFFFFFF, 0, Bytes(4, 0)))},
};

class DdsRefusals : public DdsLoad, public testing::WithParamInterface<RefusalCase> {};

TEST_P(DdsRefusals, AreInvalidData) {
    D3DXIMAGE_INFO info = loadargs::unwrittenInfo();
    EXPECT_EQ(load(GetParam().file, {}, &info), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(loadargs::isUnwritten(info));
}

INSTANTIATE_TEST_SUITE_P(Files, DdsRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Cut files: every prefix of a valid file of each kind, in a buffer of exactly its size (so
// the sanitizers see any read past it), is refused by the decoder, and as a file by the loader
// with nothing left alive. The files end with their last level's last byte.
// ---------------------------------------------------------------------------------------------
struct CutCase {
    const char* name;
    Dds file;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c) { return os << c.name; }

const CutCase kCutCases[] = {
    {"R5G6B5WithAChain",
     changed(rgb16(std::vector<uint32_t>(16 + 4 + 1, 0x1234), 0xF800, 0x07E0, 0x001F, 0, 4, 4),
             [](Dds& d) { d.mipCount = 3; })},
    {"R8G8B8", testdds::rgbFile(3, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0, Bytes(18, 0x40))},
    {"A8L8", testdds::luminanceFile(2, 3, 16, 0xFF, 0xFF00, Bytes(12, 0x80))},
    {"A8", testdds::alphaFile(5, 1, 8, 0xFF, Bytes(5, 0x80))},
    {"Dxt1WithAChain",
     blocks("DXT1", 8, 8, concat<uint8_t>({repeat(kDxt1Odd, 4), kDxt1Odd, kDxt1Odd, kDxt1Odd}), 4)},
    {"Dxt3", blocks("DXT3", 4, 4, concat<uint8_t>({kAlpha3Odd, kColorOdd}))},
    {"Dxt5FiveByFive", blocks("DXT5", 5, 5, repeat(concat<uint8_t>({kAlpha5Odd, kColorOdd}), 4))},
};

class DdsCutFiles : public DdsLoad, public testing::WithParamInterface<CutCase> {};

TEST_P(DdsCutFiles, EveryPrefixIsRefused) {
    const Bytes full = writeDds(GetParam().file);
    {
        d3dx8::DdsImage image;
        ASSERT_EQ(d3dx8::decodeDds(full, image), d3dx8::DecodeResult::Ok);
    }
    for (size_t n = 0; n < full.size(); ++n) {
        const std::unique_ptr<uint8_t[]> cut(new uint8_t[n ? n : 1]);
        std::memcpy(cut.get(), full.data(), n);
        d3dx8::DdsImage image;
        EXPECT_NE(d3dx8::decodeDds(std::span<const uint8_t>(cut.get(), n), image),
                  d3dx8::DecodeResult::Ok)
            << n;
        const HRESULT hr = load(Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(n)));
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << n;
    }
    EXPECT_EQ(load(full), D3D_OK);
}

INSTANTIATE_TEST_SUITE_P(Files, DdsCutFiles, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The full chain of a long thin picture: 1 x 32768 has floor(log2 32768) + 1 = 16 levels (the
// image fuzz target's seed l8_1x32768_mips.dds holds these bytes), 32768 + 16384 + ... + 1 =
// 65535 bytes of L8 texels after the 128-byte head. Level i is grey 16 * i.
Dds longThinChain() {
    Bytes texels;
    for (uint32_t i = 0; i < 16; ++i) texels.insert(texels.end(), 32768 >> i, uint8_t(16 * i));
    Dds d = testdds::luminanceFile(1, 32768, 8, 0xFF, 0, std::move(texels));
    d.mipCount = 16;
    return d;
}

TEST(DdsDecode, ReadsTheWholeChainOfALongThinPicture) {
    const Bytes file = writeDds(longThinChain());
    ASSERT_EQ(file.size(), 128u + 65535u);
    d3dx8::DdsImage image;
    ASSERT_EQ(d3dx8::decodeDds(file, image), d3dx8::DecodeResult::Ok);
    EXPECT_EQ(image.description.format, D3DFMT_L8);
    ASSERT_EQ(image.levels.size(), 16u);
    uint64_t offset = 128;
    for (uint32_t i = 0; i < 16; ++i) {
        const d3dx8::DdsLevel& l = image.levels[i];
        EXPECT_EQ(l.width, 1u) << i;
        EXPECT_EQ(l.height, 32768u >> i) << i;
        EXPECT_EQ(l.offset, offset) << i;
        offset += 32768u >> i;
        d3dx8::RgbaImage pixels;
        ASSERT_EQ(d3dx8::ddsLevelPixels(file, image, i, pixels), d3dx8::DecodeResult::Ok);
        const uint8_t grey = uint8_t(16 * i);
        EXPECT_EQ(pixels.at(0, 0)[0], grey) << i;
        EXPECT_EQ(pixels.at(0, pixels.height - 1)[0], grey) << i;
    }
    // A 17th level is beyond the chain.
    Dds longer = longThinChain();
    longer.mipCount = 17;
    longer.texels.push_back(0);
    EXPECT_EQ(d3dx8::decodeDds(writeDds(longer), image), d3dx8::DecodeResult::Corrupt);
}

// Bytes after the last level are not read and do no harm.
TEST_F(DdsLoad, BytesAfterTheLastLevelAreIgnored) {
    Dds file = rgb16({0xF800, 0x07E0, 0x001F, 0x8410}, 0xF800, 0x07E0, 0x001F);
    file.texels.resize(file.texels.size() + 100, 0xEE);
    ASSERT_EQ(load(writeDds(file), {.mipLevels = 1}), D3D_OK);
    EXPECT_EQ(level(0), texelBytes({0xF800, 0x07E0, 0x001F, 0x8410}, 2));
}

}  // namespace

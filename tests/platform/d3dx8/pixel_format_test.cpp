// pixel_format_test.cpp: RGBA texels written in each Direct3D texel format, bytes checked by hand.
#include "platform/d3dx8/pixel_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct PackCase {
    const char* name;
    D3DFORMAT format;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> bytes;  // least significant first
};

std::ostream& operator<<(std::ostream& os, const PackCase& c) { return os << c.name; }

// n-bit channels: round(v * (2^n - 1) / 255). Luminance: (77 R + 150 G + 29 B + 128) / 256.
const PackCase kPackCases[] = {
    {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x12, 0x34, 0x56, 0x78}, {0x56, 0x34, 0x12, 0x78}},
    {"X8R8G8B8WritesOpaqueX", D3DFMT_X8R8G8B8, {0x12, 0x34, 0x56, 0x78}, {0x56, 0x34, 0x12, 0xFF}},
    {"R8G8B8", D3DFMT_R8G8B8, {0x12, 0x34, 0x56, 0x78}, {0x56, 0x34, 0x12}},
    // r 31, g round(128 * 63 / 255) = round(31.6) = 32, b 0: 0xF800 | 0x0400 = 0xFC00
    {"R5G6B5", D3DFMT_R5G6B5, {255, 128, 0, 0}, {0x00, 0xFC}},
    // r 0, g 31, b round(8 * 31 / 255) = round(0.97) = 1, X set: 0x8000 | 0x03E0 | 1 = 0x83E1
    {"X1R5G5B5", D3DFMT_X1R5G5B5, {0, 255, 8, 0}, {0xE1, 0x83}},
    {"A1R5G5B5AlphaBelowHalf", D3DFMT_A1R5G5B5, {255, 0, 0, 127}, {0x00, 0x7C}},
    {"A1R5G5B5AlphaFromHalf", D3DFMT_A1R5G5B5, {255, 0, 0, 128}, {0x00, 0xFC}},
    // a round(17 * 15 / 255) = 1, r 15, g round(136 * 15 / 255) = 8, b 0: 0x1F80
    {"A4R4G4B4", D3DFMT_A4R4G4B4, {255, 136, 0, 17}, {0x80, 0x1F}},
    {"X4R4G4B4", D3DFMT_X4R4G4B4, {0, 0, 255, 0}, {0x0F, 0xF0}},
    // r 7, g round(73 * 7 / 255) = round(2.004) = 2, b round(170 * 3 / 255) = 2: 0xE0 | 8 | 2
    {"R3G3B2", D3DFMT_R3G3B2, {255, 73, 170, 0}, {0xEA}},
    {"A8", D3DFMT_A8, {1, 2, 3, 0x5A}, {0x5A}},
    {"A8R3G3B2", D3DFMT_A8R3G3B2, {255, 0, 0, 0x40}, {0xE0, 0x40}},
    {"L8White", D3DFMT_L8, {255, 255, 255, 0}, {255}},
    // (77 * 255 + 128) / 256 = 77.2 -> 77
    {"L8Red", D3DFMT_L8, {255, 0, 0, 0}, {77}},
    // (150 * 255 + 128) / 256 = 149.9 -> 149 (0x95)
    {"A8L8", D3DFMT_A8L8, {0, 255, 0, 0x80}, {0x95, 0x80}},
    // a round(136 * 15 / 255) = 8, l 0
    {"A4L4", D3DFMT_A4L4, {0, 0, 0, 136}, {0x80}},
};

class PackTexel : public testing::TestWithParam<PackCase> {};

TEST_P(PackTexel, WritesTheFormatsBytes) {
    const PackCase& c = GetParam();
    ASSERT_EQ(d3dx8::bytesPerTexel(c.format), c.bytes.size());
    // Two texels, so the second lands right after the first.
    std::vector<uint8_t> rgba = c.rgba;
    rgba.insert(rgba.end(), c.rgba.begin(), c.rgba.end());
    std::vector<uint8_t> out(2 * c.bytes.size() + 1, 0xCD);
    d3dx8::writeRow(c.format, rgba.data(), 2, out.data());
    std::vector<uint8_t> expected = c.bytes;
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    expected.push_back(0xCD);
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, PackTexel, testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFormat, FormatsWithoutTexelsToWriteHaveNoSize) {
    for (D3DFORMAT f : {D3DFMT_UNKNOWN, D3DFMT_P8, D3DFMT_A8P8, D3DFMT_D16, D3DFMT_D24S8,
                        D3DFMT_VERTEXDATA, D3DFMT_INDEX16, static_cast<D3DFORMAT>(12345)})
        EXPECT_EQ(d3dx8::bytesPerTexel(f), 0u) << f;
}

TEST(PixelFormat, KnowsWhichFormatsStoreAlpha) {
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8,
                        D3DFMT_A8R3G3B2, D3DFMT_A8L8, D3DFMT_A4L4})
        EXPECT_TRUE(d3dx8::formatHasAlpha(f)) << f;
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_X4R4G4B4, D3DFMT_R3G3B2, D3DFMT_L8})
        EXPECT_FALSE(d3dx8::formatHasAlpha(f)) << f;
}

}  // namespace

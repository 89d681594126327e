// texel_test.cpp: texels of each texel-by-texel format read as ARGB (expansion worked out by
// hand), and packing undoing the expansion exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/formats/format_info.h"
#include "platform/formats/pack.h"
#include "platform/formats/unpack.h"

namespace {

struct UnpackCase {
    const char* name;
    D3DFORMAT format;
    std::vector<uint8_t> bytes;  // least significant first
    uint32_t argb;
};

std::ostream& operator<<(std::ostream& os, const UnpackCase& c) { return os << c.name; }

// 5-bit v -> (v << 3) | (v >> 2), 6-bit v -> (v << 2) | (v >> 4), 4-bit v -> 17 v,
// 3-bit v -> (v << 5) | (v << 2) | (v >> 1), 2-bit v -> 85 v; missing colour 0, missing alpha 255.
const UnpackCase kUnpackCases[] = {
    {"R5G6B5Red", D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
    {"R5G6B5Green", D3DFMT_R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
    {"R5G6B5Blue", D3DFMT_R5G6B5, {0x1F, 0x00}, 0xFF0000FF},
    // r 16 -> 128 | 4 = 132, g 32 -> 128 | 2 = 130, b 16 -> 132
    {"R5G6B5Middle", D3DFMT_R5G6B5, {0x10, 0x84}, 0xFF848284},
    // r 1 -> 8, g 1 -> 4, b 1 -> 8
    {"R5G6B5Ones", D3DFMT_R5G6B5, {0x21, 0x08}, 0xFF080408},
    {"X1R5G5B5IgnoresX", D3DFMT_X1R5G5B5, {0xFF, 0x7F}, 0xFFFFFFFF},
    {"X1R5G5B5BlackIsOpaque", D3DFMT_X1R5G5B5, {0x00, 0x00}, 0xFF000000},
    {"A1R5G5B5Opaque", D3DFMT_A1R5G5B5, {0x00, 0x80}, 0xFF000000},
    {"A1R5G5B5Transparent", D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
    // each nibble times 17
    {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x34, 0x12}, 0x11223344},
    {"X4R4G4B4IgnoresX", D3DFMT_X4R4G4B4, {0x00, 0x0F}, 0xFFFF0000},
    // r 1 -> 32 + 4 = 36, g 1 -> 36, b 1 -> 85
    {"R3G3B2", D3DFMT_R3G3B2, {0x25}, 0xFF242455},
    {"A8R3G3B2", D3DFMT_A8R3G3B2, {0xE0, 0x40}, 0x40FF0000},
    {"A8HasNoColour", D3DFMT_A8, {0x5A}, 0x5A000000},
    {"L8IsOpaqueGrey", D3DFMT_L8, {0x7B}, 0xFF7B7B7B},
    {"A8L8", D3DFMT_A8L8, {0x7B, 0x80}, 0x807B7B7B},
    // a 15 -> 255, l 8 -> 136
    {"A4L4", D3DFMT_A4L4, {0xF8}, 0xFF888888},
    {"R8G8B8", D3DFMT_R8G8B8, {0x56, 0x34, 0x12}, 0xFF123456},
    {"X8R8G8B8IgnoresX", D3DFMT_X8R8G8B8, {0x56, 0x34, 0x12, 0x00}, 0xFF123456},
    {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x56, 0x34, 0x12, 0x00}, 0x00123456},
};

class UnpackTexel : public testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackTexel, ExpandsEachChannelToEightBits) {
    const UnpackCase& c = GetParam();
    ASSERT_EQ(formats::describe(c.format)->bytesPerUnit, c.bytes.size());
    // Two texels, the second a copy: the row reader steps by the texel size.
    std::vector<uint8_t> row = c.bytes;
    row.insert(row.end(), c.bytes.begin(), c.bytes.end());
    uint32_t out[3] = {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    formats::unpackRow(c.format, row.data(), 2, out);
    EXPECT_EQ(out[0], c.argb);
    EXPECT_EQ(out[1], c.argb);
    EXPECT_EQ(out[2], 0xDEADBEEFu);
}

INSTANTIATE_TEST_SUITE_P(Formats, UnpackTexel, testing::ValuesIn(kUnpackCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BitsCase {
    int bits;
    uint32_t value, expanded;
};

TEST(ExpandBits, ReplicatesTheTopBits) {
    const BitsCase cases[] = {{1, 1, 255},     {2, 1, 85},        {2, 2, 170},  {3, 5, 182},
                              {4, 9, 153},     {5, 1, 8},         {5, 15, 123}, {5, 31, 255},
                              {6, 1, 4},       {6, 33, 134},      {6, 63, 255}, {8, 77, 77},
                              {10, 1023, 255}, {16, 0x80FF, 0x80}};
    // 3-bit 5 = 101b -> 10110110b = 182; 4-bit 9 -> 153; 5-bit 15 -> 120 | 3; 6-bit 33 -> 132 | 2;
    // wider channels keep their top 8 bits.
    for (const BitsCase& c : cases)
        EXPECT_EQ(formats::expandBits(c.value, c.bits), c.expanded) << c.bits << " " << c.value;
}

class RoundTrip : public testing::TestWithParam<D3DFORMAT> {};

// Every value of a format of up to 16 bits, read as ARGB and packed again, is the same value
// (X bits written as ones): the expansion and the rounding undo each other.
TEST_P(RoundTrip, PackingUndoesTheExpansion) {
    const formats::FormatInfo& f = *formats::describe(GetParam());
    const uint32_t count = 1u << (8 * f.bytesPerUnit);
    int wrong = 0;
    for (uint32_t v = 0; v < count; ++v) {
        const uint32_t argb = formats::unpackTexel(f.format, v);
        const uint32_t again = formats::packTexel(f.format, argb);
        if (again != (v | f.unusedBits) && wrong++ < 5)
            ADD_FAILURE() << std::hex << v << " -> " << argb << " -> " << again;
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         testing::Values(D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                         D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_R3G3B2, D3DFMT_A8,
                                         D3DFMT_A8R3G3B2, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_A4L4),
                         [](const auto& info) {
                             return std::string(formats::describe(info.param)->name);
                         });

TEST(PackRow, WritesEachTexelsBytesInTurn) {
    // R5G6B5 of (255, 128, 0): r 31, g round(128 * 63 / 255) = 32, b 0 -> 0xFC00; then blue 0x001F.
    const uint32_t argb[2] = {0xFFFF8000, 0xFF0000FF};
    uint8_t out[5] = {0xCD, 0xCD, 0xCD, 0xCD, 0xCD};
    formats::packRow(D3DFMT_R5G6B5, argb, 2, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5),
              (std::vector<uint8_t>{0x00, 0xFC, 0x1F, 0x00, 0xCD}));
    EXPECT_FALSE(formats::canPack(D3DFMT_DXT1));
    EXPECT_FALSE(formats::canPack(D3DFMT_P8));
}

}  // namespace

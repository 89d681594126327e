// format_info_test.cpp: which formats are known, and the packed size of their levels.
#include "platform/formats/format_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the format table and the size arithmetic built on it. Each row of a case table gives a
// format, a size and the expected pitch, row count and byte total, and one parameterised test
// compares them with what the three size functions return. Two plain tests then pin which formats
// have a description and what it says about blocks and alpha.
struct SizeCase {
    const char* name;
    D3DFORMAT format;
    uint32_t width, height;
    uint64_t pitch;  // bytes per row of texels, or of 4 x 4 blocks
    // Rows of texels, or of blocks for DXT: a 5 x 5 DXT1 level has ceil(5 / 4) = 2.
    uint32_t rows;
    uint64_t bytes;
};

// GoogleTest prints a failing parameter through this, so the case name appears instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.name; }

// DXT levels take whole blocks: ceil(w / 4) blocks per row, ceil(h / 4) rows of blocks.
const SizeCase kSizes[] = {
    {"A8R8G8B8_3x2", D3DFMT_A8R8G8B8, 3, 2, 12, 2, 24},
    {"R8G8B8_5x1", D3DFMT_R8G8B8, 5, 1, 15, 1, 15},
    {"R5G6B5_3x2", D3DFMT_R5G6B5, 3, 2, 6, 2, 12},
    {"A8_7x3", D3DFMT_A8, 7, 3, 7, 3, 21},
    {"A8L8_1x1", D3DFMT_A8L8, 1, 1, 2, 1, 2},
    {"Dxt1_1x1IsOneBlock", D3DFMT_DXT1, 1, 1, 8, 1, 8},
    {"Dxt1_4x4", D3DFMT_DXT1, 4, 4, 8, 1, 8},
    {"Dxt1_5x5IsFourBlocks", D3DFMT_DXT1, 5, 5, 16, 2, 32},
    {"Dxt3_2x9", D3DFMT_DXT3, 2, 9, 16, 3, 48},
    {"Dxt5_256x256", D3DFMT_DXT5, 256, 256, 1024, 64, 65536},
    {"Dxt2_4096x1", D3DFMT_DXT2, 4096, 1, 16384, 1, 16384},
    {"Dxt4_13x4", D3DFMT_DXT4, 13, 4, 64, 1, 64},
    // 64-bit arithmetic: 2^32 - 1 texels of 4 bytes do not wrap.
    {"HugeWidth", D3DFMT_A8R8G8B8, 0xFFFFFFFFu, 2, 0x3FFFFFFFCull, 2, 0x7FFFFFFF8ull},
    {"HugeDxtHeight", D3DFMT_DXT1, 4, 0xFFFFFFFFu, 8, 0x40000000u, 0x200000000ull},
};

class LevelSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(LevelSizes, AreTightlyPackedInWholeBlocks) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(formats::rowPitch(c.format, c.width), c.pitch);
    EXPECT_EQ(formats::rowCount(c.format, c.height), c.rows);
    // In every case this is pitch times rows with no padding: DXT1 5 x 5 is 2 blocks * 8 = 16
    // bytes per row, times 2 rows = 32.
    EXPECT_EQ(formats::levelBytes(c.format, c.width, c.height), c.bytes);
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, LevelSizes, testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatInfo, KnowsTheTexelFormatsAndNothingElse) {
    for (D3DFORMAT f :
         {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
          D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_R3G3B2, D3DFMT_A8,
          D3DFMT_A8R3G3B2, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_A4L4, D3DFMT_DXT1, D3DFMT_DXT2,
          D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(formats::describe(f), nullptr) << f;
        EXPECT_EQ(formats::describe(f)->format, f);
    }
    for (D3DFORMAT f : {D3DFMT_UNKNOWN, D3DFMT_P8, D3DFMT_A8P8, D3DFMT_D16, D3DFMT_D24S8,
                        D3DFMT_INDEX16, static_cast<D3DFORMAT>(12345)}) {
        EXPECT_EQ(formats::describe(f), nullptr) << f;
        // With no description to read a unit size from, the level size must still come back as 0.
        EXPECT_EQ(formats::levelBytes(f, 4, 4), 0u) << f;
    }
}

TEST(FormatInfo, SaysWhichFormatsAreBlocksAndWhichHoldAlpha) {
    for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
        EXPECT_TRUE(formats::isBlockCompressed(f)) << f;
    // D3DFMT_UNKNOWN has no description, yet the query must answer false for it.
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8, D3DFMT_UNKNOWN})
        EXPECT_FALSE(formats::isBlockCompressed(f)) << f;
    // DXT1 holds alpha through its transparent texels.
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8, D3DFMT_A8L8,
                        D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
        EXPECT_TRUE(formats::describe(f)->hasAlpha) << f;
    // The description is dereferenced unchecked, so list only formats that describe() knows.
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_X4R4G4B4, D3DFMT_L8})
        EXPECT_FALSE(formats::describe(f)->hasAlpha) << f;
}

}  // namespace

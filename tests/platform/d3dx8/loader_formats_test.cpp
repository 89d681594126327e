// loader_formats_test.cpp: D3DXCreateTextureFromFileExA on the software device with its texture
// formats: the file's own format kept when the device has it, explicit formats written with the
// platform's rounding, and DXT textures filled by the encoder, every level read back as bytes
// and checked against values worked out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/d3dx8/dds_images.h"
#include "tests/platform/d3dx8/device_loader_fixture.h"

namespace {

using loadtest::Args;
using testdds::texelBytes;
using testimg::Argb;
using testimg::bmp24;
using testimg::bmp32Alpha;
using testimg::Bytes;

using LoadOnDevice = loadtest::OnDeviceLoad;

Bytes bmp16(uint32_t w, uint32_t h, std::vector<uint32_t> values, std::vector<uint32_t> masks,
            uint32_t header = 40) {
    return testimg::writeBmp({.width = int32_t(w),
                              .height = int32_t(h),
                              .bits = 16,
                              .headerSize = header,
                              .compression = 3,
                              .masks = std::move(masks),
                              .values = std::move(values)});
}

// ---------------------------------------------------------------------------------------------
// D3DFMT_UNKNOWN: the file's own format where the device has it
// ---------------------------------------------------------------------------------------------
struct OwnFormatCase {
    const char* name;
    std::function<Bytes()> make;
    D3DFORMAT format;
    Bytes level0;
};

std::ostream& operator<<(std::ostream& os, const OwnFormatCase& c) { return os << c.name; }

const OwnFormatCase kOwnFormats[] = {
    // 5- and 6-bit channels widened and rounded back give the file's values.
    {"Bmp565IsR5G6B5",
     [] {
         return bmp16(2, 2, {0xF800, 0x07E0, 0x001F, 0x8410}, {0xF800, 0x07E0, 0x001F});
     },
     D3DFMT_R5G6B5, texelBytes({0xF800, 0x07E0, 0x001F, 0x8410}, 2)},
    // BI_RGB 16 bits is X1R5G5B5; X is written as 1.
    {"Bmp555IsX1R5G5B5",
     [] {
         return testimg::writeBmp(
             {.width = 2, .height = 1, .bits = 16, .values = {0x7C00, 0x0421}});
     },
     D3DFMT_X1R5G5B5, texelBytes({0xFC00, 0x8421}, 2)},
    {"Bmp1555IsA1R5G5B5",
     [] {
         return bmp16(2, 1, {0xFC00, 0x03E0}, {0x7C00, 0x03E0, 0x001F, 0x8000}, 56);
     },
     D3DFMT_A1R5G5B5, texelBytes({0xFC00, 0x03E0}, 2)},
    {"Bmp4444IsA4R4G4B4",
     [] {
         return bmp16(2, 1, {0xF00F, 0x1234}, {0x0F00, 0x00F0, 0x000F, 0xF000}, 56);
     },
     D3DFMT_A4R4G4B4, texelBytes({0xF00F, 0x1234}, 2)},
    {"PngGreyIsL8",
     [] {
         return testimg::png8(2, 2, 1, {0, 255, 128, 60});
     },
     D3DFMT_L8,
     {0, 255, 128, 60}},
    // A8L8: bytes L then A.
    {"PngGreyAlphaIsA8L8",
     [] {
         return testimg::png8(2, 1, 2, {128, 255, 60, 17});
     },
     D3DFMT_A8L8,
     {128, 255, 60, 17}},
    // The documented picker avoids 24-bit formats: the demo's kind of file is X8R8G8B8.
    {"Bmp24IsX8R8G8B8",
     [] {
         return bmp24(2, 1, {0xFF123456, 0xFFFF0000});
     },
     D3DFMT_X8R8G8B8, texelBytes({0xFF123456, 0xFFFF0000}, 4)},
    {"Bmp32AlphaIsA8R8G8B8",
     [] {
         return bmp32Alpha(2, 1, {0x80123456, 0x00FF0000});
     },
     D3DFMT_A8R8G8B8, texelBytes({0x80123456, 0x00FF0000}, 4)},
    {"OpaquePaletteIsX8R8G8B8",
     [] {
         return testimg::writeBmp({.width = 2,
                                   .height = 1,
                                   .bits = 8,
                                   .palette = {0xFF0000FF, 0xFF00FF00},
                                   .values = {1, 0}});
     },
     D3DFMT_X8R8G8B8, texelBytes({0xFF00FF00, 0xFF0000FF}, 4)},
    {"TransparentPaletteIsA8R8G8B8",
     [] {
         return testimg::writePng(2, 1, 8, 3, {0, 0, 1}, {0xFFFF0000, 0xFF0000FF}, {0x00, 0xFF});
     },
     D3DFMT_A8R8G8B8, texelBytes({0x00FF0000, 0xFF0000FF}, 4)},
};

class OwnFormats : public LoadOnDevice, public testing::WithParamInterface<OwnFormatCase> {};

TEST_P(OwnFormats, AreKeptWhenTheDeviceHasThem) {
    const OwnFormatCase& c = GetParam();
    ASSERT_EQ(load(c.make(), {.mipLevels = 1}), D3D_OK);
    EXPECT_EQ(desc().Format, c.format);
    EXPECT_EQ(level(0), c.level0);
}

INSTANTIATE_TEST_SUITE_P(Files, OwnFormats, testing::ValuesIn(kOwnFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Lower levels of a 16-bit texture: red and black average to (127.5 -> 128, 0, 0), stored as
// round(128 * 31 / 255) = 16 -> 0x8000.
TEST_F(LoadOnDevice, LowerLevelsOfA16BitTextureAreRoundedAverages) {
    ASSERT_EQ(load(bmp16(2, 2, {0xF800, 0x0000, 0x0000, 0xF800}, {0xF800, 0x07E0, 0x001F})),
              D3D_OK);
    EXPECT_EQ(desc().Format, D3DFMT_R5G6B5);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(level(1), texelBytes({0x8000}, 2));
}

// The demo's own call is unchanged: a 24-bit BMP into a 256 x 256 DYNAMIC X8R8G8B8 texture in
// the default pool with its whole chain.
TEST_F(LoadOnDevice, TheProgramsCallStillMakesX8R8G8B8) {
    std::vector<Argb> picture(256 * 256, 0xFF336699);
    ASSERT_EQ(
        load(bmp24(256, 256, picture),
             {.width = 256, .height = 256, .usage = D3DUSAGE_DYNAMIC, .pool = D3DPOOL_DEFAULT}),
        D3D_OK);
    EXPECT_EQ(desc().Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc().Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    EXPECT_EQ(level(8), texelBytes({0xFF336699}, 4));
}

// ---------------------------------------------------------------------------------------------
// Explicit formats: the platform's rounding, round(v * (2^n - 1) / 255), and luminance
// (77 R + 150 G + 29 B + 128) / 256
// ---------------------------------------------------------------------------------------------
// The picture: (a 128, 255, 128, 0), transparent black, opaque blue, (a 64, 18, 52, 86).
const std::vector<Argb> kPicture = {0x80FF8000, 0x00000000, 0xFF0000FF, 0x40123456};

struct ExplicitCase {
    const char* name;
    D3DFORMAT format;
    Bytes level0;
};

std::ostream& operator<<(std::ostream& os, const ExplicitCase& c) { return os << c.name; }

const ExplicitCase kExplicit[] = {
    // r 31, g round(128 * 63 / 255) = 32 -> 0xFC00; 0x001F; (18, 52, 86): r round(2.19) = 2,
    // g round(12.85) = 13, b round(10.45) = 10 -> 0x11AA.
    {"R5G6B5", D3DFMT_R5G6B5, texelBytes({0xFC00, 0x0000, 0x001F, 0x11AA}, 2)},
    // g round(128 * 31 / 255) = 16 -> 0xFE00; (18, 52, 86): 2, round(6.32) = 6, 10 -> 0x88CA.
    {"X1R5G5B5", D3DFMT_X1R5G5B5, texelBytes({0xFE00, 0x8000, 0x801F, 0x88CA}, 2)},
    // alpha 128 and 255 set A1, 0 and 64 do not.
    {"A1R5G5B5", D3DFMT_A1R5G5B5, texelBytes({0xFE00, 0x0000, 0x801F, 0x08CA}, 2)},
    // a round(128 * 15 / 255) = 8, g 8 -> 0x8F80; (64, 18, 52, 86): 4, 1, 3, 5 -> 0x4135.
    {"A4R4G4B4", D3DFMT_A4R4G4B4, texelBytes({0x8F80, 0x0000, 0xF00F, 0x4135}, 2)},
    {"A8", D3DFMT_A8, {0x80, 0x00, 0xFF, 0x40}},
    // (77 * 255 + 150 * 128 + 128) / 256 = 152.2 -> 152; (29 * 255 + 128) / 256 -> 29;
    // (77 * 18 + 150 * 52 + 29 * 86 + 128) / 256 = 46.1 -> 46.
    {"L8", D3DFMT_L8, {152, 0, 29, 46}},
    {"A8L8", D3DFMT_A8L8, {152, 0x80, 0, 0x00, 29, 0xFF, 46, 0x40}},
    {"X8R8G8B8", D3DFMT_X8R8G8B8, texelBytes({0xFFFF8000, 0xFF000000, 0xFF0000FF, 0xFF123456}, 4)},
};

class ExplicitFormats : public LoadOnDevice, public testing::WithParamInterface<ExplicitCase> {};

TEST_P(ExplicitFormats, RoundAsThePlatformDoes) {
    const ExplicitCase& c = GetParam();
    ASSERT_EQ(load(bmp32Alpha(2, 2, kPicture), {.mipLevels = 1, .format = c.format}), D3D_OK);
    EXPECT_EQ(desc().Format, c.format);
    EXPECT_EQ(level(0), c.level0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExplicitFormats, testing::ValuesIn(kExplicit),
                         [](const auto& info) { return std::string(info.param.name); });

// A format the device does not make is asked again as the nearest 32-bit one.
TEST_F(LoadOnDevice, AFormatTheDeviceRefusesFallsBackTo32Bits) {
    ASSERT_EQ(load(bmp32Alpha(2, 2, kPicture), {.mipLevels = 1, .format = D3DFMT_A4L4}), D3D_OK);
    EXPECT_EQ(desc().Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(level(0), texelBytes(kPicture, 4));
    ASSERT_EQ(load(bmp24(1, 1, {0xFF123456}), {.mipLevels = 1, .format = D3DFMT_R3G3B2}), D3D_OK);
    EXPECT_EQ(desc().Format, D3DFMT_X8R8G8B8);
}

// ---------------------------------------------------------------------------------------------
// DXT textures filled by the encoder
// ---------------------------------------------------------------------------------------------

// 4 x 4 of two colours A (red, 0xF800) and B (blue, 0x001F), with alphas of their own:
//   A B A B / B A B A / A A B B / B B A A
std::vector<Argb> twoColours(uint32_t alphaA, uint32_t alphaB) {
    const int pattern[16] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0};
    std::vector<Argb> p;
    for (int i : pattern)
        p.push_back(i == 0 ? (alphaA << 24 | 0xFF0000) : (alphaB << 24 | 0x0000FF));
    return p;
}

// Four-colour mode needs c0 > c1, so c0 = 0xF800 (A, index 0) and c1 = 0x001F (B, index 1); the
// index bytes of the rows: 01 00 01 00 = 0x44, 00 01 00 01 = 0x11, 01 01 00 00 = 0x50,
// 00 00 01 01 = 0x05.
const Bytes kColourBlock = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x11, 0x50, 0x05};

struct EncodeCase {
    const char* name;
    D3DFORMAT format;
    std::vector<Argb> picture;
    Bytes block;
};

std::ostream& operator<<(std::ostream& os, const EncodeCase& c) { return os << c.name; }

Bytes join(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

const EncodeCase kEncodes[] = {
    {"Dxt1", D3DFMT_DXT1, twoColours(255, 255), kColourBlock},
    // Alpha 255 and 17 are the nibbles F and 1: rows F 1 F 1, 1 F 1 F, F F 1 1, 1 1 F F.
    {"Dxt3", D3DFMT_DXT3, twoColours(255, 17),
     join({0x1F, 0x1F, 0xF1, 0xF1, 0xFF, 0x11, 0x11, 0xFF}, kColourBlock)},
    // a0 = 200 > a1 = 3, indices 0 (A) and 1 (B), 3 bits a texel: 0x9240041208.
    {"Dxt5", D3DFMT_DXT5, twoColours(200, 3),
     join({200, 3, 0x08, 0x12, 0x04, 0x40, 0x92, 0x00}, kColourBlock)},
    // Premultiplied first: B (0, 0, 255) at alpha 17 is (0, 0, 17), stored as b round(17 * 31 /
    // 255) = 2.
    {"Dxt2", D3DFMT_DXT2, twoColours(255, 17),
     join({0x1F, 0x1F, 0xF1, 0xF1, 0xFF, 0x11, 0x11, 0xFF},
          {0x00, 0xF8, 0x02, 0x00, 0x44, 0x11, 0x50, 0x05})},
    // A (255, 0, 0) at alpha 200 is (200, 0, 0): r round(200 * 31 / 255) = 24 -> 0xC000; B at
    // alpha 3 is (0, 0, 3): b round(0.36) = 0 -> 0x0000.
    {"Dxt4", D3DFMT_DXT4, twoColours(200, 3),
     join({200, 3, 0x08, 0x12, 0x04, 0x40, 0x92, 0x00},
          {0x00, 0xC0, 0x00, 0x00, 0x44, 0x11, 0x50, 0x05})},
};

class EncodedFormats : public LoadOnDevice, public testing::WithParamInterface<EncodeCase> {};

TEST_P(EncodedFormats, WriteTheBlocksWorkedOutByHand) {
    const EncodeCase& c = GetParam();
    ASSERT_EQ(load(bmp32Alpha(4, 4, c.picture), {.mipLevels = 1, .format = c.format}), D3D_OK);
    EXPECT_EQ(desc().Format, c.format);
    EXPECT_EQ(level(0), c.block);
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodedFormats, testing::ValuesIn(kEncodes),
                         [](const auto& info) { return std::string(info.param.name); });

// DXT1 of texels with alpha below 128: the three-colour mode (c0 <= c1), index 3 for them.
// A red texel at alpha 127 is transparent, one at 128 opaque.
TEST_F(LoadOnDevice, Dxt1GivesTexelsBelowHalfAlphaTheTransparentIndex) {
    std::vector<Argb> picture = twoColours(255, 255);
    picture[0] = 0x7FFF0000;
    picture[2] = 0x80FF0000;
    ASSERT_EQ(load(bmp32Alpha(4, 4, picture), {.mipLevels = 1, .format = D3DFMT_DXT1}), D3D_OK);
    // c0 = 0x001F <= c1 = 0xF800: blue index 0, red index 1, texel 0 index 3: row 0 is
    // 3 0 1 0 -> 00 01 00 11 = 0x13.
    EXPECT_EQ(level(0), (Bytes{0x1F, 0x00, 0x00, 0xF8, 0x13, 0x44, 0x05, 0x50}));
}

// A level smaller than a block: the visible 2 x 2 texels (A B / B A) take their colours' indices.
TEST_F(LoadOnDevice, ALevelSmallerThanABlockEncodesItsTexels) {
    ASSERT_EQ(load(bmp32Alpha(2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}),
                   {.mipLevels = 1, .format = D3DFMT_DXT1}),
              D3D_OK);
    const Bytes block = level(0);
    ASSERT_EQ(block.size(), 8u);
    EXPECT_EQ(block[0] | block[1] << 8, 0xF800);
    EXPECT_EQ(block[2] | block[3] << 8, 0x001F);
    const uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24;
    EXPECT_EQ(indices & 3, 0u);        // (0, 0) red
    EXPECT_EQ(indices >> 2 & 3, 1u);   // (1, 0) blue
    EXPECT_EQ(indices >> 8 & 3, 1u);   // (0, 1) blue
    EXPECT_EQ(indices >> 10 & 3, 0u);  // (1, 1) red
}

// Lower DXT levels are encoded from the box averages: a 4 x 4 red and blue checker averages to
// (127.5 -> 128, 0, 128) at 2 x 2 and 1 x 1: r and b round(128 * 31 / 255) = 16 -> 0x8010 as c0
// and c1, every index 0.
TEST_F(LoadOnDevice, LowerDxtLevelsAreEncodedAverages) {
    std::vector<Argb> checker;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) checker.push_back((x + y) % 2 ? 0xFF0000FF : 0xFFFF0000);
    ASSERT_EQ(load(bmp32Alpha(4, 4, checker), {.format = D3DFMT_DXT1}), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(level(1), (Bytes{0x10, 0x80, 0x10, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(level(2), (Bytes{0x10, 0x80, 0x10, 0x80, 0, 0, 0, 0}));
}

}  // namespace

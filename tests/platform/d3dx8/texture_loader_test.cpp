// texture_loader_test.cpp: D3DXCreateTextureFromFileExA through a fake device: what it asks
// the device for, what it writes into each level, and how it fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <d3dx8.h>
#include "platform/d3dx8/image_decode.h"
#include "tests/platform/d3dx8/fake_device.h"
#include "tests/platform/d3dx8/load_args.h"
#include "tests/platform/d3dx8/test_images.h"

namespace {

using testimg::Argb;
using testimg::bmp24;
using testimg::bmp32Alpha;
using testimg::Bytes;
using testing::Each;
using testing::ElementsAre;

constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr Argb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kYellow = 0xFFFFFF00;
constexpr Argb kMagenta = 0xFFFF00FF;

using loadargs::Args;

// The arguments the demo program passes.
constexpr Args kProgramArgs{256,
                            256,
                            D3DX_DEFAULT,
                            D3DUSAGE_DYNAMIC,
                            D3DFMT_UNKNOWN,
                            D3DPOOL_DEFAULT,
                            D3DX_DEFAULT,
                            D3DX_DEFAULT,
                            0};

std::vector<Argb> quadrants(uint32_t size, Argb tl, Argb tr, Argb bl, Argb br) {
    std::vector<Argb> p;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            p.push_back(y < size / 2 ? (x < size / 2 ? tl : tr) : (x < size / 2 ? bl : br));
    return p;
}

class LoadTexture : public testing::Test {
protected:
    // Any failure must overwrite this with null.
    IDirect3DTexture8* const kGarbage = reinterpret_cast<IDirect3DTexture8*>(uintptr_t{0x10});

    void TearDown() override {
        if (texture_ && texture_ != kGarbage) {
            EXPECT_EQ(texture_->Release(), 0u) << "the caller must own the only reference";
        }
        EXPECT_EQ(device_.liveTextures, 0) << "a texture was leaked or released too often";
    }

    HRESULT load(const std::string& file, const Args& a = {}, D3DXIMAGE_INFO* info = nullptr) {
        if (texture_ && texture_ != kGarbage) texture_->Release();
        texture_ = kGarbage;
        return D3DXCreateTextureFromFileExA(&device_, file.c_str(), a.width, a.height, a.mipLevels,
                                            a.usage, a.format, a.pool, a.filter, a.mipFilter,
                                            a.colorKey, info, nullptr, &texture_);
    }
    HRESULT load(const Bytes& content, const Args& a = {}, D3DXIMAGE_INFO* info = nullptr) {
        return load(dir_.write("image", content), a, info);
    }

    fake::Texture& made() {
        EXPECT_NE(texture_, nullptr);
        EXPECT_NE(texture_, kGarbage);
        return *static_cast<fake::Texture*>(texture_);
    }

    // All texels of a 32-bit level, row 0 first.
    std::vector<Argb> level(UINT index) {
        const fake::Texture& t = made();
        std::vector<Argb> out;
        for (UINT y = 0; y < t.level(index).height; ++y)
            for (UINT x = 0; x < t.level(index).width; ++x) out.push_back(t.texel(index, x, y));
        return out;
    }

    // Every texel of every level written, nothing written past a row's end, all unlocked.
    void expectCompletelyFilled() {
        const fake::Texture& t = made();
        EXPECT_TRUE(t.everyTexelWritten());
        EXPECT_TRUE(t.paddingIntact());
        for (UINT i = 0; i < t.call().levels; ++i) EXPECT_FALSE(t.level(i).locked) << i;
    }

    testimg::TempDir dir_;
    fake::Device device_;
    IDirect3DTexture8* texture_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The demo program's call
// ---------------------------------------------------------------------------------------------

// 256 x 256, D3DX_DEFAULT levels (the full chain, 9, counted by the loader), dynamic usage,
// the format from the file (a 24-bit BMP becomes X8R8G8B8), the default pool.
TEST_F(LoadTexture, TheProgramsCallAsksForExactlyWhatItWasGiven) {
    const std::vector<Argb> picture = quadrants(256, kRed, kGreen, kBlue, kYellow);
    ASSERT_EQ(load(bmp24(256, 256, picture), kProgramArgs), D3D_OK);
    EXPECT_THAT(device_.createCalls,
                ElementsAre(fake::CreateCall{256, 256, 9, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8,
                                             D3DPOOL_DEFAULT}));
    EXPECT_EQ(made().GetLevelCount(), 9u);
    EXPECT_EQ(level(0), picture);  // same size: the texels unchanged, row 0 at the top
    expectCompletelyFilled();
}

TEST_F(LoadTexture, TheDemoPictureKeepsItsCornersAndItsLetter) {
    const std::filesystem::path asset =
        std::filesystem::path(__FILE__).parent_path() / "../../../assets/j.bmp";
    if (!std::filesystem::exists(asset)) GTEST_SKIP() << "no " << asset;
    ASSERT_EQ(load(asset.string(), kProgramArgs), D3D_OK);
    const fake::Texture& t = made();
    // The 40 x 40 corner squares: red (220, 30, 30) top left, green (30, 170, 60) top right,
    // blue (30, 60, 210) bottom left, yellow (240, 210, 20) bottom right; the J's stem is ink
    // (40, 30, 80); X8R8G8B8 writes X as FF.
    EXPECT_EQ(t.texel(0, 0, 0), 0xFFDC1E1Eu);
    EXPECT_EQ(t.texel(0, 255, 0), 0xFF1EAA3Cu);
    EXPECT_EQ(t.texel(0, 0, 255), 0xFF1E3CD2u);
    EXPECT_EQ(t.texel(0, 255, 255), 0xFFF0D214u);
    EXPECT_EQ(t.texel(0, 160, 100), 0xFF281E50u);
    expectCompletelyFilled();
}

// ---------------------------------------------------------------------------------------------
// Sizes and levels
// ---------------------------------------------------------------------------------------------
struct SizeCase {
    const char* name;
    uint32_t imageWidth, imageHeight;
    UINT width, height, mipLevels;
    UINT expectedWidth, expectedHeight, expectedLevels;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.name; }

const SizeCase kSizeCases[] = {
    {"DefaultRoundsUpToPowersOfTwo", 3, 5, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 4, 8, 4},
    {"ZeroMeansDefault", 3, 5, 0, 0, 0, 4, 8, 4},
    {"PowersOfTwoStay", 4, 4, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 4, 4, 3},
    {"OneTexel", 1, 1, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 1, 1, 1},
    {"EachSideOnItsOwn", 3, 5, 10, D3DX_DEFAULT, 1, 10, 8, 1},
    {"ExplicitSizeIsKept", 3, 5, 256, 256, D3DX_DEFAULT, 256, 256, 9},
    {"NonSquareChain", 8, 2, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 8, 2, 4},
    {"ExplicitLevels", 16, 16, D3DX_DEFAULT, D3DX_DEFAULT, 3, 16, 16, 3},
    {"OneLevel", 16, 16, D3DX_DEFAULT, D3DX_DEFAULT, 1, 16, 16, 1},
    {"MoreLevelsThanTheChainAreCut", 256, 256, 256, 256, 20, 256, 256, 9},
    // 65535 rounds up to 65536, beyond the device's 4096: the default size stops there.
    {"DefaultStaysWithinTheDevicesLimit", 1, 65535, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 1,
     4096, 13},
    {"TheProgramsSizeForALongThinPicture", 1, 65535, 256, 256, D3DX_DEFAULT, 256, 256, 9},
};

class LoadTextureSize : public LoadTexture, public testing::WithParamInterface<SizeCase> {};

TEST_P(LoadTextureSize, AsksTheDeviceForTheResolvedSizeAndLevels) {
    const SizeCase& c = GetParam();
    const std::vector<Argb> picture(c.imageWidth * c.imageHeight, 0xFF336699);
    ASSERT_EQ(load(bmp24(c.imageWidth, c.imageHeight, picture),
                   {.width = c.width, .height = c.height, .mipLevels = c.mipLevels}),
              D3D_OK);
    ASSERT_EQ(device_.createCalls.size(), 1u);
    const fake::CreateCall& call = device_.createCalls[0];
    EXPECT_EQ(call.width, c.expectedWidth);
    EXPECT_EQ(call.height, c.expectedHeight);
    EXPECT_EQ(call.levels, c.expectedLevels);
    // A plain colour stays plain at every size and level.
    for (UINT i = 0; i < made().GetLevelCount(); ++i) EXPECT_THAT(level(i), Each(0xFF336699u)) << i;
    expectCompletelyFilled();
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadTextureSize, testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 256 x 256 makes levels 256, 128, ..., 1; 8 x 2 makes 8x2, 4x1, 2x1, 1x1.
TEST_F(LoadTexture, EachLevelHalvesTheOneAbove) {
    ASSERT_EQ(load(bmp24(8, 2, std::vector<Argb>(16, kBlue))), D3D_OK);
    std::vector<std::pair<UINT, UINT>> sizes;
    for (UINT i = 0; i < made().GetLevelCount(); ++i) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(made().GetLevelDesc(i, &desc), D3D_OK);
        sizes.push_back({desc.Width, desc.Height});
    }
    EXPECT_THAT(sizes, ElementsAre(std::pair<UINT, UINT>{8, 2}, std::pair<UINT, UINT>{4, 1},
                                   std::pair<UINT, UINT>{2, 1}, std::pair<UINT, UINT>{1, 1}));
}

// Red channel of a 4 x 4 picture, and its box-filtered levels (halves rounded up):
//     0  10 100 200      level 1: (0+10+20+30)/4 = 15      (100+200+50+51)/4 = 100.25 -> 100
//    20  30  50  51               (255+255+255+254)/4 = 254.75 -> 255     (0+0+0+1)/4 -> 0
//   255 255   0   0      level 2: (15+100+255+0)/4 = 92.5 -> 93
//   255 254   0   1
TEST_F(LoadTexture, LowerLevelsAreTwoByTwoAveragesOfTheLevelAbove) {
    const uint8_t reds[16] = {0, 10, 100, 200, 20, 30, 50, 51, 255, 255, 0, 0, 255, 254, 0, 1};
    std::vector<Argb> picture;
    for (uint8_t r : reds) picture.push_back(0xFF000000u | uint32_t{r} << 16);
    ASSERT_EQ(load(bmp24(4, 4, picture)), D3D_OK);
    ASSERT_EQ(made().GetLevelCount(), 3u);
    EXPECT_EQ(level(0), picture);
    EXPECT_THAT(level(1), ElementsAre(0xFF0F0000u, 0xFF640000u, 0xFFFF0000u, 0xFF000000u));
    EXPECT_THAT(level(2), ElementsAre(0xFF5D0000u));
    expectCompletelyFilled();
}

// ---------------------------------------------------------------------------------------------
// Scaling and filters
// ---------------------------------------------------------------------------------------------

// Area-weighted enlarging: every destination texel lies inside one source texel, so the
// quadrants keep their colours exactly up to the far corners.
TEST_F(LoadTexture, TwoByTwoTo256KeepsEachQuadrantsColour) {
    ASSERT_EQ(load(bmp24(2, 2, {kRed, kGreen, kBlue, kYellow}), kProgramArgs), D3D_OK);
    EXPECT_EQ(level(0), quadrants(256, kRed, kGreen, kBlue, kYellow));
    // Level 1 halves level 0, whose 2 x 2 boxes are all of one colour.
    EXPECT_EQ(level(1), quadrants(128, kRed, kGreen, kBlue, kYellow));
    // Level 8 (1 x 1): the mean of the four, channel by channel, halves up:
    //   red (255 + 0 + 0 + 255) / 4 = 127.5 -> 128, green (0 + 255 + 0 + 255) / 4 -> 128,
    //   blue (0 + 0 + 255 + 0) / 4 = 63.75 -> 64
    EXPECT_THAT(level(8), ElementsAre(0xFF808040u));
    expectCompletelyFilled();
}

// 512 x 512 of alternating black and white texels: each 2 x 2 footprint averages to 127.5.
TEST_F(LoadTexture, A512CheckerShrinksTo256EvenGrey) {
    std::vector<Argb> checker;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) checker.push_back((x + y) % 2 ? kWhite : kBlack);
    ASSERT_EQ(load(bmp24(512, 512, checker), kProgramArgs), D3D_OK);
    EXPECT_THAT(level(0), Each(0xFF808080u));
}

struct FilterCase {
    const char* name;
    DWORD filter;
    std::vector<Argb> expected;  // 2 x 1 red 0 and 200 made 4 x 1
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) { return os << c.name; }

// Source red 0, 200 -> 4 texels, centres at source -0.25, 0.25, 0.75, 1.25:
//   area: each texel inside one source texel; point: 0, 0, 1, 1; linear: blends, wrapping
//   round the edges (50, 50, 150, 150) unless MIRROR (0, 50, 150, 200); none: a copy in the
//   top-left corner, transparent black after.
const FilterCase kFilterCases[] = {
    {"Default", D3DX_DEFAULT, {kBlack, kBlack, 0xFFC80000, 0xFFC80000}},
    {"Triangle", D3DX_FILTER_TRIANGLE, {kBlack, kBlack, 0xFFC80000, 0xFFC80000}},
    {"TriangleWithOtherBits",
     D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER,
     {kBlack, kBlack, 0xFFC80000, 0xFFC80000}},
    {"TypeZeroMeansDefault", D3DX_FILTER_DITHER, {kBlack, kBlack, 0xFFC80000, 0xFFC80000}},
    {"Box", D3DX_FILTER_BOX, {kBlack, kBlack, 0xFFC80000, 0xFFC80000}},
    {"Point", D3DX_FILTER_POINT, {kBlack, kBlack, 0xFFC80000, 0xFFC80000}},
    {"LinearWraps", D3DX_FILTER_LINEAR, {0xFF320000, 0xFF320000, 0xFF960000, 0xFF960000}},
    {"LinearMirrored",
     D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR_U,
     {kBlack, 0xFF320000, 0xFF960000, 0xFFC80000}},
    {"None", D3DX_FILTER_NONE, {kBlack, 0xFFC80000, 0, 0}},
};

class LoadTextureFilter : public LoadTexture, public testing::WithParamInterface<FilterCase> {};

TEST_P(LoadTextureFilter, ScalesWithTheChosenFilter) {
    const FilterCase& c = GetParam();
    // 32-bit with alpha, so None's transparent texels show.
    ASSERT_EQ(load(bmp32Alpha(2, 1, {kBlack, 0xFFC80000}),
                   {.width = 4, .height = 1, .mipLevels = 1, .filter = c.filter}),
              D3D_OK);
    EXPECT_EQ(level(0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, LoadTextureFilter, testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTexture, TheMipFilterMakesTheLowerLevels) {
    // Point sampling from 4 x 1 (red 0, 100, 200, 255) to 2 x 1 takes texels 1 and 3.
    std::vector<Argb> row = {kBlack, 0xFF640000, 0xFFC80000, 0xFFFF0000};
    ASSERT_EQ(load(bmp24(4, 1, row), {.mipFilter = D3DX_FILTER_POINT}), D3D_OK);
    EXPECT_THAT(level(1), ElementsAre(0xFF640000u, 0xFFFF0000u));
}

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------
struct FormatCase {
    const char* name;
    std::function<Bytes()> make;
    D3DCOLOR colorKey;
    // The formats CreateTexture is asked for, in order, by a device that makes only 32-bit ones:
    // the file's own format first when a texture can have it, then the nearest 32-bit format.
    std::vector<D3DFORMAT> asked;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

Bytes bmp16(uint32_t value, std::vector<uint32_t> masks) {
    return testimg::writeBmp({.width = 1,
                              .height = 1,
                              .bits = 16,
                              .compression = 3,
                              .masks = std::move(masks),
                              .values = {value}});
}

const FormatCase kFormatCases[] = {
    {"Bmp24IsOpaque", [] { return bmp24(2, 2, std::vector<Argb>(4, kRed)); }, 0, {D3DFMT_X8R8G8B8}},
    {"Bmp8IsOpaque",
     [] {
         return testimg::writeBmp(
             {.width = 2, .height = 1, .bits = 8, .palette = {kRed, kBlue}, .values = {0, 1}});
     },
     0,
     {D3DFMT_X8R8G8B8}},
    {"Bmp32WithoutAlphaIsOpaque",
     [] { return testimg::writeBmp({.width = 1, .height = 1, .bits = 32, .values = {0xFF0000}}); },
     0,
     {D3DFMT_X8R8G8B8}},
    {"Bmp32WithAlpha", [] { return bmp32Alpha(1, 1, {0x80FF0000}); }, 0, {D3DFMT_A8R8G8B8}},
    {"Bmp16R5G6B5KeepsItsFormat",
     [] {
         return bmp16(0xF800, {0xF800, 0x07E0, 0x001F});
     },
     0,
     {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}},
    {"Bmp16X1R5G5B5KeepsItsFormat",
     [] { return testimg::writeBmp({.width = 1, .height = 1, .bits = 16, .values = {0x7C00}}); },
     0,
     {D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
    // A colour key needs alpha, which R5G6B5 has not.
    {"Bmp16WithAColorKeyTakesAlpha",
     [] {
         return bmp16(0xF800, {0xF800, 0x07E0, 0x001F});
     },
     kRed,
     {D3DFMT_A8R8G8B8}},
    {"PngRgba",
     [] {
         return testimg::png8(1, 1, 4, {1, 2, 3, 4});
     },
     0,
     {D3DFMT_A8R8G8B8}},
    {"PngGreyIsL8", [] { return testimg::png8(1, 1, 1, {7}); }, 0, {D3DFMT_L8, D3DFMT_X8R8G8B8}},
    {"PngGreyAlphaIsA8L8",
     [] {
         return testimg::png8(1, 1, 2, {7, 9});
     },
     0,
     {D3DFMT_A8L8, D3DFMT_A8R8G8B8}},
    {"PngGreyWithAColorKeyTakesAlpha",
     [] { return testimg::png8(1, 1, 1, {7}); },
     0xFF070707,
     {D3DFMT_A8R8G8B8}},
    {"PngPaletteWithTransparency",
     [] {
         return testimg::writePng(1, 1, 8, 3, {0, 0}, {kRed}, {0x00});
     },
     0,
     {D3DFMT_A8R8G8B8}},
    // X8R8G8B8 cannot hold the transparent texels a colour key asks for.
    {"ColorKeyGivesAlpha",
     [] { return bmp24(2, 2, std::vector<Argb>(4, kRed)); },
     kRed,
     {D3DFMT_A8R8G8B8}},
};

class LoadTextureFormat : public LoadTexture, public testing::WithParamInterface<FormatCase> {};

TEST_P(LoadTextureFormat, TakesTheFormatFromTheFile) {
    const FormatCase& c = GetParam();
    ASSERT_EQ(load(c.make(), {.colorKey = c.colorKey}), D3D_OK);
    std::vector<D3DFORMAT> asked;
    for (const fake::CreateCall& call : device_.createCalls) asked.push_back(call.format);
    EXPECT_EQ(asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTextureFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTexture, HonoursAnExplicit32BitFormat) {
    ASSERT_EQ(load(bmp24(1, 1, {0xFF123456}), {.format = D3DFMT_A8R8G8B8}), D3D_OK);
    EXPECT_EQ(device_.createCalls.at(0).format, D3DFMT_A8R8G8B8);
    EXPECT_THAT(level(0), ElementsAre(0xFF123456u));
    // X8R8G8B8 for a picture with alpha: the colour stays, X is written as FF.
    ASSERT_EQ(load(bmp32Alpha(1, 1, {0x40123456}), {.format = D3DFMT_X8R8G8B8}), D3D_OK);
    EXPECT_EQ(device_.createCalls.at(1).format, D3DFMT_X8R8G8B8);
    EXPECT_THAT(level(0), ElementsAre(0xFF123456u));
}

// R5G6B5 of (255, 128, 0): r 31, g round(128 * 63 / 255) = 32, b 0 -> 0xFC00, bytes 00 FC.
TEST_F(LoadTexture, WritesA16BitFormatTheDeviceAccepts) {
    device_.acceptedFormats.insert(D3DFMT_R5G6B5);
    ASSERT_EQ(
        load(bmp24(2, 1, {0xFFFF8000, 0xFFFF8000}), {.mipLevels = 1, .format = D3DFMT_R5G6B5}),
        D3D_OK);
    EXPECT_EQ(device_.createCalls.at(0).format, D3DFMT_R5G6B5);
    EXPECT_THAT(made().texelBytesAt(0, 1, 0), ElementsAre(0x00, 0xFC));
    expectCompletelyFilled();
}

// A device that makes only 32-bit textures (this fake): a refused format is asked again as the
// nearest 32-bit one.
TEST_F(LoadTexture, FallsBackToThe32BitFormatNearestARefusedOne) {
    ASSERT_EQ(load(bmp24(1, 1, {0xFF123456}), {.format = D3DFMT_R5G6B5}), D3D_OK);
    EXPECT_THAT(device_.createCalls,
                ElementsAre(testing::Field(&fake::CreateCall::format, D3DFMT_R5G6B5),
                            testing::Field(&fake::CreateCall::format, D3DFMT_X8R8G8B8)));
    EXPECT_THAT(level(0), ElementsAre(0xFF123456u));

    device_.createCalls.clear();
    ASSERT_EQ(load(bmp32Alpha(1, 1, {0x40123456}), {.format = D3DFMT_A4R4G4B4}), D3D_OK);
    EXPECT_THAT(device_.createCalls,
                ElementsAre(testing::Field(&fake::CreateCall::format, D3DFMT_A4R4G4B4),
                            testing::Field(&fake::CreateCall::format, D3DFMT_A8R8G8B8)));
    EXPECT_THAT(level(0), ElementsAre(0x40123456u));
}

// ---------------------------------------------------------------------------------------------
// Colour key
// ---------------------------------------------------------------------------------------------
TEST_F(LoadTexture, TexelsMatchingTheColorKeyBecomeTransparentBlack) {
    const Bytes file = bmp24(2, 1, {kMagenta, kRed});
    ASSERT_EQ(load(file, {.mipLevels = 1, .colorKey = kMagenta}), D3D_OK);
    EXPECT_THAT(level(0), ElementsAre(0x00000000u, kRed));
    // The key's alpha counts: opaque texels never match a key with alpha 0.
    ASSERT_EQ(load(file, {.mipLevels = 1, .colorKey = 0x00FF00FF}), D3D_OK);
    EXPECT_THAT(level(0), ElementsAre(kMagenta, kRed));
    // 0 turns the key off: opaque black stays.
    ASSERT_EQ(load(bmp24(1, 1, {kBlack}), {.colorKey = 0}), D3D_OK);
    EXPECT_THAT(level(0), ElementsAre(kBlack));
}

TEST_F(LoadTexture, TheColorKeyComparesAlphaInPicturesWithAlpha) {
    const Bytes file = bmp32Alpha(2, 1, {0x80FF0000, kRed});
    ASSERT_EQ(load(file, {.mipLevels = 1, .colorKey = 0x80FF0000}), D3D_OK);
    EXPECT_THAT(level(0), ElementsAre(0x00000000u, kRed));
    ASSERT_EQ(load(file, {.mipLevels = 1, .colorKey = kRed}), D3D_OK);
    EXPECT_THAT(level(0), ElementsAre(0x80FF0000u, 0x00000000u));
}

// The key applies before scaling: 2 -> 3 makes the middle texel half key (now 0x00000000) and
// half white: (0 + 255) / 2 = 127.5 -> 128 in every channel, alpha included.
TEST_F(LoadTexture, KeyedTexelsBlendAsTransparentBlackWhenScaled) {
    ASSERT_EQ(load(bmp24(2, 1, {kMagenta, kWhite}),
                   {.width = 3, .height = 1, .mipLevels = 1, .colorKey = kMagenta}),
              D3D_OK);
    EXPECT_THAT(level(0), ElementsAre(0x00000000u, 0x80808080u, kWhite));
}

// ---------------------------------------------------------------------------------------------
// Source information
// ---------------------------------------------------------------------------------------------
struct InfoCase {
    const char* name;
    std::function<Bytes()> make;
    D3DXIMAGE_INFO expected;
};

std::ostream& operator<<(std::ostream& os, const InfoCase& c) { return os << c.name; }

const InfoCase kInfoCases[] = {
    {"Bmp24",
     [] { return bmp24(3, 2, std::vector<Argb>(6, kRed)); },
     {3, 2, 1, 1, D3DFMT_R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_BMP}},
    {"Bmp32Alpha",
     [] { return bmp32Alpha(5, 1, std::vector<Argb>(5, 0x80000000)); },
     {5, 1, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_BMP}},
    {"Bmp32",
     [] { return testimg::writeBmp({.width = 1, .height = 1, .bits = 32, .values = {0}}); },
     {1, 1, 1, 1, D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_BMP}},
    {"Bmp4",
     [] {
         return testimg::writeBmp(
             {.width = 3, .height = 1, .bits = 4, .palette = {kRed}, .values = {0, 0, 0}});
     },
     {3, 1, 1, 1, D3DFMT_P8, D3DRTYPE_TEXTURE, D3DXIFF_BMP}},
    {"PngGrey",
     [] { return testimg::png8(3, 7, 1, Bytes(21, 9)); },
     {3, 7, 1, 1, D3DFMT_L8, D3DRTYPE_TEXTURE, D3DXIFF_PNG}},
    {"Jpeg",
     [] { return testimg::writeJpeg(9, 4, 3, Bytes(9 * 4 * 3, 100)); },
     {9, 4, 1, 1, D3DFMT_R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_JPG}},
    {"Pgm",
     [] {
         Bytes b(9 + 6, 4);
         std::memcpy(b.data(), "P5 2 3 9\n", 9);
         return b;
     },
     {2, 3, 1, 1, D3DFMT_L8, D3DRTYPE_TEXTURE, D3DXIFF_PPM}},
    {"Tga32",
     [] { return testimg::writeTga({.width = 2, .height = 1, .bits = 32, .data = Bytes(8, 50)}); },
     {2, 1, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_TGA}},
};

class LoadTextureInfo : public LoadTexture, public testing::WithParamInterface<InfoCase> {};

// The file's own size, not the texture's (3 x 2 makes a 4 x 2 texture).
TEST_P(LoadTextureInfo, DescribesTheFile) {
    const InfoCase& c = GetParam();
    D3DXIMAGE_INFO info = loadargs::unwrittenInfo();
    ASSERT_EQ(load(c.make(), {}, &info), D3D_OK);
    loadargs::expectInfo(info, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTextureInfo, testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Failures: a documented code, a null texture, the source information unwritten, no texture
// left made (TearDown counts them), and exactly the textures listed asked of the device
// ---------------------------------------------------------------------------------------------
struct FailureCase {
    const char* name;
    // Makes the file in the folder and returns its name.
    std::function<std::string(const testimg::TempDir&)> make;
    HRESULT expected;
    Args args = kProgramArgs;
    std::function<void(fake::Device&)> misbehave = {};  // what the device does wrong, if anything
    std::vector<std::pair<UINT, UINT>> asked = {};      // the sizes CreateTexture was asked for
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

Bytes validBmp() { return bmp24(4, 4, std::vector<Argb>(16, kGreen)); }
std::string validFile(const testimg::TempDir& d) { return d.write("ok.bmp", validBmp()); }

const FailureCase kFailureCases[] = {
    // The file.
    {"MissingFile", [](const auto& d) { return (d.path() / "missing.bmp").string(); },
     D3DXERR_INVALIDDATA},
    {"Folder", [](const auto& d) { return d.path().string(); }, D3DXERR_INVALIDDATA},
    {"EmptyFile", [](const auto& d) { return d.write("empty.bmp", {}); }, D3DXERR_INVALIDDATA},
    {"CutFile",
     [](const auto& d) {
         Bytes b = validBmp();
         b.resize(b.size() / 2);
         return d.write("cut.bmp", b);
     },
     D3DXERR_INVALIDDATA},
    {"CorruptHeader",
     [](const auto& d) {
         Bytes b = validBmp();
         b[26] = 0;
         return d.write("planes.bmp", b);
     },
     D3DXERR_INVALIDDATA},
    {"UnknownFormat",
     [](const auto& d) {
         return d.write("text.bmp", {'h', 'e', 'l', 'l', 'o'});
     },
     D3DXERR_INVALIDDATA},
    {"UnsupportedVariant",
     [](const auto& d) {
         Bytes b = validBmp();
         b[30] = 4;
         return d.write("jpeg.bmp", b);
     },
     D3DXERR_INVALIDDATA},
    // 16384 x 16384 claimed by a 54-byte file: refused from the header, nothing allocated.
    {"OversizeHeader",
     [](const auto& d) {
         Bytes b = validBmp();
         b.resize(54);
         b[19] = b[23] = 0x40;  // width and height 0x4000
         b[18] = b[22] = 0;
         return d.write("huge.bmp", b);
     },
     D3DXERR_INVALIDDATA},
    // The arguments: filter types above BOX, formats without texels to write.
    {"FilterType6", validFile, D3DERR_INVALIDCALL, {.filter = 6}},
    {"MipFilterType31", validFile, D3DERR_INVALIDCALL, {.mipFilter = 0x1F | D3DX_FILTER_MIRROR}},
    {"FormatP8", validFile, D3DERR_INVALIDCALL, {.format = D3DFMT_P8}},
    {"FormatD16", validFile, D3DERR_INVALIDCALL, {.format = D3DFMT_D16}},
    {"FormatIndex16", validFile, D3DERR_INVALIDCALL, {.format = D3DFMT_INDEX16}},
    {"FormatOfNoKnownCode",
     validFile,
     D3DERR_INVALIDCALL,
     {.format = static_cast<D3DFORMAT>(12345)}},
    // The device: its refusal passed on, a texture it made released again.
    {"TheDevicesRefusal",
     validFile,
     D3DERR_OUTOFVIDEOMEMORY,
     kProgramArgs,
     [](fake::Device& d) { d.createResult = D3DERR_OUTOFVIDEOMEMORY; },
     {{256, 256}}},
    // A device that does not tell its limits: the default size is the rounded one (4097 up to
    // 8192), and the device's refusal of it is passed on.
    {"DefaultSizeWithoutTheDevicesCaps",
     [](const auto& d) {
         return d.write("tall.bmp", bmp24(1, 4097, std::vector<Argb>(4097, kGreen)));
     },
     D3DERR_INVALIDCALL,
     {},
     [](fake::Device& d) { d.reportsCaps = false; },
     {{1, 8192}}},
    {"SizeBeyondTheDevicesLimit",
     validFile,
     D3DERR_INVALIDCALL,
     {.width = 8192, .height = 8192},
     {},
     {{8192, 8192}}},
    // 16384 x 8192 x 4 bytes = 512 MiB of texels to fill, beyond the 256 MiB limit.
    {"TextureTooLargeToFill",
     validFile,
     E_OUTOFMEMORY,
     {.width = 16384, .height = 8192},
     [](fake::Device& d) { d.maxDimension = 16384; },
     {{16384, 8192}}},
    {"ALevelThatCannotBeLocked",
     validFile,
     D3DERR_DRIVERINTERNALERROR,
     kProgramArgs,
     [](fake::Device& d) {
         d.failLockAt = 3;
         d.lockFailure = D3DERR_DRIVERINTERNALERROR;
     },
     {{256, 256}}},
    // 256 texels need 1024 bytes.
    {"APitchShorterThanARow",
     validFile,
     D3DERR_INVALIDCALL,
     kProgramArgs,
     [](fake::Device& d) { d.pitchOverride = 4; },
     {{256, 256}}},
};

class LoadTextureFailure : public LoadTexture, public testing::WithParamInterface<FailureCase> {};

TEST_P(LoadTextureFailure, ReturnsTheCodeAndNoTexture) {
    const FailureCase& c = GetParam();
    if (c.misbehave) c.misbehave(device_);
    D3DXIMAGE_INFO info = loadargs::unwrittenInfo();
    EXPECT_EQ(load(c.make(dir_), c.args, &info), c.expected);
    EXPECT_EQ(texture_, nullptr);
    std::vector<std::pair<UINT, UINT>> asked;
    for (const fake::CreateCall& call : device_.createCalls)
        asked.push_back({call.width, call.height});
    EXPECT_EQ(asked, c.asked);
    EXPECT_TRUE(loadargs::isUnwritten(info))
        << "the source information was written by a failing call";
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTextureFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTexture, RefusesNullArguments) {
    const std::string file = dir_.write("ok.bmp", validBmp());
    texture_ = kGarbage;
    EXPECT_EQ(D3DXCreateTextureFromFileExA(nullptr, file.c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                           nullptr, &texture_),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture_, nullptr);
    texture_ = kGarbage;
    EXPECT_EQ(
        D3DXCreateTextureFromFileExA(&device_, nullptr, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture_),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(texture_, nullptr);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(&device_, file.c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                           nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_TRUE(device_.createCalls.empty());
}

// Every prefix of a valid file loads nothing or (only the last row's padding gone) the same.
TEST_F(LoadTexture, EveryCutFileFailsCleanly) {
    const Bytes full = bmp24(3, 2, std::vector<Argb>(6, kBlue));  // rows of 9 bytes + 3 padding
    for (size_t n = 0; n < full.size(); ++n) {
        const HRESULT hr = load(Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(n)));
        if (full.size() - n <= 3) {
            EXPECT_EQ(hr, D3D_OK) << n;
        } else {
            EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << n;
            EXPECT_EQ(texture_, nullptr) << n;
        }
    }
}

}  // namespace

// Alpha test, alpha blending and its operations, colour write masks against the X8R8G8B8
// colour buffer, bilinear filtering and mip levels. These states take the general path (the
// colour write masks on both paths).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/platform/d3d8/raster/raster_fixture.h"

namespace rastertest {
namespace {

// A strip over (0, 0) .. (w, h) of the target, texture coordinates lo .. hi both ways (u to the
// right, v down), stage 0 selecting the texture; the caller sets the filters and draws.
raster::DrawCall texturedQuad(Target& t, std::vector<Vertex>& v, const raster::Texture& tex,
                              float w, float h, float lo, float hi) {
    const int tw = t.width(), th = t.height();
    v = {screenVertex(tw, th, 0, h, 0.5, 0xFFFFFFFFu, lo, hi),
         screenVertex(tw, th, 0, 0, 0.5, 0xFFFFFFFFu, lo, lo),
         screenVertex(tw, th, w, h, 0.5, 0xFFFFFFFFu, hi, hi),
         screenVertex(tw, th, w, 0, 0.5, 0xFFFFFFFFu, hi, lo)};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
    call.texture = &tex;
    call.stage0.colorOp = D3DTOP_SELECTARG1;
    call.stage0.colorArg1 = D3DTA_TEXTURE;
    call.stage0.alphaOp = D3DTOP_DISABLE;
    return call;
}

// Bilinear magnification of a 2 x 1 texture (black, white) over a 16-pixel row, u from 0 to 1:
// s = i / 8 at pixel i, sample point s - 0.5 = i/8 - 0.5 between texel centres 0.5 and 1.5.
// Left of the first centre and right of the last, WRAP blends with the other texel:
//   i = 4: s = 0.5, exactly on texel 0's centre: black.
//   i = 8: s = 1.0, halfway between the centres: 128 (255 * 128/256 = 127.5 -> 128).
//   i = 12: s = 1.5, texel 1's centre: white.
TEST(Filter, LinearMagnificationBlendsNeighbours) {
    std::vector<uint32_t> texels = {0x00000000u, 0x00FFFFFFu};
    raster::TextureLevel level{texels.data(), 2, 1, 2};
    raster::Texture tex{&level, 1, false};
    Target t(16, 4);
    std::vector<Vertex> v;
    raster::DrawCall call = texturedQuad(t, v, tex, 16, 4, 0, 1);
    call.stage0.magFilter = D3DTEXF_LINEAR;
    call.stage0.minFilter = D3DTEXF_LINEAR;
    raster::draw(call);
    EXPECT_EQ(t.color(4, 1), 0xFF000000u);
    EXPECT_EQ(t.color(8, 1), 0xFF808080u);
    EXPECT_EQ(t.color(12, 1), 0xFFFFFFFFu);
}

// Bilinear minification as a real Direct3D 8 filters: weights in 1/256 steps, each row's
// blend rounded to 8 bits, then the rows blended and rounded. A 64 x 64 texture with red x,
// green y and blue (7x + 13y) mod 256 on a 16 x 16 quad showing texels 2.25 .. 42.25 both
// ways: pixel (i, j) samples s = 2.25 + 2.5 i, t = 2.25 + 2.5 j (minified 2.5:1, so MINFILTER
// LINEAR applies). Around (s - 0.5, t - 0.5):
//   (1,0): s 4.75, t 2.25: texels 4..5 (weight of 5: 1/4), rows 1..2 (weight of 2: 3/4).
//          blue rows 41 -> 48: 42.75 -> 43; 54 -> 61: 55.75 -> 56; then 43 + 13 * 3/4 = 52.75
//          -> 53. red 4.25 -> 4, green 1.75 -> 2.
//   (0,1): s 2.25, t 4.75: texels 1..2 (3/4), rows 4..5 (1/4). blue 59 -> 66: 64.25 -> 64;
//          72 -> 79: 77.25 -> 77; then 64 + 13 / 4 = 67.25 -> 67 (one rounding of the exact
//          67.5 would give 68). red 1.75 -> 2, green 4.25 -> 4.
//   (1,1): s 4.75, t 4.75: texels 4..5 (1/4), rows 4..5 (1/4). blue 80 -> 87: 81.75 -> 82;
//          93 -> 100: 94.75 -> 95; then 82 + 13 / 4 = 85.25 -> 85. red 4.25 -> 4, green 4.
TEST(Filter, LinearMinificationRoundsEachRow) {
    std::vector<uint32_t> texels(64 * 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            texels[y * 64 + x] = x << 16 | y << 8 | ((7 * x + 13 * y) & 0xFF);
    raster::TextureLevel level{texels.data(), 64, 64, 64};
    raster::Texture tex{&level, 1, false};
    Target t(16, 16);
    const float lo = 2.25f / 64, hi = 42.25f / 64;
    std::vector<Vertex> v;
    raster::DrawCall call = texturedQuad(t, v, tex, 16, 16, lo, hi);
    call.stage0.minFilter = D3DTEXF_LINEAR;
    raster::draw(call);
    EXPECT_EQ(t.color(1, 0), 0xFF040235u);
    EXPECT_EQ(t.color(0, 1), 0xFF020443u);
    EXPECT_EQ(t.color(1, 1), 0xFF040455u);
}

// One row of a mip table: the filter between levels, the coarsest level allowed, the colour.
struct MipCase {
    const char* name;
    uint32_t mipFilter, maxMipLevel, expected;
    float lodBias = 0.0f;  // MIPMAPLODBIAS
};

void PrintTo(const MipCase& c, std::ostream* os) { *os << c.name; }

// The textured quad over (0, 0) .. (size, size), coordinates 0 .. hi, drawn with the row's mip
// filter and coarsest level.
void drawWithMip(Target& t, const raster::Texture& tex, float size, float hi, const MipCase& c) {
    std::vector<Vertex> v;
    raster::DrawCall call = texturedQuad(t, v, tex, size, size, 0, hi);
    call.stage0.mipFilter = c.mipFilter;
    call.stage0.maxMipLevel = c.maxMipLevel;
    std::memcpy(&call.stage0.mipMapLodBias, &c.lodBias, sizeof c.lodBias);
    raster::draw(call);
}

// Mip levels by LOD = log2 of the texels per pixel: the same 2.5:1 minification has LOD
// log2(2.5) = 1.32. Levels 0..3 in red 255, 200, 100, 50:
//   Point: the nearest level, round(1.32) = 1: 200.
//   Linear: levels 1 and 2 by 0.32 (82/256): 200 - 100 * 82/256 = 167.97 -> 168.
//   LinearFromMaxLevel2: the blend starts at level 2 at the finest: 100.
// MIPMAPLODBIAS is added to the LOD: -1 gives 0.32, level 0: 255; +1 gives 2.32, level 2: 100;
// +0.5 blends levels 1 and 2 by 0.82 (210/256): 200 - 100 * 210/256 = 117.97 -> 118; a NaN bias
// is no bias: 200.
class MipBlend : public ::testing::TestWithParam<MipCase> {};

TEST_P(MipBlend, BlendsTheTwoNearestLevels) {
    std::vector<uint32_t> l0(64 * 64, 0xFF0000u), l1(32 * 32, 0xC80000u), l2(16 * 16, 0x640000u),
        l3(8 * 8, 0x320000u);
    const raster::TextureLevel levels[4] = {{l0.data(), 64, 64, 64},
                                            {l1.data(), 32, 32, 32},
                                            {l2.data(), 16, 16, 16},
                                            {l3.data(), 8, 8, 8}};
    raster::Texture tex{levels, 4, false};
    Target t(16, 16);
    drawWithMip(t, tex, 16, 40.0f / 64, GetParam());
    EXPECT_EQ(t.color(7, 9), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, MipBlend,
    ::testing::Values(MipCase{"Point", D3DTEXF_POINT, 0, 0xFFC80000u},
                      MipCase{"Linear", D3DTEXF_LINEAR, 0, 0xFFA80000u},
                      MipCase{"LinearFromMaxLevel2", D3DTEXF_LINEAR, 2, 0xFF640000u},
                      MipCase{"PointBiasMinusOne", D3DTEXF_POINT, 0, 0xFFFF0000u, -1.0f},
                      MipCase{"PointBiasPlusOne", D3DTEXF_POINT, 0, 0xFF640000u, 1.0f},
                      MipCase{"LinearBiasPlusHalf", D3DTEXF_LINEAR, 0, 0xFF760000u, 0.5f},
                      MipCase{"PointBiasNotANumber", D3DTEXF_POINT, 0, 0xFFC80000u, std::nanf("")}),
    [](const auto& info) { return std::string(info.param.name); });

// Mip levels: an 8 x 8 level 0 in red, a 4 x 4 level 1 in green, 2 x 2 level 2 in blue, drawn
// on a 2 x 2 pixel quad (4 texels per pixel of level 0: LOD log2(4) = 2).
//  - None: level 0 only, red.
//  - Point: the nearest level to LOD 2, blue.
//  - PointMaxLevelBeyondTheChain: MAXMIPLEVEL 3, clamped to the last level, blue.
class MipLevels : public ::testing::TestWithParam<MipCase> {};

TEST_P(MipLevels, FollowTheLevelOfDetail) {
    std::vector<uint32_t> l0(64, 0x00FF0000u), l1(16, 0x0000FF00u), l2(4, 0x000000FFu);
    const raster::TextureLevel levels[3] = {
        {l0.data(), 8, 8, 8}, {l1.data(), 4, 4, 4}, {l2.data(), 2, 2, 2}};
    raster::Texture tex{levels, 3, false};
    Target t(8, 8);
    drawWithMip(t, tex, 2, 1.0f, GetParam());
    EXPECT_EQ(t.color(1, 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, MipLevels,
                         ::testing::Values(MipCase{"None", D3DTEXF_NONE, 0, 0xFFFF0000u},
                                           MipCase{"Point", D3DTEXF_POINT, 0, 0xFF0000FFu},
                                           MipCase{"PointMaxLevelBeyondTheChain", D3DTEXF_POINT, 3,
                                                   0xFF0000FFu}),
                         [](const auto& info) { return std::string(info.param.name); });

// Blending a quad of one colour over a target filled with another: every pixel of the 8 x 8
// target holds the row's result. The destination's alpha reads 255 (an X8R8G8B8 target has
// none).
//   SourceAlphaOverDestination: SRCALPHA / INVSRCALPHA with alpha 0x40 (64/255) of red 0xFF
//     over blue 0xFF: red = round(255 * 64/255) + round(0 * 191/255) = 64 = 0x40, blue = 0 +
//     round(255 * 191/255) = 191 = 0xBF; alpha, blended the same way, round(64 * 64/255) +
//     round(255 * 191/255) = 16 + 191 = 207 = 0xCF.
//   EachProductRoundedOnItsOwn: the frame-buffer blend rounds each product on its own, as the
//     frames of a real Direct3D 8 show along an alpha ramp (rounding the sum once is off by
//     one on about a third of it): source (255, 160, 32) alpha 1 over (40, 90, 160):
//       red   round(255 * 1/255) + round(40 * 254/255)  = 1 + 40 = 41 (0x29)
//       green round(160 * 1/255) + round(90 * 254/255)  = 1 + 90 = 91 (0x5B; once: 90.3 -> 90)
//       blue  round(32 * 1/255)  + round(160 * 254/255) = 0 + 159 = 159 (0x9F)
//       alpha round(1 * 1/255)   + round(255 * 254/255) = 0 + 254 (0xFE)
//   AdditiveSaturates: ONE / ONE adds and saturates: 0x80C0FF + 0x80C001 = 0xFFFFFF, alpha 0xFF.
//   DestinationAlphaReadsOne: the buffer has no alpha, so ZERO / DESTALPHA keeps the
//     destination whatever its stored alpha byte.
// Every operation, source 0x40A04010 over 0xFF6080A0:
//   Add ONE/ONE:         min(255, s + d): 255, 192, 176, alpha 255          -> 0xFFFFC0B0
//   Subtract ONE/ONE:    max(0, s - d): 64, 0, 0, alpha 0                   -> 0x00400000
//   RevSubtract ONE/ONE: max(0, d - s): 0, 64, 144, alpha 191               -> 0xBF004090
//   RevSubtract SRCALPHA/INVSRCALPHA (f = 64/255, 191/255), each product rounded:
//     red 96*191/255 = 71.9 -> 72 less 160*64/255 = 40.2 -> 40: 32; green 95.9 -> 96 less
//     16.1 -> 16: 80; blue 119.8 -> 120 less 4.0 -> 4: 116; alpha 191 - 16 = 175 -> 0xAF205074
//   Min and Max with ZERO/ZERO factors, which they do not use: per channel the smaller
//     (96, 64, 16, alpha 64: 0x40604010) or the larger (160, 128, 160, 255: 0xFFA080A0).
struct BlendCase {
    const char* name;
    uint32_t destination, source;
    uint32_t op, src, dst;
    uint32_t expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, CombinesSourceAndDestination) {
    const BlendCase& c = GetParam();
    Target t(8, 8);
    t.fill(c.destination, 65535);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, c.source);
    call.state.alphaBlend = true;
    call.state.blendOp = c.op;
    call.state.srcBlend = c.src;
    call.state.destBlend = c.dst;
    raster::draw(call);
    EXPECT_TRUE(everyPixelIs(t, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Factors, Blend,
    ::testing::Values(BlendCase{"SourceAlphaOverDestination", 0xFF0000FFu, 0x40FF0000u,
                                D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                0xCF4000BFu},
                      BlendCase{"EachProductRoundedOnItsOwn", 0xFF285AA0u, 0x01FFA020u,
                                D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                0xFE295B9Fu},
                      BlendCase{"AdditiveSaturates", 0xFF80C001u, 0xFF80C0FFu, D3DBLENDOP_ADD,
                                D3DBLEND_ONE, D3DBLEND_ONE, 0xFFFFFFFFu},
                      BlendCase{"DestinationAlphaReadsOne", 0x00123456u, 0xFFFFFFFFu,
                                D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_DESTALPHA, 0xFF123456u}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Operations, Blend,
    ::testing::Values(BlendCase{"Add", 0xFF6080A0u, 0x40A04010u, D3DBLENDOP_ADD, D3DBLEND_ONE,
                                D3DBLEND_ONE, 0xFFFFC0B0u},
                      BlendCase{"Subtract", 0xFF6080A0u, 0x40A04010u, D3DBLENDOP_SUBTRACT,
                                D3DBLEND_ONE, D3DBLEND_ONE, 0x00400000u},
                      BlendCase{"RevSubtract", 0xFF6080A0u, 0x40A04010u, D3DBLENDOP_REVSUBTRACT,
                                D3DBLEND_ONE, D3DBLEND_ONE, 0xBF004090u},
                      BlendCase{"RevSubtractByAlpha", 0xFF6080A0u, 0x40A04010u,
                                D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                0xAF205074u},
                      BlendCase{"MinIgnoresFactors", 0xFF6080A0u, 0x40A04010u, D3DBLENDOP_MIN,
                                D3DBLEND_ZERO, D3DBLEND_ZERO, 0x40604010u},
                      BlendCase{"MaxIgnoresFactors", 0xFF6080A0u, 0x40A04010u, D3DBLENDOP_MAX,
                                D3DBLEND_ZERO, D3DBLEND_ZERO, 0xFFA080A0u}),
    [](const auto& info) { return std::string(info.param.name); });

// COLORWRITEENABLE: a white quad over 0x12345678 writes only the enabled channels and the
// depth (0.5 -> 32768) whatever the mask, on the fast and the general paths.
struct WriteMaskCase {
    const char* name;
    uint32_t mask, expected;
};

void PrintTo(const WriteMaskCase& c, std::ostream* os) { *os << c.name; }

class ColorWrite : public ::testing::TestWithParam<std::tuple<WriteMaskCase, Path>> {};

TEST_P(ColorWrite, WritesTheEnabledChannelsOnly) {
    const auto& [c, path] = GetParam();
    Target t(8, 8);
    t.fill(0x12345678u, 65535);
    std::vector<Vertex> v;
    raster::DrawCall call = coloredQuad(t, v, 0xFFFFFFFFu, general(path));
    call.state.colorWriteEnable = c.mask;
    raster::draw(call);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(t.color(i, j), c.expected) << i << "," << j;
            ASSERT_EQ(t.depth(i, j), 32768) << i << "," << j;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ColorWrite,
    ::testing::Combine(
        ::testing::Values(WriteMaskCase{"None", 0x0, 0x12345678u},
                          WriteMaskCase{"RedBlue",
                                        D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE,
                                        0x12FF56FFu},
                          WriteMaskCase{"Green", D3DCOLORWRITEENABLE_GREEN, 0x1234FF78u},
                          WriteMaskCase{"AlphaOnly", D3DCOLORWRITEENABLE_ALPHA, 0xFF345678u},
                          WriteMaskCase{"All", 0xF, 0xFFFFFFFFu}),
        ::testing::Values(Path::Fast, Path::General)),
    CaseAndPathName());

// The alpha test on a Gouraud quad with alpha 0 on the left and `rightAlpha` on the right;
// the rejected pixels write neither colour nor depth (0.5 -> 32768 where drawn).
//   Rows with right alpha 240 (alpha 15 i at column i, as in the Gouraud test):
//     GreaterEqualRejectsBelowTheReference: 15 i >= 128 keeps i >= 9.
//   Rows with right alpha 205, showing that the test reads the interpolated alpha before its
//   rounding: column i has alpha 205 i / 16 = 12.8125 i, column 10 128.125 (rounded: 128),
//   column 9 115.3. Against ALPHAREF 0x80:
//     Greater      columns 10..15 (rounding would lose column 10)
//     LessEqual    columns 0..9
//     Equal        none (rounding would keep column 10)
//     NotEqual     all
struct AlphaCase {
    const char* name;
    uint32_t rightAlpha, func;
    int first, last;  // the columns drawn, first > last for none
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class AlphaTestRamp : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaTestRamp, KeepsTheColumnsThatPass) {
    const AlphaCase& c = GetParam();
    Target t(16, 4);
    const uint32_t right = c.rightAlpha << 24 | 0xFFFFFFu;
    std::vector<Vertex> v;
    raster::DrawCall call = rampQuad(t, v, 0x00FFFFFFu, right);
    call.state.alphaTest = true;
    call.state.alphaFunc = c.func;
    call.state.alphaRef = 0x80;
    raster::draw(call);
    for (int i = 0; i < 16; ++i) {
        const bool kept = i >= c.first && i <= c.last;
        EXPECT_EQ(t.drawn(i, 2), kept) << i;
        EXPECT_EQ(t.depth(i, 2), kept ? 32768 : 65535) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, AlphaTestRamp,
                         ::testing::Values(AlphaCase{"GreaterEqualRejectsBelowTheReference", 0xF0,
                                                     D3DCMP_GREATEREQUAL, 9, 15},
                                           AlphaCase{"Greater", 0xCD, D3DCMP_GREATER, 10, 15},
                                           AlphaCase{"LessEqual", 0xCD, D3DCMP_LESSEQUAL, 0, 9},
                                           AlphaCase{"Equal", 0xCD, D3DCMP_EQUAL, 1, 0},
                                           AlphaCase{"NotEqual", 0xCD, D3DCMP_NOTEQUAL, 0, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// A constant alpha of exactly 0x80 on a perspective quad (w from 1 to 3, so the alpha is
// divided back out of alpha / w) still equals 0x80: GREATEREQUAL and EQUAL keep every pixel,
// GREATER none.
struct ConstantAlphaCase {
    const char* name;
    uint32_t func;
    bool drawn;
};

void PrintTo(const ConstantAlphaCase& c, std::ostream* os) { *os << c.name; }

class AlphaTestUnderPerspective : public ::testing::TestWithParam<ConstantAlphaCase> {};

TEST_P(AlphaTestUnderPerspective, SeesTheConstantAlphaExactly) {
    const ConstantAlphaCase& c = GetParam();
    Target t(16, 16);
    std::vector<Vertex> v = {{-1, -1, 1, 0x80FFFFFFu, 0, 0},
                             {-1, 1, 1, 0x80FFFFFFu, 0, 0},
                             {3, -3, 3, 0x80FFFFFFu, 0, 0},
                             {3, 3, 3, 0x80FFFFFFu, 0, 0}};
    raster::DrawCall call = makeCall(t, v, D3DPT_TRIANGLESTRIP, 2);
    call.projection = identity();
    call.projection._34 = 1.0f;
    call.projection._44 = 0.0f;
    call.projection._43 = -1.0f;
    call.state.alphaTest = true;
    call.state.alphaFunc = c.func;
    call.state.alphaRef = 0x80;
    raster::draw(call);
    EXPECT_EQ(t.drawnCount(), c.drawn ? 256 : 0);
}

INSTANTIATE_TEST_SUITE_P(Functions, AlphaTestUnderPerspective,
                         ::testing::Values(ConstantAlphaCase{"GreaterEqual", D3DCMP_GREATEREQUAL,
                                                             true},
                                           ConstantAlphaCase{"Equal", D3DCMP_EQUAL, true},
                                           ConstantAlphaCase{"Greater", D3DCMP_GREATER, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastertest
